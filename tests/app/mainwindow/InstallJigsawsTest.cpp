// Installing the supplied jigsaws from the window: "Reinstall jigsaws..." on
// and away from the opening screen, and the first tick of a new installation.
#include "MainFormFixture.h"

#include "app/Application.h"
#include "app/dialogs/InstallForm.h"
#include "app/widgets/GameDialog.h"
#include "common/PictureFixtures.h"
#include "core/IniFile.h"
#include "engine/Jigsaw.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

class InstallFromWindow : public MainFormTest {
protected:
    // The folder the install form reads its list and jigsaw files from; it is removed along with
    // the fixture.
    QTemporaryDir supplied;
    QString library;
    // These are read after the install form closes, so they hold its last text; bar stays -1 when
    // no install form ran.
    QString label, counter;
    int bar = -1;
    // This is read inside the runner after exec returns but before the runner hands back, so it
    // shows the window's lock while the installation is still in progress; the tests then check
    // that the lock is gone afterwards.
    bool blockedWhileInstalling = false;
    // Pressed once the first jigsaw is shown, when set.
    bool escapeAfterFirst = false;
    // The game is ended by the system once the first jigsaw is shown, when set.
    bool systemEndAfterFirst = false;

    InstallFromWindow()
    {
        // The path of the library folder the window shows; the tests count the .jsm files copied
        // into it.
        library = showWithEmptyLibrary();
        // One 200x150 picture is encoded as JPEG at quality 90 and written under both names, so
        // each entry in the list has a real picture to install.
        const QByteArray jpeg = PictureFixtures::written(
            PictureFixtures::twoHalves(200, 150, Qt::green, Qt::yellow, QImage::Format_RGB32), "JPG", 90);
        PictureFixtures::writeFile(supplied.path() + QStringLiteral("/one.jsm"), jpeg);
        PictureFixtures::writeFile(supplied.path() + QStringLiteral("/two.jsm"), jpeg);
        // The list has two entries of three lines each: a file name, a line of values, and a text
        // ending in '#'. The titles First and Second are what the form's label shows as it works.
        PictureFixtures::writeFile(supplied.path() + QStringLiteral("/jiglist.txt"),
                                   "one\n60 5 $10 1 First\nOne.#\ntwo\n80 3 7 6 Second\nTwo.#\n");
        // Every dialog goes through this runner. Only the install form is changed; any other
        // dialog runs as it would normally.
        SetDialogRunner([this](QDialog& dialog) {
            auto* install = qobject_cast<TInstallForm*>(&dialog);
            if (!install)
                return dialog.exec();
            // Set before exec, so the form installs from the temporary list and not from the
            // game's own.
            install->ListPath = supplied.path() + QStringLiteral("/jiglist.txt");
            dialog.findChild<QCheckBox*>(QStringLiteral("Faster"))->setChecked(true);
            // The stop hook is connected only when a test asks for a stop, so the other tests run
            // the installation to its end.
            if (escapeAfterFirst || systemEndAfterFirst)
                QObject::connect(dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                                 &QProgressBar::valueChanged, &dialog, [this, &dialog](int value) {
                                     // With two jigsaws, the bar reaches 50 once the first one is
                                     // written (1 of 2, out of 100), so the stop comes between the
                                     // two files.
                                     if (value != 50)
                                         return;
                                     // reject is the path Escape takes. The other branch ends the
                                     // game the way the system does, which keeps the installation
                                     // pending.
                                     if (escapeAfterFirst)
                                         dialog.reject();
                                     else
                                         EndWithoutQuestions();
                                 });
            const int result = dialog.exec();
            // These are read after exec, so they show the form as it was when it closed.
            label = dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text();
            counter = dialog.findChild<QLabel*>(QStringLiteral("NumLab"))->text();
            bar = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
            blockedWhileInstalling = form->InputBlocked;
            return result;
        });
    }
    ~InstallFromWindow() override
    {
        // The runner and the static first-tick flag are cleared, so later tests in the same
        // program start without them.
        SetDialogRunner({});
        TMainForm::InstallOnFirstTick = false;
    }
};

} // namespace

TEST_F(InstallFromWindow, ReinstallOnTheOpeningScreenInstallsTheList)
{
    // Yes answers the confirmation question. The fixture records the text of each box in messages.
    answer = QMessageBox::Yes;
    // The installation starts not pending and must still not be pending after a full run.
    form->InstallPending = false;
    form->ReinstallClick();
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Press 'Yes' to reinstall the jigsaws supplied with this game."),
                           QStringLiteral("Jigsaw installation complete. Double-click a jigsaw to start "
                                          "playing!")}));
    // Sorting by name keeps the comparison independent of the directory's order.
    EXPECT_EQ(QDir(library).entryList({QStringLiteral("*.jsm")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("one.jsm"), QStringLiteral("two.jsm")}));
    // The label and counter show the last jigsaw made, 2 of 2, with the bar full.
    EXPECT_EQ(label, QStringLiteral("Creating: Second"));
    EXPECT_EQ(counter, QStringLiteral("Jigsaws: 2/2"));
    EXPECT_EQ(bar, 100);
    EXPECT_TRUE(blockedWhileInstalling);
    EXPECT_FALSE(form->InputBlocked);
    EXPECT_FALSE(form->InstallPending);
}

