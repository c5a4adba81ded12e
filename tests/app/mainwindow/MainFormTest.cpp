/*
 * Exercises the main window from construction to destruction through the MainFormTest fixture,
 * which builds form, logs what the window creates and frees into steps, gathers shown texts into
 * messages and answers message boxes with answer. Most tests call showForm first, since the board,
 * its configuration and the bar layout exist only after the first showing; the rest check what the
 * constructor alone leaves. Errors are driven through GuardedDispatch and HandleApplicationEvent,
 * placement through PlaceWindow and KeepFormOnScreen, and named controls through the window's link
 * methods such as Action, Control, Menu and setEnabled.
 */
#include "MainFormFixture.h"

#include "engine/Mural.h"

#include "BuildInfo.h"
#include "app/Application.h"
#include "app/Splash.h"

#include "app/widgets/DialogUtil.h"
#include "core/Config.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include <QLabel>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

// steps must match exactly, so any step added, dropped or reordered fails. The list runs from
// creating the window, through creating the board and loading templates, to stopping Timer1 at
// close, then the frees once the form is destroyed, with Startup cleared.
TEST_F(MainFormTest, StartsUpAndShutsDownInOrder)
{
    showForm();
    EXPECT_TRUE(form->BoardReady);
    form->close();
    // Closing alone clears BoardReady; the frees are logged only after form.reset.
    EXPECT_FALSE(form->BoardReady);
    form.reset();
    EXPECT_EQ(Startup, nullptr);
    EXPECT_EQ(steps,
              QStringList({"create MainForm", "create GameSounds", "create Timer1", "create SplashForm",
                           "capture JigConfig", "create JigsawObj", "load Templates", "stop Timer1",
                           "free JigsawObj", "free GameSounds", "free Timer1", "free Startup"}));
}

TEST_F(MainFormTest, IsTheInstalledMainWindow)
{
    // MainForm and mainWindow() both lead to the form. After it is destroyed MainForm is null, and
    // mainWindow() still answers, reporting SpeedBack as disabled.
    EXPECT_EQ(MainForm, form.get());
    EXPECT_EQ(&mainWindow(), static_cast<MainWindowLink*>(form.get()));
    EXPECT_EQ(form->objectName(), "MainForm");
    EXPECT_EQ(form->windowTitle(), "Tessellora");
    EXPECT_EQ(form->minimumSize(), QSize(500, 350));
    form.reset();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_FALSE(mainWindow().isEnabled(QStringLiteral("SpeedBack")));
}

TEST_F(MainFormTest, CreatedWindowHasNoBoardYet)
{
    // Constructed but not shown: there is no board, input is not blocked, Timer1 already ticks
    // each second, and the splash is up.
    EXPECT_FALSE(form->BoardReady);
    EXPECT_EQ(JigsawObj, nullptr);
    EXPECT_FALSE(form->InputBlocked);
    ASSERT_NE(form->Timer1, nullptr);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_EQ(form->DockMargin, 41);
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->isVisible());
}

// The picture's word "version" ends before the number label begins, so the
// splash reads "version 7.41", not "version7.41".
TEST_F(MainFormTest, SplashVersionWordLeavesRoomForTheNumber)
{
    ASSERT_NE(SplashForm, nullptr);
    const QLabel* number = SplashForm->findChild<QLabel*>(QStringLiteral("Version"));
    const QLabel* image = SplashForm->findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_TRUE(number && image);
    const QImage picture = image->pixmap().toImage();
    // The Version label's left edge in the picture's coordinates; both scans below sit just left
    // of it.
    const int labelLeft = number->x() - image->x();
    // The card's colour between the word and the number, over the word's rows.
    const QRgb card = picture.pixel(labelLeft - 2, 100);
    // Counts which of the 5 columns before the label hold any pixel more than 40 grey levels
    // darker than the card across rows 100 to 119. The break counts each column once, and any such
    // column would mean ink running into the number.
    int inkColumns = 0;
    for (int x = labelLeft - 5; x < labelLeft; ++x)
        for (int y = 100; y < 120; ++y)
            if (qGray(picture.pixel(x, y)) < qGray(card) - 40) {
                ++inkColumns;
                break;
            }
    EXPECT_EQ(inkColumns, 0);
    // The word is there, left of that gap.
    int ink = 0;
    // The 35 columns further left must hold more than 20 dark pixels, so the gap check cannot pass
    // on a picture with no word at all.
    for (int x = labelLeft - 40; x < labelLeft - 5; ++x)
        for (int y = 100; y < 120; ++y)
            ink += qGray(picture.pixel(x, y)) < qGray(card) - 40;
    EXPECT_GT(ink, 20);
}

