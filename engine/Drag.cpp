// Picking pieces and trays up, following the pointer, dropping them into a
// box, and the snapping and joining of dropped pieces.
#include "engine/Move.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"
#include "engine/Lens.h"
#include "engine/TrayShadow.h"

#include <algorithm>
#include <array>

namespace {

// How far a picked-up set is lifted when no other lift is asked for.
constexpr int32_t defaultDragLift = 6;

// The window's controls of the magnifier lens: its panel and the view filling it, and the board.
const QString lensPanelName = QStringLiteral("LensPanel");
const QString lensViewName = QStringLiteral("PaintBox3");
const QString boardControlName = QStringLiteral("PaintBox1");

} // namespace

void TMove::PlayEventSound(int32_t event)
{
    mainWindow().playSoundEvent(event, false);
}

// This does nothing here; BeginDrag calls it only after a turn.
void TMove::RemakeShapes(std::span<TFormPiece* const> /*list*/) {}

// A new set clears the keeper and the dragged box, so neither survives from an earlier drag.
void TMove::ReplaceDragSet(TPieceList list)
{
    DragList = std::move(list);
    DragKeeper = nullptr;
    DraggedBox = nullptr;
}

// The rect is grown, not replaced: an empty rect starts from the first piece. Callers that want
// the list's bounds alone clear DragRect first.
void TMove::PiecesBounds(std::span<TFormPiece* const> list, TRect& rect)
{
    for (const TFormPiece* piece : list)
        rect = rect.isEmpty() ? piece->BoardRect() : UnionRect(rect, piece->BoardRect());
}

// O(pieces) for a joined piece.
TPieceList TMove::ChunkList(TFormPiece* piece) const
{
    // An unjoined piece is its own chunk. A joined one collects every piece sharing its ChunkId,
    // in the order of Pieces.
    if (!piece->Joined)
        return {piece};
    TPieceList set;
    for (const auto& p : Pieces)
        if (p->ChunkId == piece->ChunkId)
            set.push_back(p.get());
    return set;
}

// O(pieces) to find the chunk, then the image of the chunk's pixels.
void TMove::PickUpChunk(TFormPiece* piece)
{
    if (!piece)
        return;
    ReplaceDragSet(ChunkList(piece));
    DragRect = {};
    // The bounds must be known before RenumberChunks and BuildDragImage, which draws the image for
    // DragRect.
    PiecesBounds(DragList, DragRect);
    RenumberChunks(DragList);
    BuildDragImage(defaultDragLift);
}

bool TMove::PickUpAt(TBox* box, int32_t x, int32_t y)
{
    if (!box)
        return false;
    TFormPiece* piece = box->PieceAt(x, y, true);
    PickUpChunk(piece);
    return piece != nullptr;
}

void TMove::PickUpPiece(TFormPiece* piece)
{
    if (!piece)
        return;
    ReplaceDragSet({piece});
    DragRect = piece->BoardRect();
    BuildDragImage(defaultDragLift);
}

bool TMove::PickUpInBand(int32_t trayNo, const TRect& band)
{
    TBox* box = TrayByNumber(trayNo);
    // DragRect is cleared before the tray check, so a failed pick-up leaves it empty.
    DragRect = {};
    if (!box)
        return false;
    box->SelectInRect(nullptr, band);
    TPieceList set;
    for (TFormPiece* piece : box->Pieces)
        if (piece->BandMark) {
            piece->BandMark = false;
            set.push_back(piece);
        }
    if (set.empty())
        return false;
    SortPieceList(set, psChunk);
    ReplaceDragSet(std::move(set));
    PiecesBounds(DragList, DragRect);
    RenumberChunks(DragList);
    BuildDragImage(defaultDragLift);
    return true;
}

