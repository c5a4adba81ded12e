// "Import jigsaws..." on the offscreen window: both dialogs driven through the
// command on a tree of real jigsaw files, the copy with its saved games,
// Cancel before Start, Stop between files, a folder that cannot be made, a
// copy error, nothing found, and the command refused away from the opening
// screen.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/dialogs/CopyJigsawsDlg.h"
#include "app/dialogs/ImportJigsawsDlg.h"
#include "app/widgets/GameDialog.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class ImportJigsaws : public MainFormTest {
protected:
    QTemporaryDir sourceDir;
    QString library;
    // What the copy dialog does once shown; the default presses Start.
    std::function<void(QDialog&)> onCopy = [](QDialog& copy) { press(copy, "StartBtn"); };
    QString copyCaption;
    QString copyPlan;
    bool importShown = false;

    ImportJigsaws()
    {
        library = showWithEmptyLibrary();
        answer = QMessageBox::Yes;
        SetDialogRunner([this](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            if (qobject_cast<TImportJigsawsDlg*>(&dialog)) {
                importShown = true;
                dialog.findChild<QLineEdit*>(QStringLiteral("ImportEdit"))->setText(source());
                dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
                press(dialog, "OKBtn");
            } else if (qobject_cast<TCopyJigsawsDlg*>(&dialog)) {
                copyCaption = dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text();
                copyPlan = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
                onCopy(dialog);
            }
            return dialog.result();
        });
    }
    ~ImportJigsaws() override { SetDialogRunner({}); }

    QString source() const { return sourceDir.path() + QStringLiteral("/old/"); }

    static void press(QDialog& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Presses Start and does what is given once the first file is being copied.
    static void startAndThen(QDialog& copy, const std::function<void()>& action)
    {
        auto* bar = copy.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        bar->reset();
        QObject::connect(bar, &QProgressBar::valueChanged, &copy, [&copy, action](int value) {
            if (value == 0)
                QTimer::singleShot(0, &copy, action);
        });
        press(copy, "StartBtn");
    }

    // Two real jigsaws below the searched folder, the beach with a saved game.
    void makeTree()
    {
        QDir().mkpath(source() + QStringLiteral("Garden_05b"));
        QDir().mkpath(source() + QStringLiteral("Holiday Pics"));
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, source() + QStringLiteral("Garden_05b/rose.jsm"),
                                    QStringLiteral("Rose")));
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, source() + QStringLiteral("Holiday Pics/beach.jsm"),
                                    QStringLiteral("Beach")));
        ASSERT_TRUE(QFile::copy(source() + QStringLiteral("Holiday Pics/beach.jsm"),
                                source() + QStringLiteral("Holiday Pics/beach.jss")));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
    }

    void runImport()
    {
        form->Action(QStringLiteral("Import"))->trigger();
        QCoreApplication::processEvents();
    }

    bool inLibrary(const char* relative) const
    {
        return QFileInfo::exists(library + QString::fromUtf8(relative));
    }
    bool folderShown(const char* name) const
    {
        return JigFolders && JigFolders->FindFolderByName(QString::fromUtf8(name) + u'/');
    }
};

} // namespace

// The whole import: the plan shown, both jigsaws copied (the beach with its
// saved game) and their new folders on the opening screen.
TEST_F(ImportJigsaws, CopiesTheTreeAndShowsTheNewFolders)
{
    makeTree();
    QAction* item = form->Action(QStringLiteral("Import"));
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(TMainForm::MenuItemReason(QStringLiteral("Import")).isEmpty());
    runImport();
    EXPECT_TRUE(importShown);
    EXPECT_EQ(copyCaption, QStringLiteral("Press Start to import the following 2 jigsaws:"));
    EXPECT_EQ(copyPlan,
              source() + QStringLiteral("Garden_05b/rose.jsm --> garden5/Garden_05b_rose.jsm\n") + source() +
                  QStringLiteral("Holiday Pics/beach.jsm --> Imported jigsaws/Holiday Picsbeach.jsm"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Import operation completed.")});
    EXPECT_TRUE(inLibrary("garden5/Garden_05b_rose.jsm"));
    EXPECT_FALSE(inLibrary("garden5/Garden_05b_rose.jss"));
    EXPECT_TRUE(inLibrary("Imported jigsaws/Holiday Picsbeach.jsm"));
    EXPECT_TRUE(inLibrary("Imported jigsaws/Holiday Picsbeach.jss"));
    EXPECT_TRUE(folderShown("garden5"));
    EXPECT_TRUE(folderShown("Imported jigsaws"));
    EXPECT_TRUE(QFileInfo::exists(UserDataFolder() + QLatin1String(foldersLayoutName)));
}

// Cancel (or Escape) before Start copies nothing and leaves the library as it was.
TEST_F(ImportJigsaws, CancelBeforeStartCopiesNothing)
{
    makeTree();
    for (const bool escape : {false, true}) {
        onCopy = [escape](QDialog& copy) {
            if (escape)
                QTest::keyClick(&copy, Qt::Key_Escape);
            else
                press(copy, "StopBtn");
        };
        runImport();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(inLibrary("garden5"));
        EXPECT_FALSE(folderShown("garden5"));
        EXPECT_FALSE(folderShown("Imported jigsaws"));
    }
}

// Escape during the copy stops it between files as Cancel does.
TEST_F(ImportJigsaws, EscapeStopsTheCopy)
{
    makeTree();
    onCopy = [](QDialog& copy) { startAndThen(copy, [&copy] { QTest::keyClick(&copy, Qt::Key_Escape); }); };
    runImport();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Import operation has been stopped.")});
    EXPECT_FALSE(inLibrary("Imported jigsaws/Holiday Picsbeach.jsm"));
}

// Stop between two files: the first stays copied, the second is not, and
// the library is rebuilt with what arrived.
TEST_F(ImportJigsaws, StopsBetweenFiles)
{
    makeTree();
    onCopy = [](QDialog& copy) { startAndThen(copy, [&copy] { press(copy, "StopBtn"); }); };
    runImport();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Import operation has been stopped.")});
    EXPECT_TRUE(inLibrary("garden5/Garden_05b_rose.jsm"));
    EXPECT_FALSE(inLibrary("Imported jigsaws/Holiday Picsbeach.jsm"));
    EXPECT_TRUE(folderShown("garden5"));
}

// A destination folder that cannot be made asks whether to go on: Yes
// copies the rest and the closing note counts what was left out; No ends.
TEST_F(ImportJigsaws, AsksWhenAFolderCannotBeMade)
{
    makeTree();
    const QString blocker = library + QStringLiteral("garden5");
    for (const QMessageBox::StandardButton reply : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(reply == QMessageBox::Yes ? "Yes" : "No");
        QDir(library + QStringLiteral("Imported jigsaws")).removeRecursively();
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder would go
        file.close();
        messages.clear();
        answer = reply;
        runImport();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0],
                  QStringLiteral("A jigsaw file could not be imported from %1 to %2. Do you wish to "
                                 "keep trying to import the jigsaws?")
                      .arg(source() + QStringLiteral("Garden_05b/rose.jsm"),
                           library + QStringLiteral("garden5/Garden_05b_rose.jsm")));
        EXPECT_EQ(messages[1],
                  QStringLiteral("Import operation completed, but %1 of the jigsaws could not be imported.")
                      .arg(reply == QMessageBox::Yes ? 1 : 2));
        EXPECT_EQ(inLibrary("Imported jigsaws/Holiday Picsbeach.jsm"), reply == QMessageBox::Yes);
        EXPECT_TRUE(QFileInfo(blocker).isFile());
    }
}