TEST_F(MainFormTest, FirstShowingOpensTheBoardOnTheOpeningScreen)
{
    // The placement is set before the first showing, which opens the board in choosing mode with
    // its desk sized to PaintBox1.
    form->PlaceWindow({40, 30, 600, 400, 0});
    showForm();
    ASSERT_NE(JigsawObj, nullptr);
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_EQ(JigConfig.DeskWidth, form->PaintBox1->width());
    EXPECT_EQ(JigConfig.DeskHeight, form->PaintBox1->height());
    EXPECT_TRUE(JigConfig.Sound);
    EXPECT_TRUE(JigConfig.GhostPicture);
    EXPECT_EQ(JigConfig.OutlineMode, 2);
    // The board shows its background: the board colour with the skin's texture.
    EXPECT_EQ(JigsawObj->Mural->Color, JigConfig.BackColor);
    EXPECT_TRUE(JigsawObj->Mural->UseTexture);
    // The pixel at (5, 5) of the painted board must match the mural's image. Both are masked to
    // the low 24 bits, so only the colour is compared, not alpha.
    EXPECT_EQ(form->PaintBox1->grab().toImage().pixel(5, 5) & 0xFFFFFFu,
              JigsawObj->Mural->Image.GetPixel(5, 5) & 0xFFFFFFu);
    // Start-up may report nothing; any message is printed with the failure.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(MainFormTest, DifficultyItemsNameTheirPieceCountsOnceShown)
{
    // The piece counts are read after showing, once the board exists.
    showForm();
    EXPECT_EQ(form->Action(QStringLiteral("DifficultyEasyItem"))->text(), "Easy (35 pieces)");
    EXPECT_EQ(form->Action(QStringLiteral("DifficultyMediumItem"))->text(), "Medium (100 pieces)");
    EXPECT_EQ(form->Action(QStringLiteral("DifficultyHardItem"))->text(), "Hard (250 pieces)");
    EXPECT_EQ(form->Action(QStringLiteral("DifficultyCustomItem"))->text(), "Custom...");
}

// The opening screen keeps the bars out of sight above the window, their tops kept in their Tag.
TEST_F(MainFormTest, BarsAreParkedOnTheOpeningScreen)
{
    showForm();
    for (QWidget* bar : {static_cast<QWidget*>(form->SpeedBar), static_cast<QWidget*>(form->StatusLine),
                         static_cast<QWidget*>(form->BoxBar)}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->isHidden());
        // Parked means hidden and moved to y = -height, just above the window, with a Tag of 0 or
        // more.
        EXPECT_EQ(bar->y(), -bar->height());
        EXPECT_GE(ControlTag(bar), 0);
    }
    EXPECT_EQ(form->LensPanel->y(), -form->LensPanel->height());
    EXPECT_TRUE(form->LensPanel->isHidden());
    EXPECT_FALSE(form->isEnabled(QStringLiteral("SpeedGhost")));
    // Enabled once the opening screen's commands connect it.
    EXPECT_EQ(form->isEnabled(QStringLiteral("DemoItem")),
              CommandCountOf(form->Action(QStringLiteral("DemoItem"))) > 0);
    EXPECT_FALSE(form->isVisible(QStringLiteral("OpenItem")));
}

