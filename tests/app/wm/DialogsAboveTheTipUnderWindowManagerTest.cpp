// Questions and dialogs opened while the tip window (which stays on top of
// the board and of other programs) shows, under a real window manager: each
// opens above the tip and takes the input, so the game never looks frozen.
#include "PlayingUnderWindowManager.h"

#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/TipDlg.h"
#include "core/OptionsStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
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

} // namespace
