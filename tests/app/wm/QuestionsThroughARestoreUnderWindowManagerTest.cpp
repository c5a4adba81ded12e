// A question, a message or a dialog left open while the player minimises the
// game and restores it, under a real window manager: it belongs to the main
// window, comes back with it, stays above the stay-on-top windows that come
// back too and takes the input, whether the tip showed or was closed.
#include "PlayingUnderWindowManager.h"

#include "app/dialogs/Loupe.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/SolveDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/widgets/MsgBox.h"
#include "core/OptionsStore.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

using S = TSetting;
using WindowManager::TWmState;

constexpr char MessageText[] = "A message while the tip shows.";

// The open modal window when it is the message box saying text.
QWidget* messageBoxSaying(const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->text().contains(text) ? box : nullptr;
}

class QuestionsThroughARestore;

struct TQuestion {
    std::string name;
    std::function<void(QuestionsThroughARestore&)> open;
    std::function<QWidget*()> find;
};

// The tip as the question opens: minimised alone, as from its title bar.
enum class TTip { Shows, Closed, Minimised };
// A second stay-on-top window of the game besides the tip.
enum class TAlsoOnTop { None, Loupe, SolveGauge };

struct TRow {
    std::string name;
    TTip tip;
    TAlsoOnTop alsoOnTop;
    int question; // index into questions()
};

class QuestionsThroughARestore : public PlayingUnderWindowManager, public testing::WithParamInterface<TRow> {
public:
    void triggerItem(const char* item) { trigger(item); }

protected:
    void SetUp() override
    {
        // The tip shows when the jigsaw opens, as it does by default; the
        // loupe is a window of its own.
        ASSERT_NO_FATAL_FAILURE(playUnderWindowManager([] {
            OptionsStore.SetBool(S::TipDisplay, true);
            OptionsStore.SetBool(S::MagLens, false);
        }));
        ASSERT_TRUE(WindowManager::waitUntil([] { return TipDlg->isVisible(); }));
        ASSERT_TRUE(WindowManager::reaches(*TipDlg, TWmState::Normal));
        // The player answers the real boxes.
        SetMessageAnswerer({});
    }

    void TearDown() override
    {
        if (JigsawObj)
            JigsawObj->AutoSolving = false;
    }

    // The floating windows of the game that show now.
    static std::vector<QWidget*> shownOnTop()
    {
        std::vector<QWidget*> shown;
        for (QWidget* window : {static_cast<QWidget*>(TipDlg), static_cast<QWidget*>(LoupeForm),
                                static_cast<QWidget*>(SolveDlg)})
            if (window->isVisible() && !window->isMinimized())
                shown.push_back(window);
        return shown;
    }

    // Seen above every stay-on-top window of the game that shows, with the input.
    static void expectOnTopWithTheInput(const QWidget& dialog)
    {
        ASSERT_TRUE(WindowManager::reaches(dialog, TWmState::Normal));
        for (const QWidget* window : shownOnTop()) {
            ASSERT_TRUE(WindowManager::reaches(*window, TWmState::Normal));
            EXPECT_TRUE(WindowManager::waitUntil([&] {
                return WindowManager::stackedAbove(dialog, *window);
            })) << window->objectName().toStdString()
                << " covers it";
        }
        EXPECT_TRUE(WindowManager::waitUntil([&] { return WindowManager::activeWindow() == dialog.winId(); }))
            << "it does not take the input";
    }

    void arrange(const TRow& row)
    {
        if (row.tip == TTip::Closed) {
            TipDlg->close();
            ASSERT_TRUE(WindowManager::reaches(*TipDlg, TWmState::Withdrawn));
        }
        if (row.tip == TTip::Minimised) {
            WindowManager::minimise(*TipDlg);
            ASSERT_TRUE(
                WindowManager::waitUntil([] { return WindowManager::wmState(*TipDlg) != TWmState::Normal; }));
            // The main window taken down with it or not, the game knows
            // before the player acts again.
            ASSERT_TRUE(WindowManager::waitUntil([this] {
                const bool formKnown =
                    WindowManager::wmState(*form) != TWmState::Iconic || form->isMinimized();
                return formKnown && (TipDlg->isMinimized() || !TipDlg->isVisible());
            }));
        }
        if (row.alsoOnTop == TAlsoOnTop::Loupe) {
            trigger("Loupe");
            ASSERT_TRUE(WindowManager::reaches(*LoupeForm, TWmState::Normal));
        } else if (row.alsoOnTop == TAlsoOnTop::SolveGauge) {
            JigsawObj->AutoSolving = true;
            SolveDlg->show();
            ASSERT_TRUE(WindowManager::reaches(*SolveDlg, TWmState::Normal));
        }
    }

