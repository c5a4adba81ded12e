// The small dialogs of play and help on their own: congratulations and
// time's up, the time-limit editor, the tips window, the quick help, the
// about boxes and the places to look for pictures.
#include "common/ScopedEnv.h"
#include "common/UrlCatcher.h"

#include "app/Startup.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/AboutJigDlg.h"
#include "app/dialogs/CongratsDlg.h"
#include "app/dialogs/HardLuckDlg.h"
#include "app/dialogs/PicFoldersDlg.h"
#include "app/dialogs/QuickHelpDlg.h"
#include "app/dialogs/TimerDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/TimeEdit.h"
#include "core/OptionsStore.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using S = TSetting;

// Keeps the header in hand and the settings store as they were.
class GameDialogs : public ::testing::Test {
protected:
    // The header and the options store are copied when the fixture is built, before any test body
    // runs, so each test can change both globals freely.
    const TJigHeader savedHeader = JigHeader;
    const TOptionsStore savedOptions = OptionsStore;
    // Both globals are put back and the scripted message answerer is cleared, so no header,
    // setting or answer from one test reaches the next.
    ~GameDialogs() override
    {
        JigHeader = savedHeader;
        OptionsStore = savedOptions;
        SetMessageAnswerer({});
    }
    // 125 seconds played must read as "2 minutes and 5 seconds" (2×60 + 5), and 40 of 100 pieces
    // solved feeds the time-up sentence.
    static TJigHeader fixtureHeader()
    {
        TJigHeader h;
        h.PieceCount = 100;
        h.SolvedCount = 40;
        h.SecondsPlayed = 125;
        return h;
    }
};

// One row per way the game can end: cheat count and auto-solve flag in, the expected
// congratulations and time-up sentences out.
struct TStatusCase {
    uint32_t cheats;
    bool autoSolved;
    const char* congratulations;
    const char* timeUp;
};