// "Imported jigsaws" cannot be made when the search starts: the player is
// told, the search goes on, and the copy asks for the jigsaw bound there.
TEST_F(ImportJigsaws, SaysWhenTheImportFolderCannotBeMade)
{
    makeTree();
    QFile blocker(library + ImportedJigsawsFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    runImport();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0],
              QStringLiteral("Folder %1 could not be created. The disk may be full, read-only or "
                             "unmounted.")
                  .arg(library + ImportedJigsawsFolder));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("A jigsaw file could not be imported from ")));
    EXPECT_EQ(messages[2],
              QStringLiteral("Import operation completed, but 1 of the jigsaws could not be imported."));
    EXPECT_TRUE(inLibrary("garden5/Garden_05b_rose.jsm"));
}

// A file that cannot be read ends the copy with the file's message: what
// was copied stays, and the library is not rebuilt.
TEST_F(ImportJigsaws, ReportsACopyError)
{
    makeTree();
    onCopy = [this](QDialog& copy) {
        QFile::remove(source() + QStringLiteral("Holiday Pics/beach.jsm"));
        press(copy, "StartBtn");
    };
    runImport();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("beach.jsm"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("Import operation")));
    EXPECT_TRUE(inLibrary("garden5/Garden_05b_rose.jsm"));
    EXPECT_FALSE(inLibrary("Imported jigsaws/Holiday Picsbeach.jsm"));
    EXPECT_FALSE(folderShown("garden5"));
}

TEST_F(ImportJigsaws, SaysWhenNothingIsFound)
{
    QDir().mkpath(source() + QStringLiteral("empty"));
    runImport();
    EXPECT_TRUE(importShown);
    EXPECT_TRUE(copyCaption.isEmpty());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Sorry, no jigsaws were found.")});
}

TEST_F(ImportJigsaws, IsRefusedAwayFromTheOpeningScreen)
{
    JigsawObj->SetMode(jmCreate);
    form->ImportClick();
    JigsawObj->SetMode(jmChoose);
    EXPECT_FALSE(importShown);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("You need to be in the opening screen to perform this function. "
                                         "Please return to that screen and try again.")});
}

// The import dialog as made: no older game is looked for, and the folder
// button fills the edit and ticks the folder option, or unticks it when
// cancelled.
TEST_F(ImportJigsaws, ImportDialogOffersTheChosenFolder)
{
    TImportJigsawsDlg dialog(form.get());
    auto* older = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    auto* folderOption = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox2"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("ImportEdit"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import jigsaws from other games"));
    EXPECT_FALSE(older->isEnabled());
    EXPECT_FALSE(older->isChecked());
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("GamePathLabel"))->isVisible());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->text(), QStringLiteral("&Search"));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral(
                        "Press Search to search for jigsaws from other versions\nof this game")));

    QString startedIn;
    TImportJigsawsDlg::SelectDirectoryDialog1 = [&](QWidget*, const QString& folder) {
        startedIn = folder;
        return source();
    };
    edit->setText(QStringLiteral("/start"));
    dialog.FolderBtn1Click();
    EXPECT_EQ(startedIn, QStringLiteral("/start"));
    EXPECT_EQ(edit->text(), source());
    EXPECT_TRUE(folderOption->isChecked());
    TImportJigsawsDlg::SelectDirectoryDialog1 = [](QWidget*, const QString&) { return QString(); };
    dialog.FolderBtn1Click();
    EXPECT_FALSE(folderOption->isChecked());
    EXPECT_EQ(edit->text(), source());
    TImportJigsawsDlg::SelectDirectoryDialog1 = {};
}
