// Boxes: the resizable rectangle with its edge zones, and the framed box
// with title bar, close button, caption, piece list and tray-bar button.
#include "engine/Boxes.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/MainWindowLink.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/Dirty.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Edge zones: the last 8 pixels of a side, the first 9; the top edge alone
// only in its first 4 rows.
constexpr int32_t farEdgeZonePixels = 8;
constexpr int32_t nearEdgeZonePixels = 9;
constexpr int32_t topEdgeAloneRows = 4;
// New trays cascade down and right by this step and wrap before they would
// leave the desk by the wrap margin.
constexpr int32_t cascadeStepPixels = 20;
constexpr int32_t cascadeWrapMarginPixels = 46;
// Size of one frame of the close-button strip without the skin's pictures.
constexpr int32_t closeButtonSidePixels = 16;
// The caption's place inside the title bar.
constexpr int32_t captionTopPixels = 3;
constexpr int32_t captionBottomPixels = 23;
constexpr int32_t captionRightMarginPixels = 9;
// Frame colours of the plain tray drawing.
constexpr uint32_t titleShadePercent = 75;
constexpr QRgb captionColour = 0xFFFFFFFF;
constexpr QRgb frameColour = 0xFF303030;

// Where new trays appear; restarts with each board box.
TPoint cascadePoint{};

// The edge resize under way: its anchor, the pointer's offset from the
// moved edge, and which edges move.
struct TResizeTrack {
    TPoint Anchor{};
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    bool MovesRight = true;
    bool MovesBottom = true;
};
TResizeTrack resizeTrack;

// x advanced by the cascade step, wrapped before the desk's far side; a desk
// no wider than the margin keeps every tray at 0.
int32_t cascade(int32_t x, int32_t deskSide)
{
    // The wrap point is the desk side less the 46-pixel margin. On an 800-pixel desk the range is
    // 754, so a tray at x 740 sends the next one to 760 % 754 = 6, back near the left edge.
    const int32_t range = deskSide - cascadeWrapMarginPixels;
    if (range <= 0)
        return 0;
    return (x + cascadeStepPixels) % range;
}