TEST_F(GameDialogs, CongratulationsAndTimesUpTellHowThePlayerGotOn)
{
    // The rows cover zero, one and many cheats. The last row has 3 cheats yet expects no cheat
    // wording, so auto-solve outranks the count in both sentences.
    const TStatusCase cases[] = {
        {0, false, "You solved all 100 pieces in 2 minutes and 5 seconds without cheating!",
         "You have solved 40 out of 100 pieces without cheating!"},
        {1, false, "You solved all 100 pieces in 2 minutes and 5 seconds by cheating once!",
         "You have solved 40 out of 100 pieces by cheating once!"},
        {7, false, "You solved all 100 pieces in 2 minutes and 5 seconds by cheating 7 times!",
         "You have solved 40 out of 100 pieces by cheating 7 times!"},
        {3, true, "You solved all 100 pieces in 2 minutes and 5 seconds. You used Auto-solve!",
         "You have solved 40 out of 100 pieces. You used Auto-solve!"},
    };
    for (const TStatusCase& c : cases) {
        SCOPED_TRACE(c.congratulations);
        // The header is rebuilt for every row so the cheat values of the previous row cannot carry
        // over.
        JigHeader = fixtureHeader();
        JigHeader.CheatCount = c.cheats;
        JigHeader.AutoSolved = c.autoSolved;
        TCongratsDlg congrats;
        congrats.show();
        EXPECT_EQ(congrats.windowTitle(), "You solved it!");
        EXPECT_EQ(congrats.JigStatus()->text(), QString::fromUtf8(c.congratulations));
        // With plain text format, any markup in the status string would show as characters rather
        // than be interpreted.
        EXPECT_EQ(congrats.JigStatus()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(congrats.findChild<QWidget*>(QStringLiteral("OKButton"))->isVisible());
        EXPECT_FALSE(congrats.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        EXPECT_FALSE(congrats.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap().isNull());

        // The same header feeds the time-up dialog, which reports the solved count (40 of 100)
        // instead of the time taken.
        THardLuckDlg timeUp;
        timeUp.show();
        EXPECT_EQ(timeUp.windowTitle(), "Time limit");
        EXPECT_EQ(timeUp.JigStatus()->text(), QString::fromUtf8(c.timeUp));
        EXPECT_FALSE(timeUp.findChild<QWidget*>(QStringLiteral("OKButton"))->isVisible());
    }
}

TEST_F(GameDialogs, TimesUpIsRedWithAWhiteHighlightAboveAndLeft)
{
    JigHeader = fixtureHeader();
    THardLuckDlg dialog;
    dialog.show();
    // Label1 is expected red and Label2 white; the same text twice, offset by one pixel, makes the
    // highlight.
    QLabel* red = dialog.Label1();
    QLabel* white = dialog.Label2();
    EXPECT_EQ(red->text(), "Time's up!");
    EXPECT_EQ(white->text(), "Time's up!");
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(white->palette().color(QPalette::WindowText), QColor(Qt::white));
    // pos() is in the parent's coordinates, so the white label must sit exactly one pixel left of
    // and above the red one.
    EXPECT_EQ(white->pos(), red->pos() - QPoint(1, 1));
    EXPECT_EQ(red->font().pixelSize(), 40);
    EXPECT_TRUE(red->font().bold());
    EXPECT_EQ(dialog.JigStatus()->font().pixelSize(), 17);
    // The red one lies on top.
    const QObjectList order = red->parentWidget()->children();
    // QObject::children() lists siblings from bottom to top of the stacking order, so a higher
    // index means the red label is painted over the white one.
    EXPECT_GT(order.indexOf(red), order.indexOf(white));
}

// --- The time limit.

struct TEditCase {
    // Starting text of the edit in "hh:mm:ss" form, where '_' marks a blank digit.
    const char* start;
    // Character index into that eight-character text: 0 is the first hour digit, 3 the first
    // minute digit and 6 the first seconds digit.
    int cursor;
    const char* typed; // "<" is Backspace
    bool click;        // then a click into the edit
    const char* text;
    // Expected LimitSeconds after the keys and the optional click.
    int32_t limit;
};

TEST_F(GameDialogs, TheTimeEditKeepsItsFormAndReadsTheLimit)
{
    // First row: typing 0130 from index 0 fills the hour digits, skips the colon and fills the
    // minutes, giving 1×3600 + 30×60 = 5400. Second row: 75 minutes and 88 seconds both clamp to
    // 59, giving 59×60 + 59 = 3599 with hours still 00.
    const TEditCase cases[] = {
        {"00:10:00", 0, "0130", false, "01:30:00", 5400},
        // Minutes and seconds above 59 count as 59.
        {"00:00:00", 3, "7588", false, "00:75:88", 75 * 0 + 59 * 60 + 59},
        // Letters and signs are refused.
        {"00:10:00", 0, "ab-+", false, "00:10:00", 600},
        // A blank counts as 0.
        {"01:30:00", 2, "<", false, "0_:30:00", 0 * 3600 + 30 * 60},
        // A single digit typed into a field is right-aligned by a click.
        {"__:__:__", 0, "1", true, "01:0_:0_", 3600},
        {"00:00:00", 3, "5<", false, "00:_0:00", 0},
        {"__:__:__", 3, "4", true, "0_:04:0_", 4 * 60},
        // Typing past the end changes nothing more.
        {"00:00:00", 6, "1234", false, "00:00:12", 12},
    };
    // Further rows: a Backspace at index 2 blanks the second hour digit, so "0_" reads as 0 hours
    // and the limit is 30 minutes, 1800 seconds. Typing 1234 from index 6 reaches only the two
    // seconds digits, so the result is 12.
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        TTimerDlg dialog;
        // The alarm is switched on first, because the edit is disabled while it is off, as the
        // alarm-switch test checks.
        dialog.TimEnable()->setChecked(true);
        dialog.show();
        TTimeEdit* edit = dialog.TimEdit();
        edit->setText(QString::fromLatin1(c.start));
        edit->setCursorPosition(c.cursor);
        // Each character becomes one key click, with '<' turned into Backspace.
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '<')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClick(edit, *k);
        }
        if (c.click) {
            QTest::mouseClick(edit, Qt::LeftButton);
            // The key-up handler is called right after the click, so the limit is read from the
            // text the click left: "1_" becomes "01", blank fields become "0_", and one hour gives
            // 3600.
            dialog.TimEditKeyUp();
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.LimitSeconds, c.limit);
        // Whatever is typed, the text stays eight characters, so the "hh:mm:ss" layout never grows
        // or shrinks.
        EXPECT_EQ(edit->text().size(), 8);
    }
}

