/*
 * Drives the main window through its settings file. Each test writes a Config.ini into the user
 * data folder, or deletes it, builds Startup and then the window, and checks that the stored
 * values reached the window, the jigsaw configuration, the online threads and the skin. It then
 * closes the window and reads back what was written. Teardown always destroys the window before
 * Startup and removes the file last, so no test sees another's settings. restart builds a fresh
 * pair on whatever the previous window wrote, which lets a test check that a value survives a
 * second start.
 */
#include "MainFormFixture.h"
#include "common/UrlCatcher.h"

#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "app/widgets/MsgBox.h"
#include "core/Config.h"
#include "core/Gui.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/SecretStore.h"
#include "core/Skin.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"
#include "engine/Mural.h"
#include "online/MailBox.h"
#include "online/WebUpdate.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Every test, the helpers and the destructor go through this one path, so they all read and write
// the same file.
QString configPath()
{
    return UserDataFolder() + QStringLiteral("Config.ini");
}

// The main window started on a hand-written "Config.ini" (none for an empty text).
class MainSettingsTest : public ::testing::Test {
protected:
    // Tears down in the same order restart uses, window before Startup, and removes the file last
    // so that what the window wrote cannot reach the next test.
    ~MainSettingsTest() override
    {
        form.reset();
        Startup.reset();
        QFile::remove(configPath());
    }