// The box is drawn into DragImage at the image's origin. It is moved by -DragStart for the drawing
// and moved back at once, then hidden so the repaint shows the board without it.
void TMove::PickUpBox(TBox* box, int32_t x, int32_t y)
{
    if (!box || !BoardBitmap)
        return;
    ReplaceDragSet({});
    DraggedBox = box;
    DragRect = box->BoundsRect();
    const int32_t step = DragStep(defaultDragLift);
    // A folder icon is lifted without a shadow, so it needs no room for one.
    const bool shadow = JigConfig.Shadows && box->Kind != bkFolderIcon;
    // The shadow lies step pixels right and below, so the drag rectangle grows by step on those
    // sides. Example: a box at (10,10,110,60) with step 6 drags as (10,10,116,66).
    if (shadow)
        DragRect = Rect(DragRect.Left, DragRect.Top, DragRect.Right + step, DragRect.Bottom + step);
    DragStart = DragOrigin();
    DragFrame.Clear();
    DragImage->SetSize(DragRect.width(), DragRect.height());
    DragImage->Clear();
    MoveBoxBy(box, -DragStart.X, -DragStart.Y);
    DrawBox(box, *DragImage, nullptr, 1);
    MoveBoxBy(box, DragStart.X, DragStart.Y);
    SetBoxHidden(box, true);
    RepaintRect(DragRect);
    if (shadow)
        MakeShadow(ShadowSpriteData, DragRect, step);
    else
        TSpriteData().swap(ShadowSpriteData);
    Dirty->Reset();
    DrawDragImageLifted(DragRect, step);
    Dirty->Update();
    GrabOffset = {x - DragRect.Left, y - DragRect.Top};
    // ImageBuilt false keeps the grab offset just taken; TrackMouse replaces it only when
    // ImageBuilt is true.
    ImageBuilt = false;
}

void TMove::TrackMouse(int32_t x, int32_t y)
{
    // The first tracked point after an image is built fixes where the pointer holds the image.
    if (ImageBuilt) {
        ImageBuilt = false;
        GrabOffset = {x - DragRect.Left, y - DragRect.Top};
    }
    LastPoint = {x, y};
}

// O(set) for the keeper search, then the dirty rectangles of one frame.
void TMove::DragTo(int32_t x, int32_t y, TDragState state)
{
    TrackMouse(x, y);
    // The image's top-left follows the pointer at the grab offset. Example: GrabOffset (5,3) and
    // the pointer at (100,50) put DragRect at Left 95, Top 47.
    DragRect = OffsetRect(DragRect, x - GrabOffset.X - DragRect.Left, y - GrabOffset.Y - DragRect.Top);
    switch (state) {
    case dsDragPieces: {
        const TBox* board = Board();
        if (!board)
            break;
        const TRect b = board->BoundsRect();
        // The pieces keep their stored places until the drop, so the board is shifted by the drag
        // distance into their coordinates. Testing the pieces against a is then the same as
        // testing the image against the board.
        const TRect a = OffsetRect(b, DragStart.X - DragRect.Left, DragStart.Y - DragRect.Top);
        // A piece of the set that FindPieceInRect finds for a becomes the keeper. Otherwise the
        // last keeper's rectangle is held inside a, and the whole image moves by what that clamp
        // moved it. With no keeper at all, the whole image is kept on the board.
        if (TFormPiece* p = FindPieceInRect(DragList, a)) {
            DragKeeper = p;
        } else if (DragKeeper) {
            TRect r = DragKeeper->BoardRect();
            const TRect before = r;
            KeepInRect(r, a);
            DragRect = OffsetRect(DragRect, r.Left - before.Left, r.Top - before.Top);
        } else {
            KeepInRect(DragRect, b);
        }
        RedrawDrag(DragRect.Left, DragRect.Top);
        break;
    }
    case dsDragHeld:
        ClampToDesk(DragRect);
        RedrawDrag(DragRect.Left, DragRect.Top);
        break;
    case dsDragBox:
    case dsDragPanel:
        // Boxes and panels are held on the board control's client area, which starts at (0,0).
        KeepRectOnDesk(DragRect,
                       TRect::fromQRect(QRect(QPoint(0, 0), mainWindow().controlSize(boardControlName))));
        RedrawDragLifted(DragRect.Left, DragRect.Top);
        break;
    case dsDragGhost:
        Mural->KeepPictureVisible(DragRect);
        GhostDragTo(DragRect.Left, DragRect.Top);
        break;
    case dsDragLens:
        PlaceLens();
        break;
    default:
        break;
    }
}

void TMove::BeginLensDrag()
{
    ReplaceDragSet({});
    // The lens drags its panel's rectangle. ImageBuilt true makes the first TrackMouse take the
    // grab offset from the pointer.
    DragRect = TRect::fromQRect(mainWindow().controlRectOnBoard(lensPanelName));
    DragState = dsDragLens;
    ImageBuilt = true;
}