TEST_F(InstallFromWindow, EscapeWhileInstallingStopsAfterTheJigsawBeingWritten)
{
    answer = QMessageBox::Yes;
    escapeAfterFirst = true;
    // Escape comes when the bar reaches 50, so one.jsm is complete and two.jsm is never started.
    form->ReinstallClick();
    EXPECT_EQ(QDir(library).entryList({QStringLiteral("*.jsm")}, QDir::Files),
              QStringList{QStringLiteral("one.jsm")});
    // value(1) is the second box, the one after the question. It gives an empty string when there
    // is no second box, so a missing message fails the comparison instead of crashing.
    EXPECT_EQ(messages.value(1),
              QStringLiteral("Some jigsaws were not installed. Use the Tools menu if you wish to "
                             "reinstall the jigsaws later."));
    EXPECT_FALSE(form->InstallPending); // a cancelled installation is not tried again
}

// The end of the installation is written to the settings file at once, before
// its closing message: a game ended then does not install the jigsaws again.
TEST_F(InstallFromWindow, TheFirstStartsInstallationIsStoredBeforeItsClosingMessage)
{
    // This static flag lets the timer's first tick install; the fixture's destructor turns it off
    // again.
    TMainForm::InstallOnFirstTick = true;
    form->InstallPending = true;
    form->InstallAtNextTick = true;
    const QString config = UserDataFolder() + QStringLiteral("Config.ini");
    QString storedAtMessage;
    // This answerer replaces the fixture's own. It reads the settings file from disk while the
    // closing box is open, which proves the key was written before the message; "absent" is
    // returned when the key is missing.
    SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        messages << text;
        storedAtMessage = TIniFile(config).ReadString(
            QStringLiteral("History"), QStringLiteral("NewInstallv722"), QStringLiteral("absent"));
        return QMessageBox::Ok;
    });
    // The first tick asks no question, so the only box is the closing one.
    form->Timer1Timer();
    EXPECT_EQ(messages, QStringList{QString::fromLatin1(installCompleteText)});
    EXPECT_EQ(storedAtMessage, QStringLiteral("0"));
    EXPECT_FALSE(form->InstallPending);
}

// The game ended by the system while installing: the installation stops
// after the jigsaw being written, as Cancel does, but nobody chose that:
// it stays pending and is made again at the next start.
TEST_F(InstallFromWindow, TheSystemsEndStopsTheInstallationAndKeepsItPending)
{
    answer = QMessageBox::Yes;
    systemEndAfterFirst = true;
    form->ReinstallClick();
    // This is called only after ReinstallClick returns, so the system's end lasts exactly through
    // the installation.
    StopEndingWithoutQuestions();
    EXPECT_EQ(QDir(library).entryList({QStringLiteral("*.jsm")}, QDir::Files),
              QStringList{QStringLiteral("one.jsm")});
    EXPECT_TRUE(form->InstallPending);
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    // "0" is the value stored when an installation finishes, as the previous test shows; here the
    // key must not hold it.
    EXPECT_NE(written.ReadString(QStringLiteral("History"), QStringLiteral("NewInstallv722"), QString()),
              "0");
}

TEST_F(InstallFromWindow, ReinstallAnsweredNoOrAwayFromTheOpeningScreenDoesNothing)
{
    // With No, the question is the only box and nothing is copied.
    answer = QMessageBox::No;
    form->ReinstallClick();
    EXPECT_EQ(messages.size(), 1);
    messages.clear();
    // Create mode is away from the opening screen. The board goes back to jmChoose at once, before
    // any expectation can end the test.
    JigsawObj->SetMode(jmCreate);
    form->ReinstallClick();
    JigsawObj->SetMode(jmChoose);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("You need to be in the opening screen to perform this function. "
                                         "Please return to that screen and try again.")});
    EXPECT_TRUE(QDir(library).entryList({QStringLiteral("*.jsm")}, QDir::Files).isEmpty());
}

TEST_F(InstallFromWindow, TheFirstTickInstallsAndAFailureKeepsTheFlag)
{
    TMainForm::InstallOnFirstTick = true;
    // Without two.jsm the second entry fails; one.jsm may already have been copied by then.
    QFile::remove(supplied.path() + QStringLiteral("/two.jsm"));
    form->InstallPending = true;
    form->InstallAtNextTick = true;
    form->Timer1Timer();
    // The only box is the not-found error, with no closing message.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("File %1/two.jsm could not be found.").arg(supplied.path())});
    EXPECT_TRUE(form->InstallPending); // tried again at the next start
    // The tick clears this flag, so the installation is not tried again on the next tick.
    EXPECT_FALSE(form->InstallAtNextTick);
    EXPECT_FALSE(form->InputBlocked);
}

// 1600x1200 scaled by 0.25 fills 400x300. 1600x800 becomes 400x200 and is centred at
// y=(300-200)/2=50. 1600x1150 becomes 400x287.5; the gap of 12.5 is about 4 %, so the picture
// fills the whole area. 100x400 scaled by 0.75 becomes 75x300, centred at x=(400-75)/2=162. An
// empty size gives a null rectangle.
TEST(InstallPreview, FitsThePictureAndFillsSmallGaps)
{
    EXPECT_EQ(InstallPreviewRect(QSize(1600, 1200), QSize(400, 300)), QRect(0, 0, 400, 300));
    EXPECT_EQ(InstallPreviewRect(QSize(1600, 800), QSize(400, 300)), QRect(0, 50, 400, 200));
    EXPECT_EQ(InstallPreviewRect(QSize(1600, 1150), QSize(400, 300)),
              QRect(0, 0, 400, 300)); // gap under 10 %
    EXPECT_EQ(InstallPreviewRect(QSize(100, 400), QSize(400, 300)), QRect(162, 0, 75, 300));
    EXPECT_TRUE(InstallPreviewRect(QSize(), QSize(400, 300)).isNull());
}
