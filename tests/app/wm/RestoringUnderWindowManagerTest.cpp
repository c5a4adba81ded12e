// The main window minimised and restored as a task bar does, under a real
// window manager, with the floating windows around the board open: each one
// the game calls for comes back with the main window, which stays restored,
// and a window shown later comes up without taking the main window down.
#include "PlayingUnderWindowManager.h"

#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/SolveDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/dialogs/Zoom.h"
#include "common/TestEnvironment.h"
#include "core/OptionsStore.h"

#include <QImage>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using S = TSetting;
using WindowManager::TWmState;

class UnderWindowManagerRestoring : public PlayingUnderWindowManager {
protected:
    void SetUp() override
    {
        // The loupe is a window of its own, and no tip shows unasked.
        ASSERT_NO_FATAL_FAILURE(playUnderWindowManager([] {
            OptionsStore.SetBool(S::MagLens, false);
            OptionsStore.SetBool(S::TipDisplay, false);
        }));
    }

    void TearDown() override
    {
        if (JigsawObj)
            JigsawObj->AutoSolving = false;
    }

    static std::vector<QWidget*> floatingWindows()
    {
        return {ChooseDlg, GenerateDlg, LoupeForm, OverlayForm, SolveDlg, TipDlg};
    }

    // Every window shown is known to the window manager as shown.
    static void expectShown(const std::vector<QWidget*>& windows)
    {
        for (QWidget* window : windows) {
            ASSERT_TRUE(WindowManager::waitUntil([&] { return window->isVisible(); }))
                << window->objectName().toStdString() << " is not shown";
            ASSERT_TRUE(WindowManager::reaches(*window, TWmState::Normal));
        }
    }

    // Minimises the main window and restores it as a task bar does; back
    // are the windows expected, and the main window stays restored.
    void minimiseAndRestore(const std::vector<QWidget*>& back)
    {
        std::vector<QPoint> places;
        for (const QWidget* window : back)
            places.push_back(WindowManager::settledPlace(*window));
        WindowManager::minimise(*form);
        ASSERT_TRUE(WindowManager::reaches(*form, TWmState::Iconic));
        ASSERT_TRUE(WindowManager::waitUntil([&] { return form->isMinimized(); }));
        ASSERT_TRUE(WindowManager::waitUntil([] {
            for (const QWidget* window : floatingWindows())
                if (window->isVisible())
                    return false;
            return true;
        })) << "the floating windows go with the main window";

        WindowManager::restore(*form);
        ASSERT_TRUE(WindowManager::reaches(*form, TWmState::Normal));
        ASSERT_TRUE(WindowManager::waitUntil([&] { return !form->isMinimized(); }));
        ASSERT_NO_FATAL_FAILURE(expectShown(back));
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_TRUE(WindowManager::waitUntil([&] {
                return WindowManager::placeOnScreen(*back[i]) == places[i];
            })) << back[i]->objectName().toStdString()
                << " moved from (" << places[i].x() << ", " << places[i].y() << ") to ("
                << WindowManager::placeOnScreen(*back[i]).x() << ", "
                << WindowManager::placeOnScreen(*back[i]).y() << ")";
        }
        for (const QWidget* window : floatingWindows())
            if (std::find(back.begin(), back.end(), window) == back.end()) {
                EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << " came back";
            }
        EXPECT_TRUE(WindowManager::holdsFor([&] { return WindowManager::wmState(*form) == TWmState::Normal; },
                                            StaysMs))
            << "the main window went down again";
        EXPECT_FALSE(form->isMinimized());
    }

    // Shows or puts away a floating window as the player does.
    static void arrange(QWidget* window, bool shown, const std::function<void()>& show)
    {
        if (shown && !window->isVisible())
            show();
        if (!shown && window->isVisible())
            window->close();
    }
};

// In play the picture window, the loupe window, the tip and the solve gauge
// open in every combination: each open one comes back as it was.
TEST_F(UnderWindowManagerRestoring, DISABLED_EveryCombinationInPlayComesBackWithTheMainWindow)
{
    constexpr int windowCount = 4;
    for (int combination = 0; combination < (1 << windowCount); ++combination) {
        const bool picture = combination & 1;
        const bool loupe = combination & 2;
        const bool tip = combination & 4;
        const bool solve = combination & 8;
        SCOPED_TRACE(testing::Message() << "picture " << picture << ", loupe " << loupe << ", tip " << tip
                                        << ", solve gauge " << solve);
        arrange(OverlayForm, picture, [&] { trigger("Picture"); });
        arrange(LoupeForm, loupe, [&] { trigger("Loupe"); });
        arrange(TipDlg, tip, [&] { trigger("MoreTips"); });
        OptionsStore.SetBool(S::TipDisplay, tip);
        arrange(SolveDlg, solve, [] { SolveDlg->show(); });
        JigsawObj->AutoSolving = solve;
        std::vector<QWidget*> shown;
        for (const auto& [window, on] : {std::pair<QWidget*, bool>{OverlayForm, picture},
                                         {LoupeForm, loupe},
                                         {TipDlg, tip},
                                         {SolveDlg, solve}})
            if (on)
                shown.push_back(window);
        ASSERT_NO_FATAL_FAILURE(expectShown(shown));
        const QString tipText = TipDlg->TipLabel()->text();
        const int tipNumber = OptionsStore.Int(S::TipNumber);

        ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(shown));
        if (tip) {
            EXPECT_EQ(TipDlg->TipLabel()->text(), tipText) << "the same tip, not a new one";
            EXPECT_EQ(OptionsStore.Int(S::TipNumber), tipNumber);
            EXPECT_FALSE(form->isEnabled(QStringLiteral("MoreTips"))) << "the tip window is open";
        }
        EXPECT_EQ(LoupeForm->Timer1->isActive(), loupe) << "the loupe ticks while it shows";
    }
}

