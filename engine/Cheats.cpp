// The player's help on the board: the cheat queue, solving a piece onto the
// ghost picture, flashing its place, fetching or flashing a neighbour, the
// hint, and the board's and the piece's pop-up menus that offer them.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/JigHeader.h"

#include <exception>
#include <utility>

namespace {

// The speed of the cheats' animated moves.
constexpr int32_t cheatSpeed = 6;
// How long a flash shows and hides.
constexpr uint64_t flashMs = 50;
// How often a flash sequence repeats.
constexpr int32_t flashRepeats = 8;
// Colours within this of the picture's average colour (or its complement) match it.
constexpr int32_t colourTolerance = 2;

// Shadows are drawn while the flashes run, whatever the setting.
class TShadowsForced {
public:
    // The setting is restored in the destructor, so it comes back even when a flash throws and the
    // exception leaves through RunCheats. Copying is deleted so that the restore runs only once.
    TShadowsForced() : Kept(JigConfig.Shadows) { JigConfig.Shadows = true; }
    ~TShadowsForced() { JigConfig.Shadows = Kept; }
    TShadowsForced(const TShadowsForced&) = delete;
    TShadowsForced& operator=(const TShadowsForced&) = delete;

private:
    bool Kept;
};

// The count stops at UINT16_MAX instead of wrapping back to zero.
void countCheat()
{
    if (JigHeader.CheatCount < UINT16_MAX)
        ++JigHeader.CheatCount;
}

// Keeps the size and shifts the rectangle so its top-left lands on topLeft: r (10,20)-(40,50)
// moved to (100,5) is offset by (90,-15) and becomes (100,5)-(130,35).
TRect movedTo(const TRect& r, TPoint topLeft)
{
    return OffsetRect(r, topLeft.X - r.Left, topLeft.Y - r.Top);
}

} // namespace

void TJigsaw::Cheat(int32_t kind)
{
    // The press that asks records its undo step; the menus' cheats record none.
    QueueCheat(kind);
}

void TJigsaw::CheatCommand(int32_t kind)
{
    // While a hint flashes or the board solves itself the request is
    // refused; while a cheat runs it waits in the queue.
    if (Busy && CheatQueue.empty())
        return;
    QueueCheat(kind);
}

// Kinds outside ckSolvePiece..ckShowNeighbour are ignored. The node takes copies of the hit state
// as it is now, so a queued request acts on the piece, neighbour and box of its own press.
void TJigsaw::QueueCheat(int32_t kind)
{
    if (kind < ckSolvePiece || kind > ckShowNeighbour)
        return;
    HitBox = PressBox;
    auto node = std::make_unique<TCheatNode>();
    node->Kind = TCheatKind(kind);
    node->Point = HitPoint;
    node->Piece = HitPiece;
    node->Neighbour = HitNeighbour;
    node->Box = HitBox;
    CheatQueue.push_back(std::move(node));
    // A request made while another runs waits: the running loop takes it.
    if (CheatQueue.size() == 1)
        RunCheats();
}

