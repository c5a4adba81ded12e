/*
 * Draws the game's interface graphics into 32-bit rasters: it loads the PNG images from the
 * program's Gui folder, scales nine-patch trays and button cells to any size, builds a blurred
 * drop-shadow map for a tray, and tracks the hover states of scroll bar parts. Most drawing goes
 * through TMyBitmap::Blit with a mode, while nine-patch edges and centres are written pixel by
 * pixel through a clipping canvas. DrawTrayCached keeps one drawn tray and redraws it only when
 * its key changes. The nine-patch, cell and shadow builders draw nothing from a picture without
 * pixels, so LoadImages must run first.
 */
#include "core/Gui.h"

#include "core/BinomialBlur.h"
#include "core/Config.h"
#include "core/GuiScrollBar.h"
#include "core/MainWindowLink.h"
#include "core/Skin.h"
#include "core/UtilFiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <algorithm>
#include <cstring>

std::unique_ptr<TGui> GuiObj;

namespace {

// The tint passed for the plain images, as against the skin colour or the tray tints used for the
// two trays.
constexpr uint32_t noTint = 0xFFFFFFFFu;
constexpr uint32_t opaqueAlpha = 0xFF000000u;
// Sprite shading level of a point the tray covers fully, before the blur.
constexpr uint8_t shadowCoverage = 31;
// Shadow levels are stored as this minus the blurred coverage, so full coverage 31 becomes 1 while
// a point with no shadow stays 0.
constexpr uint8_t neutralLevel = 32;

// A toolkit colour (red in the low byte) as an opaque pixel value.
uint32_t pixelOf(uint32_t color)
{
    // Moves red from the low byte to bits 16..23 and blue the other way, and sets alpha to 255;
    // e.g. 0x000000FF becomes 0xFFFF0000.
    return opaqueAlpha | (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Puts a picture pixel: copied whole in modes 0 and 1 or when opaque,
// otherwise blended by its alpha keeping the destination's alpha.
inline void put(uint32_t& d, uint32_t s, bool copyWhole)
{
    const uint32_t a = s >> 24;
    if (copyWhole || a == 255) {
        d = s;
        return;
    }
    // Only the three colour channels are blended; the destination keeps its own alpha.
    uint32_t result = d & opaqueAlpha;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t dc = int32_t((d >> shift) & 0xFF);
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        // Arithmetic shift: floor toward minus infinity.
        const int32_t c = dc + ((int32_t(a) * (sc - dc)) >> 8);
        result |= uint32_t(c) << shift;
    }
    d = result;
}

bool hasPixels(const TMyBitmap& bitmap)
{
    return bitmap.PixelFormat == pf32bit && bitmap.Width > 0 && bitmap.Height > 0 && bitmap.Data() != nullptr;
}

// Writes into a target clipped to its ClientRect; reads a picture only inside it.
struct TPatchCanvas {
    TMyBitmap& target;
    const TMyBitmap& picture;
    bool copyWhole;

    bool hasPicturePixel(int32_t px, int32_t py) const
    {
        return px >= 0 && py >= 0 && px < picture.Width && py < picture.Height;
    }
    uint32_t picturePixel(int32_t px, int32_t py) const { return picture.GetPixel(px, py); }
    uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(target.ScanLine(y)); }

    // Puts picture pixel (px, py) over columns [x1, x2) of row y.
    void putSpan(int32_t y, int32_t x1, int32_t x2, int32_t px, int32_t py)
    {
        // Rows outside the target and picture points outside the picture draw nothing, so callers
        // may pass spans that run past either edge.
        if (y < 0 || y >= target.Height || !hasPicturePixel(px, py))
            return;
        x1 = std::max(x1, 0);
        x2 = std::min(x2, target.Width);
        uint32_t* r = row(y);
        const uint32_t s = picturePixel(px, py);
        for (int32_t x = x1; x < x2; ++x)
            put(r[x], s, copyWhole);
    }
    void putPixel(int32_t y, int32_t x, int32_t px, int32_t py)
    {
        if (x >= 0 && x < target.Width)
            putSpan(y, x, x + 1, px, py);
    }
    // Stores a value over columns [x1, x2) of rows [y1, y2), clipped.
    void store(int32_t y1, int32_t y2, int32_t x1, int32_t x2, uint32_t value)
    {
        // Clipping by intersection with ClientRect cuts negative or oversized ranges down to the
        // target.
        const TRect r = IntersectRect(Rect(x1, y1, x2, y2), target.ClientRect);
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            std::fill(row(y) + r.Left, row(y) + r.Right, value);
    }
};

uint32_t scaledPixel(uint32_t pixel, int32_t f, int32_t total)
{
    uint32_t result = opaqueAlpha;
    for (int shift = 0; shift < 24; shift += 8)
        result |= uint32_t(int32_t((pixel >> shift) & 0xFF) * f / total) << shift;
    return result;
}

// A byte map with clipped access.
struct TByteMap {
    int32_t width;
    int32_t height;
    std::vector<uint8_t>& bytes;
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t get(int32_t x, int32_t y) const
    {
        // Reads outside the map give 0 and writes outside are dropped, so moveBlock and the
        // stretch copying may run past the map's edges.
        return inside(x, y) ? bytes[size_t(y) * size_t(width) + size_t(x)] : 0;
    }
    void set(int32_t x, int32_t y, uint8_t v)
    {
        if (inside(x, y))
            bytes[size_t(y) * size_t(width) + size_t(x)] = v;
    }
    // Moves the block src to the block of the same size whose bottom-right
    // corner is dest's, clearing each source cell as it is read; bottom rows
    // and right columns first, so a block may move onto itself.
    void moveBlock(const TRect& src, const TRect& dest)
    {
        const int32_t dx = dest.Right - src.Right;
        const int32_t dy = dest.Bottom - src.Bottom;
        for (int32_t y = src.Bottom - 1; y >= src.Top; --y)
            for (int32_t x = src.Right - 1; x >= src.Left; --x) {
                const uint8_t v = get(x, y);
                set(x, y, 0);
                set(x + dx, y + dy, v);
            }
    }
};

} // namespace