TEST_F(GameDialogs, TheSpinButtonsStepAMinuteWithNoLowerBoundWhileEditing)
{
    TTimerDlg dialog;
    dialog.TimEnable()->setChecked(true);
    // A 30-second limit shows as 00:00:30; one step down gives 30 − 60 = −30, which the dialog
    // keeps while editing.
    dialog.LimitSeconds = 30;
    dialog.show();
    EXPECT_EQ(dialog.TimEdit()->text(), "00:00:30");
    dialog.TimSpinClick(false);
    EXPECT_EQ(dialog.LimitSeconds, -30);
    // The edit never shows what it cannot hold.
    EXPECT_EQ(dialog.TimEdit()->text(), "00:00:00");
    // A second step gives −90; AlarmTime reports an unsigned count, and any negative limit comes
    // out as 0.
    dialog.TimSpinClick(false);
    EXPECT_EQ(dialog.LimitSeconds, -90);
    EXPECT_EQ(dialog.AlarmTime(), 0u) << "the game gets no time below zero";
    // Three steps up from −90 give −90 + 3×60 = 90 seconds, shown as 00:01:30.
    dialog.TimSpinClick(true);
    dialog.TimSpinClick(true);
    dialog.TimSpinClick(true);
    EXPECT_EQ(dialog.LimitSeconds, 90);
    EXPECT_EQ(dialog.TimEdit()->text(), "00:01:30");

    // 99:59:30 is just below the largest value the edit can show. One step up stores 99×3600 +
    // 60×60 + 30, while the text stops at 99:59:59 and AlarmTime clamps to TTimeEdit::MaxSeconds.
    dialog.LimitSeconds = 99 * 3600 + 59 * 60 + 30;
    // The edit is set to match, so the next step starts from the same value in both the field and
    // the text.
    dialog.TimEdit()->SetSeconds(dialog.LimitSeconds);
    dialog.TimSpinClick(true);
    EXPECT_EQ(dialog.LimitSeconds, 99 * 3600 + 60 * 60 + 30);
    EXPECT_EQ(dialog.TimEdit()->text(), "99:59:59");
    EXPECT_EQ(dialog.AlarmTime(), uint32_t(TTimeEdit::MaxSeconds));

    // The buttons beside the edit do the same.
    dialog.LimitSeconds = 600;
    dialog.TimEdit()->SetSeconds(600);
    // The down button takes the same one-minute step: 600 − 60 = 540.
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("DownBtn")), Qt::LeftButton);
    EXPECT_EQ(dialog.LimitSeconds, 540);
}

