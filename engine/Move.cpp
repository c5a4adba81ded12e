// Redrawing rectangles of the off-screen board and drawing a dragged set
// from its image without redrawing the board.
#include "engine/Move.h"

#include "core/Config.h"
#include "engine/JigHeader.h"

#include <algorithm>
#include <vector>

std::unique_ptr<TMyBitmap> BoardBitmap;

namespace {

// The drag image is lifted by at least this much and at most this much, in pixels.
constexpr int32_t minDragStepPx = 2;
constexpr int32_t maxDragStepPx = 10;
// Shadow values of the blurred mask: full shadow, and the base the sprite's shading counts down from.
constexpr uint8_t shadowFull = 31;
constexpr int32_t shadowBase = 32;
// Coded sprites start in a buffer of at least this many bytes.
constexpr int32_t minDragSpriteBytes = 4096;

// One pass of the 3 x 3 binomial blur (1 2 1 in each direction) over a
// w x h map; values outside the map count as 0.
void blurOnce(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int32_t w, int32_t h)
{
    const auto at = [&](int32_t x, int32_t y) -> int32_t {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : in[size_t(y) * size_t(w) + size_t(x)];
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sum = at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1) + 2 * at(x - 1, y) +
                                4 * at(x, y) + 2 * at(x + 1, y) + at(x - 1, y + 1) + 2 * at(x, y + 1) +
                                at(x + 1, y + 1);
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t((sum + 8) / 16);
        }
    }
}

} // namespace

TMove::TMove()
    : DragImage(std::make_unique<TMyBitmap>()), DragUnder(std::make_unique<TMyBitmap>()),
      Dirty(std::make_unique<TDirty>()), Mural(std::make_unique<TMural>())
{
}

TMove::~TMove() = default;

void TMove::AfterBoxFreed()
{
    // Whatever was held may be gone: the state starts again from nothing.
    DragState = dsIdle;
    ClickCarry = false;
    // A band's highlight ends with it.
    if (BoardBitmap)
        BoardBitmap->FreeIDMap();
    DragList.clear();
    DragKeeper = nullptr;
    DraggedBox = nullptr;
    HitBox.Relink(*this);
    PressBox.Relink(*this);
}

void TMove::DrawBoardContents(const TRect& /*clip*/) {}

void TMove::RedrawRect(const TRect& r)
{
    if (!BoardBitmap)
        return;
    const TRect area = IntersectRect(r, BoardBitmap->GetClientRect());
    if (area.isEmpty())
        return;
    DrawBoardArea(area, true);
}

int32_t TMove::RedrawBandRows(const TRect& area) const
{
    if (RedrawBandBytes == 0 || !DrawsBoxesOnBoard() || Trays.empty() || BoardBitmap->IDMapState != 0)
        return area.height();
    const size_t rowBytes = size_t(area.width()) * 4;
    const auto rows = int32_t(
        std::clamp<size_t>(RedrawBandBytes / std::max<size_t>(rowBytes, 1), 1, size_t(area.height())));
    // A band of a few rows more than the rest is not worth its own pass.
    return area.height() < 2 * rows ? area.height() : rows;
}

// A big area is drawn a band of rows at a time, each band's background,
// board pieces and back-buffer copy while its rows are in the cache; trays
// meeting the area are drawn over the whole area after the bands, as they
// are over the board's pieces. Each board pixel gets what one pass gives it:
// the board's pieces draw inside their clip only, exactly.
void TMove::DrawBoardArea(const TRect& area, bool backFollows)
{
    const int32_t bandRows = RedrawBandRows(area);
    if (bandRows >= area.height()) {
        Mural->CopyRect(area, *BoardBitmap);
        DrawBoardContents(area);
        if (backFollows)
            Dirty->RestoreRect(area);
        return;
    }
    const bool traysMeet = std::any_of(Trays.begin() + 1, Trays.end(), [&](const auto& tray) {
        return tray->Open && !tray->Hidden && !IntersectRect(tray->BoundsRect(), area).isEmpty();
    });
    for (int32_t top = area.Top; top < area.Bottom; top += bandRows) {
        const TRect band{area.Left, top, area.Right, std::min(top + bandRows, area.Bottom)};
        Mural->CopyRect(band, *BoardBitmap);
        DrawBox(Board(), *BoardBitmap, &band, 3);
        if (backFollows && !traysMeet)
            Dirty->RestoreRect(band);
    }
    if (!traysMeet)
        return;
    for (auto tray = Trays.begin() + 1; tray != Trays.end(); ++tray)
        DrawBox(tray->get(), *BoardBitmap, &area, 3);
    if (backFollows)
        Dirty->RestoreRect(area);
}