    // Open through a minimise and a restore of the main window.
    void expectBackWithTheGame(QWidget& dialog, bool tipBack)
    {
        EXPECT_EQ(WindowManager::idOf(WindowManager::transientFor(dialog)),
                  WindowManager::idOf(form->winId()))
            << "it belongs to another window";
        // Some window managers take the main window down with the tip, its
        // transient: the question then opens while the game is minimised.
        if (WindowManager::wmState(*form) == TWmState::Normal)
            ASSERT_NO_FATAL_FAILURE(expectOnTopWithTheInput(dialog));

        WindowManager::minimise(*form);
        ASSERT_TRUE(WindowManager::reaches(*form, TWmState::Iconic));
        WindowManager::restore(*form);
        ASSERT_TRUE(WindowManager::reaches(*form, TWmState::Normal))
            << "the question is " << WindowManager::name(WindowManager::wmState(dialog)) << ", the tip "
            << WindowManager::name(WindowManager::wmState(*TipDlg));
        EXPECT_TRUE(WindowManager::reaches(dialog, TWmState::Normal)) << "left minimised";
        EXPECT_EQ(WindowManager::waitUntil([] { return TipDlg->isVisible(); }, StaysMs), tipBack)
            << "the tip came back or stayed away";
        ASSERT_NO_FATAL_FAILURE(expectOnTopWithTheInput(dialog));

        // A key the player presses reaches it: Escape answers it.
        WindowManager::pressKey(QStringLiteral("Escape"));
        EXPECT_TRUE(WindowManager::waitUntil([&] { return !dialog.isVisible(); }))
            << "the key did not reach it";
    }
};

const std::vector<TQuestion>& questions()
{
    static const std::vector<TQuestion> all{
        {"Preferences", [](QuestionsThroughARestore& test) { test.triggerItem("AdvOptions"); },
         [] { return QApplication::activeModalWidget() == OptionsDlg ? OptionsDlg : nullptr; }},
        {"RotationQuestion", [](QuestionsThroughARestore& test) { test.triggerItem("Rotation"); },
         [] { return messageBoxSaying(QStringLiteral("randomly rotated")); }},
        {"MessageBox", [](QuestionsThroughARestore&) { ShowMessage(QString::fromLatin1(MessageText)); },
         [] { return messageBoxSaying(QString::fromLatin1(MessageText)); }},
    };
    return all;
}

TEST_P(QuestionsThroughARestore, DISABLED_ComesBackWithTheGameAboveTheTipWithTheInput)
{
    const TRow& row = GetParam();
    const TQuestion& question = questions().at(row.question);
    ASSERT_NO_FATAL_FAILURE(arrange(row));
    bool opened = false;
    QTimer::singleShot(0, form.get(), [&] {
        QWidget* dialog = nullptr;
        if (!WindowManager::waitUntil([&] { return (dialog = question.find()) && dialog->isVisible(); })) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        opened = true;
        expectBackWithTheGame(*dialog, row.tip != TTip::Closed);
        if (dialog->isVisible())
            dialog->close();
    });
    question.open(*this);
    EXPECT_TRUE(opened) << question.name << " never opened";
}

INSTANTIATE_TEST_SUITE_P(
    UnderWindowManager, QuestionsThroughARestore,
    testing::Values(TRow{"PreferencesAboveTheTip", TTip::Shows, TAlsoOnTop::None, 0},
                    TRow{"RotationQuestionAboveTheTip", TTip::Shows, TAlsoOnTop::None, 1},
                    TRow{"MessageBoxAboveTheTip", TTip::Shows, TAlsoOnTop::None, 2},
                    TRow{"RotationQuestionAfterTheTipClosed", TTip::Closed, TAlsoOnTop::None, 1},
                    TRow{"RotationQuestionAfterTheTipMinimised", TTip::Minimised, TAlsoOnTop::None, 1},
                    TRow{"PreferencesAboveTheTipAndTheLoupe", TTip::Shows, TAlsoOnTop::Loupe, 0},
                    TRow{"MessageBoxAboveTheTipAndTheSolveGauge", TTip::Shows, TAlsoOnTop::SolveGauge, 2}),
    [](const testing::TestParamInfo<TRow>& info) { return info.param.name; });

} // namespace