TEST_F(GameDialogs, ALimitNotAfterThePlayTimeAsksForAnother)
{
    // Each row gives the alarm switch, the limit, the scripted answer, whether the question must
    // be asked, and whether the dialog must close accepted.
    struct TOkCase {
        bool enabled;
        int32_t limit;
        QMessageBox::StandardButton answer;
        bool asked;
        bool closed;
    };
    // With 600 seconds played, any limit of 600 or less counts as expired, and 601 is the first
    // one accepted outright. A Yes answer keeps the dialog open so another limit can be set; No
    // closes it with the limit as it is.
    const TOkCase cases[] = {
        {true, 600, QMessageBox::Yes, true, false}, // equal to the play time: expired
        {true, 600, QMessageBox::No, true, true},
        {true, -60, QMessageBox::Yes, true, false},
        {true, 601, QMessageBox::Yes, false, true},
        {false, 10, QMessageBox::Yes, false, true}, // no alarm, no question
    };
    for (const TOkCase& c : cases) {
        SCOPED_TRACE(c.limit);
        QStringList asked;
        // The answerer takes the place of the message box: it records each question and returns
        // the row's answer without showing a window.
        SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            asked << text;
            return c.answer;
        });
        TTimerDlg dialog;
        dialog.TimEnable()->setChecked(c.enabled);
        // The play time that every limit is compared against.
        dialog.ElapsedSeconds = 600;
        dialog.LimitSeconds = c.limit;
        dialog.show();
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
        ASSERT_NE(ok, nullptr) << "the dialog has no OK button";
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(!asked.isEmpty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(asked.first(), "That time has already expired. Would you like to set another?");
        }
        EXPECT_EQ(dialog.isVisible(), !c.closed);
        // A dialog left open has no result yet, and QDialog reports that as Rejected.
        EXPECT_EQ(dialog.result(), c.closed ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(GameDialogs, TheAlarmSwitchEnablesTheLimitControls)
{
    // With the alarm off by default, the edit and the count-down choice start disabled; one click
    // on the switch must enable the edit, the count-up choice and the spin control.
    TTimerDlg dialog;
    dialog.show();
    EXPECT_FALSE(dialog.TimEdit()->isEnabled());
    EXPECT_FALSE(dialog.TimCountDown()->isEnabled());
    dialog.TimEnable()->click();
    EXPECT_TRUE(dialog.TimEdit()->isEnabled());
    EXPECT_TRUE(dialog.TimCountUp()->isEnabled());
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("TimSpin"))->isEnabled());
}

// --- Tips.

class TipsWindow : public GameDialogs {
protected:
    // Members are built in declaration order: the temporary folder first, then the environment
    // variable that reads its path, then the dialog. The variable is therefore already set when
    // the dialog is built, and it lasts for the fixture's life.
    QTemporaryDir resources;
    ScopedEnv resourcesVariable{"TESSELLORA_RESOURCES", resources.path().toUtf8()};
    // Every value passed to OnMoreTipsEnabled, in call order.
    std::vector<bool> moreTips;
    TTipDlg dialog;

    TipsWindow()
    {
        // Three beginner and two expert tips keep the cycles short enough to trace wrap-around by
        // hand.
        write("tips.txt", "First beginner tip\nSecond beginner tip\nThird beginner tip\n");
        write("tipsexp.txt", "First expert tip\nSecond expert tip\n");
        dialog.OnMoreTipsEnabled = [this](bool on) { moreTips.push_back(on); };
        // Each test starts at beginner level, with tips on and tip index 0.
        OptionsStore.SetBool(S::TipBeginner, true);
        OptionsStore.SetBool(S::TipDisplay, true);
        OptionsStore.SetInt(S::TipNumber, 0);
    }
    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed open skips the
    // write and the test goes on.
    void write(const char* name, const QByteArray& text)
    {
        QFile file(resources.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString tip() const { return dialog.TipLabel()->text(); }
};

TEST_F(TipsWindow, TipsWrapRoundBothWays)
{
    // Index 0 shows the first tip; Prev wraps from 0 to the last tip (index 2), and Next wraps
    // from 2 back to 0.
    dialog.show();
    EXPECT_EQ(tip(), "First beginner tip");
    dialog.PrevBtnClick();
    EXPECT_EQ(tip(), "Third beginner tip");
    dialog.NextBtnClick();
    EXPECT_EQ(tip(), "First beginner tip");
    dialog.NextBtnClick();
    dialog.NextBtnClick();
    EXPECT_EQ(tip(), "Third beginner tip");
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("NextBtn")), Qt::LeftButton);
    EXPECT_EQ(tip(), "First beginner tip");
}