void TMove::InvalidateRect(const TRect& r)
{
    TDirty::InvalidateRect(r);
}

void TMove::RepaintRect(const TRect& r)
{
    RedrawRect(r);
    InvalidateRect(r);
}

void TMove::SyncBackBuffer()
{
    if (BoardBitmap)
        Dirty->Begin(*BoardBitmap);
}

int32_t TMove::DragStep(int32_t defaultLift) const
{
    return std::clamp(defaultLift, minDragStepPx, maxDragStepPx);
}

void TMove::BuildDragImage(int32_t defaultLift)
{
    int32_t lift = 0;
    if (JigConfig.Shadows) {
        lift = DragStep(defaultLift);
        DragRect.Right += lift;
        DragRect.Bottom += lift;
    }
    // Room for the wood sides below the pieces.
    if (JigConfig.IsWoodOutline())
        DragRect.Bottom += ShadowDepth;
    DragStart = {DragRect.Left, DragRect.Top};
    DragImage->SetSize(DragRect.width(), DragRect.height());
    DragUnder->SetSize(DragRect.width(), DragRect.height());
    DragImage->Clear();

    OffsetPieces(DragList, -DragStart.X, -DragStart.Y);
    CopyPieceImages(DragList, *DragImage);
    BuildDragOutline();
    if (JigConfig.Shadows)
        BuildDragShadow(lift);
    else
        TSpriteData().swap(ShadowSpriteData);
    OffsetPieces(DragList, DragStart.X, DragStart.Y);
    DragFrame.Build(*DragImage, ShadowSpriteData, OutlineSpriteData);

    HidePieces(DragList, true);
    TRect left = DragRect;
    left.Top -= ShadowDepth;
    RepaintRect(left);

    Dirty->Reset();
    DrawDragImage(DragRect);
    Dirty->Update();
    ImageBuilt = true;
}

bool TMove::DrawsDragFrameWhole() const
{
    return BoardBitmap && PieceSprite && DirtyBackBuffer && Dirty && Dirty->Target == BoardBitmap.get() &&
           DirtyBackBuffer->Width == BoardBitmap->Width && DirtyBackBuffer->Height == BoardBitmap->Height &&
           DragFrame.ReadyFor(*DragImage);
}

void TMove::DrawDragImage(const TRect& r, const TRect& putBack)
{
    if (!BoardBitmap || !PieceSprite)
        return;
    if (DrawsDragFrameWhole()) {
        DragFrame.Draw(*BoardBitmap, *DirtyBackBuffer, *DragImage, r.Left, r.Top, *PieceSprite, putBack);
        Dirty->AddSprite(r, nullptr, {});
        return;
    }
    const int32_t w = DragImage->Width;
    const int32_t h = DragImage->Height;
    if (JigConfig.Shadows)
        PieceSprite->Draw(smShading, ShadowSpriteData, *BoardBitmap, r.Left, r.Top, w, h, &r);
    PieceSprite->Draw(smSave, OutlineSpriteData, *BoardBitmap, r.Left, r.Top, w + 2, h + 2, nullptr,
                      DragUnder.get());
    Dirty->AddSpriteMasked(r, *DragImage, DragImage->GetClientRect());
    PieceSprite->Draw(smCoverage, OutlineSpriteData, *BoardBitmap, r.Left, r.Top, w + 2, h + 2, nullptr,
                      DragUnder.get());
}