// Play mode shows the bars again in this order, the status line below the tray bar.
TEST_F(MainFormTest, UnparkedBarsTakeTheirPlacesAgain)
{
    // For a central widget 600 high: SpeedBar at 0 and 41 high, BoxBar at 540, StatusLine at 570,
    // and the board from 41 with height 600 - 41 - 60 = 499, so it fills the space down to the
    // tray bar.
    showForm();
    for (const char* name : {"SpeedBar", "StatusLine", "BoxBar"}) {
        form->setVisible(QString::fromLatin1(name), true);
        ApplyBarVisibility(form->Control(QString::fromLatin1(name)));
    }
    const int bottom = form->centralWidget()->height();
    EXPECT_EQ(form->SpeedBar->y(), 0);
    EXPECT_EQ(form->StatusLine->y(), bottom - 30);
    EXPECT_EQ(form->BoxBar->y(), bottom - 60);
    EXPECT_EQ(form->PaintBox1->geometry(), QRect(0, 41, form->centralWidget()->width(), bottom - 41 - 60));
}

// Every control the board's modes switch exists under its name.
TEST_F(MainFormTest, ControlsTheBoardSwitchesExist)
{
    // Component must find each name whatever kind of object it names, menu items, menus and
    // widgets alike.
    const QStringList names = {"OpenItem",
                               "FileBreak",
                               "SpeedBar",
                               "StatusLine",
                               "BoxBar",
                               "Toolbar",
                               "Statusbar",
                               "Traybar",
                               "Loupe",
                               "SpeedLoupe",
                               "SpeedHint",
                               "SpeedZoom",
                               "SpeedColor",
                               "SpeedGhost",
                               "SpeedGhostOn",
                               "SpeedGhostOff",
                               "Ghostpicture",
                               "NewTray",
                               "ShowTrays",
                               "HideTrays",
                               "DeleteTrays",
                               "SpeedNewBox",
                               "SpeedSave",
                               "Timelimit",
                               "FileSaveGiftItem",
                               "FileSaveSaverItem",
                               "Wallpaper",
                               "UndoItem",
                               "RedoItem",
                               "DemoItem",
                               "PieceSize",
                               "ArrangeAtEdge",
                               "ArrangeInGrid",
                               "Disarrange",
                               "SpeedSize",
                               "SpeedEdge",
                               "SpeedGrid",
                               "SpeedPicture",
                               "Picture",
                               "Zoompicture",
                               "N20",
                               "HelpAboutJigItem",
                               "TimerStatus",
                               "SolvedStatus",
                               "ShowTimer",
                               "ShowNum",
                               "Hint1",
                               "Hint2",
                               "RightWayUp1",
                               "RightWayUp2",
                               "Solve1",
                               "Solve2",
                               "RotateRight",
                               "RotateLeft",
                               "SpeedSound",
                               "Outlines",
                               "AutoOutline",
                               "AntiAlias",
                               "Shadows",
                               "Rotation",
                               "AllowCheating",
                               "Sound",
                               "PaintBox1",
                               "ProgBar",
                               "Matching1",
                               "Contrasting1",
                               "Custom1",
                               "MoveGhost",
                               "FindPiece",
                               "FetchPiece",
                               "ShowNeighbor",
                               "FetchNeighbor",
                               "ShowSolution",
                               "SolvePiece",
                               "SavePiece",
                               "PrefDifficulty",
                               "PrefScale",
                               "PrefStyle",
                               "PrefFun",
                               "BoxBtn",
                               "SpeedBoxLeft",
                               "SpeedBoxRight",
                               "SpeedBoxUp",
                               "SpeedBoxDown",
                               "BoxEmptyImg",
                               "BoxFullImg",
                               "AlarmImg",
                               "AlarmRingImg",
                               "TimPaintBox",
                               "AlarmPanel",
                               "CtrlPanel",
                               "PaintBox2",
                               "NodeSizer",
                               "FolderSizer",
                               "LensPanel",
                               "PaintBox3",
                               "MsgBtn",
                               "JigMsgBtn",
                               "CaptureTimer",
                               "PopupPlay",
                               "PopupPiece",
                               "PopupTray",
                               "PopupTrayIcon",
                               "ColorPopup",
                               "PopupPref",
                               "PopupNode",
                               "PopupFolder",
                               "PopupChooser",
                               "PopupCreate",
                               "PicItem8",
                               "MRU8",
                               "Music",
                               "SpeedMusic",
                               "Mystery"};
    for (const QString& name : names)
        EXPECT_NE(form->Component(name), nullptr) << name.toStdString();
}