// The lens's centre stays on the board; the panel and the board are both
// children of the window, so board points become its points by the board's offset.
void TMove::PlaceLens()
{
    MainWindowLink& window = mainWindow();
    const QRect board = window.controlBounds(boardControlName);
    // The placement is made in board coordinates, with the board's client area at (0,0).
    const TRect placed = Lens::PlaceLens(DragRect, Bounds(0, 0, board.width(), board.height()));
    DragRect = placed;
    window.setControlBounds(lensPanelName, OffsetRect(placed, board.left(), board.top()).toQRect());
    // The whole lens view is invalidated, because its content changes wherever the lens moves.
    window.invalidateRect(lensViewName, Bounds(0, 0, placed.width(), placed.height()).toQRect());
}

void TMove::RedrawDrag(int32_t x, int32_t y)
{
    DragRect = OffsetRect(DragRect, x - DragRect.Left, y - DragRect.Top);
    // Without whole-frame drawing, each frame erases all of the last one before drawing.
    if (!DrawsDragFrameWhole()) {
        Dirty->Erase();
        DrawDragImage(DragRect);
        Dirty->Update();
        return;
    }
    // The last frame's rows beside the new one are put back in the new
    // frame's pass, each row one run; only its rows above and below are
    // put back on their own.
    TRect putBack{};
    // Only when the last frame is a single rectangle that meets the new one. Example: last
    // (10,10,60,40), new and visible (20,20,70,50) give putBack (10,20,60,40). Erase then restores
    // just the rows (10,10,60,20) on their own, and DrawDragImage puts back the rest in its pass.
    if (Dirty->CurCount == 1 && !IntersectRect(Dirty->Cur[0], DragRect).isEmpty()) {
        const TRect visible = IntersectRect(DragRect, BoardBitmap->GetClientRect());
        const TRect& last = Dirty->Cur[0];
        putBack = Rect(last.Left, std::max(last.Top, visible.Top), last.Right,
                       std::min(last.Bottom, visible.Bottom));
    }
    // Without a putBack, nothing inside the new frame is erased, because the new image covers it
    // whole.
    Dirty->Erase(putBack.isEmpty() ? DragRect : putBack);
    DrawDragImage(DragRect, putBack);
    Dirty->Update();
}

void TMove::RedrawDragLifted(int32_t x, int32_t y)
{
    // Erase runs before DragRect moves, so the old frame is restored.
    Dirty->Erase();
    DragRect = OffsetRect(DragRect, x - DragRect.Left, y - DragRect.Top);
    DrawDragImageLifted(DragRect, DragStep(defaultDragLift));
    Dirty->Update();
}

void TMove::DropIntoBox(TBox* box, bool join)
{
    if (DragList.empty())
        return;
    GameChanged();
    if (!box)
        box = TrayAt(LastPoint.X, LastPoint.Y);
    // The image is erased before the pieces leave the drag set, while Dirty still holds its
    // rectangles.
    Dirty->Erase();
    MovePiecesToBox(DragList, box);
    HidePieces(DragList, false);
    // The pieces stayed at their pick-up places during the drag; they now move by the distance the
    // image travelled.
    OffsetPieces(DragList, DragRect.Left - DragStart.X, DragRect.Top - DragStart.Y);
    if (join)
        DropAndJoin(DragList, DragRect);
    // Only the pieces this drop moved need their stored places and home marks renewed.
    const TPieceList moved = ResortAfterDrop(box);
    StorePositions(moved, box->ClientRect());
    AlignTrayChunks(box);
    if (!box->IsBoard())
        MarkDropped(DragList, false);
    // PiecesBounds grows the image rectangle by the pieces' new bounds, so the repaint covers both
    // the image's last place and the dropped pieces.
    PiecesBounds(DragList, DragRect);
    RepaintRect(DragRect);
    ReplaceDragSet({});
    // Only pieces that landed on the board are checked against the ghost picture's top-left.
    if (box->IsBoard()) {
        const TRect ghost = Mural->PictureRect();
        for (TFormPiece* p : moved)
            p->CheckHome(ghost.Left, ghost.Top);
    }
    mainWindow().updateBoardNow();
}