// Clamps to the range of the uint16_t Width and Height, so a negative span gives 0 rather than
// wrapping, and a span above 65535 stops at 65535.
uint16_t sideOf(int32_t value)
{
    return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

// The raster as a toolkit image sharing its pixels (32-bit buffers only).
QImage sharedImage(TMyBitmap& raster)
{
    // Only a 32-bit raster with pixel data and a positive size can be wrapped. Any other raster
    // gives a null image, and DrawFrame then draws nothing.
    if (raster.PixelFormat != pf32bit || !raster.Data() || raster.Width <= 0 || raster.Height <= 0)
        return {};
    // The image points at the raster's own buffer, so painting on it writes the raster directly.
    // RowLength() is passed as the line stride.
    return QImage(raster.Data(), raster.Width, raster.Height, raster.RowLength(), QImage::Format_ARGB32);
}

QColor toolkitColour(uint32_t colour)
{
    // The colour keeps red in the low byte, green in the next and blue in the third, and its top
    // byte is ignored. For example, 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace

// ---------------------------------------------------------------------------
// TCropBox

void TCropBox::SetBoundsRect(const TRect& r)
{
    Left = r.Left;
    Top = r.Top;
    Width = sideOf(r.Right - r.Left);
    Height = sideOf(r.Bottom - r.Top);
}

TBoxCursor TCropBox::EdgeCursor(int32_t x, int32_t y)
{
    // ResizeEdges is cleared first, so a point outside the box leaves no edges set and gets the
    // arrow.
    ResizeEdges = 0;
    if (BoundsRect().contains(x, y)) {
        const int32_t dx = x - Left;
        const int32_t dy = y - Top;
        // For a 200 x 150 box, rows 142..149 are the bottom zone and rows 0..8 the top. Columns
        // 192..199 are the right zone and columns 0..8 the left.
        if (dy >= Height - farEdgeZonePixels)
            ResizeEdges |= edgeBottom;
        else if (dy < nearEdgeZonePixels)
            ResizeEdges |= edgeTop;
        if (dx >= Width - farEdgeZonePixels)
            ResizeEdges |= edgeRight;
        else if (dx < nearEdgeZonePixels)
            ResizeEdges |= edgeLeft;
        // Only the top edge without a side edge is narrowed to rows 0..3. Rows 4..8 of the title
        // bar then give no edge and stay free for dragging, while a top corner still uses all 9
        // rows.
        if (ResizeEdges == edgeTop && dy >= topEdgeAloneRows)
            ResizeEdges = 0;
    }
    const bool vertical = (ResizeEdges & (edgeBottom | edgeTop)) != 0;
    const bool horizontal = (ResizeEdges & (edgeRight | edgeLeft)) != 0;
    if (vertical && horizontal)
        return bcSizeAll;
    if (vertical)
        return bcSizeNS;
    if (horizontal)
        return bcSizeWE;
    return bcArrow;
}

void TCropBox::BeginResize(int32_t& x, int32_t& y, TBoxCursor cursor)
{
    const int32_t right = Left + Width;
    const int32_t bottom = Top + Height;
    TResizeTrack track;
    // A vertical-only resize leaves the horizontal defaults (moves right, no grab) and pins x to
    // Left. A horizontal-only resize does the same for y.
    if (cursor == bcSizeNS) {
        x = Left;
    } else {
        track.MovesRight = x >= Left + Width / 2;
        track.GrabX = (track.MovesRight ? right : Left) - x;
        x = track.MovesRight ? Left : right;
    }
    if (cursor == bcSizeWE) {
        y = Top;
    } else {
        track.MovesBottom = y >= Top + Height / 2;
        track.GrabY = (track.MovesBottom ? bottom : Top) - y;
        y = track.MovesBottom ? Top : bottom;
    }
    track.Anchor = {x, y};
    // The track is a single shared value, so only one resize is followed at a time. TrackResize
    // reads whatever the last BeginResize stored.
    resizeTrack = track;
}

void TCropBox::TrackResize(int32_t& x, int32_t& y, TBoxCursor cursor, const TRect* bounds) const
{
    const TResizeTrack& track = resizeTrack;
    // Adding the grab offset back keeps the moved edge the same distance from the pointer as at
    // the press. With an anchor x of 0 and a pointer at 40 plus a grab of 10, x is 50, and the
    // minimum width then raises it to 100.
    x += track.GrabX;
    y += track.GrabY;
    // On an axis that does not move, the coordinate is pinned to the box's far side. Together with
    // the default MovesRight and MovesBottom, that side keeps its current place.
    if (cursor == bcSizeNS)
        x = Left + Width;
    if (cursor == bcSizeWE)
        y = Top + Height;
    x = track.MovesRight ? std::max(x, track.Anchor.X + boxMinWidthPixels)
                         : std::min(x, track.Anchor.X - boxMinWidthPixels);
    y = track.MovesBottom ? std::max(y, track.Anchor.Y + boxMinHeightPixels)
                          : std::min(y, track.Anchor.Y - boxMinHeightPixels);
    if (bounds) {
        // The upper limit is raised to at least the lower one because std::clamp needs lo <= hi.
        // Without it, inverted bounds would break that precondition.
        x = std::clamp(x, bounds->Left, std::max(bounds->Left, bounds->Right));
        y = std::clamp(y, bounds->Top, std::max(bounds->Top, bounds->Bottom));
    }
}

TRect TCropBox::ApplyResize(int32_t x, int32_t y, const TRect& bounds)
{
    const TRect old = BoundsRect();
    TRect r = old;
    // Each moved edge is first held 100 x 75 from the opposite edge. The clip to bounds comes
    // after, so the bounds win over the minimum size.
    if (ResizeEdges & edgeBottom)
        r.Bottom = std::max(y, r.Top + boxMinHeightPixels);
    if (ResizeEdges & edgeTop)
        r.Top = std::min(y, r.Bottom - boxMinHeightPixels);
    if (ResizeEdges & edgeRight)
        r.Right = std::max(x, r.Left + boxMinWidthPixels);
    if (ResizeEdges & edgeLeft)
        r.Left = std::min(x, r.Right - boxMinWidthPixels);
    r.Left = std::max(r.Left, bounds.Left);
    r.Right = std::min(r.Right, bounds.Right);
    r.Top = std::max(r.Top, bounds.Top);
    r.Bottom = std::min(r.Bottom, bounds.Bottom);
    SetBoundsRect(r);
    // The union covers both the area the box left and the area it now takes, so one repaint clears
    // both.
    return UnionRect(old, BoundsRect());
}

TRect TCropBox::FitInto(TRect r, const TRect& bounds)
{
    // The rectangle is shifted before it is cut, so its size is kept whenever it fits. With bounds
    // 0..800, a rectangle at 750..950 moves by -150 to 600..800.
    if (r.Left < bounds.Left)
        r = OffsetRect(r, bounds.Left - r.Left, 0);
    if (r.Right > bounds.Right)
        r = OffsetRect(r, bounds.Right - r.Right, 0);
    if (r.Top < bounds.Top)
        r = OffsetRect(r, 0, bounds.Top - r.Top);
    if (r.Bottom > bounds.Bottom)
        r = OffsetRect(r, 0, bounds.Bottom - r.Bottom);
    r.Left = std::max(r.Left, bounds.Left);
    r.Top = std::max(r.Top, bounds.Top);
    // The minimum size is applied before the final cut, so bounds smaller than 100 x 75 still win.
    r.Right = std::max(r.Right, r.Left + boxMinWidthPixels);
    r.Bottom = std::max(r.Bottom, r.Top + boxMinHeightPixels);
    r.Right = std::min(r.Right, bounds.Right);
    r.Bottom = std::min(r.Bottom, bounds.Bottom);
    SetBoundsRect(r);
    return r;
}

// ---------------------------------------------------------------------------
// TBox

QString TrayButtonName(int32_t trayNo)
{
    // For example, tray 3 gives "BoxBtn3". This is the key every main-window button call uses.
    return QStringLiteral("BoxBtn%1").arg(trayNo);
}

TBox::TBox(int32_t trayNo, TBoxes* owner) : TrayNo(trayNo), Owner(owner)
{
    Width = trayWidthPixels;
    Height = trayHeightPixels;
    // Every tray takes a new z value. The board then sets its own back to 0, though the counter
    // has still advanced.
    BringToFront();
    if (trayNo == 0) {
        // The board restarts the cascade, so it sits at 0,0 with the desk's size, and the first
        // tray after it lands at 20,20.
        cascadePoint = {};
        Width = sideOf(JigConfig.DeskWidth);
        Height = sideOf(JigConfig.DeskHeight);
        ZOrder = 0;
    }
    Left = cascadePoint.X;
    Top = cascadePoint.Y;
    // The cascade advances after this box is placed, so the next tray appears one step down and
    // right.
    cascadePoint = {cascade(cascadePoint.X, JigConfig.DeskWidth),
                    cascade(cascadePoint.Y, JigConfig.DeskHeight)};
    Colour = JigConfig.BackColor;
    // Only trays get a tray-bar button. UpdateButton then sets its down state and glyph from the
    // new tray.
    if (trayNo != 0) {
        HasButton = true;
        mainWindow().createTrayButton(trayNo);
        UpdateButton();
    }
}

TBox::~TBox()
{
    if (HasButton)
        mainWindow().freeTrayButton(TrayNo);
}

TRect TBox::ClientRect() const
{
    if (IsBoard())
        return BoundsRect();
    // The frame's sides, title bar and bottom are taken off. A 200 x 150 tray at 0,0 gives the
    // client area Bounds(8, 24, 184, 118).
    return Bounds(Left + boxSidePixels, Top + boxTitlePixels, Width - 2 * boxSidePixels,
                  Height - boxTitlePixels - boxBottomPixels);
}

void TBox::BringToFront()
{
    // ZOrder takes the counter before it is incremented. The front-most box therefore holds
    // counter - 1, which is what IsFront tests.
    ZOrder = int32_t(JigPlayRecord.BoxZCounter);
    ++JigPlayRecord.BoxZCounter;
}

bool TBox::IsFront() const
{
    // The test is done in 64 bits so that subtracting 1 cannot wrap.
    return int64_t{ZOrder} == int64_t{JigPlayRecord.BoxZCounter} - 1;
}

void TBox::Draw(TMyBitmap& target, const TRect* clip, int32_t mode)
{
    // Nothing is drawn for the board, for a closed or hidden box, or on a target whose IDMapState
    // is not 0 or whose format is not 32-bit.
    if (IsBoard() || !Open || Hidden || target.IDMapState != 0 || target.PixelFormat != pf32bit)
        return;
    const TRect bounds = BoundsRect();
    const TRect visible = IntersectRect(bounds, target.GetClientRect());
    const TRect area = clip ? IntersectRect(*clip, visible) : visible;
    if (area.isEmpty())
        return;
    if (area == visible) {
        DrawFrame(target, 0, 0, uint8_t(mode));
        return;
    }
    // Clipped: the frame is drawn over a copy of what lies under the clipped
    // part only (never a scratch of the whole box, which a saved game may
    // make as large as it likes), and that part goes back.
    static TMyBitmap scratch;
    scratch.SetPixelFormat(pf32bit);
    scratch.SetSize(area.width(), area.height());
    scratch.Blit(scratch.GetClientRect(), target, area, bmCopy);
    // The frame's board coordinates are shifted by -area.Left and -area.Top so they land inside
    // the scratch raster.
    DrawFrame(scratch, -area.Left, -area.Top, uint8_t(mode));
    target.Blit(area, scratch, scratch.GetClientRect(), bmCopy);
}

// The skin's tray picture as the frame with the close button's frame of its
// strip and the caption; without the skin's pictures a plain frame.
void TBox::DrawFrame(TMyBitmap& target, int32_t dx, int32_t dy, uint8_t mode) const
{
    const TRect close = OffsetRect(CloseButtonRect(), dx, dy);
    const TRect caption = OffsetRect(CaptionRect(), dx, dy);
    // Without an owner the gradient is on.
    const bool gradient = !Owner || Owner->TrayOptions.Gradient;
    // The skin path needs a tray picture. The close button is drawn only when the skin also has
    // its strip.
    if (GuiObj && GuiObj->Tray.Width > 0) {
        GuiObj->DrawTray(target, Left + dx, Top + dy, Width, Height, Colour, gradient, mode, false);
        if (GuiObj->MacMinimize.Width > 0)
            TGui::DrawStripCell(close, CloseState, GuiObj->MacMinimize, target, bmAlphaBlend);
        GuiObj->DrawText(target, caption, Caption(), bmAlphaBlend);
        return;
    }
    QImage image = sharedImage(target);
    if (image.isNull())
        return;
    QPainter canvas(&image);
    const QColor colour = toolkitColour(Colour);
    const QRect frame(Left + dx, Top + dy, Width, Height);
    canvas.fillRect(frame, colour);
    canvas.fillRect(QRect(frame.left(), frame.top(), Width, boxTitlePixels),
                    colour.darker(100 * 100 / titleShadePercent));
    canvas.setPen(QColor::fromRgba(frameColour));
    // The outline is shrunk by one pixel because QPainter's drawRect covers width + 1 pixels. This
    // keeps the line inside the frame.
    canvas.drawRect(frame.adjusted(0, 0, -1, -1));
    canvas.drawRect(QRect(close.Left, close.Top, close.width() - 1, close.height() - 1));
    // A cross is drawn from corner to corner, 3 pixels in from the button's edges.
    canvas.drawLine(close.Left + 3, close.Top + 3, close.Right - 4, close.Bottom - 4);
    canvas.drawLine(close.Right - 4, close.Top + 3, close.Left + 3, close.Bottom - 4);
    canvas.setPen(QColor::fromRgba(captionColour));
    canvas.drawText(caption.toQRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    canvas.fontMetrics().elidedText(Caption(), Qt::ElideRight, caption.width()));
}

void TBox::ToggleOpen()
{
    // When opening, the animation runs before the repaint. When closing, the repaint comes first
    // so the tray is already gone when the shrinking animation plays.
    if (Owner)
        Owner->PlayBoxSound(TBoxes::soundShowHideTray);
    Open = !Open;
    CloseState = closeNormal;
    UpdateButton();
    const bool exploding = Owner && Owner->TrayOptions.Exploding;
    if (Open) {
        if (exploding)
            Owner->AnimateBoxRect(ButtonRect(), BoundsRect());
        BringToFront();
        if (Owner)
            Owner->SortTrays(0);
    }
    if (Owner)
        Owner->RepaintBoxArea(BoundsRect());
    if (!Open && exploding)
        Owner->AnimateBoxRect(BoundsRect(), ButtonRect());
}

void TBox::ButtonMouseDown(TBoxMouseButton button, int32_t x, int32_t y)
{
    // Only a right press does anything, and only with an owner. The press is turned into a board
    // point by adding the button's top-left corner.
    if (button != mbRight || !Owner)
        return;
    const TRect r = ButtonRect();
    Owner->TrayButtonMenu(this, {r.Left + x, r.Top + y});
}

TRect TBox::SelectInRect(TMyBitmap* target, const TRect& bandRect)
{
    if (Pieces.empty())
        return {};
    // Live highlighting needs the chunk ids the band's start stamped.
    if (target && (!OptionsStore.Bool(TSetting::BandHighlight) || target->IDMapState != 2))
        return {};
    // Sorting by chunk makes the pieces of one chunk adjacent, so the loop below can take each
    // chunk as one run of equal ChunkId.
    SortPieceList(Pieces, psChunk);
    const TTrayOptions options = Owner ? Owner->TrayOptions : TTrayOptions{};
    TRect band = bandRect;
    if (!options.BandEnclose) {
        // Unless the band must enclose, it grows by a third of a cell on each side. With a
        // CellWidth of 60 that is 20 pixels, so a piece sticking out by up to 20 pixels still
        // counts.
        const int32_t gx = JigHeader.CellWidth / 3;
        const int32_t gy = JigHeader.CellHeight / 3;
        band = {band.Left - gx, band.Top - gy, band.Right + gx, band.Bottom + gy};
    }
    // With the option on, holding the action key takes chunks. With the option off, chunks are
    // taken only with the key up.
    const bool includeChunks = options.BandIncludeChunks == ActionKeyDown();
    const auto inside = [&band](const TFormPiece* piece) {
        const TRect r = piece->BoardRect();
        return r.Left >= band.Left && r.Top >= band.Top && r.Right <= band.Right && r.Bottom <= band.Bottom;
    };
    TRect changed = bandRect;
    bool anyChange = false;
    TPieceList redrawn;
    size_t i = 0;
    while (i < Pieces.size()) {
        TFormPiece* first = Pieces[i];
        size_t end = i + 1;
        // Only a joined piece starts a run. A loose piece is a group of its own.
        if (first->Joined)
            while (end < Pieces.size() && Pieces[end]->ChunkId == first->ChunkId)
                ++end;
        if (first->Box != TrayNo || first->AtHome) {
            i = end;
            continue;
        }
        int32_t count = 0;
        for (size_t k = i; k < end; ++k)
            count += inside(Pieces[k]) ? 1 : 0;
        const int32_t n = int32_t(end - i);
        // A single piece must lie fully inside the band. A chunk of n pieces needs chunks to be
        // taken and at least n / 2 members inside, in integer division, so a chunk of 5 needs 2.
        const bool selected = n == 1 ? count == 1 : includeChunks && count >= n / 2;
        // The group's new state is compared with its first piece's mark. Only groups whose mark
        // changes are written and added to the repaint area.
        if (selected != first->BandMark) {
            anyChange = true;
            for (size_t k = i; k < end; ++k) {
                Pieces[k]->BandMark = selected;
                changed = UnionRect(changed, Pieces[k]->BoardRect());
                if (target)
                    redrawn.push_back(Pieces[k]);
            }
        }
        i = end;
    }
    if (target && anyChange && Owner) {
        // The band's frame is lifted while the pieces are drawn again from the back buffer.
        target->XorFrame(bandRect.Left, bandRect.Top, bandRect.Right, bandRect.Bottom);
        for (const TFormPiece* piece : redrawn)
            Owner->DrawPiece(*piece, *target, nullptr);
        target->XorFrame(bandRect.Left, bandRect.Top, bandRect.Right, bandRect.Bottom);
        TDirty::InvalidateRect(changed);
    }
    return anyChange ? changed : TRect{};
}

void TBox::OpenFolder()
{
    // Plain trays have none of the library behaviour. Each of these operations throws
    // EAbstractBoxCall with its own name.
    throw EAbstractBoxCall("TBox::OpenFolder");
}

void TBox::CloseFolder()
{
    throw EAbstractBoxCall("TBox::CloseFolder");
}

TBox* TBox::NodeAt(int32_t, int32_t)
{
    throw EAbstractBoxCall("TBox::NodeAt");
}

void TBox::MoveBy(int32_t, int32_t)
{
    throw EAbstractBoxCall("TBox::MoveBy");
}

bool TBox::OverScrollBar(int32_t, int32_t)
{
    throw EAbstractBoxCall("TBox::OverScrollBar");
}

TRect TBox::ButtonRect() const
{
    // A box without a button returns an empty rectangle. Otherwise the main window looks up the
    // button by its name.
    if (!HasButton)
        return {};
    return TRect::fromQRect(mainWindow().controlRectOnBoard(TrayButtonName(TrayNo)));
}

TRect TBox::CloseButtonRect() const
{
    // One frame of the skin's close-button strip.
    TPoint size{closeButtonSidePixels, closeButtonSidePixels};
    // The skin's frame size is used only when both of its sides are positive.
    if (GuiObj && GuiObj->MinimizeFrame.X > 0 && GuiObj->MinimizeFrame.Y > 0)
        size = GuiObj->MinimizeFrame;
    // With the 16-pixel default, the button sits at Left + 7, centred in the title bar at Top + 1
    // + (24 - 16) / 2 = Top + 5.
    return Bounds(Left + boxSidePixels - 1, Top + 1 + (boxTitlePixels - size.Y) / 2, size.X, size.Y);
}

bool TBox::IsOverCloseButton(int32_t x, int32_t y) const
{
    return !IsBoard() && CloseButtonRect().contains(x, y);
}

TRect TBox::CaptionRect() const
{
    // Library thumbnails start their caption at the side frame. Other boxes start it one pixel
    // right of the close button.
    const int32_t left = Kind == bkJigsaw ? Left + boxSidePixels : CloseButtonRect().Right + 1;
    return Rect(left, Top + captionTopPixels, Left + Width - captionRightMarginPixels,
                Top + captionBottomPixels);
}

QString TBox::Caption() const
{
    // The second argument is empty when there is no name, which leaves just "Tray 3".
    return QStringLiteral("Tray %1%2")
        .arg(TrayNo)
        .arg(Name.isEmpty() ? QString() : QStringLiteral(": ") + Name);
}

TFormPiece* TBox::GetPiece(int32_t i) const
{
    // Any index out of range, negative ones included, gives null.
    return i >= 0 && size_t(i) < Pieces.size() ? Pieces[size_t(i)] : nullptr;
}

void TBox::AddPieces(std::span<TFormPiece* const> list)
{
    Pieces.reserve(Pieces.size() + list.size());
    PieceLayoutChanged();
    for (TFormPiece* piece : list) {
        Pieces.push_back(piece);
        // Each piece is marked as in this tray and no longer at home. This function does not
        // remove pieces from the list they came from.
        piece->Box = TrayNo;
        piece->AtHome = false;
    }
}

TPieceList TBox::PiecesUnder(int32_t x, int32_t y) const
{
    // The buffer is thread_local so its storage is reused between calls. When QueryPoint returns
    // false, every piece of the tray is returned instead.
    thread_local std::vector<uint32_t> at;
    if (!PieceIndex.QueryPoint(Pieces, x, y, at))
        return Pieces;
    TPieceList under;
    under.reserve(at.size());
    for (const uint32_t z : at)
        under.push_back(Pieces[z]);
    return under;
}

TFormPiece* TBox::PieceAt(int32_t x, int32_t y, bool alphaTest) const
{
    if (!ClientRect().contains(x, y))
        return nullptr;
    const TPieceList under = PiecesUnder(x, y);
    // The list is walked from its end because later pieces lie on top. Unlike PiecesAt, hidden
    // pieces are not skipped here.
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        TFormPiece* piece = *it;
        if (piece->BoardRect().contains(x, y) && (!alphaTest || piece->ContainsPoint(x, y)))
            return piece;
    }
    return nullptr;
}

void TBox::PiecesAt(int32_t x, int32_t y, TFormPiece*& opaque, TFormPiece*& any) const
{
    opaque = nullptr;
    any = nullptr;
    if (!ClientRect().contains(x, y))
        return;
    const TPieceList under = PiecesUnder(x, y);
    // The walk stops as soon as both pieces have been found.
    for (auto it = under.rbegin(); it != under.rend() && !(opaque && any); ++it) {
        TFormPiece* piece = *it;
        if (piece->Hidden || !piece->BoardRect().contains(x, y))
            continue;
        if (!any)
            any = piece;
        if (!opaque && piece->ContainsPoint(x, y))
            opaque = piece;
    }
}

void TBox::SetName(const QString& s)
{
    // Name is cut to 128 characters. The hint, however, gets the whole string s followed by '|'.
    Name = s.left(trayNameMaxChars);
    if (HasButton)
        mainWindow().setHint(TrayButtonName(TrayNo), s + QLatin1Char('|'));
}

void TBox::UpdateButton() const
{
    if (!HasButton)
        return;
    MainWindowLink& window = mainWindow();
    const QString name = TrayButtonName(TrayNo);
    window.setChecked(name, Open);
    // The button's glyph shows whether the tray holds any pieces.
    window.setGlyph(name, Pieces.empty() ? QStringLiteral("BoxEmptyImg") : QStringLiteral("BoxFullImg"));
}

// ---------------------------------------------------------------------------
// TCtrlBox

TBox::TBox(TBoxKind kind) : Kind(kind) {}

// The protected constructor gives the panel no button, no cascade place and no z value.
TCtrlBox::TCtrlBox() : TBox(bkCtrlPanel) {}

void TCtrlBox::Draw(TMyBitmap& target, const TRect*, int32_t mode)
{
    // The clip is ignored, and nothing is drawn without an OnPaint handler.
    if (OnPaint)
        OnPaint(target, mode);
}

int32_t CompareBoxZOrder(const TBox& a, const TBox& b)
{
    return a.ZOrder < b.ZOrder ? -1 : a.ZOrder > b.ZOrder ? 1 : 0;
}

int32_t CompareBoxNumber(const TBox& a, const TBox& b)
{
    return a.TrayNo < b.TrayNo ? -1 : a.TrayNo > b.TrayNo ? 1 : 0;
}

void KeepRectOnDesk(TRect& r, const TRect& desk)
{
    constexpr int32_t keptPixels = 50;
    // At least 50 pixels stay in view on the left and on the right, the top is never above the
    // desk, and 50 pixels stay above the desk's bottom. On a desk spanning 0..800, a rectangle at
    // 780..980 moves by -30 to 750..950.
    if (r.Right < desk.Left + keptPixels)
        r = OffsetRect(r, desk.Left + keptPixels - r.Right, 0);
    if (r.Left > desk.Right - keptPixels)
        r = OffsetRect(r, desk.Right - keptPixels - r.Left, 0);
    if (r.Top < desk.Top)
        r = OffsetRect(r, 0, desk.Top - r.Top);
    if (r.Top > desk.Bottom - keptPixels)
        r = OffsetRect(r, 0, desk.Bottom - keptPixels - r.Top);
}
