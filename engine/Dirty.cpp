// Dirty rectangles of drag frames and the back buffer they are restored from.
#include "engine/Dirty.h"

#include "core/MainWindowLink.h"

std::unique_ptr<TMyBitmap> DirtyBackBuffer;

namespace {

// The board's paint box on the main window.
const QString lensPanelName = QStringLiteral("LensPanel");
const QString boardControlName = QStringLiteral("PaintBox1");
// Invalidated rectangles grow by this much on every side, for the edge
// pixels that anti-aliasing touches.
constexpr int32_t invalidateMarginPx = 1;

// Two rectangles meet when their intersection is not empty; MergeRects joins only such pairs.
bool meets(const TRect& a, const TRect& b)
{
    return !IntersectRect(a, b).isEmpty();
}

} // namespace

// The top and bottom parts span the whole width of a, the left and right parts only the rows of
// the intersection, so the four never overlap. Example: a (0,0,10,10) and b (4,4,20,6) give cut
// (4,4,10,6) and the parts (0,0,10,4), (0,6,10,10), (0,4,4,6) and the empty (10,4,10,6).
std::array<TRect, 4> RectMinus(const TRect& a, const TRect& b)
{
    const TRect cut = IntersectRect(a, b);
    if (cut.isEmpty())
        return {a, TRect{}, TRect{}, TRect{}};
    return {Rect(a.Left, a.Top, a.Right, cut.Top), Rect(a.Left, cut.Bottom, a.Right, a.Bottom),
            Rect(a.Left, cut.Top, cut.Left, cut.Bottom), Rect(cut.Right, cut.Top, a.Right, cut.Bottom)};
}

int32_t MergeRects(std::span<const TRect> source, TMergedRects& list, int32_t n)
{
    for (const TRect& s : source) {
        int32_t first = -1;
        for (int32_t i = 0; i < n; ++i) {
            TRect& entry = list[size_t(i)];
            // An absorbed entry keeps its slot with only its Left marked, so the count and later
            // indices stay valid. Each meeting test is against s, not against the union grown so
            // far.
            if (entry.Left == absorbedRectLeft || !meets(entry, s))
                continue;
            if (first < 0) {
                first = i;
                entry = UnionRect(entry, s);
            } else {
                list[size_t(first)] = UnionRect(list[size_t(first)], entry);
                entry.Left = absorbedRectLeft;
            }
        }
        // Once the list holds maxMergedRects entries, a rectangle that meets none of them is not
        // added.
        if (first < 0 && n < maxMergedRects)
            list[size_t(n++)] = s;
    }
    return n;
}

TDirty::TDirty()
{
    DirtyBackBuffer = std::make_unique<TMyBitmap>();
}

TDirty::~TDirty()
{
    DirtyBackBuffer.reset();
}

void TDirty::Begin(TMyBitmap& raster)
{
    // Reset comes first, so no rectangle recorded on an earlier raster is erased onto this one.
    // The back buffer then takes the raster's format and size, so one set of coordinates addresses
    // both.
    Reset();
    Target = &raster;
    DirtyBackBuffer->SetPixelFormat(raster.PixelFormat);
    DirtyBackBuffer->SetSize(raster.Width, raster.Height);
    DirtyBackBuffer->Blit(raster.GetClientRect(), raster, raster.GetClientRect(), bmCopy);
}

void TDirty::Reset()
{
    CurCount = 0;
    PrevCount = 0;
}

void TDirty::RestoreRect(const TRect& r)
{
    if (Target)
        DirtyBackBuffer->Blit(r, *Target, r, bmCopy);
}

void TDirty::Erase()
{
    Erase(TRect{});
}

void TDirty::Erase(const TRect& rewritten)
{
    for (int32_t i = 0; i < CurCount; ++i) {
        const TRect& r = Cur[size_t(i)];
        // With an empty rewritten, RectMinus returns r whole, so Erase() puts back each rectangle
        // entirely.
        if (Target)
            for (const TRect& part : RectMinus(r, rewritten))
                if (!part.isEmpty())
                    Target->Blit(part, *DirtyBackBuffer, part, bmCopy);
        // The rectangle is kept as the previous frame's, so the next Update still invalidates the
        // area where it was drawn.
        Prev[size_t(i)] = r;
    }
    PrevCount = CurCount;
    CurCount = 0;
}

bool TDirty::Record(const TRect& r)
{
    if (CurCount >= maxDirtyRects)
        return false;
    Cur[size_t(CurCount++)] = r;
    return true;
}

void TDirty::AddSprite(const TRect& r, const TMyBitmap* raster, const TRect& source)
{
    // The limit is tested before drawing, because a sprite that could not be recorded would never
    // be erased.
    if (CurCount >= maxDirtyRects)
        return;
    if (raster && Target)
        Target->Blit(r, *raster, source, bmAlphaBlend);
    Record(r);
}

void TDirty::AddSpriteMasked(const TRect& r, const TMyBitmap& raster, const TRect& source)
{
    if (CurCount >= maxDirtyRects)
        return;
    if (Target)
        Target->Blit(r, raster, source, bmMasked);
    Record(r);
}

void TDirty::Update()
{
    // The previous frame's rectangles go in first and this frame's are merged into them, so an
    // area that both frames touched is invalidated once.
    int32_t n = MergeRects(std::span(Prev).first(size_t(PrevCount)), Merged, 0);
    n = MergeRects(std::span(Cur).first(size_t(CurCount)), Merged, n);
    for (int32_t i = 0; i < n; ++i)
        if (Merged[size_t(i)].Left != absorbedRectLeft)
            InvalidateRect(Merged[size_t(i)]);
    mainWindow().updateBoardNow();
}

void TDirty::InvalidateRect(const TRect& r)
{
    const TRect grown{r.Left - invalidateMarginPx, r.Top - invalidateMarginPx, r.Right + invalidateMarginPx,
                      r.Bottom + invalidateMarginPx};
    MainWindowLink& window = mainWindow();
    window.invalidateRect(boardControlName, grown.toQRect());
    // The lens shows this part of the board enlarged: its view is drawn again whole.
    if (window.isVisible(lensPanelName) &&
        window.controlRectOnBoard(lensPanelName).intersects(grown.toQRect()))
        window.invalidateLensView(grown.toQRect());
}