TEST_F(TipsWindow, SwitchingTheLevelStartsAtTheOtherFilesFirstTip)
{
    // Index 2 shows the third beginner tip. Switching to expert starts at that file's first tip
    // rather than carrying index 2 over, and records the level in TipBeginner.
    OptionsStore.SetInt(S::TipNumber, 2);
    dialog.show();
    EXPECT_EQ(tip(), "Third beginner tip");
    QTest::mouseClick(dialog.TipExp(), Qt::LeftButton);
    EXPECT_EQ(tip(), "First expert tip");
    EXPECT_FALSE(OptionsStore.Bool(S::TipBeginner));
    // After a Next at expert level, switching back still starts at the first beginner tip.
    dialog.NextBtnClick();
    QTest::mouseClick(dialog.TipBeg(), Qt::LeftButton);
    EXPECT_EQ(tip(), "First beginner tip");
}

TEST_F(TipsWindow, ClosingWithDontShowAgainSwitchesTipsOffAndMovesOn)
{
    // Index 1 shows the second tip. Closing with the box checked must turn tips off, uncheck the
    // box, drop the loaded tips and store index 2, one past the tip shown.
    OptionsStore.SetInt(S::TipNumber, 1);
    dialog.show();
    // Showing the window reports false exactly once.
    EXPECT_EQ(moreTips, std::vector<bool>{false}) << "Jigsaw tips... is disabled while the tips show";
    ASSERT_TRUE(dialog.Tips().has_value());
    dialog.NoShow()->setChecked(true);
    dialog.close();
    EXPECT_FALSE(OptionsStore.Bool(S::TipDisplay));
    EXPECT_FALSE(dialog.NoShow()->isChecked());
    EXPECT_FALSE(dialog.Tips().has_value());
    EXPECT_EQ(OptionsStore.Int(S::TipNumber), 2) << "the next showing starts with the next tip";
    EXPECT_TRUE(moreTips.back());

    // Shown again from index 2. Escape closes it, stores 3 and leaves TipDisplay on, since the box
    // was unchecked by the previous close.
    dialog.show();
    EXPECT_EQ(tip(), "Third beginner tip");
    // Escape closes it too.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(OptionsStore.Bool(S::TipDisplay));
    EXPECT_EQ(OptionsStore.Int(S::TipNumber), 3);
}

TEST_F(TipsWindow, HidingRatherThanClosingGivesTheItemBack)
{
    dialog.show();
    dialog.hide();
    // One false from showing and one true from hiding, with the display setting untouched.
    ASSERT_EQ(moreTips.size(), 2u);
    EXPECT_TRUE(moreTips.back());
    EXPECT_TRUE(OptionsStore.Bool(S::TipDisplay)) << "only closing counts as the player's choice";
    dialog.show();
    EXPECT_FALSE(moreTips.back());
}

TEST_F(TipsWindow, AMissingOrEmptyTipFileShowsAnEmptyTip)
{
    // With the expert file removed and the beginner file empty, moving in either direction and
    // switching level must all give an empty tip.
    QFile::remove(resources.filePath(QStringLiteral("tipsexp.txt")));
    write("tips.txt", "");
    dialog.show();
    EXPECT_EQ(tip(), "");
    dialog.NextBtnClick();
    dialog.PrevBtnClick();
    EXPECT_EQ(tip(), "");
    QTest::mouseClick(dialog.TipExp(), Qt::LeftButton);
    EXPECT_EQ(tip(), "");
}

TEST_F(TipsWindow, TheShippedTipFilesHoldTipsForWeeksOfPlay)
{
    // The variable is emptied for this scope only; each level must then load at least 21 tips,
    // none of them blank.
    const ScopedEnv shipped("TESSELLORA_RESOURCES", QByteArray());
    for (const bool beginner : {true, false}) {
        OptionsStore.SetBool(S::TipBeginner, beginner);
        OptionsStore.SetInt(S::TipNumber, 0);
        dialog.show();
        ASSERT_TRUE(dialog.Tips().has_value());
        EXPECT_GE(dialog.Tips()->size(), 21) << beginner;
        for (const QString& line : *dialog.Tips())
            EXPECT_FALSE(line.isEmpty());
        // Closing drops the loaded tips, so the next show loads the file for the other level.
        dialog.close();
    }
}

