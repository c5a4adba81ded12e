/*
 * Keeps the window's panel height in step with Open: SetOpen turns requests into moves, Animate
 * changes the height a frame at a time while pumping events, and SetHeight resizes the window's
 * panel and repaints the board under it. The queued request and the shared alive flag let a move
 * outlast a click, or even the panel's destruction, during processMessages. ApplyState sets the
 * controls and the height at once without animating.
 */
#include "core/CtrlPanel.h"

#include "core/GuiScrollBar.h"
#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"

#include <algorithm>

std::unique_ptr<TCtrlPanel> CtrlPanelObj;

namespace {

const QString panelName = QStringLiteral("CtrlPanel");
const QString boardName = QStringLiteral("PaintBox1");

uint64_t nowMs()
{
    // Tests set Clock for repeatable frame times; otherwise the high-resolution timer's ticks are
    // used.
    return TCtrlPanel::Clock ? TCtrlPanel::Clock() : THRTimer::GetTicks();
}

} // namespace

TCtrlPanel::TCtrlPanel(std::function<void(TGuiScrollBar* sender)> onScroll)
    : ScrollBar(std::make_unique<TGuiScrollBar>())
{
    const QSize size = mainWindow().controlSize(panelName);
    PanelBitmap.SetPixelFormat(pf32bit);
    PanelBitmap.SetSize(std::max(0, size.width()), std::max(0, size.height()));
    HeadingBitmap.SetPixelFormat(pf32bit);
    DescriptionBitmap.SetPixelFormat(pf32bit);
    ScrollBar->OnScroll = std::move(onScroll);
}

TCtrlPanel::~TCtrlPanel()
{
    *alive = false;
}

int32_t TCtrlPanel::Height() const
{
    return mainWindow().controlBounds(panelName).height();
}

void TCtrlPanel::SetHeight(int32_t height)
{
    MainWindowLink& window = mainWindow();
    const QRect old = window.controlBounds(panelName);
    if (old.height() == height)
        return;
    window.setControlBounds(panelName, QRect(old.topLeft(), QSize(old.width(), height)));
    // The board shows again where a shrinking panel was.
    const QRect onBoard = window.controlRectOnBoard(panelName);
    // The larger of the old and new heights is repainted, so a growing panel and the strip a
    // shrinking one uncovers are both covered.
    window.invalidateRect(boardName,
                          QRect(onBoard.topLeft(), QSize(old.width(), std::max(old.height(), height))));
}

void TCtrlPanel::ShowControls()
{
    MainWindowLink& window = mainWindow();
    window.setVisible(QStringLiteral("PaintBox2"), Open);
    window.setCaption(QStringLiteral("MoreBtn"), Open ? QStringLiteral("^") : QStringLiteral("v"));
}

void TCtrlPanel::ApplyState()
{
    ShowControls();
    SetHeight(Open ? OpenHeightPixels : ClosedHeightPixels);
    mainWindow().setVisible(QStringLiteral("NodeSizer"), Open);
    mainWindow().setVisible(QStringLiteral("FolderSizer"), Open);
}

void TCtrlPanel::SetOpen(bool open, bool animate)
{
    if (animating) {
        // A request during the move waits for its end; the latest one counts.
        queued = TRequest{open, animate};
        return;
    }
    std::optional<TRequest> request = TRequest{open, animate};
    // Runs the request given, then any request queued during its animation, until none is left; a
    // request for the state the panel is already in is dropped.
    while (request) {
        const TRequest r = *request;
        request.reset();
        if (r.open == Open)
            continue;
        Open = r.open;
        ShowControls();
        mainWindow().setVisible(QStringLiteral("NodeSizer"), false);
        mainWindow().setVisible(QStringLiteral("FolderSizer"), false);
        const int32_t target = Open ? OpenHeightPixels : ClosedHeightPixels;
        if (r.animate) {
            // The panel was freed mid-move: return without touching any member.
            if (!Animate(target))
                return;
        } else {
            SetHeight(target);
        }
        if (Open) {
            mainWindow().setVisible(QStringLiteral("NodeSizer"), true);
            mainWindow().setVisible(QStringLiteral("FolderSizer"), true);
        }
        request = queued;
        queued.reset();
    }
}

bool TCtrlPanel::Animate(int32_t target)
{
    // The local copy of the flag stays readable even if processMessages frees this panel.
    const std::shared_ptr<bool> stillAlive = alive;
    animating = true;
    int32_t budget = AnimationBudgetMs;
    int32_t step = target > Height() ? 1 : -1;
    mainWindow().processMessages();
    if (!*stillAlive)
        return false;
    int32_t height = Height();
    while (height != target) {
        const uint64_t t0 = nowMs();
        // Clamping to the two ends stops an overshooting step at the target, which is always one
        // of the ends.
        height = std::clamp(height + step, ClosedHeightPixels, OpenHeightPixels);
        SetHeight(height);
        mainWindow().processMessages();
        if (!*stillAlive)
            return false;
        const auto dt = static_cast<int32_t>(std::min<uint64_t>(nowMs() - t0, AnimationBudgetMs));
        if (dt > 0) {
            // Plan the step again so that the rest takes what is left of the budget.
            budget -= dt;
            // E.g. a first frame of 10 ms leaves a budget of 240, so 24 frames; with 190 pixels to
            // go the step becomes 190 / 24 = 7. A step that rounds to 0 keeps the last one, and
            // once the budget is spent frames is 1, so the rest is taken in one step.
            const int32_t frames = std::max(1, budget / dt);
            const int32_t s = (target - height) / frames;
            if (s != 0)
                step = s;
        }
    }
    animating = false;
    return true;
}
