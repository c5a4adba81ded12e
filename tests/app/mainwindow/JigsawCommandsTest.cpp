// The jigsaw-file commands show the engine's failure once the work is over:
// when the box opens, the board is already back on the opening screen.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/mainwindow/JigsawCommands.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary folder for the jigsaw and game files it writes and reads.
class JigsawCommands : public MainFormTest {
protected:
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Returns false when the jigsaw could not be made, which the failure test relies on.
    bool makeJigsaw(const QString& file) { return MakeSmallJigsaw(*JigsawObj, file, QStringLiteral("Cyan")); }
};

} // namespace

TEST_F(JigsawCommands, AFailureIsShownOnceTheBoardIsWhole)
{
    showForm();
    ASSERT_TRUE(JigsawObj);
    QStringList shown;
    QList<TJigsawMode> modes;
    // Each box's text is stored with the board's mode at the moment it opens, which proves the box
    // comes only after the board is back on the opening screen.
    SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        shown << text;
        modes << JigsawObj->Mode;
        return QMessageBox::Ok;
    });
    const QString missing = path("missing.jsm");
    // Starting in play mode makes the change back to jmChoose visible in modes.
    JigsawObj->SetMode(jmPlay);
    EXPECT_FALSE(OpenJigsawCommand(*JigsawObj, missing, true, 0, 0, 100, 0, -1));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("File %1 could not be read. ").arg(missing)));
    EXPECT_EQ(modes[0], jmChoose);

    {
        // A plain file named "file" means "file/new.jsm" cannot be written, because its parent is
        // not a folder.
        QFile blocker(path("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(makeJigsaw(path("file/new.jsm")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("could not be written")));
}

TEST_F(JigsawCommands, SuccessShowsNothing)
{
    showForm();
    ASSERT_TRUE(JigsawObj);
    const QString file = path("cyan.jsm");
    ASSERT_TRUE(makeJigsaw(file));
    JigsawObj->FileDialogValues.ScaleOrig = true;
    JigsawObj->SetMode(jmPlay);
    EXPECT_TRUE(OpenJigsawCommand(*JigsawObj, file, true, 0, 0, 100, 0, -1));
    EXPECT_TRUE(SaveGameCommand(*JigsawObj, path("cyan.jss")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The board goes back to the opening screen before the fixture ends.
    JigsawObj->SetMode(jmChoose);
}