// --- Quick help.

TEST_F(GameDialogs, QuickHelpNamesTheActionKeyAndTheChunkRule)
{
    // The action-key choice and the include-or-omit choice in, the texts of three labels out.
    struct TCase {
        bool ctrl;
        bool include;
        const char* rotate;
        const char* fetch;
        const char* chunks;
    };
    const TCase cases[] = {
        {true, true, "Ctrl+left mouse", "Ctrl+Shift+right mouse", "(hold Ctrl to Include chunks)"},
        {false, true, "Alt+left mouse", "Alt+Shift+right mouse", "(hold Alt to Include chunks)"},
        {true, false, "Ctrl+left mouse", "Ctrl+Shift+right mouse", "(hold Ctrl to Omit chunks)"},
        {false, false, "Alt+left mouse", "Alt+Shift+right mouse", "(hold Alt to Omit chunks)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.chunks);
        OptionsStore.SetBool(S::ActionKeyIsCtrl, c.ctrl);
        OptionsStore.SetBool(S::BandInclude, c.include);
        TQuickHelpDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Quick help - shortcuts");
        EXPECT_EQ(dialog.Label(QStringLiteral("RotLabL"))->text(), QString::fromLatin1(c.rotate));
        EXPECT_EQ(dialog.Label(QStringLiteral("FetchLabR"))->text(), QString::fromLatin1(c.fetch));
        EXPECT_EQ(dialog.Label(QStringLiteral("ChunksLab"))->text(), QString::fromLatin1(c.chunks));
        // Shown again with other choices, the format texts are still there.
        dialog.hide();
        OptionsStore.SetBool(S::ActionKeyIsCtrl, !c.ctrl);
        dialog.show();
        EXPECT_NE(dialog.Label(QStringLiteral("RotLabL"))->text(), QString::fromLatin1(c.rotate));
        EXPECT_EQ(dialog.Label(QStringLiteral("HelpLab"))->text(), "F1");
    }
}

TEST_F(GameDialogs, QuickHelpsMoreButtonClosesAndOpensItsPage)
{
    // Any URL the dialog opens is recorded in browser.opened instead of reaching a browser.
    UrlCatcher browser;
    TQuickHelpDlg dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("HelpBtn")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(browser.opened.size(), 1);
    // Only the page name's ending is checked, not its full address.
    EXPECT_TRUE(browser.opened.first().toString().endsWith(QStringLiteral(".html")));
}

// --- About boxes.

TEST_F(GameDialogs, TheAboutBoxShowsTheVersionAndOpensOnlyTheHttpsSite)
{
    TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.Label(QStringLiteral("Label1"))->text(), "Connect to Tessellora web site:");
    EXPECT_EQ(box.Label(QStringLiteral("WebLab"))->text(), "www.tessellora.example");
    EXPECT_TRUE(box.Label(QStringLiteral("WebLab"))->font().underline());
    EXPECT_EQ(box.Label(QStringLiteral("Version"))->font().pixelSize(), 20);
    EXPECT_FALSE(box.Label(QStringLiteral("Copyrite"))->text().isEmpty());
    EXPECT_FALSE(box.findChild<QWidget*>(QStringLiteral("OKButton"))->isVisible());
    EXPECT_FALSE(box.findChild<QWidget*>(QStringLiteral("MoreBtn"))->isVisible());
    EXPECT_FALSE(box.Label(QStringLiteral("Image1"))->pixmap().isNull());

    // The catcher accepts four schemes, yet clicking the link must open exactly one URL, the https
    // address of the site.
    UrlCatcher browser({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
                        QStringLiteral("javascript")});
    QTest::mouseClick(box.Label(QStringLiteral("WebLab")), Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().toString(), "https://www.tessellora.example");

    const struct {
        const char* host;
        bool opens;
    } hosts[] = {
        {"games.example.org", true},    {"", false},
        {"evil.example/path", false},   {"user@evil.example", false},
        {"evil.example:8080", false},   {"a b.example", false},
        {"evil.example?x=1", false},    {"evil.example#top", false},
        {"javascript:alert(1)", false},
    };
    // OpenWebSite takes a bare host name and reports whether it opened anything. An empty host, or
    // one with a path, user, port, space, query, fragment or scheme, must be refused with nothing
    // recorded.
    for (const auto& h : hosts) {
        browser.opened.clear();
        EXPECT_EQ(TAboutBox::OpenWebSite(QString::fromLatin1(h.host)), h.opens) << h.host;
        EXPECT_EQ(browser.opened.size(), h.opens ? 1 : 0) << h.host;
    }
}

