#pragma once

#include "core/Geometry.h"
#include "core/MyBitmaps.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QTimer;
class TGuiScrollBar;

// The background a skinned button draws behind its glyph.
enum TMB_BkGlyph { MB_None, MB_Circle, MB_Square };

// The states of a speed button, as the skinned painter distinguishes them.
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsHot };

// What the skinned painter needs of an owner-drawn button (the window layer
// fills it from its button widget).
struct TGuiControl {
    bool Visible = true;
    // Position and size in the target buffer.
    TRect Bounds;
    TButtonState State = TButtonState::bsUp;
    TMB_BkGlyph BkGlyph = MB_Circle;
    bool DrawBkGnd = true;
    // Non-zero: Symbols cell Tag - 1 is drawn over the background.
    int32_t Tag = 0;
    QString Caption;
    // Copied opaque, centred; none of the game's buttons has one.
    const TMyBitmap* Glyph = nullptr;
};

// An 8-bit map of shading levels (0 transparent, 32 neutral, lower darker),
// Width x Height, rows Width bytes apart.
struct TShadowMap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Levels;
};

// The pictures of the skinned user interface (the "Gui" folder of the
// resources) and the drawing done with them: nine-patch tray backgrounds,
// tray shadows, stretched strip cells, owner-drawn buttons and captions. It
// also keeps the owner-drawn scroll bars with their shared repeat timer.
class TGui {
public:
    // Nine-patch parameters of a tray: inset, border, title height.
    static constexpr int32_t TrayInset = 1;
    static constexpr int32_t TrayBorder = 7;
    static constexpr int32_t TrayTitle = 23;
    // Tints of the highlighted tray picture, toolkit colours.
    static constexpr uint32_t Tray2TintDark = 0x606E60;
    static constexpr uint32_t Tray2TintLight = 0xC0DCC0;
    // The sunken frame of tray backgrounds, pixel values.
    static constexpr uint32_t FrameGrey = 0xFF828282;
    static constexpr uint32_t FrameLightGrey = 0xFFD2D2D2;
    // Captions of owner-drawn buttons.
    static constexpr uint32_t CaptionColor = 0xFFFFFFFF;
    static constexpr uint32_t CaptionShadowColor = 0xFF000000;
    static constexpr int32_t CaptionFontPixels = 18;
    static constexpr int32_t CaptionShadowRadius = 3;
    static constexpr uint32_t CaptionFlags = dtEndEllipsis | dtNoPrefix | dtSingleLine | dtVCenter | dtCenter;
    static constexpr int32_t TextFontPixels = 12;
    static constexpr uint32_t TextFlags = dtEndEllipsis | dtNoPrefix | dtSingleLine | dtVCenter;
    static inline const QString MissingFileMessage = QStringLiteral("File %1 could not be found.");

    TGui();
    ~TGui();
    TGui(const TGui&) = delete;
    TGui& operator=(const TGui&) = delete;

    TMyBitmap Tray;
    TMyBitmap Tray2;
    TMyBitmap Scrollbar;
    std::unique_ptr<TMyBitmap> TrayCache;
    TMyBitmap CircleGreen;
    TMyBitmap CircleGreenV;
    TMyBitmap SquareGreen;
    // The size of one of MacMinimize's four frames.
    TPoint MinimizeFrame;
    // The live scroll bars (not owned; each registers itself).
    std::vector<TGuiScrollBar*> ScrollBars;
    // The scroll bars' auto-repeat timer, created stopped.
    std::unique_ptr<QTimer> RepeatTimer;
    TMyBitmap MacMinimize;
    TMyBitmap JigFolder;
    TMyBitmap Watermark;
    TMyBitmap Mystery;
    TMyBitmap Broken;
    TMyBitmap Symbols;
    TMyBitmap Loupe;