TGui::TGui() : RepeatTimer(std::make_unique<QTimer>())
{
    CapturedScrollBar = nullptr;
}

TGui::~TGui() = default;

bool TGui::LoadGuiImage(const QString& fileName, TMyBitmap& target, uint32_t tint)
{
    // Images are looked up under Gui/ in the program folder; a missing file is reported to the
    // player, and the target is left untouched on any failure.
    const QString path = ProgramFolder() + QStringLiteral("Gui/") + fileName;
    if (!QFileInfo::exists(path)) {
        mainWindow().showMessage(MissingFileMessage.arg(path));
        return false;
    }
    // The reader is told the PNG format outright rather than guessing it from the file.
    QImageReader reader(path, "png");
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    TMyBitmap loaded;
    loaded.AssignFromBitmap(picture, tint);
    if (!hasPixels(loaded))
        return false;
    // Only a fully decoded picture with pixels replaces the target.
    target.AssignFrom(loaded, false);
    return true;
}

void TGui::LoadImages()
{
    // Without a skin, Tray takes the system button face colour; Tray2 is the same file tinted for
    // light or dark mode.
    const uint32_t skinColor = Skin ? Skin->GetColor() : TSkin::ButtonFaceColor();
    const bool dark = Skin && Skin->DarkMode;
    LoadGuiImage(QStringLiteral("Tray.png"), Tray, skinColor);
    LoadGuiImage(QStringLiteral("Tray.png"), Tray2, dark ? Tray2TintDark : Tray2TintLight);
    const std::pair<const char*, TMyBitmap*> plain[] = {{"JigFolder.png", &JigFolder},
                                                        {"Scrollbar.png", &Scrollbar},
                                                        {"CircleGreen.png", &CircleGreen},
                                                        {"CircleGreenV.png", &CircleGreenV},
                                                        {"SquareGreen.png", &SquareGreen},
                                                        {"Symbols.png", &Symbols},
                                                        {"Loupe.png", &Loupe},
                                                        {"Watermark.png", &Watermark},
                                                        {"Mystery.png", &Mystery},
                                                        {"Broken.png", &Broken},
                                                        {"MacMinimize.png", &MacMinimize}};
    // Load failures are ignored here; a picture that fails stays as it was, and the drawers that
    // check for pixels then skip it.
    for (const auto& [name, picture] : plain)
        LoadGuiImage(QString::fromLatin1(name), *picture, noTint);
    MinimizeFrame = Point(MacMinimize.Width / 4, MacMinimize.Height);
}