TEST_F(GameDialogs, TheAboutBoxWritesItsVersionAndNoticeIntoThePicturesFrame)
{
    // A startup object exists for this test only and is reset at its end.
    Startup = std::make_unique<TStartup>();
    TAboutBox box;
    box.show();
    QCoreApplication::processEvents();
    const QLabel* picture = box.Label(QStringLiteral("Image1"));
    const QPoint pictureAt = picture->mapTo(&box, QPoint(0, 0));
    // The inside of the frame the picture draws below its title.
    const QRect frame(13, 93, 454, 82);
    // The whole box is grabbed, and the bare pixmap is converted to the same format so that pixel
    // values compare directly.
    const QImage shot = box.grab().toImage();
    const QImage bare = picture->pixmap().toImage().convertToFormat(shot.format());
    for (const char* name : {"Version", "Copyrite"}) {
        SCOPED_TRACE(name);
        const QLabel* label = box.Label(QString::fromLatin1(name));
        ASSERT_TRUE(label->isVisible());
        EXPECT_FALSE(label->text().isEmpty());
        // The label's rectangle in the picture's coordinates: its offset in the box minus the
        // picture's offset in the box.
        const QRect onPicture(label->mapTo(&box, QPoint(0, 0)) - pictureAt, label->size());
        EXPECT_TRUE(frame.contains(onPicture)) << onPicture.x() << "," << onPicture.y();
        // Written there: the box shows other pixels than the bare picture.
        int written = 0;
        // Every pixel where the box differs from the bare picture is counted; more than 50 means
        // text was really drawn over the picture.
        for (int y = onPicture.top(); y <= onPicture.bottom(); ++y)
            for (int x = onPicture.left(); x <= onPicture.right(); ++x)
                written += shot.pixel(pictureAt + QPoint(x, y)) != bare.pixel(x, y);
        EXPECT_GT(written, 50);
    }
    EXPECT_EQ(box.Label(QStringLiteral("Version"))->text(), QStringLiteral("7.41"));
    // Under the picture only the web site's line and link follow.
    EXPECT_GT(box.Label(QStringLiteral("Label1"))->mapTo(&box, QPoint(0, 0)).y(),
              pictureAt.y() + picture->height() - 1);
    box.close();
    Startup.reset();
}

TEST_F(GameDialogs, AboutThisJigsawShowsItsDetailsAsWritten)
{
    JigHeader = fixtureHeader();
    // The title carries markup and an image tag. Plain text format must show them as characters,
    // so no image is fetched, and the ampersand in the creator name must appear unchanged.
    JigHeader.Title.assign(QStringLiteral("<b>Bold</b> <img src=\"http://evil.example/x.png\">"));
    JigHeader.Creator.assign(QStringLiteral("Ann & Bob"));
    JigHeader.CheatCount = 1;
    SetJigDescriptionText(JigHeader, QStringLiteral("A harbour at dawn.\nSecond line."));
    TAboutJigDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About this jigsaw");
    QLabel* title = dialog.Label(QStringLiteral("TitleName"));
    EXPECT_EQ(title->text(), JigHeader.Title.toQString());
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.Label(QStringLiteral("CreatorName"))->text(), "Ann & Bob");
    // The expected texts come from TJigsaw's text functions applied to the same header.
    EXPECT_EQ(dialog.Label(QStringLiteral("PuzzleStats"))->text(), TJigsaw::SizeText(JigHeader));
    EXPECT_EQ(dialog.Label(QStringLiteral("CreationStats"))->text(), TJigsaw::CreatedText(JigHeader));
    EXPECT_EQ(dialog.Label(QStringLiteral("JigStatus"))->text(),
              "You have solved 40 out of 100 pieces by cheating once!");
    EXPECT_EQ(dialog.Memo1()->toPlainText(), "A harbour at dawn.\nSecond line.");
    EXPECT_TRUE(dialog.Memo1()->isReadOnly());
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("OKBtn"))->isVisible());
}