TEST_F(MainFormTest, LinkReachesActionsSubmenusAndWidgetsByName)
{
    // Enabling a name that belongs to a submenu enables that submenu's own menu action.
    form->setEnabled(QStringLiteral("ShowTrays"), true);
    EXPECT_TRUE(form->Menu(QStringLiteral("ShowTrays"))->menuAction()->isEnabled());
    form->setVisible(QStringLiteral("MRU1"), true);
    EXPECT_TRUE(form->Action(QStringLiteral("MRU1"))->isVisible());
    form->setChecked(QStringLiteral("SpeedSound"), true);
    // Checking SpeedSound through the link checks its tool button, and isChecked reads it back.
    EXPECT_TRUE(qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedSound")))->isChecked());
    EXPECT_TRUE(form->isChecked(QStringLiteral("SpeedSound")));
    form->setTag(QStringLiteral("PrefFun"), 4);
    EXPECT_EQ(form->Menu(QStringLiteral("PrefFun"))->property("Tag").toInt(), 4);
    // Tags are read from the named object: 2 for both Outlines and MsgBtn here.
    EXPECT_EQ(form->tag(QStringLiteral("Outlines")), 2);
    EXPECT_EQ(form->tag(QStringLiteral("MsgBtn")), 2);
    EXPECT_EQ(form->controlSize(QStringLiteral("PaintBox1")), form->PaintBox1->size());
    // An unknown name reads as disabled, and setting it must pass quietly without failing the
    // test.
    EXPECT_FALSE(form->isEnabled(QStringLiteral("NoSuchControl")));
    form->setEnabled(QStringLiteral("NoSuchControl"), true);

    // The status text, the progress bar and showMessage all go through the link; the fixture
    // gathers shown messages into messages.
    form->setStatusText(QStringLiteral("Generating: "));
    EXPECT_EQ(form->StatusLine->Caption(), "Generating: ");
    form->setProgressVisible(true);
    form->setProgressPosition(35);
    EXPECT_FALSE(form->ProgBar->isHidden());
    EXPECT_EQ(form->ProgBar->value(), 35);
    form->showMessage(QStringLiteral("hello"));
    EXPECT_EQ(messages, QStringList{"hello"});
}

struct TCommandLineCase {
    QStringList arguments;
    bool message;
};

// A message comes only with exactly two arguments after the program, the first neither empty nor
// -d. One or three arguments give none, and so do -d and an empty first argument, while -x and %1
// do give one.
TEST(MainFormCommandLine, MessageOnlyForTwoArgumentsNotStartingWithDashD)
{
    const TCommandLineCase cases[] = {
        {{"/usr/bin/tessellora"}, false},
        {{"/usr/bin/tessellora", "a.jsm"}, false},
        {{"/usr/bin/tessellora", "-d", "a.jsm"}, false},
        {{"/usr/bin/tessellora", "", "a.jsm"}, false},
        {{"/usr/bin/tessellora", "a", "b", "c"}, false},
        {{"/usr/bin/tessellora", "-x", "a.jsm"}, true},
        {{"/usr/bin/tessellora", "%1", "a.jsm"}, true},
    };
    for (const TCommandLineCase& c : cases) {
        const QString text = TMainForm::CommandLineMessage(c.arguments);
        EXPECT_EQ(!text.isEmpty(), c.message) << c.arguments.join(' ').toStdString();
    }
    // The text is the arguments joined by spaces, then two spaces, then the notice built around
    // BuildInfo::SupportAddress; %1 is kept as typed, not taken as a placeholder.
    EXPECT_EQ(
        TMainForm::CommandLineMessage({"/p", "%1", "b.jsm"}),
        QStringLiteral("/p %1 b.jsm  Opening a jigsaw from a command prompt or a folder is unimplemented. "
                       "Please ask ") +
            QString::fromUtf8(BuildInfo::SupportAddress) +
            QStringLiteral(" to add this feature to the game."));
}

TEST_F(MainFormTest, ExceptionAnsweredWithOkKeepsTheGameRunning)
{
    showForm();
    answer = QMessageBox::Ok;
    // GuardedDispatch catches the exception, shows its text with the OK or Abort choice and
    // returns false; answered OK, the window and the board stay up.
    EXPECT_FALSE(GuardedDispatch([]() -> bool { throw std::runtime_error("Disk on fire"); }));
    EXPECT_EQ(messages,
              QStringList{"Disk on fire\n\nPress OK to ignore this.\nPress Abort to close the game."});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BoardReady);
}