namespace {

// The order is by ChunkId, then by Index. Both halves given to std::merge must be sorted by it.
bool chunkOrder(const TFormPiece* a, const TFormPiece* b)
{
    return a->ChunkId != b->ChunkId ? a->ChunkId < b->ChunkId : a->Index < b->Index;
}

} // namespace

// The box was in chunk order before the drop, and only the dropped pieces and
// the single pieces they took into their chunk changed their chunk ids: those
// are sorted alone and merged back. O(box + changed log changed); a box that
// was not in order is sorted whole. Returns the changed pieces lying in the box.
TPieceList TMove::ResortAfterDrop(TBox* box)
{
    // The changed flags are indexed by piece Index. The take function counts a piece once, and
    // only pieces now in this box go into moved.
    std::vector<uint8_t> changed(Pieces.size(), 0);
    TPieceList moved;
    const auto take = [&](TFormPiece* p) {
        if (p->Index >= 0 && size_t(p->Index) < changed.size() && !changed[size_t(p->Index)]) {
            changed[size_t(p->Index)] = 1;
            if (p->Box == box->TrayNo)
                moved.push_back(p);
        }
    };
    for (TFormPiece* p : DragList)
        take(p);
    for (TFormPiece* p : RenamedPieces)
        take(p);
    RenamedPieces.clear();
    TPieceList kept;
    kept.reserve(box->Pieces.size());
    for (TFormPiece* p : box->Pieces)
        if (p->Index < 0 || size_t(p->Index) >= changed.size() || !changed[size_t(p->Index)])
            kept.push_back(p);
    // When kept and moved do not add up to the box's pieces, or the unchanged pieces are out of
    // order, the box is sorted whole instead.
    if (kept.size() + moved.size() != box->Pieces.size() ||
        !std::is_sorted(kept.begin(), kept.end(), chunkOrder)) {
        box->SortPieces(psChunk);
        return moved;
    }
    std::sort(moved.begin(), moved.end(), chunkOrder);
    // kept and moved are copies, and together they have exactly the box's size, so the merge may
    // overwrite box->Pieces in place.
    std::merge(kept.begin(), kept.end(), moved.begin(), moved.end(), box->Pieces.begin(), chunkOrder);
    PieceLayoutChanged();
    return moved;
}

void TMove::DropBox(TBox* box)
{
    // Only the box this drag picked up is dropped.
    if (!box || box != DraggedBox)
        return;
    Dirty->Erase();
    SetBoxHidden(box, false);
    // The box is unhidden and then moved by the drag distance from where it was lifted.
    MoveBoxBy(box, DragRect.Left - DragStart.X, DragRect.Top - DragStart.Y);
    if (box->Kind == bkTray)
        SortTrays(0);
    // The repaint covers the image's last place and the box's new bounds.
    RepaintRect(UnionRect(DragRect, box->BoundsRect()));
    DraggedBox = nullptr;
}

namespace {

bool fitsNeighbour(const TFormPiece& p, const TNeighbourSnap& snap, TPoint at)
{
    const TFormPiece* n = snap.Piece;
    // A neighbour fits when it is in another chunk, lies in the same box at the same angle, and
    // the dropped piece's position falls in its snap rectangle.
    return n && n->ChunkId != p.ChunkId && n->Box == p.Box && n->Angle == p.Angle &&
           snap.Rect.contains(at.X, at.Y);
}

} // namespace

