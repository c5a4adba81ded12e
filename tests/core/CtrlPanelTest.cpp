// The control panel's opening and closing: the controls it shows, the
// animation's pace, and clicks that arrive while it moves.
#include "core/CtrlPanel.h"

#include "core/Gui.h"

#include "common/RecordingMainWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window whose message pump runs a test's handler (a click arriving
// between frames) and advances the animation's clock by one frame.
class PanelWindow : public RecordingMainWindow {
public:
    PanelWindow()
    {
        controls[QStringLiteral("CtrlPanel")].bounds = QRect(8, 120, 346, TCtrlPanel::OpenHeightPixels);
        controls[QStringLiteral("CtrlPanel")].size = QSize(346, TCtrlPanel::OpenHeightPixels);
    }
    QHash<QString, QString> captions;
    // Heights the panel took, frame by frame.
    QList<int> heights;
    std::function<void()> onPump;
    uint64_t clockMs = 1000;
    uint64_t frameMs = 10;
    int pumpDepth = 0;
    int deepestPump = 0;

    int height() const { return controls.value(QStringLiteral("CtrlPanel")).bounds.height(); }
    void setCaption(const QString& name, const QString& caption) override { captions[name] = caption; }
    void setControlBounds(const QString& name, const QRect& bounds) override
    {
        RecordingMainWindow::setControlBounds(name, bounds);
        if (name == QLatin1String("CtrlPanel"))
            heights << bounds.height();
    }
    void processMessages() override
    {
        clockMs += frameMs;
        ++pumpDepth;
        deepestPump = std::max(deepestPump, pumpDepth);
        if (onPump)
            onPump();
        --pumpDepth;
    }
};

class CtrlPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiObj = std::make_unique<TGui>();
        TCtrlPanel::Clock = [this] { return window.clockMs; };
        CtrlPanelObj = std::make_unique<TCtrlPanel>(nullptr);
    }
    void TearDown() override
    {
        CtrlPanelObj.reset();
        TCtrlPanel::Clock = {};
        GuiObj.reset();
    }

    void expectState(bool open)
    {
        EXPECT_EQ(CtrlPanelObj->Open, open);
        EXPECT_EQ(window.height(), open ? TCtrlPanel::OpenHeightPixels : TCtrlPanel::ClosedHeightPixels);
        EXPECT_EQ(window.isVisible(QStringLiteral("PaintBox2")), open);
        EXPECT_EQ(window.isVisible(QStringLiteral("NodeSizer")), open);
        EXPECT_EQ(window.isVisible(QStringLiteral("FolderSizer")), open);
        EXPECT_EQ(window.captions.value(QStringLiteral("MoreBtn")), open ? "^" : "v");
    }

    PanelWindow window;
};

} // namespace

TEST_F(CtrlPanelTest, MadeOpenWithItsRastersAndScrollBar)
{
    EXPECT_TRUE(CtrlPanelObj->Open);
    EXPECT_EQ(CtrlPanelObj->PanelBitmap.Width, 346);
    EXPECT_EQ(CtrlPanelObj->PanelBitmap.Height, TCtrlPanel::OpenHeightPixels);
    ASSERT_NE(CtrlPanelObj->ScrollBar, nullptr);
    EXPECT_EQ(GuiObj->ScrollBars.size(), 1u);
    CtrlPanelObj.reset();
    EXPECT_TRUE(GuiObj->ScrollBars.empty());
}

TEST_F(CtrlPanelTest, WithoutAnimationTheHeightAndControlsFollowAtOnce)
{
    CtrlPanelObj->SetOpenNow(false);
    expectState(false);
    EXPECT_EQ(window.heights, QList<int>{TCtrlPanel::ClosedHeightPixels});
    CtrlPanelObj->SetOpenNow(true);
    expectState(true);
    // Asking for the state it is in changes nothing.
    window.heights.clear();
    CtrlPanelObj->SetOpen(true, true);
    EXPECT_TRUE(window.heights.isEmpty());
}

TEST_F(CtrlPanelTest, AnimationPlansItsStepsToTakeAQuarterOfASecond)
{
    struct Case {
        uint64_t frameMs;
        int maxFrames;
    };
    // Fast frames move in small steps; slow frames in big ones; either way
    // the move ends on the target and takes about 250 ms.
    for (const Case c : {Case{10, 30}, Case{40, 10}, Case{300, 2}}) {
        SCOPED_TRACE(c.frameMs);
        CtrlPanelObj->SetOpenNow(false);
        window.heights.clear();
        window.frameMs = c.frameMs;
        const uint64_t start = window.clockMs;
        CtrlPanelObj->SetOpen(true, true);
        expectState(true);
        ASSERT_FALSE(window.heights.isEmpty());
        EXPECT_EQ(window.heights.first(), TCtrlPanel::ClosedHeightPixels + 1); // the first step is one pixel
        EXPECT_LE(window.heights.size(), c.maxFrames);
        for (qsizetype i = 1; i < window.heights.size(); ++i)
            EXPECT_GT(window.heights[i], window.heights[i - 1]);
        // One pump before the first frame, and at most one frame past the budget.
        EXPECT_LE(window.clockMs - start, 250 + 2 * c.frameMs + c.frameMs);
    }
}

TEST_F(CtrlPanelTest, ClicksDuringTheAnimationWaitForItsEnd)
{
    // One click while closing: the panel closes fully, then opens again.
    int clicks = 1;
    window.onPump = [&] {
        if (clicks > 0 && CtrlPanelObj->Animating() && window.heights.size() == 5) {
            --clicks;
            CtrlPanelObj->SetOpen(!CtrlPanelObj->FinalOpen(), true);
        }
    };
    CtrlPanelObj->SetOpen(false, true);
    expectState(true);
    EXPECT_EQ(window.deepestPump, 1) << "no animation ran inside another";
    EXPECT_TRUE(window.heights.contains(TCtrlPanel::ClosedHeightPixels));
    EXPECT_EQ(window.heights.last(), TCtrlPanel::OpenHeightPixels);

    // Two clicks while opening cancel each other: it just opens.
    CtrlPanelObj->SetOpenNow(false);
    window.heights.clear();
    clicks = 2;
    window.onPump = [&] {
        if (clicks > 0 && CtrlPanelObj->Animating() && window.heights.size() >= 3) {
            --clicks;
            CtrlPanelObj->SetOpen(!CtrlPanelObj->FinalOpen(), true);
        }
    };
    CtrlPanelObj->SetOpen(true, true);
    expectState(true);
    for (qsizetype i = 1; i < window.heights.size(); ++i)
        EXPECT_GT(window.heights[i], window.heights[i - 1]);
}

TEST_F(CtrlPanelTest, PanelFreedWhileItMovesStopsTheAnimation)
{
    window.onPump = [&] {
        if (window.heights.size() == 3)
            CtrlPanelObj.reset();
    };
    CtrlPanelObj->SetOpen(false, true);
    EXPECT_EQ(CtrlPanelObj, nullptr);
    EXPECT_EQ(window.heights.size(), 3);
}