TEST_F(MainFormTest, ExceptionAnsweredWithAbortClosesTheWindowNormally)
{
    showForm();
    answer = QMessageBox::Abort;
    // Answered Abort, the window goes through its normal close, so Timer1 is stopped and
    // BoardReady cleared just as at a player's close.
    GuardedDispatch([]() -> bool { throw std::runtime_error("Bad"); });
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->BoardReady);
    EXPECT_TRUE(steps.contains("stop Timer1"));
}

TEST_F(MainFormTest, ExceptionFromAnEventHandlerReachesTheDialog)
{
    showForm();
    QTimer timer;
    // The slot throws inside timeout, so the exception leaves sendEvent and has to be caught by
    // GuardedDispatch.
    QObject::connect(&timer, &QTimer::timeout, [] { throw std::runtime_error("From a timer"); });
    QTimerEvent event(timer.timerId());
    // A dispatch as the application object makes it.
    GuardedDispatch([&] { return QCoreApplication::sendEvent(&timer, &event); });
    ASSERT_EQ(messages.size(), 1);
    // The dialog text starts with the exception's own text and a blank line.
    EXPECT_TRUE(messages[0].startsWith("From a timer\n\n"));
}

TEST_F(MainFormTest, StatusTipBecomesTheStatusLine)
{
    QStatusTipEvent tip(QStringLiteral("Return to the jigsaw opening screen"));
    // A status tip from any control is handled and becomes the status line's caption; an empty
    // tip, as on leaving a control, clears it.
    EXPECT_TRUE(HandleApplicationEvent(form->Control(QStringLiteral("SpeedBack")), &tip));
    EXPECT_EQ(form->StatusLine->Caption(), "Return to the jigsaw opening screen");
    QStatusTipEvent leave(QString{});
    HandleApplicationEvent(form->PaintBox1, &leave);
    EXPECT_EQ(form->StatusLine->Caption(), "");
}

TEST_F(MainFormTest, HelpKeyAsksForTheNearestHelpContext)
{
    int asked = 0;
    // The hook records the help context it is given and sets callHelp false so no further help is
    // called. F1 over PaintBox1 must reach it with context 100, while F2 is left unhandled.
    ApplicationHooks().OnHelp = [&](int, int data, bool& callHelp) {
        asked = data;
        callHelp = false;
        return false;
    };
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(HandleApplicationEvent(form->PaintBox1, &f1));
    EXPECT_EQ(asked, 100);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    EXPECT_FALSE(HandleApplicationEvent(form->PaintBox1, &other));
}