void TMove::DropAndJoin(std::span<TFormPiece* const> list, TRect& dirty)
{
    // A single piece joined takes the dropped piece's chunk id; a chunk keeps its own.
    const auto noteRenamed = [this](TFormPiece& neighbour) {
        // Only an unjoined piece not at home is recorded, because it is the one that changes its
        // chunk id; ResortAfterDrop re-sorts it.
        if (!neighbour.Joined && !neighbour.AtHome)
            RenamedPieces.push_back(&neighbour);
    };
    RenamedPieces.clear();
    bool joined = false;
    std::array<TNeighbourSnap, 4> snaps;
    for (TFormPiece* p : list) {
        p->Dropped = true;
        const TPoint at{p->X, p->Y};
        NeighbourSnapRects(p->Index, snaps);
        // While auto-solving, each piece joins only the first neighbour that fits.
        if (AutoSolving) {
            for (const TNeighbourSnap& snap : snaps)
                if (fitsNeighbour(*p, snap, at)) {
                    noteRenamed(*snap.Piece);
                    JoinPieces(*p, *snap.Piece, dirty);
                    joined = true;
                    break;
                }
            continue;
        }
        // The smaller chunks first: the largest, joined last, keeps its place.
        struct TFit {
            TFormPiece* Piece;
            int32_t Size;
        };
        std::array<TFit, 4> fits{};
        size_t count = 0;
        for (const TNeighbourSnap& snap : snaps)
            if (fitsNeighbour(*p, snap, at))
                fits[count++] = {snap.Piece, ChunkSize(*snap.Piece)};
        // Fits are joined in ascending chunk size, and equal sizes keep their snap order.
        std::stable_sort(fits.begin(), fits.begin() + std::ptrdiff_t(count),
                         [](const TFit& a, const TFit& b) { return a.Size < b.Size; });
        for (size_t i = 0; i < count; ++i) {
            noteRenamed(*fits[i].Piece);
            JoinPieces(*p, *fits[i].Piece, dirty);
        }
        joined = joined || count > 0;
    }

    TFormPiece* placedHome = nullptr;
    const TBox* board = Board();
    if (!joined && JigConfig.GhostPicture && !AutoSolving && board) {
        const TRect ghost = Mural->PictureRect();
        // The home tolerance is a fraction of a cell. Example: CellWidth 60 and SnapDivisor 4 let
        // a piece within 15 px either way of its home snap. A divisor of 0 leaves a tolerance of
        // 0.
        const int32_t hx = JigConfig.SnapDivisor > 0 ? JigHeader.CellWidth / JigConfig.SnapDivisor : 0;
        const int32_t hy = JigConfig.SnapDivisor > 0 ? JigHeader.CellHeight / JigConfig.SnapDivisor : 0;
        for (TFormPiece* p : list) {
            // Only north-facing pieces on the board snap home.
            if (p->Box != board->TrayNo || p->Angle != North)
                continue;
            const TPoint home{ghost.Left + p->SourceX, ghost.Top + p->SourceY};
            if (!Rect(p->X - hx, p->Y - hy, p->X + hx, p->Y + hy).contains(home.X, home.Y))
                continue;
            p->OffsetBy(home.X - p->X, home.Y - p->Y);
            dirty = UnionRect(dirty, p->BoardRect());
            placedHome = p;
        }
    }
    // When a piece is placed home, the home sound plays and the chunk of the last piece placed is
    // locked. When pieces are joined, the join sound plays.
    if (placedHome) {
        PlayEventSound(soundHome);
        LockChunkAtHome(*placedHome);
    } else if (joined) {
        PlayEventSound(soundJoin);
    }
}

void TMove::CancelDrag()
{
    if (DragState == dsDragGhost) {
        // The ghost picture goes back where it was, with its pieces.
        DragRect = OffsetRect(DragRect, DragStart.X - DragRect.Left, DragStart.Y - DragRect.Top);
        EndGhostDrag();
    }
    if (DraggedBox) {
        Dirty->Erase();
        SetBoxHidden(DraggedBox, false);
        RepaintRect(UnionRect(DragRect, DraggedBox->BoundsRect()));
        DraggedBox = nullptr;
    }
    // The carried pieces never moved, so unhiding shows them at DragStart. Both their place there
    // and the image's current place are repainted.
    if (!DragList.empty()) {
        Dirty->Erase();
        HidePieces(DragList, false);
        TRect r =
            Rect(DragStart.X, DragStart.Y, DragStart.X + DragRect.width(), DragStart.Y + DragRect.height());
        r = UnionRect(r, DragRect);
        ReplaceDragSet({});
        RepaintRect(r);
    }
    DragState = dsIdle;
    ClickCarry = false;
    mainWindow().updateBoardNow();
}

