#pragma once

#include "core/MyBitmaps.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TGuiScrollBar;

// The opening screen's collapsible control panel: its rasters, its scroll
// bar and the animated opening and closing of the main window's panel
// "CtrlPanel", reached through the window link.
//
// The animation pumps the event loop between frames, so a click may arrive
// while it runs. Such a request is queued, never nested: the panel finishes
// the move it is making, then makes the one asked for, so the panel's height
// always matches Open once the animation is over.
class TCtrlPanel {
public:
    static constexpr int32_t OpenHeightPixels = 365;
    static constexpr int32_t ClosedHeightPixels = 165;
    // How long an animated opening or closing should take.
    static constexpr int32_t AnimationBudgetMs = 250;

    // The scroll bar's change notification is given to it; the panel raster
    // takes the size of the window's panel.
    explicit TCtrlPanel(std::function<void(TGuiScrollBar* sender)> onScroll);
    ~TCtrlPanel();
    TCtrlPanel(const TCtrlPanel&) = delete;
    TCtrlPanel& operator=(const TCtrlPanel&) = delete;

    bool Open = true;
    TMyBitmap PanelBitmap;
    TMyBitmap HeadingBitmap;
    TMyBitmap DescriptionBitmap;
    std::unique_ptr<TGuiScrollBar> ScrollBar;

    // Opens or closes the panel; nothing when it already is so. Animated, it
    // grows or shrinks a frame at a time over about AnimationBudgetMs.
    void SetOpen(bool open, bool animate);
    void SetOpenNow(bool open) { SetOpen(open, false); }
    // The panel's controls (sizers, list, the "^"/"v" button) as Open says,
    // and its height; used after the settings are read.
    void ApplyState();
    // True while an animated move runs.
    bool Animating() const { return animating; }
    // The state the panel ends in once any queued request has run.
    bool FinalOpen() const { return queued ? queued->open : Open; }

    // The animation's clock in milliseconds; tests replace it.
    static inline std::function<uint64_t()> Clock;

private:
    struct TRequest {
        bool open;
        bool animate;
    };
    bool animating = false;
    std::optional<TRequest> queued;
    // Cleared when the panel is freed, so an animation pumping events sees it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void ShowControls();
    void SetHeight(int32_t height);
    int32_t Height() const;
    // Runs one move; false when the panel was freed while it ran.
    bool Animate(int32_t target);
};

// The control panel of the opening screen, made by the main window at its
// creation and freed with it.
extern std::unique_ptr<TCtrlPanel> CtrlPanelObj;