void TGui::DrawNinePatch(TMyBitmap& target, const TMyBitmap& picture, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t inset, int32_t border, int32_t title, uint32_t color,
                         bool gradient, uint8_t mode)
{
    // Nothing is drawn when either raster lacks pixels or the size is not positive.
    if (!hasPixels(picture) || !hasPixels(target) || width <= 0 || height <= 0)
        return;
    const int32_t X = x, Y = y, W = width, H = height, A = inset, B = border, C = title;
    // Each corner is one quadrant of the picture, hw by hh; e.g. a 40 x 40 picture gives 20 x 20
    // corners.
    const int32_t hw = picture.Width / 2;
    const int32_t hh = picture.Height / 2;
    const int32_t S = A + B;
    // Canvas writes copy whole pixels in the copy and masked modes and blend by source alpha in
    // the others.
    TPatchCanvas canvas{target, picture, mode == bmCopy || mode == bmMasked};

    // Corners: the picture's quadrants.
    target.Blit(Bounds(X, Y, hw, hh), picture, Rect(0, 0, hw, hh), mode);
    target.Blit(Bounds(X + W - hw, Y, hw, hh), picture, Rect(hw, 0, W, H), mode);
    target.Blit(Bounds(X + W - hw, Y + H - hh, hw, hh), picture, Rect(hw, hh, W, H), mode);
    target.Blit(Bounds(X, Y + H - hh, hw, hh), picture, Rect(0, hh, hw, H), mode);

    // Top edge, and the title rows below the picture's upper half.
    for (int32_t r = Y; r < Y + std::min(hh, C); ++r)
        canvas.putSpan(r, X + hw, X + W - hw, hw - 1, r - Y);
    // When the title is taller than the picture's upper half, the extra title rows repeat the
    // picture's middle row hh column by column: the left part from the picture's left columns, the
    // middle from column hw and the right part from its right columns.
    if (hh < C) {
        for (int32_t r = Y + hh; r < Y + C; ++r)
            for (int32_t c = X + B; c < X + W - B; ++c) {
                // E.g. W = 100, hw = 20: offset 5 reads column 5, offset 50 reads column 20, and
                // offset 90 reads 90 - 100 + 40 = 30.
                const int32_t px = c - X < hw ? c - X : (c - X < W - hw ? hw : c - X - W + 2 * hw);
                canvas.putPixel(r, c, px, hh);
            }
    }
    // Bottom edge.
    for (int32_t r = Y + H - B; r < Y + H; ++r)
        canvas.putSpan(r, X + hw, X + W - hw, hw - 1, 2 * hh - (Y + H - r));
    // Side edges.
    for (int32_t r = Y + hh; r < Y + H - hh; ++r) {
        // The left border's B columns copy the picture's first B columns from row hh - 1; the
        // right border copies its last B columns, the rightmost target column reading picture
        // column 2hw - 1.
        for (int32_t c = X; c < X + B; ++c)
            canvas.putPixel(r, c, c - X, hh - 1);
        for (int32_t c = X + W - B; c < X + W; ++c)
            canvas.putPixel(r, c, 2 * hw - (X + W - c), hh - 1);
    }
    // Centre.
    const uint32_t fill = pixelOf(color);
    // Centre rows start below the title and the frame's top band and end above the bottom band and
    // border; columns are inset S = A + B on each side.
    for (int32_t r = Y + C + A; r < Y + H - S; ++r) {
        // The gradient darkens downward: centre row k is scaled by (H - k / 4) / H, e.g. H = 200
        // and k = 100 give 175 / 200 of the colour.
        const uint32_t value = gradient ? scaledPixel(fill, H - (r - Y - C - A) / 4, H) : fill;
        canvas.store(r, r + 1, X + S, X + W - S, value);
    }
    // Sunken frame.
    if (A != 0) {
        // A frame A pixels thick between the border and the centre: FrameGrey on the top and left,
        // FrameLightGrey on the bottom and right.
        canvas.store(Y + C, Y + C + A, X + B, X + W - B, FrameGrey);
        canvas.store(Y + H - S, Y + H - B, X + B, X + W - B, FrameLightGrey);
        canvas.store(Y + C + A, Y + H - S, X + B, X + S, FrameGrey);
        canvas.store(Y + C + A, Y + H - S, X + W - S, X + W - B, FrameLightGrey);
    }
}