TFormPiece* TMove::PieceAt(int32_t x, int32_t y) const
{
    // The pieces keep their places until the drop: look where the image shows them.
    const int32_t dx = DragRect.Left - DragStart.X;
    const int32_t dy = DragRect.Top - DragStart.Y;
    // The search runs from the end of the list, and the first piece whose rectangle and shape both
    // contain the point is returned.
    for (auto it = DragList.rbegin(); it != DragList.rend(); ++it) {
        const TFormPiece* p = *it;
        if (p->BoardRect().contains(x - dx, y - dy) && p->ContainsPoint(x - dx, y - dy))
            return *it;
    }
    return nullptr;
}

void TMove::BringBoxToFront(TBox* box)
{
    // The board and a box already at the front are left as they are.
    if (!box || box->IsBoard() || box->IsFront())
        return;
    box->BringToFront();
    if (box->Kind == bkTray)
        SortTrays(0);
    RepaintRect(box->BoundsRect());
}

void TMove::BeginDrag(TFormPiece* piece, int32_t turns, bool join)
{
    mainWindow().updateBoardNow();
    const bool carrying = !DragList.empty();
    TPoint t0{};
    // A click-carried set is put down where its image is and unhidden. Its first piece becomes the
    // pivot, and t0 records the drag origin before the turn.
    if (carrying) {
        piece = DragList.front();
        t0 = DragOrigin();
        Dirty->Erase();
        const TRect old = DragRect;
        OffsetPieces(DragList, DragRect.Left - DragStart.X, DragRect.Top - DragStart.Y);
        HidePieces(DragList, false);
        RepaintRect(old);
    } else {
        if (!piece)
            return;
        ReplaceDragSet(ChunkList(piece));
        DragRect = {};
        PiecesBounds(DragList, DragRect);
        // A fresh chunk is hidden and its area repainted, so the board shows it lifted.
        HidePieces(DragList, true);
        RepaintRect(DragRect);
    }
    if (!piece)
        return;
    const TRect before = DragRect;
    ApplyTurns(DragList, turns, false, false);
    if (turns != 0)
        RemakeShapes(DragList);
    // The chunk turns about the piece.
    DragRect = piece->BoardRect();
    // The other joined pieces of the pivot's chunk are placed back next to it after the turn.
    // DragRect grows over each piece.
    for (TFormPiece* p : DragList) {
        if (p != piece && p->ChunkId == piece->ChunkId && p->Joined)
            p->MoveNextTo(*piece);
        DragRect = UnionRect(DragRect, p->BoardRect());
    }
    // Every piece of a carried band selection is drawn again, whatever its chunk.
    PiecesBounds(DragList, DragRect);
    // A wood outline draws ShadowDepth pixels below the pieces, so that strip is repainted too.
    if (JigConfig.IsWoodOutline())
        DragRect.Bottom += ShadowDepth;
    // A join on a fresh pick-up happens in place: the box is re-sorted and its pieces are held
    // inside it.
    if (join && !carrying) {
        TBox* box = TrayByNumber(piece->Box);
        DropAndJoin(DragList, DragRect);
        if (box && !box->IsBoard())
            MarkDropped(DragList, false);
        if (box) {
            box->SortPieces(psChunk);
            ClampPiecesIntoBox(box);
        }
    }
    // Without click-carry, the turn ends the drag: the pieces stay put, unhidden, and the set is
    // released.
    if (!ClickCarry) {
        HidePieces(DragList, false);
        ReplaceDragSet({});
        RepaintRect(UnionRect(before, DragRect));
        DragState = dsIdle;
        mainWindow().updateBoardNow();
        return;
    }
    RepaintRect(UnionRect(before, DragRect));
    BuildDragImage(defaultDragLift);
    ImageBuilt = false;
    const TPoint t1 = DragOrigin();
    // The grab offset shifts by how far the drag origin moved across the turn; t0 is (0,0) when
    // nothing was carried. ImageBuilt false keeps this offset at the next TrackMouse.
    GrabOffset = {GrabOffset.X + t0.X - t1.X, GrabOffset.Y + t0.Y - t1.Y};
}

void TMove::MarkPiecesAtHome()
{
    const TBox* board = Board();
    if (!board)
        return;
    const TRect ghost = Mural->PictureRect();
    // Every board piece is checked against the ghost picture's top-left, not just the pieces that
    // moved.
    for (TFormPiece* p : board->Pieces)
        p->CheckHome(ghost.Left, ghost.Top);
}