void TMove::DrawDragImageLifted(const TRect& r, int32_t lift)
{
    const int32_t w = DragImage->Width;
    const int32_t h = DragImage->Height;
    if (JigConfig.Shadows && !ShadowSpriteData.empty() && BoardBitmap && PieceSprite) {
        Dirty->AddSprite(Rect(r.Left, r.Top, r.Right - lift, r.Bottom - lift), DragImage.get(),
                         Rect(0, 0, w - lift, h - lift));
        PieceSprite->Draw(smShading, ShadowSpriteData, *BoardBitmap, r.Left, r.Top, w, h, &r);
        Dirty->AddSprite(Rect(r.Left, r.Bottom - lift, r.Right, r.Bottom), nullptr, {});
        Dirty->AddSprite(Rect(r.Right - lift, r.Top, r.Right, r.Bottom - lift), nullptr, {});
        return;
    }
    Dirty->AddSprite(r, DragImage.get(), Rect(0, 0, w, h));
}

// O(image pixels).
void TMove::BuildDragOutline()
{
    TSpriteData().swap(OutlineSpriteData);
    if (!PieceSprite)
        return;
    const int32_t w = DragImage->Width;
    const int32_t h = DragImage->Height;
    const int32_t stride = w + 2;
    const size_t mapSize = size_t(stride) * size_t(h + 2);
    std::vector<uint8_t> mask(mapSize, 0);
    std::vector<uint8_t> outline(mapSize, 0);
    for (int32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(DragImage->ScanLine(y));
        uint8_t* m = mask.data() + size_t(y + 1) * size_t(stride) + 1;
        for (int32_t x = 0; x < w; ++x)
            if (row[x] & 0xFF000000u)
                m[x] = 1;
    }
    PieceSprite->SetOutline(true, mask, outline, stride);
    // The maps die with this call: the sprite must not keep them.
    struct TOutlineOff {
        ~TOutlineOff() { PieceSprite->SetOutline(false, {}, {}, 0); }
    } outlineOff;
    DrawPieceList(DragList, *DragImage, nullptr);
    PieceSprite->Compress(int32_t(std::max<size_t>(2 * mapSize, minDragSpriteBytes)), stride, h + 2, stride,
                          outline, OutlineSpriteData);
    OutlineSpriteData.shrink_to_fit();
}

// O(image pixels x blur passes).
void TMove::BuildDragShadow(int32_t step)
{
    TSpriteData().swap(ShadowSpriteData);
    if (!PieceSprite || step <= 0)
        return;
    const int32_t imageW = DragImage->Width;
    const int32_t imageH = DragImage->Height;
    const int32_t half = step / 2;
    const int32_t off = step * 3 / 4;
    const int32_t w = imageW + half;
    const int32_t h = imageH + half;
    const size_t size = size_t(w) * size_t(h);
    std::vector<uint8_t> mask(size, 0);
    std::vector<uint8_t> result(size, 0);
    const auto index = [w](int32_t x, int32_t y) { return size_t(y) * size_t(w) + size_t(x); };
    for (int32_t y = 0; y < imageH - step; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(DragImage->ScanLine(y));
        for (int32_t x = 0; x < imageW - step; ++x)
            if ((row[x] & 0xFF000000u) && x + off < w && y + off < h)
                mask[index(x + off, y + off)] = shadowFull;
    }
    if (half > 0) {
        blurOnce(mask, result, w, h);
        std::vector<uint8_t> previous(size);
        for (int32_t pass = 1; pass < half; ++pass) {
            previous.swap(result);
            blurOnce(previous, result, w, h);
        }
    } else {
        result = mask;
    }
    // No shadow under the image itself.
    for (int32_t y = std::max(off, 1); y <= h - 2; ++y)
        for (int32_t x = std::max(off, 1); x <= w - 2; ++x)
            if (mask[index(x, y)] == shadowFull && mask[index(x - 1, y)] == shadowFull &&
                mask[index(x + 1, y)] == shadowFull && mask[index(x, y - 1)] == shadowFull &&
                mask[index(x, y + 1)] == shadowFull)
                result[index(x - off, y - off)] = 0;
    for (uint8_t& v : result)
        if (v != 0)
            v = uint8_t(shadowBase - v);
    PieceSprite->Compress(int32_t(std::max<size_t>(2 * size, minDragSpriteBytes)), w, h, w, result,
                          ShadowSpriteData);
    ShadowSpriteData.shrink_to_fit();
}