TEST_F(MainFormTest, HelpIsIgnoredWhileAHintFlashes)
{
    form->HintRunning = true;
    bool callHelp = true;
    // While a hint flashes, help is refused: false is returned and callHelp is cleared.
    EXPECT_FALSE(form->ShowHelpProc(1, 100, callHelp));
    EXPECT_FALSE(callHelp);
}

// Switching to another application hides exactly the open stay-on-top windows.
TEST_F(MainFormTest, DeactivationHidesAndActivationRestoresFloatingWindows)
{
    showForm();
    QWidget open(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget closedByPlayer(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget ordinary(nullptr, Qt::Tool);
    open.show();
    ordinary.show();
    closedByPlayer.hide();
    // The splash stays on top as well and is hidden before deactivation, so it is one more closed
    // window that activation must not bring back.
    SplashForm->hide();

    // Only the open stay-on-top window is hidden, and it is tagged -333; the plain tool window and
    // the main window stay visible, and the hidden window keeps Tag 0.
    form->AppDeactivate();
    EXPECT_FALSE(open.isVisible());
    EXPECT_EQ(ControlTag(&open), -333);
    EXPECT_TRUE(ordinary.isVisible());
    EXPECT_EQ(ControlTag(&closedByPlayer), 0);
    EXPECT_TRUE(form->isVisible());

    // Activation shows the tagged window again and resets its Tag to 0, while windows that were
    // already hidden stay hidden.
    form->AppActivate();
    EXPECT_TRUE(open.isVisible());
    EXPECT_EQ(ControlTag(&open), 0);
    EXPECT_FALSE(closedByPlayer.isVisible());
    EXPECT_FALSE(SplashForm->isVisible());
}

TEST_F(MainFormTest, FirstStartIsMaximisedWithNinetyPercentNormalBounds)
{
    // On the test program's 800 x 800 primary screen the normal bounds come to 720 x 720 at (40,
    // 40). Left -1 and State 2 mark the default as maximised, with no stored position.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TWindowPlacement placement = TMainForm::DefaultPlacement();
    EXPECT_EQ(placement.Left, -1);
    EXPECT_EQ(placement.State, 2);
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(form->NormalBounds.width(), screen.width() * 90 / 100);
    EXPECT_EQ(form->NormalBounds.height(), screen.height() * 90 / 100);
    EXPECT_EQ(form->NormalBounds.Left, screen.width() * 5 / 100);
    EXPECT_EQ(form->NormalBounds.Top, screen.height() * 5 / 100);
}

// Without a stored position the normal bounds start 5 % from the screen's
// left; the window itself is centred.
TEST_F(MainFormTest, AbsentPositionCentresTheWindowButKeepsTheDefaultLeft)
{
    // With Left -1 the normal left falls back to 5 % of the width, 40 on an 800-wide screen, while
    // top 30 and the size are kept. The window is centred: (800 - 601) / 2 = 99 by integer
    // division, and (800 - 400) / 2 = 200.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    form->PlaceWindow({-1, 30, 601, 400, 0});
    EXPECT_EQ(form->NormalBounds, Bounds(screen.width() * 5 / 100, 30, 601, 400));
    EXPECT_EQ(form->geometry(), QRect(screen.left() + (screen.width() - 601) / 2,
                                      screen.top() + (screen.height() - 400) / 2, 601, 400));
}

TEST_F(MainFormTest, StoredWindowStates)
{
    struct TCase {
        int state;
        Qt::WindowStates expected;
    };
    // States 0 and 1 both give a normal window, 2 a maximised one and 3 full screen; in every
    // state the normal bounds are the stored ones.
    const TCase cases[] = {
        {0, Qt::WindowNoState}, {1, Qt::WindowNoState}, {2, Qt::WindowMaximized}, {3, Qt::WindowFullScreen}};
    for (const TCase& c : cases) {
        form->PlaceWindow({40, 30, 600, 400, c.state});
        EXPECT_EQ(form->windowState(), c.expected) << c.state;
        EXPECT_EQ(form->NormalBounds, Bounds(40, 30, 600, 400)) << c.state;
    }
    form->PlaceWindow({40, 30, 600, 400, 0});
    EXPECT_EQ(form->geometry(), QRect(40, 30, 600, 400));
}

TEST_F(MainFormTest, RestoringTheWindowGivesItsNormalBounds)
{
    // Stored as maximised, the window restores to the stored bounds, and moving it while it is
    // normal updates NormalBounds.
    form->PlaceWindow({50, 60, 700, 500, 2});
    showForm();
    form->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->geometry(), QRect(50, 60, 700, 500));
    form->setGeometry(70, 80, 640, 480);
    EXPECT_EQ(form->NormalBounds, Bounds(70, 80, 640, 480));
}

TEST_F(MainFormTest, KeepFormOnScreenPullsBackOnlyLostWindows)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget floating(nullptr, Qt::Tool);
    // Far beyond the bottom-right corner, the window is pulled wholly inside the available area.
    floating.setGeometry(area.right() + 500, area.bottom() + 500, 200, 150);
    form->KeepFormOnScreen(&floating);
    EXPECT_TRUE(area.contains(floating.geometry())) << floating.x() << "," << floating.y();

    // 61 of the window's 200 columns remain on the area, enough to leave it where it is.
    const QPoint overlapping(area.right() - 60, 20);
    floating.setGeometry(QRect(overlapping, QSize(200, 150)));
    form->KeepFormOnScreen(&floating);
    EXPECT_EQ(floating.pos(), overlapping);

    // Only 26 columns remain on the area, so the window is pulled back.
    const QPoint barelyOn(area.right() - 25, 20);
    floating.setGeometry(QRect(barelyOn, QSize(200, 150)));
    form->KeepFormOnScreen(&floating);
    EXPECT_NE(floating.pos(), barelyOn);
}