void TGui::DrawTray(TMyBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t boardColor, bool gradient, uint8_t mode, bool useTray2) const
{
    DrawNinePatch(target, useTray2 ? Tray2 : Tray, x, y, width, height, TrayInset, TrayBorder, TrayTitle,
                  boardColor, gradient, mode);
}

void TGui::DrawTrayCached(TMyBitmap& target, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint8_t mode, bool useTray2)
{
    // The cached tray is redrawn when the size, board colour, tray choice or dark mode differ from
    // the last drawing.
    const TTrayCacheKey key{width, height, JigConfig.BackColor, useTray2, Skin && Skin->DarkMode, &Tray};
    if (!TrayCache || !(key == trayCacheKey)) {
        TrayCache = std::make_unique<TMyBitmap>();
        TrayCache->SetSize(width, height);
        TrayCache->Clear();
        trayCacheKey = key;
        // Drawn into the cache at the origin in copy mode without gradient, always in
        // JigConfig.BackColor; the caller's mode applies only to the final blit.
        DrawNinePatch(*TrayCache, useTray2 ? Tray2 : Tray, 0, 0, width, height, TrayInset, TrayBorder,
                      TrayTitle, JigConfig.BackColor, false, bmCopy);
    }
    target.Blit(Bounds(x, y, width, height), *TrayCache, TrayCache->ClientRect, mode);
}

void TGui::DrawTrayStrip(TMyBitmap& target, const TRect& rect, uint8_t mode) const
{
    // With the title set to height - border and no inset, the centre row range is empty, so the
    // fill colour 0 is never drawn.
    const int32_t border = Tray2.Height / 2;
    DrawNinePatch(target, Tray2, rect.Left, rect.Top, rect.width(), rect.height(), 0, border,
                  rect.height() - border, 0, false, mode);
}

