#pragma once

#include "core/MyBitmaps.h"

#include <cstdint>

class QPainter;

// The board's background: a plain or vertically shaded colour, optionally
// blended with the skin's texture, the watermark on the opening screen, and
// the ghost picture (the jigsaw's picture washed out, on which pieces are
// placed home). It keeps the ghost picture's place and stores its centre in
// the header as shares of the board size, so the ghost keeps its place when
// the board is resized or the game is opened again.
class TMural {
public:
    TMural() = default;
    TMural(const TMural&) = delete;
    TMural& operator=(const TMural&) = delete;

    // The rendered background, board-sized; the paint handler and every redraw copy from it.
    TMyBitmap Image;
    // The ghost picture (the board-size picture); not owned, kept alive by its owner.
    const QImage* Picture = nullptr;
    // Base colour, red in the low byte, then green, then blue.
    uint32_t Color = 0;
    int32_t GhostLeft = 0;
    int32_t GhostTop = 0;
    int32_t GhostWidth = 0;
    int32_t GhostHeight = 0;

    // Filled by the owner from the preferences and the skin before Render.
    // "Gradient color": the colour falls to about three quarters at the bottom.
    bool Gradient = false;
    // "Board texture": the texture is blended in when there is one.
    bool UseTexture = false;
    // The skin's texture picture (32-bit); not owned, none without a skin.
    const TMyBitmap* Texture = nullptr;
    // The watermark picture of the skinned drawing (32-bit with alpha); not owned.
    const TMyBitmap* Watermark = nullptr;
    // The watermark is drawn on the opening screen only.
    bool ShowWatermark = false;

    void SetColor(uint32_t color) { Color = color; }
    // Takes the ghost picture and its size; with centre, puts it in the middle of the board.
    void SetPicture(const QImage* picture, bool centre);
    // Places the ghost picture's top-left and stores its centre in the header.
    void SetPicturePos(int32_t x, int32_t y);
    // Sizes the background and puts the ghost picture back at its stored centre, in view.
    void Resize(int32_t w, int32_t h);
    // Moves r so that at least 32 px of it stay on the board.
    void KeepPictureVisible(TRect& r) const;
    TRect PictureRect() const { return Bounds(GhostLeft, GhostTop, GhostWidth, GhostHeight); }
    bool IsOverPicture(int32_t x, int32_t y) const { return PictureRect().contains(x, y); }
    // Paints Image: colour, texture, watermark and, when asked, the ghost picture.
    void Render(bool showGhost);
    // Copies rectangle r of the background onto the canvas at r.
    void DrawToCanvas(QPainter& canvas, const TRect& r) const;
    // Copies rectangle r of the background into target at r.
    void CopyRect(const TRect& r, TMyBitmap& target) const;

    int32_t BoardWidth() const { return Image.Width; }
    int32_t BoardHeight() const { return Image.Height; }

private:
    void RenderGhost(int32_t level);
};