    // Read access for the board and library drawing.
    const TMyBitmap& GetTray() const { return Tray; }
    const TMyBitmap& GetTray2() const { return Tray2; }
    const TMyBitmap& GetWatermark() const { return Watermark; }
    const TMyBitmap& GetLoupe() const { return Loupe; }
    const TMyBitmap& GetSymbols() const { return Symbols; }
    const TMyBitmap& GetMacMinimize() const { return MacMinimize; }
    const TMyBitmap& GetJigFolder() const { return JigFolder; }
    const TMyBitmap& GetMystery() const { return Mystery; }
    const TMyBitmap& GetBroken() const { return Broken; }

    // (Re)loads every picture; the trays take their tints from the skin.
    // Each missing file is reported once.
    void LoadImages();
    // Reads "Gui/<fileName>" of the resources into the target, tinted (tint
    // $FFFFFFFF: none); false, with the target unchanged, when the file is
    // missing (reported) or unreadable.
    bool LoadGuiImage(const QString& fileName, TMyBitmap& target, uint32_t tint);

    void DrawTray(TMyBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t boardColor,
                  bool gradient, uint8_t mode, bool useTray2) const;
    // The same without gradient, through a one-entry cache keyed on the size,
    // the board colour, the picture choice, the appearance and the picture.
    void DrawTrayCached(TMyBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t mode,
                        bool useTray2);
    void DrawTrayStrip(TMyBitmap& target, const TRect& rect, uint8_t mode) const;
    // Draws the picture stretched to width x height keeping its borders:
    // inset (sunken frame width), border, title height, fill colour (toolkit
    // colour) darkened downwards with gradient. Nothing for an empty picture.
    static void DrawNinePatch(TMyBitmap& target, const TMyBitmap& picture, int32_t x, int32_t y,
                              int32_t width, int32_t height, int32_t inset, int32_t border, int32_t title,
                              uint32_t color, bool gradient, uint8_t mode);
    // The shading map of the shadow of a tray picture, stretched to width x
    // height when asked; empty when the area is too small for the blur.
    static TShadowMap BuildShadowSprite(const TMyBitmap& picture, int32_t width, int32_t height,
                                        int32_t radius, bool stretch);
    // Cell `cell` of a square strip scaled and stretched into the rectangle.
    static void DrawStretchedCell(TMyBitmap& target, const TMyBitmap& strip, int32_t x, int32_t y,
                                  int32_t width, int32_t height, int32_t cell, uint8_t mode);
    // Cell `cell` of a strip whose cells are as wide as the rectangle.
    static void DrawStripCell(const TRect& rect, int32_t cell, const TMyBitmap& strip, TMyBitmap& target,
                              uint8_t mode);
    // One square cell (side = strip height) copied to (x, y).
    static void DrawSymbolCell(int32_t x, int32_t y, int32_t cell, const TMyBitmap& strip, TMyBitmap& target,
                               uint8_t mode);
    // Cell `cell` of a strip of square cells laid along a length from (x, y):
    // its first half at the start, its second half at the end, and its middle
    // row (column) repeated in between; blended.
    static void DrawThreePartV(TMyBitmap& target, const TMyBitmap& strip, int32_t cell, int32_t x, int32_t y,
                               int32_t length);
    static void DrawThreePartH(TMyBitmap& target, const TMyBitmap& strip, int32_t cell, int32_t x, int32_t y,
                               int32_t length);
    void PaintControl(TMyBitmap& target, const TGuiControl& button) const;
    // A caption in the skin's text colour, single line, end ellipsis.
    void DrawText(TMyBitmap& target, const TRect& rect, const QString& text, uint8_t mode) const;
    // Thumb dragging of the captured scroll bar and hot-tracking of every
    // visible scroll bar's parts.
    void MouseMove(int32_t x, int32_t y, TGuiScrollBar* underMouse);

private:
    struct TTrayCacheKey {
        int32_t Width = 0;
        int32_t Height = 0;
        uint32_t BoardColor = 0;
        bool UseTray2 = false;
        bool DarkMode = false;
        const TMyBitmap* Picture = nullptr;
        bool operator==(const TTrayCacheKey&) const = default;
    };
    TTrayCacheKey trayCacheKey;
};

extern std::unique_ptr<TGui> GuiObj;