TShadowMap TGui::BuildShadowSprite(const TMyBitmap& picture, int32_t width, int32_t height, int32_t radius,
                                   bool stretch)
{
    TShadowMap result;
    // No picture, a radius below 1 or an empty tray gives an empty map.
    if (!hasPixels(picture) || radius < 1 || width <= 0 || height <= 0)
        return result;
    const int32_t r = radius;
    // h is the number of blur passes and m the offset of the covered shape in the map; e.g. radius
    // 8 gives 4 passes, offset 6, and a blur area of pw + 12 by ph + 12.
    const int32_t h = r / 2;
    const int32_t m = r * 3 / 4;
    const int32_t pw = picture.Width;
    const int32_t ph = picture.Height;
    const int32_t cols = pw + r + h;
    const int32_t rows = ph + r + h;
    const int32_t mapWidth = width + m;
    const int32_t mapHeight = height + m;
    // The maps must hold the whole blur area; a smaller tray gets no shadow.
    if (mapWidth < cols || mapHeight < rows)
        return result;

    // Every picture point with any nonzero alpha counts as fully covered, placed at offset (m, m).
    std::vector<uint8_t> covered(size_t(mapWidth) * size_t(mapHeight), 0);
    std::vector<uint8_t> levels(covered.size(), 0);
    for (int32_t py = 0; py < ph; ++py)
        for (int32_t px = 0; px < pw; ++px)
            if (picture.GetPixel(px, py) >> 24)
                covered[size_t(py + m) * size_t(mapWidth) + size_t(px + m)] = shadowCoverage;

    std::vector<int32_t> above(size_t(cols), 0);
    std::vector<int32_t> sums(size_t(cols), 0);
    // The first pass reads the coverage, and each later pass reads the previous pass's levels in
    // place; each pass writes one row and column above and to the left of where it reads.
    for (int32_t pass = 0; pass < h; ++pass) {
        const uint8_t* source = pass == 0 ? covered.data() : levels.data();
        BinomialBlurPass(
            cols, rows, above, sums,
            [&](int32_t x, int32_t y) { return int32_t(source[size_t(y) * size_t(mapWidth) + size_t(x)]); },
            [&](int32_t x, int32_t y, int32_t v) {
                levels[size_t(y) * size_t(mapWidth) + size_t(x)] = uint8_t(v);
            });
    }

    // The part of the shadow under the tray is removed: it shows only below
    // and to the right.
    for (int32_t y = m; y <= rows - 2; ++y)
        for (int32_t x = m; x <= cols - 2; ++x)
            if (covered[size_t(y) * size_t(mapWidth) + size_t(x)] == shadowCoverage)
                levels[size_t(y - m) * size_t(mapWidth) + size_t(x - m)] = 0;
    // Non-zero levels are flipped to neutralLevel - v, so full coverage 31 becomes 1 and faint
    // blur values near 0 become nearly 32; zero stays zero.
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x) {
            uint8_t& v = levels[size_t(y) * size_t(mapWidth) + size_t(x)];
            if (v != 0)
                v = uint8_t(neutralLevel - v);
        }

    TByteMap map{mapWidth, mapHeight, levels};
    // Stretching moves the lower-left, lower-right and upper-right quarters of the blurred shape
    // out to the tray's far edges, then fills the gaps between them by repeating the row or column
    // next to the centre line.
    if (stretch) {
        const int32_t cx = pw / 2 + m;
        const int32_t cy = ph / 2 + m;
        const int32_t right = width + m - r + m;
        const int32_t bottom = height + m - r + m;
        map.moveBlock(Rect(0, cy, cx, 2 * cy), Rect(0, bottom - cy, cx, bottom));
        map.moveBlock(Rect(cx, cy, 2 * cx, 2 * cy), Rect(right - cx, bottom - cy, right, bottom));
        map.moveBlock(Rect(cx, 0, 2 * cx, cy), Rect(right - cx, 0, right, cy));
        // Fills the bottom band between the moved lower quarters by repeating column cx - 1 of
        // each row.
        for (int32_t y = height + m - r - m - 1; y <= height + m - 1; ++y)
            for (int32_t x = cx; x < right - cx; ++x)
                map.set(x, y, map.get(cx - 1, y));
        // Fills the right band between the moved right quarters by repeating row cy - 1 of each
        // column.
        for (int32_t y = cy; y < bottom - cy; ++y)
            for (int32_t x = width + m - r - m - 1; x < mapWidth; ++x)
                map.set(x, y, map.get(x, cy - 1));
    }
    // The map has width + m columns and height + m rows, reaching m past the tray to the right and
    // below.
    result.Width = mapWidth;
    result.Height = mapHeight;
    result.Levels = std::move(levels);
    return result;
}