// The test program has a monitor left of the main one and one above it.
TEST_F(MainFormTest, KeepFormOnScreenKnowsMonitorsAtNegativeCoordinates)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    struct TCase {
        const char* name;
        QPoint at; // a window of 300 x 200
        QPoint expected;
    };
    // The expected points put the left monitor's left edge at x -1024 and the top of the monitor
    // above at y -600. A lost window is clamped onto the monitor nearest its centre, keeping
    // whichever coordinate already fits: (200, -2000) keeps x 200, and (-1600, 400) keeps y 400.
    const TCase cases[] = {
        // Partly off the desk's outer edge, but more than the margin on it: left alone.
        {"over the left monitor's left edge", {-1100, 100}, {-1100, 100}},
        {"over the top of the monitor above", {100, -650}, {100, -650}},
        {"across the main and the left monitor", {-150, 300}, {-150, 300}},
        // Nearest by centre is the left monitor: pulled onto its top-left corner.
        {"lost up-left", {-3000, -3000}, {-1024, 0}},
        {"lost above the monitor above", {200, -2000}, {200, -600}},
        {"lost left of the left monitor", {-1600, 400}, {-1024, 400}},
    };
    QWidget floating(nullptr, Qt::Tool);
    for (const TCase& c : cases) {
        floating.setGeometry(QRect(c.at, QSize(300, 200)));
        form->KeepFormOnScreen(&floating);
        EXPECT_EQ(floating.pos(), c.expected)
            << c.name << ": now at " << floating.x() << ", " << floating.y();
    }
}

TEST_F(MainFormTest, FullScreenToggleKeepsTheBoard)
{
    showForm();
    const TJigsaw* board = JigsawObj.get();
    // The first click makes the window frameless and full screen and leaves Busy clear; the second
    // click undoes both, and the same board survives, created only once.
    form->SpeedButton4Click();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(form->Busy);
    form->SpeedButton4Click();
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(JigsawObj.get(), board);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(steps.count("create JigsawObj"), 1);
}