TEST_F(GameDialogs, AboutThisJigsawsPopupCopiesOnlyASelection)
{
    JigHeader = fixtureHeader();
    SetJigDescriptionText(JigHeader, QStringLiteral("Sails in the wind"));
    TAboutJigDlg dialog;
    dialog.show();
    ASSERT_NE(dialog.ABoutJigPopup(), nullptr);
    EXPECT_EQ(dialog.ABoutJigPopup()->objectName(), "ABoutJigPopup");
    // The popup handler is called directly to refresh the items: Copy stays disabled with no
    // selection and is enabled once Select all has run.
    dialog.ABoutJigPopupPopup();
    EXPECT_FALSE(dialog.Copy1->isEnabled());
    dialog.Selectall1->trigger();
    dialog.ABoutJigPopupPopup();
    EXPECT_TRUE(dialog.Copy1->isEnabled());
    dialog.Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Sails in the wind");

    // Edit runs the detail editor and shows what it wrote at once.
    dialog.OnEditDetails = [] { JigHeader.Title.assign(QStringLiteral("Renamed")); };
    dialog.Edit1->trigger();
    EXPECT_EQ(dialog.Label(QStringLiteral("TitleName"))->text(), "Renamed");
}

// --- Places to look for pictures.

TEST_F(GameDialogs, APictureChosenGivesItsFolderACancelChangesNothing)
{
    QStringList startedIn;
    QString answer;
    // The hook replaces the file picker: it records the folder the picker starts in and returns
    // the prepared answer, where an empty answer acts as a cancel.
    TPicFoldersDlg::OpenPictureDialog1 = [&](QWidget*, const QString& folder) {
        startedIn << folder;
        return answer;
    };
    TPicFoldersDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Places to look for pictures");
    answer = QStringLiteral("/home/ann/Pictures/Tom & Jerry/cat.jpg");
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("PicBtn3")), Qt::LeftButton);
    // Only the chosen file's folder is kept, with its trailing separator; the ampersand and spaces
    // in the path stay as typed.
    EXPECT_EQ(dialog.PicEdit(3)->text(), "/home/ann/Pictures/Tom & Jerry/");
    EXPECT_EQ(dialog.Folder(3), "/home/ann/Pictures/Tom & Jerry/");

    answer.clear();
    dialog.PicBtnClick(3);
    EXPECT_EQ(dialog.PicEdit(3)->text(), "/home/ann/Pictures/Tom & Jerry/") << "a cancel changes nothing";
    // The first pick started with the edit empty; the second started in the folder chosen by the
    // first.
    EXPECT_EQ(startedIn, QStringList({QString(), QStringLiteral("/home/ann/Pictures/Tom & Jerry/")}));

    // A typed folder gets its separator; an empty edit stays empty.
    dialog.PicEdit(5)->setText(QStringLiteral("/srv/photos"));
    // A typed folder gets a trailing separator; an edit left empty gives an empty folder.
    EXPECT_EQ(dialog.Folder(5), "/srv/photos/");
    EXPECT_EQ(dialog.Folder(6), "");
    // The static hook is cleared because its lambda refers to this test's locals, which are gone
    // once the test ends.
    TPicFoldersDlg::OpenPictureDialog1 = {};
}

} // namespace