void TGui::DrawStretchedCell(TMyBitmap& target, const TMyBitmap& strip, int32_t x, int32_t y, int32_t width,
                             int32_t height, int32_t cell, uint8_t mode)
{
    // The strip holds square cells side by side, each as wide as the strip is high; a cell index
    // past the strip's end draws nothing.
    const int32_t side = strip.Height;
    if (!hasPixels(strip) || width <= 0 || height <= 0 || cell < 0 || (cell + 1) * side > strip.Width)
        return;
    TMyBitmap cellBitmap;
    cellBitmap.SetSize(side, side);
    cellBitmap.Blit(cellBitmap.ClientRect, strip, Bounds(cell * side, 0, side, side), bmCopy);
    const int32_t square = std::min(width, height);
    // The cell is resampled to the shorter side; the longer side is then made by repeating a
    // middle line, so the two ends keep their resampled look.
    cellBitmap.ResampleBilinear(square, square);
    if (width == height) {
        target.Blit(Bounds(x, y, width, height), cellBitmap, cellBitmap.ClientRect, mode);
        return;
    }
    TMyBitmap stretched;
    stretched.SetSize(width, height);
    if (!hasPixels(stretched) || !hasPixels(cellBitmap))
        return;
    const int32_t half = square / 2;
    if (width < height) {
        const int32_t extra = height - width;
        for (int32_t j = 0; j < height; ++j) {
            // E.g. width 20, height 30: square 20, half 10, extra 10; rows 0 to 9 copy rows 0 to
            // 9, rows 10 to 19 repeat row 9, and rows 20 to 29 copy rows 10 to 19.
            const int32_t from = j < half ? j : (j >= half + extra ? j - extra : half - 1);
            std::memcpy(stretched.ScanLine(j), cellBitmap.ScanLine(from), size_t(width) * 4);
        }
    } else {
        const int32_t extra = width - height;
        for (int32_t j = 0; j < height; ++j) {
            const auto* in = reinterpret_cast<const uint32_t*>(cellBitmap.ScanLine(j));
            auto* out = reinterpret_cast<uint32_t*>(stretched.ScanLine(j));
            for (int32_t i = 0; i < width; ++i)
                out[i] = in[i < half ? i : (i < half + extra ? half - 1 : i - extra)];
        }
    }
    target.Blit(Bounds(x, y, width, height), stretched, stretched.ClientRect, mode);
}

void TGui::DrawStripCell(const TRect& rect, int32_t cell, const TMyBitmap& strip, TMyBitmap& target,
                         uint8_t mode)
{
    const int32_t w = rect.width();
    // Cells are as wide as the rect, so cell n starts at n times that width; e.g. a 24-wide rect
    // and cell 2 read columns 48 to 71.
    target.Blit(rect, strip, Rect(w * cell, 0, w * (cell + 1), rect.height()), mode);
}

void TGui::DrawSymbolCell(int32_t x, int32_t y, int32_t cell, const TMyBitmap& strip, TMyBitmap& target,
                          uint8_t mode)
{
    const int32_t s = strip.Height;
    // Symbol cells are squares whose side is the strip's height.
    target.Blit(Bounds(x, y, s, s), strip, Bounds(s * cell, 0, s, s), mode);
}

namespace {

// A square strip cell laid along a length: its first half at the start, its
// second half at the end, the last line of the first half repeated between.
void drawThreePart(TMyBitmap& target, const TMyBitmap& strip, int32_t cell, int32_t x, int32_t y,
                   int32_t length, bool vertical)
{
    const int32_t side = strip.Height;
    const int32_t half = side / 2;
    // A length shorter than the two halves would overlap the end pieces, so nothing is drawn.
    if (!hasPixels(strip) || cell < 0 || (cell + 1) * side > strip.Width || length < 2 * half)
        return;
    const int32_t cx = cell * side;
    // A rectangle along the bar: `along` from its start, `size` long.
    const auto dest = [&](int32_t along, int32_t size) {
        return vertical ? Bounds(x, y + along, side, size) : Bounds(x + along, y, size, side);
    };
    const auto source = [&](int32_t along, int32_t size) {
        return vertical ? Bounds(cx, along, side, size) : Bounds(cx + along, 0, size, side);
    };
    target.Blit(dest(0, half), strip, source(0, half), bmAlphaBlend);
    // The middle is filled one line at a time from the first half's last line; e.g. side 16 and
    // length 40 give 8 lines at the start, 24 repeated lines and the last 8.
    for (int32_t at = half; at < length - half; ++at)
        target.Blit(dest(at, 1), strip, source(half - 1, 1), bmAlphaBlend);
    target.Blit(dest(length - half, half), strip, source(half, half), bmAlphaBlend);
}

} // namespace

void TGui::DrawThreePartV(TMyBitmap& target, const TMyBitmap& strip, int32_t cell, int32_t x, int32_t y,
                          int32_t length)
{
    drawThreePart(target, strip, cell, x, y, length, true);
}

void TGui::DrawThreePartH(TMyBitmap& target, const TMyBitmap& strip, int32_t cell, int32_t x, int32_t y,
                          int32_t length)
{
    drawThreePart(target, strip, cell, x, y, length, false);
}