TEST_F(MainFormTest, TunesOfTheCurrentFolderWhenThereIsNoTuneList)
{
    // With no tune list file the paths still end in Tunes.ini and Sounds.ini, and the music button
    // stays unchecked.
    showForm();
    EXPECT_TRUE(form->TunesPath.endsWith("/Tunes.ini"));
    EXPECT_TRUE(form->SoundsPath.endsWith("/Sounds.ini"));
    EXPECT_FALSE(form->isChecked(QStringLiteral("SpeedMusic")));
}

// The hidden Music item still counts as enabled: the tune list is read, and
// written back at closing while Music is checked.
TEST_F(MainFormTest, TuneListIsReadAndWrittenBack)
{
    const QString path = UserDataFolder() + QStringLiteral("Tunes.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // One tune path per line, read back in order at showing.
        file.write("/music/one.mid\n/music/two.mid\n");
    }
    showForm();
    EXPECT_EQ(form->TuneList, QStringList({"/music/one.mid", "/music/two.mid"}));
    form->TuneList << QStringLiteral("/music/three.mid");
    form->setChecked(QStringLiteral("Music"), true);
    // Closing with Music checked writes the whole list back, each entry ending in a newline; the
    // file is then removed so later tests start without a list.
    form->close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(file.readAll(), "/music/one.mid\n/music/two.mid\n/music/three.mid\n");
    file.remove();
}

TEST_F(MainFormTest, WindowOnTheOffscreenPlatformShowsAndCloses)
{
    form->show();
    // Waits until the offscreen platform exposes the window; close must then report the close as
    // accepted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, ExitItemClosesTheWindow)
{
    showForm();
    QAction* exitItem = form->Action(QStringLiteral("FileExitItem"));
    ASSERT_TRUE(exitItem->isVisible());
    // Exit goes through the same close path, so BoardReady is cleared too.
    exitItem->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->BoardReady);
}

TEST_F(MainFormTest, SplashShowsTheVersionAndClosesItself)
{
    ASSERT_NE(SplashForm, nullptr);
    // The texts come from the build info, Distrib stays empty, and Timer1 is set to 2 seconds.
    // Calling Timer1Timer by hand does the timer's work, hiding the splash and stopping the timer.
    EXPECT_EQ(SplashForm->Version->text(), "7.41");
    EXPECT_EQ(SplashForm->Copyrite->text(), QString::fromUtf8(BuildInfo::SplashNotice1));
    EXPECT_EQ(SplashForm->Comment->text(), QString::fromUtf8(BuildInfo::SplashNotice2));
    EXPECT_TRUE(SplashForm->Distrib->text().isEmpty());
    EXPECT_TRUE(SplashForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(SplashForm->Timer1->isActive());
    EXPECT_EQ(SplashForm->Timer1->interval(), 2000);
    EXPECT_FALSE(SplashForm->Image1->pixmap().isNull());
    SplashForm->Timer1Timer();
    EXPECT_FALSE(SplashForm->isVisible());
    EXPECT_FALSE(SplashForm->Timer1->isActive());
}

TEST_F(MainFormTest, GhostStrengthButtonsFollowTheLevelAndTheGhostButton)
{
    struct Case {
        bool ghostEnabled;
        int level;
        bool offEnabled;
        bool onEnabled;
    };
    // Off is enabled only above level 1 and On only below level 10, and neither while SpeedGhost
    // is disabled; out-of-range levels 0 and 12 act like 1 and 10.
    const Case cases[] = {
        {true, 5, true, true},  {true, 1, false, true},  {true, 10, true, false},
        {true, 0, false, true}, {true, 12, true, false}, {false, 5, false, false},
    };
    for (const Case& c : cases) {
        form->setEnabled(QStringLiteral("SpeedGhost"), c.ghostEnabled);
        form->UpdateGhostButtons(c.level);
        EXPECT_EQ(form->isEnabled(QStringLiteral("SpeedGhostOff")), c.offEnabled) << c.level;
        EXPECT_EQ(form->isEnabled(QStringLiteral("SpeedGhostOn")), c.onEnabled) << c.level;
    }
}