    void start(const QByteArray& config)
    {
        // Removed first in either case, so a file left by an earlier case cannot leak into a start
        // that asks for none.
        QFile::remove(configPath());
        if (!config.isEmpty()) {
            // The block scope closes the QFile and flushes its bytes before TStartup and the
            // window read the file.
            QFile file(configPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(config);
        }
        // Startup is created before the window, the same order restart uses.
        Startup = std::make_unique<TStartup>();
        form = std::make_unique<TMainForm>();
        form->show();
        // Delivers the events queued by show, so the window's first-showing work has run before
        // the test inspects it.
        QCoreApplication::processEvents();
    }

    // Starts again on the file the last window wrote.
    void restart()
    {
        // The settings file is left alone, unlike in start, so the new pair reads exactly what the
        // old window wrote when it closed.
        form.reset();
        Startup.reset();
        Startup = std::make_unique<TStartup>();
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
    }

    // Closes the window as the player does and reads what it wrote.
    TIniFile closeAndRead()
    {
        // close runs the window's own closing path, which writes the settings. The file is read
        // only afterwards, so the returned TIniFile holds what that close wrote, and the window
        // object stays alive.
        form->close();
        return TIniFile(configPath());
    }

    // The window looks the action up by its object name, given here as Latin-1.
    QAction* action(const char* name) const { return form->Action(QString::fromLatin1(name)); }

    // Owned by the fixture so that tests can reset it themselves before starting a second window,
    // and the destructor can order its teardown.
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(MainSettingsTest, FirstStartUsesTheDefaultsAndWritesAPrivateFile)
{
    // No file, so every value checked below is a built-in default.
    start({});
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(form->GhostLevel, 5);
    EXPECT_EQ(JigConfig.GhostLevel, 5);
    EXPECT_EQ(form->LoupeRatio, 200);
    EXPECT_EQ(JigConfig.BackColor, 0xAA9877u);
    EXPECT_EQ(JigConfig.OutlineMode, TJigConfig::OutlinePaper);
    EXPECT_TRUE(action("OutlinePaper")->isChecked());
    EXPECT_TRUE(JigConfig.Shadows);
    // A first start leaves an install step pending.
    EXPECT_TRUE(form->InstallPending);
    // A test window's play tick installs nothing, however late it comes.
    QStringList messages;
    // Any message box raised during the tick is recorded and answered Ok instead of waiting for a
    // click.
    SetMessageAnswerer([&messages](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    form->Timer1Timer();
    // Restores the default answerer so later code is not captured by this lambda.
    SetMessageAnswerer({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Still pending after the tick, so the tick did not consume it.
    EXPECT_TRUE(form->InstallPending);
    EXPECT_FALSE(action("MRUBreak")->isVisible());
    EXPECT_FALSE(form->DeveloperMode);
    EXPECT_FALSE(action("FileSaveSaverItem")->isVisible());
    EXPECT_EQ(ControlAlign(form->SpeedBar), TAlign::alTop);
    EXPECT_EQ(ControlAlign(form->BoxBar), TAlign::alBottom);
    EXPECT_EQ(ActionKey, ActionKeyAlt);
    EXPECT_FALSE(form->SuppressTrails) << "not macOS: repaints leave no trails";

    // The window has not been moved or resized, so what gets written is the default placement.
    const TIniFile written = closeAndRead();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(configPath()).constData(), &info), 0);
    // Only the owner's read and write bits may be set, with nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // 2 is the maximised state, the case table further down maps 0, 2 and 3 the same way.
    EXPECT_EQ(written.ReadInteger("Options", "WindowState", -9), 2);
    // The default bounds are percentages of the primary screen, with integer division truncating.
    // On a 1920-pixel-wide screen Left is 1920 * 5 / 100 = 96 and Width is 1920 * 90 / 100 = 1728.
    EXPECT_EQ(written.ReadInteger("Options", "Left", -9), screen.width() * 5 / 100);
    EXPECT_EQ(written.ReadInteger("Options", "Width", -9), screen.width() * 90 / 100);
    // "Ghost" is a different key from "Ghost value", which holds the level read in the next test.
    EXPECT_EQ(written.ReadString("Options", "Ghost", ""), "1");
    EXPECT_EQ(written.ReadString("History", "NewInstallv722", ""), "1");
    // The index written for the default paper outline.
    EXPECT_EQ(written.ReadString("Options", "OutlinesIndex", ""), "2");
    // An empty recent-file list writes no File1 key at all.
    EXPECT_FALSE(written.ValueExists("History", "File1"));
}

TEST_F(MainSettingsTest, StoredValuesReachTheWindowAndComeBackAtClosing)
{
    start("[History]\nFile3=/x/Animals/cat.jsm\nTitle3=Cat\nNewInstallv722=0\n"
          "[Options]\nLeft=40\nTop=30\nWidth=600\nHeight=400\nWindowState=1\nGhost value=3\n"
          "Shadows=0\nRotation=1\nOutlinesIndex=4\nBackgroundColor=255\nBDOption=ZQwerlint\n"
          "Mystery Mode=1\nToolbar=0\nBoxBarAlign=1\nOpen Size=3\nCustom Size (Area)=50\n"
          "Open Difficulty=9\nLensX=120\nLensY=70\nCreator name=Ann\n"
          "[Advanced options]\nSnapDistance=4\nAction key is Ctrl=1\n"
          "[Picture Folders]\nPicFolder2=/home/ann/Pictures\n");
    // A stored "minimised" opens the window in its normal bounds.
    EXPECT_EQ(form->windowState(), Qt::WindowNoState);
    // The four stored numbers are applied exactly as the window's geometry.
    EXPECT_EQ(form->geometry(), QRect(40, 30, 600, 400));
    EXPECT_EQ(form->GhostLevel, 3);
    // One stored key sets the level both in the window and in the jigsaw configuration.
    EXPECT_EQ(JigConfig.GhostLevel, 3);
    EXPECT_FALSE(JigConfig.Shadows);
    EXPECT_TRUE(JigConfig.Rotation);
    EXPECT_EQ(JigConfig.OutlineMode, TJigConfig::OutlineWood);
    EXPECT_TRUE(action("OutlineWood")->isChecked());
    EXPECT_FALSE(action("OutlinePaper")->isChecked());
    // The stored colour number is kept unchanged.
    EXPECT_EQ(JigConfig.BackColor, 255u);
    // The snap distance takes effect in play.
    JigsawObj->SetMode(jmPlay);
    // SnapDistance=4 appears as a divisor of 10 only once play mode applies it. Going back to
    // choose mode afterwards leaves the rest of the test on the opening screen.
    EXPECT_EQ(JigConfig.SnapDivisor, 10);
    JigsawObj->SetMode(jmChoose);
    EXPECT_EQ(ActionKey, ActionKeyCtrl);
    // NewInstallv722=0 means no install step is pending, unlike on a first start.
    EXPECT_FALSE(form->InstallPending);
    EXPECT_EQ(form->CreatorName, "Ann");
    // Developer mode is off on a first start and on here, and it brings FileSaveSaverItem and
    // SavePiece into view.
    EXPECT_TRUE(form->DeveloperMode);
    EXPECT_TRUE(action("FileSaveSaverItem")->isVisible());
    EXPECT_TRUE(action("SavePiece")->isVisible());
    EXPECT_TRUE(action("Mystery")->isChecked());
    EXPECT_TRUE(action("PrefMystery")->isChecked());
    EXPECT_EQ(ControlAlign(form->BoxBar), TAlign::alTop);
    EXPECT_EQ(form->tag("PrefScale"), 3);
    // Open Difficulty=9 lies outside the menu and falls back to 0, which is also what gets written
    // back on closing.
    EXPECT_EQ(form->tag("PrefDifficulty"), 0); // out of the menu's range
    EXPECT_TRUE(action("MRUBreak")->isVisible());
    EXPECT_TRUE(action("MRU1")->isVisible());
    // The only stored entry, File3, fills the first menu item but keeps its own number 3 in the
    // text, and its path becomes the status tip.
    EXPECT_EQ(action("MRU1")->text(), "&3 Cat");
    EXPECT_EQ(action("MRU1")->statusTip(), "/x/Animals/cat.jsm");
    EXPECT_FALSE(action("MRU2")->isVisible());
    EXPECT_FALSE(action("PicItem1")->isVisible());
    // Only PicFolder2 is stored, so only the second picture item is shown.
    EXPECT_TRUE(action("PicItem2")->isVisible());
    EXPECT_EQ(action("PicItem2")->text(), "Look in /home/ann/Pictures");

    // Changed in memory after start, so closing must write 7 rather than the stored 3.
    form->GhostLevel = 7;
    form->AddToMru("/x/dog.jsm", "");
    // With an empty title the shown name comes from the file name with its first letter raised
    // ("dog.jsm" becomes "Dog.jsm"). The new file goes first and the old entry is renumbered to
    // &2.
    EXPECT_EQ(action("MRU1")->text(), "&1 Dog.jsm");
    EXPECT_EQ(action("MRU2")->text(), "&2 Cat");
    // Clearing the folder makes closing write an empty PicFolder2. The "none" default below tells
    // an empty value apart from a missing key.
    form->SetPicFolderItem(action("PicItem2"), {});
    const TIniFile written = closeAndRead();
    EXPECT_EQ(written.ReadString("History", "File1", ""), "/x/dog.jsm");
    EXPECT_EQ(written.ReadString("History", "File2", ""), "/x/Animals/cat.jsm");
    EXPECT_EQ(written.ReadString("History", "Title2", ""), "Cat");
    // Writing renumbers the list from 1, so the old File3 and Title3 keys are gone.
    EXPECT_FALSE(written.ValueExists("History", "File3"));
    EXPECT_FALSE(written.ValueExists("History", "Title3"));
    // The stored minimised state 1 comes back as 0, normal.
    EXPECT_EQ(written.ReadInteger("Options", "WindowState", -9), 0);
    EXPECT_EQ(written.ReadInteger("Options", "Left", -9), 40);
    EXPECT_EQ(written.ReadInteger("Options", "Height", -9), 400);
    EXPECT_EQ(written.ReadInteger("Options", "Ghost value", -9), 7);
    EXPECT_EQ(written.ReadString("Options", "Shadows", ""), "0");
    EXPECT_EQ(written.ReadString("Options", "Toolbar", ""), "0");
    // Toolbar=0 is kept in the file and leaves the View item unchecked.
    EXPECT_FALSE(action("Toolbar")->isChecked());
    EXPECT_EQ(written.ReadInteger("Options", "BoxBarAlign", -9), 1);
    EXPECT_EQ(written.ReadInteger("Options", "Open Size", -9), 3);
    // The out-of-range 9 read at start comes back as its fallback 0.
    EXPECT_EQ(written.ReadInteger("Options", "Open Difficulty", -9), 0);
    // The lens parked above the window keeps its top on the board.
    EXPECT_EQ(written.ReadInteger("Options", "LensX", -9), 120);
    EXPECT_EQ(written.ReadInteger("Options", "LensY", -9), 70);
    EXPECT_EQ(written.ReadString("Advanced options", "Action key is Ctrl", ""), "1");
    EXPECT_EQ(written.ReadString("Picture Folders", "PicFolder2", "none"), "");
    // Stays 0, since no install step was pending.
    EXPECT_EQ(written.ReadString("History", "NewInstallv722", ""), "0");
}

// A window closed on a monitor left of the main one, or above it, opens there
// again at the next start: its place is written and read back unchanged.
TEST_F(MainSettingsTest, AWindowClosedOnAnotherMonitorReopensThere)
{
    const struct {
        const char* monitor;
        QPoint at;
    } cases[] = {
        {"left of the main one", {-900, 100}}, {"above it", {100, -550}}, {"the main one", {40, 30}}};
    // Each case gets a fresh file from start, so one case's written position cannot reach the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitor);
        start(QStringLiteral("[Options]\nLeft=%1\nTop=%2\nWidth=600\nHeight=400\nWindowState=0\n")
                  .arg(c.at.x())
                  .arg(c.at.y())
                  .toLatin1());
        // Negative coordinates are applied as they stand, without being pulled back onto the main
        // screen.
        EXPECT_EQ(form->geometry(), QRect(c.at, QSize(600, 400)));
        const TIniFile written = closeAndRead();
        EXPECT_EQ(written.ReadInteger("Options", "Left", -9), c.at.x());
        EXPECT_EQ(written.ReadInteger("Options", "Top", -9), c.at.y());
        // The next start reads what this one wrote.
        restart();
        EXPECT_EQ(form->geometry(), QRect(c.at, QSize(600, 400)));
        // Window before Startup, as in the destructor, so the next case's start begins with
        // neither alive.
        form.reset();
        Startup.reset();
    }
}

// A window closed while minimised starts again as it was before it went
// down: a stored minimised state would never be applied.
TEST_F(MainSettingsTest, AWindowClosedWhileMinimisedStartsAgainAsItWasBefore)
{
    const struct {
        const char* name;
        int state;
        // The window state each stored number shows after the restart.
        Qt::WindowStates shown;
    } cases[] = {{"normal", 0, Qt::WindowNoState},
                 {"maximised", 2, Qt::WindowMaximized},
                 {"full screen", 3, Qt::WindowFullScreen}};
    const QRect bounds(40, 30, 600, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(QStringLiteral("[Options]\nLeft=40\nTop=30\nWidth=600\nHeight=400\nWindowState=%1\n")
                  .arg(c.state)
                  .toLatin1());
        form->showMinimized();
        QCoreApplication::processEvents();
        // Stops the case if the window never reached the minimised state, since the checks below
        // assume it did.
        ASSERT_TRUE(form->isMinimized());
        const TIniFile written = closeAndRead();
        // The state written is the one from before the window was minimised, never the minimised
        // state itself.
        EXPECT_EQ(written.ReadInteger("Options", "WindowState", -9), c.state);
        // The written bounds are the normal bounds from the file, not those of the minimised
        // window.
        EXPECT_EQ(written.ReadInteger("Options", "Left", -9), bounds.left());
        EXPECT_EQ(written.ReadInteger("Options", "Top", -9), bounds.top());
        EXPECT_EQ(written.ReadInteger("Options", "Width", -9), bounds.width());
        EXPECT_EQ(written.ReadInteger("Options", "Height", -9), bounds.height());
        // The next start reads what this one wrote.
        restart();
        EXPECT_EQ(form->windowState(), c.shown);
        // The normal bounds are kept apart from the shown state, so a maximised or full-screen
        // window still knows where to go back to.
        EXPECT_EQ(form->NormalBounds.toQRect(), bounds);
        form.reset();
        Startup.reset();
    }
}

TEST_F(MainSettingsTest, AnUnchosenCustomAreaBecomesFortyAndResetsThePictureSize)
{
    // An area of 0 counts as unchosen. It is written back as 40, and Open Size 4 falls back to 0,
    // both in the menu tag and in the file.
    start("[Options]\nOpen Size=4\nCustom Size (Area)=0\n");
    EXPECT_EQ(form->tag("PrefScale"), 0);
    const TIniFile written = closeAndRead();
    EXPECT_EQ(written.ReadInteger("Options", "Custom Size (Area)", -9), 40);
    EXPECT_EQ(written.ReadInteger("Options", "Open Size", -9), 0);
}

TEST_F(MainSettingsTest, AnUpgradeOpensTheChangesPageOnce)
{
    // Created before start, because the changes page is opened while the window starts.
    UrlCatcher catcher;
    start("[History]\nNewUpgrade=1\n[Options]\nOutlinesIndex=0\n");
    // Exactly one page is opened for the upgrade.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(catcher.opened.first().toString().endsWith(".html"));
    // Here OutlinesIndex=0 gives the paper outline, as the default index 2 does on a first start.
    EXPECT_EQ(JigConfig.OutlineMode, TJigConfig::OutlinePaper);
    // Closing writes NewUpgrade=0, so the next start opens the page no more.
    EXPECT_EQ(closeAndRead().ReadString("History", "NewUpgrade", ""), "0");
}

TEST_F(MainSettingsTest, RemovingARecentFileTakesItOffTheMenuAndTheFile)
{
    start("[History]\nFile1=/x/a.jsm\nTitle1=A\nFile2=/x/b.jsm\nTitle2=B\n");
    // Removing the first entry moves B up to position 1.
    form->RemoveFromMru("/x/a.jsm");
    EXPECT_EQ(action("MRU1")->text(), "&1 B");
    EXPECT_FALSE(action("MRU2")->isVisible());
    // The separator stays because one entry remains.
    EXPECT_TRUE(action("MRUBreak")->isVisible());
    // Writes the settings without closing the window. The result is true when the write succeeded.
    ASSERT_TRUE(form->WriteConfig());
    const TIniFile written(configPath());
    EXPECT_EQ(written.ReadString("History", "File1", ""), "/x/b.jsm");
    // The list is written renumbered, so no File2 key is left for B's old slot.
    EXPECT_FALSE(written.ValueExists("History", "File2"));
}

// The online threads take their schedules, counts, read marks and identity
// from the settings before they start and give them back at closing; a new
// identity is written at once, its password only to the secret store.
TEST_F(MainSettingsTest, OnlineSettingsReachTheThreadsAndThePasswordNeverTheFile)
{
    TMemorySecretStore secrets;
    // Installs the in-memory store for the whole program, which is why it is set back to null
    // before `secrets` goes out of scope.
    setSecretStore(&secrets);
    const TMailBoxIdentity ann{"ann", "Ann Lee", "ann@example.org", "pw-only-in-keyring"};
    secrets.Passwords.insert("ann", ann.Password);
    TMailBoxIdentity stored = ann;
    // The file holds the identity without its password, which lives only in the store under the
    // user name.
    stored.Password.clear();
    const QByteArray config = "[History]\nChkDays=7\nChkIndex=1\nLastChk=46000\nIdsRead=1,2\n"
                              "ChkDaysJBox=4\nChkIndexJBox=2\nLastChkJBox=45999\nNumJigsJBox=3\n"
                              "[Options]\nLast send to=bob\nMBoxIdent=" +
                              FormatIdentHex(stored).toLatin1() + "\n";
    start(config);
    // Both threads must exist once start returns, since every check below dereferences them.
    ASSERT_TRUE(MailBoxThread && WebUpdate);
    // The keys ending in JBox go to the mailbox thread, and the plain History keys go to the
    // web-update thread.
    EXPECT_EQ(MailBoxThread->CheckDays, 4);
    EXPECT_EQ(MailBoxThread->CheckMode, 2);
    EXPECT_EQ(MailBoxThread->LastCheck, 45999);
    EXPECT_EQ(MailBoxThread->Count, 3);
    EXPECT_EQ(MailBoxThread->LastSendTo, "bob");
    // Equal to the full identity, password included, so the password was fetched from the store by
    // user name.
    EXPECT_EQ(MailBoxThread->Identity(), ann);
    {
        // WebUpdate's fields are read under its DataLock, the lock that guards them.
        QMutexLocker lock(&WebUpdate->DataLock);
        EXPECT_EQ(WebUpdate->ChkDays, 7);
        EXPECT_EQ(WebUpdate->ChkIndex, 1);
        EXPECT_EQ(WebUpdate->LastChk, 46000);
        EXPECT_EQ(WebUpdate->IdsRead, "1,2");
    }

    // A new identity goes to the file at once, without its password.
    MailBoxThread->SetIdent("ann2", "Ann Lee", "ann@example.org", "new-secret-pw");
    // The new password is stored under the new user name, and the old user's entry is dropped.
    EXPECT_EQ(secrets.Passwords.value("ann2"), "new-secret-pw");
    EXPECT_FALSE(secrets.Passwords.contains("ann"));
    {
        // Read before closing, so the identity was written at the moment it was set.
        const TIniFile now(configPath());
        const TMailBoxIdentity inFile = ParseIdentHex(now.ReadString("Options", "MBoxIdent", ""));
        EXPECT_EQ(inFile.User, "ann2");
        EXPECT_TRUE(inFile.Password.isEmpty());
    }

    // Changes made to the thread's fields after start are what closing writes back.
    MailBoxThread->Count = 5;
    MailBoxThread->LastSendTo = "carol";
    const TIniFile written = closeAndRead();
    // Cleared before the locals go away, so no later code reaches a destroyed store.
    setSecretStore(nullptr);
    EXPECT_EQ(written.ReadInteger("History", "NumJigsJBox", -9), 5);
    EXPECT_EQ(written.ReadInteger("History", "ChkDaysJBox", -9), 4);
    EXPECT_EQ(written.ReadInteger("History", "ChkDays", -9), 7);
    EXPECT_EQ(written.ReadString("History", "IdsRead", ""), "1,2");
    EXPECT_EQ(written.ReadString("Options", "Last send to", ""), "carol");
    const TMailBoxIdentity inFile = ParseIdentHex(written.ReadString("Options", "MBoxIdent", ""));
    EXPECT_EQ(inFile.User, "ann2");
    EXPECT_TRUE(inFile.Password.isEmpty());
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes are searched for the plain text of both passwords.
    EXPECT_FALSE(bytes.contains("new-secret-pw"));
    EXPECT_FALSE(bytes.contains("pw-only-in-keyring"));
}

// The skin files and switches of the settings reach the skin, and the board
// background takes the skin's texture, the watermark and the switches before
// it is first drawn.
TEST_F(MainSettingsTest, TheSettingsChooseTheSkinAndTheBoardBackground)
{
    start({});
    ASSERT_TRUE(Skin && GuiObj);
    // A reference into the board's background, checked against the skin loaded by the default
    // settings.
    const TMural& mural = *JigsawObj->Mural;
    EXPECT_TRUE(Skin->SkinEnabled());
    // The skin file is the one named by the settings store.
    EXPECT_EQ(Skin->SkinFile, OptionsStore.Text(TSetting::SkinFile));
    EXPECT_EQ(mural.Texture, Skin->GetTexture());
    EXPECT_NE(mural.Texture, nullptr);
    // The watermark is the Gui object's own, not a copy.
    EXPECT_EQ(mural.Watermark, &GuiObj->GetWatermark());
    EXPECT_TRUE(mural.UseTexture);
    EXPECT_TRUE(mural.Gradient);
    EXPECT_TRUE(mural.ShowWatermark);
    // The same default colour the first-start test reads from the jigsaw configuration.
    EXPECT_EQ(mural.Color, 0xAA9877u);
    // The window goes first, because start replaces Startup before it replaces the window.
    form.reset();

    // Another skin file named by the settings (the dark one standing in), skins off, texture and gradient
    // off.
    const QString other = UserDataFolder() + QStringLiteral("other skin.jpg");
    // Removed first because QFile::copy fails when the target already exists. The name contains a
    // space, so the setting must be read whole.
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(ProgramFolder() + TSkin::DefaultDarkSkinFile, other));
    start("[Advanced options]\nSkin file V5=" + other.toUtf8() +
          "\nSkins Enabled=0\nTextures Enabled=0\nPriGradient=0\n[Options]\nBackgroundColor=255\n");
    EXPECT_EQ(Skin->SkinFile, other);
    EXPECT_FALSE(Skin->SkinEnabled());
    // With skins off, the skin reports its default colour.
    EXPECT_EQ(Skin->GetColor(), Skin->DefaultColor);
    EXPECT_FALSE(JigsawObj->Mural->UseTexture);
    EXPECT_FALSE(JigsawObj->Mural->Gradient);
    EXPECT_EQ(JigsawObj->Mural->Color, 255u);
    // Without texture or gradient the board is the plain colour where the watermark is not.
    const QImage board = form->PaintBox1->grab().toImage();
    // 255 has only its low byte set, which is painted as pure red.
    EXPECT_EQ(board.pixelColor(1, 1), QColor(255, 0, 0));
    QFile::remove(other);
}

// The opening screen shows only the menu bar; play shows the bars whose View
// items are checked; the View items switch them and their check marks are kept.
TEST_F(MainSettingsTest, TheBarsFollowTheModeAndTheViewItems)
{
    // Only the toolbar is switched off, so the status and tray bars keep their default checks.
    start("[Options]\nToolbar=0\n");
    // Bars and View items are listed in matching order.
    QWidget* const bars[] = {form->SpeedBar, form->StatusLine, form->BoxBar};
    const char* const items[] = {"Toolbar", "Statusbar", "Traybar"};
    auto shown = [&] {
        std::vector<bool> visible;
        for (QWidget* bar : bars)
            visible.push_back(bar->isVisibleTo(form.get()));
        return visible;
    };
    EXPECT_TRUE(form->menuBar()->isVisible());
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false}));
    // On the opening screen the View items cannot be used either.
    for (const char* item : items)
        EXPECT_FALSE(action(item)->isEnabled()) << item;

    JigsawObj->SetMode(jmPlay);
    // Play shows only the bars whose items are checked, and the toolbar stays hidden as the file
    // asked.
    EXPECT_EQ(shown(), std::vector<bool>({false, true, true}));
    EXPECT_GE(form->StatusLine->y(), 0);
    action("Toolbar")->trigger();
    action("Traybar")->trigger();
    // The two triggers flip the toolbar on and the tray bar off.
    EXPECT_EQ(shown(), std::vector<bool>({true, true, false}));
    EXPECT_GE(form->SpeedBar->y(), 0);
    // A hidden bar is parked above the window.
    EXPECT_LT(form->BoxBar->y(), 0);
    // The board takes the room the bars leave.
    EXPECT_EQ(form->PaintBox1->y(), form->SpeedBar->height());

    JigsawObj->SetMode(jmChoose);
    // Leaving play hides every bar but keeps the check marks, which closing writes below.
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false}));
    const TIniFile written = closeAndRead();
    EXPECT_EQ(written.ReadString("Options", "Toolbar", ""), "1");
    EXPECT_EQ(written.ReadString("Options", "Statusbar", ""), "1");
    EXPECT_EQ(written.ReadString("Options", "Traybar", ""), "0");
}