void TJigsaw::RunCheats()
{
    const TBusyScope busy(*this);
    std::exception_ptr firstError;
    // A failing request does not stop the ones behind it. Only the first exception is kept and
    // rethrown once the queue is empty; later ones are dropped.
    while (!CheatQueue.empty()) {
        try {
            RunCheat(*CheatQueue.front());
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
            // Nothing stays lifted after a failed request.
            if (!DragList.empty())
                CancelDrag();
        }
        CheatQueue.pop_front();
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

void TJigsaw::RunCheat(const TCheatNode& node)
{
    switch (node.Kind) {
    case ckSolvePiece:
        FetchPiece(node.Point, node.Piece);
        break;
    case ckShowSolution:
        FindPiece(node.Point, node.Piece);
        break;
    case ckFetchNeighbour:
        FetchNeighbour(node.Piece, node.Neighbour, node.Box);
        break;
    case ckShowNeighbour:
        ShowNeighbour(node.Piece, node.Neighbour);
        break;
    }
}

// With no hit piece, the click is turned into picture coordinates and the piece whose source
// covers it is taken. A miss returns before the cheat is counted.
void TJigsaw::FetchPiece(TPoint point, TFormPiece* piece)
{
    if (!piece) {
        const TRect g = Mural->PictureRect();
        piece = PieceAtSource(point.X - g.Left, point.Y - g.Top);
    }
    if (!piece)
        return;
    countCheat();
    CancelDrag();
    MoveHome(piece, cheatSpeed, false);
    DropIntoBox(Board(), true);
}

void TJigsaw::MoveHome(TFormPiece* piece, int32_t speed, bool abortable)
{
    if (!piece)
        return;
    // Turns the piece until its angle plus the turns is a multiple of 4: Angle 1 gives (8-1)%4 =
    // 3, and Angle 3 gives 1.
    if (piece->Angle != North)
        BeginDrag(piece, (8 - int32_t(piece->Angle)) % 4, false);
    PickUpChunk(piece);
    const TPoint o = DragOrigin();
    const TRect g = Mural->PictureRect();
    // Moves the drag by the gap between the piece's place over the picture and where it is now.
    // With g.Left 100, SourceX 30 and X 250, the drag moves by 100+30-250 = -120 in X.
    AnimateMove(o.X, o.Y, o.X + g.Left + piece->SourceX - piece->X, o.Y + g.Top + piece->SourceY - piece->Y,
                speed, abortable);
}

void TJigsaw::OpenTrayOf(const TFormPiece& piece)
{
    TBox* tray = TrayByNumber(piece.Box);
    if (tray && !tray->Open)
        tray->ToggleOpen();
}

void TJigsaw::FindPiece(TPoint point, TFormPiece* piece)
{
    // The cheat is counted before the piece is looked up, so a miss still counts here, unlike in
    // FetchPiece.
    countCheat();
    CancelDrag();
    // Draws the cancelled drag before the flashes begin.
    mainWindow().updateBoardNow();
    const TShadowsForced shadows;
    const TRect g = Mural->PictureRect();
    if (!piece)
        piece = PieceAtSource(point.X - g.Left, point.Y - g.Top);
    if (!piece)
        return;
    OpenTrayOf(*piece);
    const TRect r = piece->BoardRect();
    // home is the piece's rectangle placed over its spot on the picture; source is the same size
    // placed at the piece's source origin, which gives the picture pixels to copy into home.
    const TRect home = movedTo(r, {g.Left + piece->SourceX, g.Top + piece->SourceY});
    const TRect source = movedTo(r, piece->SourceOrigin());
    for (int32_t i = 0; i < flashRepeats; ++i) {
        FlashPiece(piece);
        FlashHomeRect(home, source);
    }
    InvalidateRect(home);
}

void TJigsaw::FlashPiece(TFormPiece* piece)
{
    if (!piece)
        return;
    // Each half of a flash is timed from a tick read before its drawing, so the drawing time
    // counts within the flashMs.
    uint64_t t = AnimationPace().Ticks();
    PickUpPiece(piece);
    mainWindow().updateBoardNow();
    mainWindow().processMessages();
    WaitUntil(t + flashMs);
    t = AnimationPace().Ticks();
    CancelDrag();
    WaitUntil(t + flashMs);
}

void TJigsaw::FlashHomeRect(const TRect& home, const TRect& source)
{
    uint64_t t = AnimationPace().Ticks();
    // Without a board bitmap or a picture, nothing is copied and the rectangle is only repainted.
    if (BoardBitmap && !Picture.isNull())
        BoardBitmap->CopyFromRaster(Picture, source, home);
    InvalidateRect(home);
    mainWindow().updateBoardNow();
    mainWindow().processMessages();
    WaitUntil(t + flashMs);
    t = AnimationPace().Ticks();
    RepaintRect(home);
    WaitUntil(t + flashMs);
}

// The cheat is counted only when both pieces exist and lie in different chunks.
void TJigsaw::FetchNeighbour(TFormPiece* piece, TFormPiece* neighbour, TBox* box)
{
    // The board may have changed since the request was made.
    if (!piece || !neighbour || neighbour->ChunkId == piece->ChunkId)
        return;
    countCheat();
    CancelDrag();
    MoveBesideNeighbour(piece, neighbour, cheatSpeed, false);
    // The piece is dropped into the box recorded with the request, or into the piece's own tray
    // when none was recorded.
    DropIntoBox(box ? box : TrayByNumber(piece->Box), true);
}

void TJigsaw::MoveBesideNeighbour(TFormPiece* piece, TFormPiece* neighbour, int32_t speed, bool abortable)
{
    if (!piece || !neighbour)
        return;
    if (piece->Angle != neighbour->Angle)
        BeginDrag(neighbour, (int32_t(piece->Angle) - int32_t(neighbour->Angle) + 4) % 4, false);
    PickUpChunk(neighbour);
    const TPoint o = DragOrigin();
    const TPoint beside = neighbour->PositionNextTo(*piece);
    AnimateMove(o.X, o.Y, o.X + beside.X - neighbour->X, o.Y + beside.Y - neighbour->Y, speed, abortable);
}

void TJigsaw::ShowNeighbour(TFormPiece* piece, TFormPiece* neighbour)
{
    if (!piece || !neighbour)
        return;
    countCheat();
    CancelDrag();
    const TShadowsForced shadows;
    OpenTrayOf(*neighbour);
    for (int32_t i = 0; i < flashRepeats; ++i) {
        FlashPiece(piece);
        FlashPiece(neighbour);
    }
}

TFormPiece* TJigsaw::OpenNeighbour(TFormPiece& piece)
{
    // Returns the first of the four snaps whose piece is outside this piece's chunk, in the order
    // NeighbourSnapRects fills them.
    std::array<TNeighbourSnap, 4> snaps;
    NeighbourSnapRects(piece.Index, snaps);
    for (const TNeighbourSnap& snap : snaps)
        if (snap.Piece && snap.Piece->ChunkId != piece.ChunkId)
            return snap.Piece;
    return nullptr;
}

// One walk of the board's list for the largest chunk, then at most that
// chunk's pieces: O(board pieces).
TFormPiece* TJigsaw::PieceToSolve(bool renew)
{
    int32_t start = 0, length = 0, open = 0;
    uint32_t id = 0;
    LongestChunk(start, length, open, id);
    if (length == 0)
        return nullptr;
    const TPieceList& list = Board()->Pieces;
    // k counts down once for each piece of the longest chunk that is not enclosed. The piece at
    // which k reaches zero is returned, or the chunk's last piece if k never reaches zero. If k
    // starts at 2, the second open piece is returned.
    int32_t k = LcgRandom(open) + 1;
    TFormPiece* piece = nullptr;
    for (int32_t i = start; i < start + length && k > 0; ++i) {
        piece = list[size_t(i)];
        if (renew) {
            std::array<TNeighbourSnap, 4> snaps;
            NeighbourSnapRects(piece->Index, snaps); // renews Enclosed
        }
        if (!piece->Enclosed)
            --k;
    }
    return piece;
}

void TJigsaw::GiveHint()
{
    // Refused during a drag, while busy, or once every piece is solved.
    if (DragState != dsIdle || Busy || JigHeader.SolvedCount >= JigHeader.PieceCount)
        return;
    const TBusyScope busy(*this);
    countCheat();
    const TShadowsForced shadows;
    TFormPiece* piece = PieceToSolve(true);
    if (!piece)
        return;
    // The hint is counted even when the chosen piece has no neighbour outside its chunk and
    // nothing flashes.
    if (TFormPiece* neighbour = OpenNeighbour(*piece))
        for (int32_t i = 0; i < flashRepeats; ++i) {
            FlashPiece(piece);
            FlashPiece(neighbour);
        }
}

void TJigsaw::PreparePlayPopup()
{
    MainWindowLink& window = mainWindow();
    // The ghost items show only when the ghost picture is on and the click is over it; the two
    // cheat items also need cheating to be allowed.
    const bool over = JigConfig.GhostPicture && Mural && Mural->IsOverPicture(HitPoint.X, HitPoint.Y);
    window.setVisible(QStringLiteral("MoveGhost"), over);
    window.setVisible(QStringLiteral("FindPiece"), over && JigConfig.AllowCheating);
    window.setVisible(QStringLiteral("FetchPiece"), over && JigConfig.AllowCheating);
    const uint32_t colour = JigConfig.BackColor;
    // Ticks Matching1 when the background is within the tolerance of ContrastColor(false), else
    // Contrasting1 when within it of ContrastColor(true), else Custom1.
    const char* item = ColorsClose(colour, ContrastColor(false), colourTolerance)  ? "Matching1"
                       : ColorsClose(colour, ContrastColor(true), colourTolerance) ? "Contrasting1"
                                                                                   : "Custom1";
    window.setChecked(QString::fromLatin1(item), true);
}

void TJigsaw::PreparePiecePopup()
{
    MainWindowLink& window = mainWindow();
    // Recomputed toward the click each time the menu opens. QueueCheat copies it into the request,
    // so the neighbour cheats act on this neighbour.
    HitNeighbour = HitPiece ? NeighbourTowards(*HitPiece, HitPoint) : nullptr;
    const bool cheating = JigConfig.AllowCheating;
    // A neighbour already in the same chunk leaves nothing to show or fetch, so both items are
    // disabled.
    const bool neighbour = cheating && HitNeighbour && HitNeighbour->ChunkId != HitPiece->ChunkId;
    window.setEnabled(QStringLiteral("ShowNeighbor"), neighbour);
    window.setEnabled(QStringLiteral("FetchNeighbor"), neighbour);
    window.setEnabled(QStringLiteral("RightWayUp2"), cheating && HitPiece && HitPiece->Angle != North);
    const bool solvable = cheating && JigConfig.GhostPicture && HitPiece && !HitPiece->AtHome;
    window.setVisible(QStringLiteral("ShowSolution"), solvable);
    window.setVisible(QStringLiteral("SolvePiece"), solvable);
}
