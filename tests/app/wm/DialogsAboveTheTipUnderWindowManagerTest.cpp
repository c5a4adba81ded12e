// Questions and dialogs opened while the tip window (which stays on top of
// the board and of other programs) shows, under a real window manager: each
// opens above the tip and takes the input, so the game never looks frozen.
#include "PlayingUnderWindowManager.h"
#include "ScreenPaint.h"

#include "app/Application.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/Main.h"
#include "core/OptionsStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <functional>

namespace {

using S = TSetting;
using WindowManager::TWmState;

class UnderWindowManagerDialogs : public PlayingUnderWindowManager {
protected:
    void SetUp() override
    {
        // The tip shows when the jigsaw opens, as it does by default.
        ASSERT_NO_FATAL_FAILURE(playUnderWindowManager([] { OptionsStore.SetBool(S::TipDisplay, true); }));
        ASSERT_TRUE(WindowManager::waitUntil([] { return TipDlg->isVisible(); }));
        ASSERT_TRUE(WindowManager::reaches(*TipDlg, TWmState::Normal));
        // The player answers the real boxes.
        SetMessageAnswerer({});
    }
};

TEST_F(UnderWindowManagerDialogs, DISABLED_AQuestionOrADialogOpensAboveTheTipAndTakesTheInput)
{
    const struct {
        const char* name;
        const char* item;
        std::function<QWidget*()> find;
        std::function<void(QWidget&)> answer;
    } cases[] = {
        {"the rotation question", "Rotation",
         [] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             return box && box->text().contains(QStringLiteral("randomly rotated")) ? box : nullptr;
         },
         [](QWidget& box) { static_cast<QMessageBox&>(box).button(QMessageBox::No)->click(); }},
        {"the Preferences", "AdvOptions",
         [] { return QApplication::activeModalWidget() == OptionsDlg ? OptionsDlg : nullptr; },
         [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        QTimer::singleShot(0, form.get(), [&] {
            QWidget* dialog = nullptr;
            const bool opened =
                WindowManager::waitUntil([&] { return (dialog = c.find()) && dialog->isVisible(); });
            if (opened) {
                EXPECT_TRUE(WindowManager::reaches(*dialog, TWmState::Normal));
                EXPECT_TRUE(WindowManager::waitUntil([&] {
                    return WindowManager::stackedAbove(*dialog, *TipDlg);
                })) << "the tip covers it";
                EXPECT_TRUE(WindowManager::waitUntil([&] {
                    return WindowManager::activeWindow() == dialog->winId();
                })) << "it does not take the input";
                EXPECT_TRUE(TipDlg->isVisible());
                // The player goes to another program and comes back: the
                // tip, hidden meanwhile, does not come back over it.
                form->AppDeactivate();
                EXPECT_FALSE(TipDlg->isVisible());
                form->AppActivate();
                EXPECT_TRUE(WindowManager::holdsFor(
                    [&] { return !TipDlg->isVisible() || WindowManager::stackedAbove(*dialog, *TipDlg); },
                    StaysMs))
                    << "the tip came back over it";
                c.answer(*dialog);
                answered = true;
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "another window opened";
                modal->close();
            }
        });
        trigger(c.item);
        EXPECT_TRUE(answered) << "it never opened";
        // The tip is back once it is answered, on top of the board.
        EXPECT_TRUE(WindowManager::waitUntil([] { return TipDlg->isVisible(); }));
        EXPECT_TRUE(WindowManager::reaches(*TipDlg, TWmState::Normal));
        EXPECT_TRUE(WindowManager::netWmState(*TipDlg).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        EXPECT_TRUE(WindowManager::waitUntil([&] { return WindowManager::stackedAbove(*TipDlg, *form); }));
    }
}

// Another program's window, which the player brings to the front.
class OtherProgram {
public:
    OtherProgram()
    {
        program.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QString::fromLatin1(Name),
                                                   QStringLiteral("Another program")});
    }
    ~OtherProgram()
    {
        program.kill();
        program.waitForFinished();
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Its window once it shows (0 when it never does).
    WId window() const
    {
        // xdotool names windows in decimal, one a line.
        const QString ids = WindowManager::runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--classname"), QString::fromLatin1(Name)});
        return WId(ids.section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong());
    }

private:
    static constexpr char Name[] = "tessellora-other-program";
    QProcess program;
};

// Goes away to the other program, back while the question still waits, and
// away again; the question is answered there.
void answerInTheBackground(const OtherProgram& other, QMessageBox& box)
{
    const WId otherWindow = other.window();
    ASSERT_NE(otherWindow, WId(0)) << "the other program shows no window";
    const auto otherOnTop = [&] {
        const QList<WId> order = WindowManager::stacking();
        return !order.isEmpty() && order.last() == otherWindow;
    };
    for (const WId front : {otherWindow, MainForm->winId(), otherWindow}) {
        const bool gameInFront = front != otherWindow;
        const auto inFront = [&] {
            return (QGuiApplication::applicationState() == Qt::ApplicationActive) == gameInFront;
        };
        const QString id = WindowManager::idOf(front);
        // Asked again while the window manager lets the window it has in
        // front keep it: xfwm4 keeps the game in front when another program
        // asks, so the other program is also raised and given the keyboard
        // as a click on it does.
        constexpr int Attempts = 5;
        constexpr int AttemptMs = 2000;
        for (int attempt = 0; attempt < Attempts && !inFront(); ++attempt) {
            WindowManager::runTool(QStringLiteral("xdotool"),
                                   gameInFront ? QStringList{QStringLiteral("windowactivate"), id}
                                               : QStringList{QStringLiteral("windowactivate"), id,
                                                             QStringLiteral("windowraise"), id,
                                                             QStringLiteral("windowfocus"), id});
            WindowManager::waitUntil(inFront, AttemptMs);
        }
        ASSERT_TRUE(inFront()) << (gameInFront ? "the game" : "the other program")
                               << " did not come to the front, "
                               << WindowManager::idOf(WindowManager::activeWindow()).toStdString()
                               << " is active";
    }
    EXPECT_TRUE(WindowManager::waitUntil([] { return !TipDlg->isVisible(); }))
        << "the tip covers the other program";
    EXPECT_TRUE(WindowManager::waitUntil(otherOnTop)) << "the question covers the other program";
    box.button(QMessageBox::No)->click();
    EXPECT_TRUE(WindowManager::holdsFor([&] { return !TipDlg->isVisible() && otherOnTop(); },
                                        PlayingUnderWindowManager::StaysMs))
        << "the tip came up over the other program";
}

// The player goes to another program while a question waits above the tip,
// and the question is answered there: the tip, hidden while the game is in
// the background, stays away over the other program, and comes back painted
// once the game comes back to the front.
TEST_F(UnderWindowManagerDialogs, DISABLED_AQuestionClosedInTheBackgroundLeavesTheTipAwayUntilTheGameIsBack)
{
    // The game's activation and deactivation, as the game's application relays them.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, form.get(),
                     [](Qt::ApplicationState state) {
                         const TApplicationHooks& hooks = ApplicationHooks();
                         if (state == Qt::ApplicationActive && hooks.OnActivate)
                             hooks.OnActivate();
                         else if (state != Qt::ApplicationActive && hooks.OnDeactivate)
                             hooks.OnDeactivate();
                     });
    OtherProgram other;
    bool answered = false;
    QTimer::singleShot(0, form.get(), [&] {
        QMessageBox* box = nullptr;
        if (!WindowManager::waitUntil([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isVisible();
            }))
            return;
        answerInTheBackground(other, *box);
        answered = true;
        // Answered here when a check above stopped short.
        if (box->isVisible())
            box->button(QMessageBox::No)->click();
    });
    trigger("Rotation");
    ASSERT_TRUE(answered) << "the question never opened";
    EXPECT_FALSE(TipDlg->isVisible());

    WindowManager::restore(*form);
    ASSERT_TRUE(WindowManager::waitUntil([] { return TipDlg->isVisible(); })) << "the tip stays away";
    ASSERT_TRUE(WindowManager::reaches(*TipDlg, TWmState::Normal));
    EXPECT_EQ(WindowManager::unpaintedAfterShowing({TipDlg}), "");
}

} // namespace