// Windows the game's state does not call for stay away at the restore, and
// come up when the game shows them later, set up as at any showing, with
// the main window staying where it is.
TEST_F(UnderWindowManagerRestoring, DISABLED_WindowsShownLaterComeUpWithoutTakingTheMainWindowDown)
{
    const QString picture = TestEnvironment::dataFolder() + QStringLiteral("/Meadow.png");
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    constexpr uint32_t madeSeed = 0x5EED; // a seed the clock would not give
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::vector<QWidget*> back;
        std::function<void()> later; // shows windows that stayed away
        std::vector<QWidget*> shownLater;
    } cases[] = {
        {"chooser and gauge open in play, nothing solving",
         [&] {
             form->ChooseWanted = true;
             ChooseDlg->show();
             SolveDlg->show();
         },
         {},
         [&] {
             form->BackBtnClick();
             ChooseDlg->show();
             JigsawObj->AutoSolving = true;
             SolveDlg->show();
         },
         {ChooseDlg, SolveDlg}},
        {"tips switched off while the tip shows",
         [&] {
             trigger("MoreTips");
             OptionsStore.SetBool(S::TipDisplay, false);
         },
         {},
         [&] { trigger("MoreTips"); },
         {TipDlg}},
        {"tip closed by the player, tips shown at opening",
         [&] {
             trigger("MoreTips");
             TipDlg->close();
             ASSERT_TRUE(OptionsStore.Bool(S::TipDisplay));
         },
         {},
         [&] { trigger("MoreTips"); },
         {TipDlg}},
        {"chooser on the opening screen",
         [&] {
             form->BackBtnClick();
             form->ChooseWanted = true;
             ChooseDlg->show();
         },
         {ChooseDlg},
         {},
         {}},
        {"make-a-jigsaw window while one is made",
         [&] {
             form->BackBtnClick();
             form->CreateJigsaw(picture, QStringLiteral("Meadow"));
             GenerateDlg->Seed = madeSeed;
         },
         {GenerateDlg},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        std::vector<QWidget*> open;
        for (QWidget* window : floatingWindows())
            if (window->isVisible())
                open.push_back(window);
        ASSERT_NO_FATAL_FAILURE(expectShown(open));

        ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(c.back));
        if (JigsawObj->IsCreating()) {
            EXPECT_EQ(GenerateDlg->Seed, madeSeed) << "the jigsaw being made was cut again";
        }
        if (c.later) {
            TipDlg->TipLabel()->clear();
            c.later();
            ASSERT_NO_FATAL_FAILURE(expectShown(c.shownLater));
            EXPECT_TRUE(WindowManager::holdsFor(
                [&] { return WindowManager::wmState(*form) == TWmState::Normal; }, StaysMs))
                << "showing a window took the main window down";
            if (TipDlg->isVisible()) {
                EXPECT_FALSE(TipDlg->TipLabel()->text().isEmpty()) << "the tip window sets itself up";
                EXPECT_FALSE(form->isEnabled(QStringLiteral("MoreTips")));
            }
        }

        // Everything put away, a jigsaw in play again.
        JigsawObj->AutoSolving = false;
        form->ChooseWanted = false;
        for (QWidget* window : floatingWindows())
            if (window->isVisible())
                window->close();
        if (JigsawObj->IsCreating())
            form->BackBtnClick();
        OptionsStore.SetBool(S::TipDisplay, false);
        if (!JigsawObj->IsPlaying()) {
            form->OpenSelected(false);
            ASSERT_TRUE(JigsawObj->IsPlaying());
        }
    }
}

} // namespace

namespace {

// Counts the game's own showings of a window (each one sets it up).
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous())
            ++shows;
        return false;
    }
};

// The zoom is a window of its own over the whole monitor: the main window
// goes down and comes back under it, and the zoom stays as it was, not set up again.
TEST_F(UnderWindowManagerRestoring, DISABLED_TheZoomStaysAsItIsWhileTheMainWindowGoesDownAndComesBack)
{
    bool checked = false;
    QTimer::singleShot(0, form.get(), [&] {
        QWidget* zoom = ZoomForm;
        if (!zoom) {
            ADD_FAILURE() << "no zoom";
            return;
        }
        ShowCounter counter;
        zoom->installEventFilter(&counter);
        EXPECT_TRUE(WindowManager::reaches(*zoom, TWmState::Normal));
        const QRect bounds = zoom->geometry();
        WindowManager::minimise(*form);
        EXPECT_TRUE(WindowManager::reaches(*form, TWmState::Iconic));
        WindowManager::restore(*form);
        EXPECT_TRUE(WindowManager::reaches(*form, TWmState::Normal));
        EXPECT_TRUE(WindowManager::holdsFor(
            [&] { return WindowManager::wmState(*form) == TWmState::Normal && zoom->isVisible(); }, StaysMs));
        EXPECT_EQ(WindowManager::wmState(*zoom), TWmState::Normal);
        EXPECT_EQ(zoom->geometry(), bounds);
        EXPECT_EQ(counter.shows, 0) << "the zoom was set up again";
        zoom->removeEventFilter(&counter);
        checked = true;
        zoom->close();
    });
    form->ShowZoomForm();
    EXPECT_TRUE(checked);
    EXPECT_EQ(ZoomForm, nullptr);
}

} // namespace
