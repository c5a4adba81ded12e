// Folder names the library could not keep are refused in the dialog: a
// leading dot hides the folder from the library, the layout files' separator
// and line breaks break its layout line.
#include "app/dialogs/NewFolderDlg.h"

#include "library/Library.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NewFolderName, NamesTheLibraryCouldNotKeepAreRefused)
{
    QTemporaryDir parent;
    const QString bar = QString(QChar(layoutSeparator));
    struct TCase {
        QString name;
        bool refused;
    };
    const TCase cases[] = {
        {".hidden", true},    {"..more", true},   {"a" + bar + "b", true},
        {"two\nlines", true}, {"cr\rname", true}, {"Birds", false},
        {"Birds.old", false}, {"Mid.dot", false}, {"Birds " + bar, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(!TNewFolderDlg::NameProblem(c.name, parent.path()).isEmpty(), c.refused)
            << c.name.toStdString();
}