void TGui::PaintControl(TMyBitmap& target, const TGuiControl& button) const
{
    // Hidden controls and controls wholly outside the target are not painted.
    if (!button.Visible || IntersectRect(button.Bounds, target.ClientRect).isEmpty())
        return;
    // One pixel narrower and shorter than the bounds, so the one-pixel shift of a pressed button
    // stays inside them.
    TRect r =
        Bounds(button.Bounds.Left, button.Bounds.Top, button.Bounds.width() - 1, button.Bounds.height() - 1);
    int32_t cell = 0;
    switch (button.State) {
    case TButtonState::bsUp:
        cell = 0;
        break;
    case TButtonState::bsDisabled:
        cell = 1;
        break;
    case TButtonState::bsHot:
        cell = 2;
        break;
    case TButtonState::bsDown:
    case TButtonState::bsExclusive:
        cell = 3;
        break;
    }
    int32_t shadowOffset = 1;
    // A pressed button draws one pixel lower and to the right, with its caption shadow cast up and
    // left instead of down and right.
    if (cell == 3) {
        r = OffsetRect(r, 1, 1);
        shadowOffset = -1;
    }
    const TMyBitmap* background = button.BkGlyph == MB_Circle   ? &CircleGreen
                                  : button.BkGlyph == MB_Square ? &SquareGreen
                                                                : nullptr;
    // The background shows only when the control asks for it or when it is hot or pressed (cell 2
    // or 3).
    if (background && (button.DrawBkGnd || cell >= 2))
        DrawStretchedCell(target, *background, r.Left, r.Top, r.width(), r.height(), cell, bmAlphaBlend);
    // Tag n draws symbol cell n - 1; tag 0 draws no symbol.
    if (button.Tag != 0)
        DrawStretchedCell(target, Symbols, r.Left, r.Top, r.width(), r.height(), button.Tag - 1,
                          bmAlphaBlend);
    if (button.Glyph && hasPixels(*button.Glyph)) {
        const TMyBitmap& glyph = *button.Glyph;
        // The glyph is centred in the full bounds rather than the shifted rect, so it does not
        // move when the button is pressed.
        const int32_t gx = button.Bounds.Left + (button.Bounds.width() - glyph.Width) / 2;
        const int32_t gy = button.Bounds.Top + (button.Bounds.height() - glyph.Height) / 2;
        target.Blit(Bounds(gx, gy, glyph.Width, glyph.Height), glyph, glyph.ClientRect, bmCopy);
    }
    target.DrawTextAA(r, button.Caption, CaptionFontPixels, CaptionShadowRadius, shadowOffset, shadowOffset,
                      CaptionColor, CaptionShadowColor, CaptionFlags, bmAlphaBlend);
}

void TGui::DrawText(TMyBitmap& target, const TRect& rect, const QString& text, uint8_t mode) const
{
    // Without a skin, the text colour is 0.
    target.DrawTextInRect(rect, text, TextFontPixels, Skin ? Skin->GetTextColor() : 0, TextFlags, mode);
}

void TGui::MouseMove(int32_t x, int32_t y, TGuiScrollBar* underMouse)
{
    // A captured scroll bar keeps getting drag positions wherever the mouse is.
    if (CapturedScrollBar)
        CapturedScrollBar->DragThumb(x, y);
    // Iterates over a copy, so the list may change during the loop without disturbing it.
    for (TGuiScrollBar* bar : std::vector<TGuiScrollBar*>(ScrollBars)) {
        if (!bar->Visible)
            continue;
        auto track = [&](TGuiButton& part, const TRect& rect) {
            // A part is hot only on the bar under the mouse and only inside its rectangle; moving
            // off returns a hot or pressed part to normal.
            const bool over = bar == underMouse && rect.contains(x, y);
            if (over && part.State == partNormal)
                bar->SetPartHot(part, rect);
            else if (!over && (part.State == partHot || part.State == partPressed))
                bar->SetPartNormal(part, rect);
        };
        // A held thumb keeps its state while it is being dragged.
        if (!bar->Thumb.Held)
            track(bar->Thumb, bar->ThumbRect());
        track(bar->MinusArrow, bar->MinusArrowRect());
        track(bar->PlusArrow, bar->PlusArrowRect());
    }
}
