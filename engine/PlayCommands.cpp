// The board's play commands: setting up a new or resumed game, rescaling,
// arranging and disarranging, turning, sending to the back, unlocking, the
// rotation switch and the display switches.
#include "engine/Jigsaw.h"

#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/OptionsStore.h"
#include "engine/Arrange.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <new>

// Asked by SetRotation when rotation is switched on while playing: Yes disarranges with turns only
// and no scatter, Cancel leaves rotation off, and No or no asker keeps rotation on with the pieces
// as they are.
const QString TJigsaw::RandomTurnsQuestion =
    QStringLiteral("Would you like some pieces randomly rotated now?");
// Asked when rotation ends up off while pieces are turned: Yes turns every piece upright and keeps
// rotation off; any other answer, or no asker, leaves rotation on.
const QString TJigsaw::ResumeRotationQuestion = QStringLiteral(
    "The puzzle has rotated pieces but the rotation option is currently disabled. Press 'Yes' to "
    "turn all pieces the right way up or 'No' to re-enable rotation.");
const QString TJigsaw::RotationItemQuestion =
    QStringLiteral("Press 'Yes' to turn all pieces the right way up.");
// Returned by Disarrange when the game is completed and a user command asked for it; the internal
// TCommandSender::None call skips this check.
const QString TJigsaw::NothingToDisarrangeMessage = QStringLiteral(
    "There are no unsolved pieces left to disarrange!\n\nPerhaps you are trying to start the "
    "jigsaw over. To do that, go back to the opening screen and right-click a jigsaw's thumbnail "
    "to start it over. (Use ctrl-click if you only have one mouse button.)");

namespace {

// The menu item whose checked state AfterResumeGame reads and SettleRotationQuestion writes back.
const QString rotationItemName = QStringLiteral("Rotation");
constexpr int32_t quarterTurns = 4;
// The ghost picture of a new game sits in the middle of the board.
constexpr float ghostCentreShare = 0.5f;

// Puts the generator's seed back when it goes out of scope.
class TSeedRestorer {
public:
    // Captures RandSeed on construction and writes it back in the destructor, so cutAt can reseed
    // from the header without disturbing later random draws; copying is deleted so the seed is
    // restored exactly once.
    TSeedRestorer() : FSeed(RandSeed) {}
    ~TSeedRestorer() { RandSeed = FSeed; }
    TSeedRestorer(const TSeedRestorer&) = delete;
    TSeedRestorer& operator=(const TSeedRestorer&) = delete;

private:
    uint32_t FSeed;
};

// Quarter turns that bring Angle back to 0, for example Angle 1 gives (4 - 1) % 4 = 3 and Angle 0
// gives 4 % 4 = 0, so an upright piece is not turned.
int32_t uprightTurns(const TFormPiece& piece)
{
    return (quarterTurns - int32_t(piece.Angle)) % quarterTurns;
}

// Both turn actions are enabled or disabled together, following the rotation switch.
void setRotateItems(bool on)
{
    mainWindow().setEnabled(QStringLiteral("RotateRight"), on);
    mainWindow().setEnabled(QStringLiteral("RotateLeft"), on);
}

// Saturates at UINT16_MAX instead of wrapping the cheat count back to 0.
void countCheat()
{
    if (JigHeader.CheatCount < UINT16_MAX)
        ++JigHeader.CheatCount;
}

} // namespace

QSize TJigsaw::BoardControlSize() const
{
    // This control size becomes the desk size on new, resumed and rescaled games.
    return mainWindow().controlSize(BoardControlName);
}

// ---------------------------------------------------------------------------
// After loading

void TJigsaw::AfterNewGame()
{
    // Negative control sizes are clamped to 0, and the desk size is set before the board bounds
    // and the scatter that depend on it.
    const QSize control = BoardControlSize();
    JigConfig.DeskWidth = std::max(control.width(), 0);
    JigConfig.DeskHeight = std::max(control.height(), 0);
    // Later commands without a pressed tray act on the board.
    HitBox = Board();
    JigHeader.NextChunkId = 1;
    TBox* board = Board();
    if (board)
        board->SetBoundsRect(Bounds(0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight));
    // Without a board, the pieces are scattered over the whole desk rectangle.
    ScatterPieces(AllPieces(),
                  board ? board->ClientRect() : Bounds(0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight));
    AllJoined = false;
    TakeOpeningBoardColor();
    JigHeader.GhostX = ghostCentreShare;
    JigHeader.GhostY = ghostCentreShare;
    Mural->SetPicture(&Picture, false);
    CreateDefaultTrays();
    // A new game never has a rotation question pending.
    RotationQuestionPending = false;
    SetBoardSize(JigConfig.DeskWidth, JigConfig.DeskHeight);
    FitPictureWindow();
}

void TJigsaw::TakeOpeningBoardColor()
{
    // The colour is stored in the config before being shown, so later calls to PreferredBoardColor
    // start from it.
    JigConfig.BackColor = PreferredBoardColor(JigConfig.BackColor);
    Mural->SetColor(JigConfig.BackColor);
}

uint32_t TJigsaw::PreferredBoardColor(uint32_t current) const
{
    // The current colour is kept unless a game is playing and the BKGJigsaw option is on; method 0
    // takes the board colour, methods 1 and 2 take ContrastColor(false) and ContrastColor(true),
    // and any other method keeps the current colour.
    if (!IsPlaying() || !OptionsStore.Bool(TSetting::BKGJigsaw))
        return current;
    switch (OptionsStore.Int(TSetting::BKGMethod)) {
    case 0:
        return BoardColor();
    case 1:
        return ContrastColor(false);
    case 2:
        return ContrastColor(true);
    default:
        return current;
    }
}

void TJigsaw::AfterResumeGame()
{
    const QSize control = BoardControlSize();
    JigConfig.DeskWidth = std::max(control.width(), 0);
    JigConfig.DeskHeight = std::max(control.height(), 0);
    HitBox = Board();
    Mural->SetPicture(&Picture, false);
    // Chunks are placed and edges classified before the chunk sort and joined-side update, and
    // MarkSaved follows all of this, so setting up the loaded game is done before the game is
    // marked saved.
    PlaceChunksAtHome();
    ClassifyEdges(AllPieces());
    SortAllPieces(psChunk);
    UpdateAllJoinedSides();
    MarkSaved();
    TakeOpeningBoardColor();
    SetBoardSize(JigConfig.DeskWidth, JigConfig.DeskHeight);
    RotationQuestionPending = false;
    if (!mainWindow().isChecked(rotationItemName)) {
        // Turned pieces with rotation off: the window asks once loading is over.
        RotationQuestionPending = AnyPieceTurned();
        // With no turned pieces, the empty asker only sets rotation off and disables the turn
        // actions, because no question arises.
        if (!RotationQuestionPending)
            SetRotation(false, ResumeRotationQuestion, {});
    }
    FitPictureWindow();
}

void TJigsaw::SettleRotationQuestion(const TPlayAsker& ask)
{
    // The flag is cleared before asking, so the question is put at most once per resume; the menu
    // check then follows the answer: Yes gives false and No gives true.
    if (!RotationQuestionPending)
        return;
    RotationQuestionPending = false;
    mainWindow().setChecked(rotationItemName, SetRotation(false, ResumeRotationQuestion, ask));
}

void TJigsaw::PlaceChunksAtHome()
{
    // Without a board nothing is placed.
    TBox* board = Board();
    if (!board)
        return;
    // A game saved without its desk size is read against this desk.
    const int32_t deskW = JigHeader.DeskWidth != 0 ? JigHeader.DeskWidth : JigConfig.DeskWidth;
    const int32_t deskH = JigHeader.DeskHeight != 0 ? JigHeader.DeskHeight : JigConfig.DeskHeight;
    const TRect savedDesk = Bounds(0, 0, deskW, deskH);
    // Top-left of the ghost picture on the saved desk, for example desk width 1000, GhostX 0.5 and
    // BoardWidth 600 give 500 - 300 = 200.
    const int32_t gx = int32_t(std::nearbyint(double(deskW) * JigHeader.GhostX)) - JigHeader.BoardWidth / 2;
    const int32_t gy = int32_t(std::nearbyint(double(deskH) * JigHeader.GhostY)) - JigHeader.BoardHeight / 2;
    // The chunk sort makes the pieces of each chunk adjacent, so only the first of each run is
    // placed from its stored position and checked for home, and the rest copy its AtHome.
    board->SortPieces(psChunk);
    const TFormPiece* first = nullptr;
    for (TFormPiece* piece : board->Pieces) {
        if (first && piece->ChunkId == first->ChunkId) {
            piece->AtHome = first->AtHome;
            continue;
        }
        piece->PlaceFromStored(savedDesk);
        piece->CheckHome(gx, gy);
        first = piece;
    }
}

// ---------------------------------------------------------------------------
// Rescaling

QString TJigsaw::RescaleRefusal(const TJigHeader& header, int32_t scale)
{
    const QString intro = QStringLiteral("The pieces cannot be made at %1%: ").arg(scale);
    // An empty result means the scale is accepted; each refusal starts with the same intro.
    if (scale < minScalePercent || scale > maxScalePercent)
        return intro + QStringLiteral("the picture size must lie between %1% and %2%.")
                           .arg(minScalePercent)
                           .arg(maxScalePercent);
    // Computed in 64 bits so a large scale times the picture size cannot overflow before the
    // INT32_MAX check.
    const int64_t width = int64_t(scale) * header.PicWidth / unscaledPercent;
    const int64_t height = int64_t(scale) * header.PicHeight / unscaledPercent;
    if (width > INT32_MAX || height > INT32_MAX || !JigBoardSizeFits(int32_t(width), int32_t(height)))
        return intro + QStringLiteral("the picture would be %1 x %2 pixels, and the game holds at most %3 "
                                      "pixels a side and %4 million pixels in all.")
                           .arg(width)
                           .arg(height)
                           .arg(maxBoardSidePixels)
                           .arg(maxBoardAreaPixels / 1000000);
    // A trial copy of the header lets the cell size and JigGridDamage check the new board without
    // changing the game's header.
    TJigHeader h = header;
    h.Scale = uint16_t(scale);
    h.BoardWidth = uint16_t(width);
    h.BoardHeight = uint16_t(height);
    // Rows and Cols of at least 1 keep the divisions defined; the cell side is rounded up, for
    // example 1000 pixels over 7 columns gives (1000 + 6) / 7 = 143.
    const bool cellsFit = h.Cols >= 1 && h.Rows >= 1 &&
                          (h.BoardWidth + h.Cols - 1) / h.Cols <= maxCellSidePixels &&
                          (h.BoardHeight + h.Rows - 1) / h.Rows <= maxCellSidePixels;
    if (!cellsFit || !JigGridDamage(h).isEmpty())
        return intro + QStringLiteral("its pieces would be larger than the game can make.");
    return {};
}

TJigResult TJigsaw::Rescale(int32_t scale, const QString& path)
{
    // Scale 0 changes nothing and succeeds.
    if (scale == 0)
        return TJigResult::success();
    if (const QString refusal = RescaleRefusal(JigHeader, scale); !refusal.isEmpty())
        return TJigResult::failure(refusal);
    // The picture kept from opening is decoded first: one that cannot be
    // leaves the game as it was. The file in play may have changed since.
    QImage source;
    // The stored picture is decoded and checked before any state changes, so a failure here leaves
    // the game untouched.
    if (!DecodeJigPicture(StoredPicture, "jpeg", source) || !JigPictureSizeMatches(source.size(), JigHeader))
        return TJigResult::failure(
            QStringLiteral("File %1 could not be loaded. Its picture could not be read.").arg(path));
    const TBusyCursor busy(true, false);
    // The header snapshot used to restore the pieces and picture of the current scale on any
    // failure.
    const TJigHeader before = JigHeader;
    // Pieces are cut with the header's seed so the same seed gives the same cuts at every scale
    // and on rollback; the result also requires the piece sheet to fit its limits, with the area
    // multiplied in 64 bits.
    const auto cutAt = [this] {
        const TSeedRestorer seed;
        RandSeed = JigHeader.Seed;
        const TJigHeader& h = JigHeader;
        return MakePieces() && JigSheetSizeFits(h.CellWidth, h.CellHeight, h.Cols, h.Rows) &&
               int64_t{h.SheetWidth} * h.SheetHeight <= maxPieceSheetPixels;
    };
    QString failure;
    try {
        JigHeader.Scale = uint16_t(scale);
        JigHeader.BoardWidth = uint16_t(scale * JigHeader.PicWidth / unscaledPercent);
        JigHeader.BoardHeight = uint16_t(scale * JigHeader.PicHeight / unscaledPercent);
        if (cutAt()) {
            // The picture is scaled while the shapes the next save stores are cut.
            std::future<QImage> scaled = std::async(std::launch::async, [header = JigHeader, &source] {
                return PictureAtBoardSize(std::move(source), header);
            });
            MakeFileShapesAhead();
            QImage board = scaled.get();
            // A null scaled picture is treated as an allocation failure and handled with the catch
            // below.
            if (board.isNull())
                throw std::bad_alloc();
            Picture = std::move(board);
            DrawSheet(MaskSheetData);
        } else {
            // The refusal is recomputed against the old header; if that check passes, a general
            // too-large message is used instead.
            failure = RescaleRefusal(before, scale);
            if (failure.isEmpty())
                failure = QStringLiteral("The pieces cannot be made at %1%: they would be larger than the "
                                         "game can make.")
                              .arg(scale);
        }
    } catch (const std::bad_alloc&) {
        failure = PieceSizeMemoryMessage;
    }
    // Rollback restores the header, recuts with the same seed and redraws the sheet only when a
    // picture is present.
    if (!failure.isEmpty()) {
        // Back to the pieces and picture of the scale in hand.
        JigHeader = before;
        cutAt();
        if (QImage again; DecodeJigPicture(StoredPicture, "jpeg", again))
            Picture = PictureAtBoardSize(std::move(again));
        if (!Picture.isNull())
            DrawSheet(MaskSheetData);
        Mural->SetPicture(&Picture, false);
        const QSize control = BoardControlSize();
        SetBoardSize(control.width(), control.height());
        return TJigResult::failure(failure);
    }
    // On success the game is marked modified and the edges are classified again for the new
    // pieces.
    Modified = true;
    ClassifyEdges(AllPieces());
    Mural->SetPicture(&Picture, false);
    const QSize control = BoardControlSize();
    SetBoardSize(control.width(), control.height());
    return TJigResult::success();
}

// ---------------------------------------------------------------------------
// Arranging

TBox* TJigsaw::CommandBox(TCommandSender sender)
{
    TBox* pressed = PressBox;
    // Only a tray command whose pressed box is a tray acts on that tray; every other case acts on
    // the board, and the choice is also stored in HitBox.
    HitBox = sender == TCommandSender::Tray && pressed && pressed->Kind == bkTray ? pressed : Board();
    return HitBox;
}

int32_t TJigsaw::ArrangeSortMode(bool byShape, bool byColour)
{
    // Shape and colour together give psShapeColour; neither gives psRandom.
    if (byShape)
        return byColour ? psShapeColour : psShape;
    return byColour ? psColour : psRandom;
}

// O(n log n) for the sorts; the places themselves are O(n).
void TJigsaw::ArrangeBox(TCommandSender sender, bool byShape, bool byColour, const TPlaceMaker& places,
                         bool keepWhole)
{
    TBox* box = CommandBox(sender);
    if (!box || box->Pieces.empty())
        return;
    CancelCarry();
    // The undo step is recorded before any piece moves.
    UndoHistory.Add(box->IsBoard() ? UArrange : UArrangeT);
    box->SortPieces(ArrangeSortMode(byShape, byColour));
    TPieceList loose;
    loose.reserve(box->Pieces.size());
    // Only unplaced pieces take places, in the order of the sort just made; if the maker returns
    // fewer points than pieces, the extra pieces stay where they are.
    std::copy_if(box->Pieces.begin(), box->Pieces.end(), std::back_inserter(loose),
                 [](const TFormPiece* piece) { return !piece->IsPlaced(); });
    const TRect client = box->ClientRect();
    const std::vector<TPoint> at = places(client, int32_t(loose.size()));
    for (size_t i = 0; i < loose.size() && i < at.size(); ++i) {
        TFormPiece* piece = loose[i];
        // With keepWhole the point is moved so the whole piece lies inside the client area.
        const TPoint p = keepWhole ? KeepWholeInBox(client, at[i], piece->Width, piece->Height) : at[i];
        piece->SetPosition(p.X, p.Y, client);
    }
    // Chunk order is restored after arranging, as the code that walks the pieces by chunk expects.
    box->SortPieces(psChunk);
    Modified = true;
    RepaintRect(box->IsBoard() && BoardBitmap ? BoardBitmap->GetClientRect() : box->BoundsRect());
}

void TJigsaw::ArrangeInGrid(TCommandSender sender, bool byShape, bool byColour)
{
    ArrangeBox(
        sender, byShape, byColour,
        [](const TRect& client, int32_t count) {
            // The grid pitch is the cell width of the current cut.
            return ArrangeGridPlaces(client, JigHeader.CellWidth, count);
        },
        true);
}

void TJigsaw::ArrangeAtEdge(TCommandSender sender, bool byShape, bool byColour)
{
    ArrangeBox(sender, byShape, byColour, [](const TRect& client, int32_t count) {
        return ArrangeEdgePlaces(client, JigHeader.CellWidth, JigHeader.BoardWidth, JigHeader.BoardHeight,
                                 count);
    });
}

TJigResult TJigsaw::Disarrange(TCommandSender sender, bool turnOnly)
{
    // Any carried piece is dropped before the target box is chosen.
    CancelCarry();
    TBox* box = CommandBox(sender);
    if (!box || box->Pieces.empty())
        return TJigResult::success();
    // Completed games refuse user disarranging; the TCommandSender::None call from SetRotation is
    // let through.
    if (JigHeader.Completed != 0 && sender != TCommandSender::None)
        return TJigResult::failure(NothingToDisarrangeMessage);
    UndoHistory.Add(box->IsBoard() ? UDisarrange : UDisarrangeT);
    RandomRotate(box->Pieces, false);
    if (!turnOnly)
        ScatterPieces(box->Pieces, box->ClientRect());
    // Only pieces left with nonzero PendingTurns after RandomRotate are turned and have their
    // shapes remade together.
    TPieceList turned;
    std::copy_if(box->Pieces.begin(), box->Pieces.end(), std::back_inserter(turned),
                 [](const TFormPiece* piece) { return piece->PendingTurns != 0; });
    if (!turned.empty()) {
        ApplyTurns(turned, 0, true, true);
        MakePieceShapes(turned, false);
    }
    box->SortPieces(psChunk);
    Modified = true;
    RepaintRect(box->IsBoard() && BoardBitmap ? BoardBitmap->GetClientRect() : box->BoundsRect());
    return TJigResult::success();
}

// ---------------------------------------------------------------------------
// Turning

void TJigsaw::RotatePiece(int32_t turns)
{
    CancelDrag();
    // Without a piece under the pointer nothing turns.
    if (!HitPiece)
        return;
    // While a piece is carried by click, no separate undo step is added.
    if (!ClickCarry)
        UndoHistory.Add(URotate);
    // Turns are brought into 0..3, for example -1 gives ((-1 % 4) + 4) % 4 = 3.
    BeginDrag(HitPiece, (turns % quarterTurns + quarterTurns) % quarterTurns, true);
    Modified = true;
}

void TJigsaw::RightWayUp()
{
    CancelDrag();
    if (!HitPiece)
        return;
    // Turning a piece upright counts as a cheat, saturating at UINT16_MAX.
    countCheat();
    BeginDrag(HitPiece, uprightTurns(*HitPiece), true);
    Modified = true;
}

bool TJigsaw::AnyPieceTurned() const
{
    return std::any_of(Pieces.begin(), Pieces.end(), [](const auto& piece) { return piece->Angle != North; });
}

void TJigsaw::AllRightWayUp()
{
    CancelCarry();
    UndoHistory.Add(URight);
    countCheat();
    TPieceList loose;
    // Joined pieces turn at once as their chunk, so later pieces of that chunk are already upright
    // and skipped; loose pieces are gathered and turned in one batch.
    for (const auto& owned : Pieces) {
        TFormPiece* piece = owned.get();
        if (piece->Angle == North)
            continue;
        // A chunk turns at once about this piece, which leaves the rest of it upright.
        if (piece->Joined) {
            BeginDrag(piece, uprightTurns(*piece), false);
        } else {
            piece->PendingTurns = uint8_t(uprightTurns(*piece));
            loose.push_back(piece);
        }
    }
    if (!loose.empty()) {
        ApplyTurns(loose, 0, true, true);
        MakePieceShapes(loose, false);
    }
    // The turned chunks keep the places they turned to when the board is laid out.
    for (const auto& box : Trays)
        StorePositions(box->Pieces, box->ClientRect());
    Modified = true;
    const QSize control = BoardControlSize();
    SetBoardSize(control.width(), control.height());
}

// ---------------------------------------------------------------------------
// Chunks

void TJigsaw::SendToBack()
{
    // The target box is taken from the pressed box before the drag is cancelled.
    HitBox = PressBox;
    CancelDrag();
    TBox* box = HitBox;
    // Nothing happens unless the piece under the pointer can be picked up at the hit point.
    if (!box || !HitPiece || !PickUpAt(box, HitPoint.X, HitPoint.Y))
        return;
    LockChunkAtHome(*HitPiece);
    DropIntoBox(box, false);
    Modified = true;
}

void TJigsaw::Unlock()
{
    HitBox = PressBox;
    CancelDrag();
    TBox* box = HitBox;
    if (!box || !HitPiece)
        return;
    // The piece leaves its chunk, and the chunk order of the box is restored.
    DetachPiece(*HitPiece);
    box->SortPieces(psChunk);
    Modified = true;
    // The outlines where the piece met its old chunk are drawn again.
    const TRect r = HitPiece->BoardRect();
    // The repaint covers one cell beyond the piece on each side.
    RepaintRect(Rect(r.Left - JigHeader.CellWidth, r.Top - JigHeader.CellHeight,
                     r.Right + JigHeader.CellWidth, r.Bottom + JigHeader.CellHeight));
}

// ---------------------------------------------------------------------------
// Switches

bool TJigsaw::SetRotation(bool on, const QString& question, const TPlayAsker& ask)
{
    // The returned value is the final rotation state, which both the turn actions and
    // JigConfig.Rotation take.
    bool result = on;
    if (IsPlaying()) {
        // Rotation is stored before asking, so the Disarrange or AllRightWayUp started by the
        // answer runs with the new setting.
        JigConfig.Rotation = on;
        if (on) {
            const TPlayAnswer answer = ask ? ask(RandomTurnsQuestion, true) : TPlayAnswer::No;
            if (answer == TPlayAnswer::Cancel)
                result = false;
            else if (answer == TPlayAnswer::Yes)
                Disarrange(TCommandSender::None, true);
        } else if (AnyPieceTurned()) {
            const TPlayAnswer answer = ask ? ask(question, false) : TPlayAnswer::No;
            // Only Yes turns the pieces upright; any other answer keeps rotation on because turned
            // pieces remain.
            if (answer == TPlayAnswer::Yes)
                AllRightWayUp();
            else
                result = true;
        }
    }
    setRotateItems(result);
    JigConfig.Rotation = result;
    return result;
}

void TJigsaw::RedrawWholeBoard()
{
    // Does nothing unless a game is playing and both the board bitmap and the mural exist.
    if (!IsPlaying() || !BoardBitmap || !Mural)
        return;
    const TRect all = BoardBitmap->GetClientRect();
    DrawBoardArea(all, false);
    SyncBackBuffer();
    mainWindow().invalidateRect(BoardControlName, all.toQRect());
}

void TJigsaw::SetShadows(bool on)
{
    // Only the setting changes here; no redraw follows.
    JigConfig.Shadows = on;
}

void TJigsaw::SetAutoOutline(bool on)
{
    JigConfig.AutoOutline = on;
    RedrawWholeBoard();
}

void TJigsaw::SetAntiAlias(bool on)
{
    // The sprite's blending follows the switch before the board is redrawn.
    if (PieceSprite)
        PieceSprite->SetBlend(on);
    JigConfig.AntiAlias = on;
    RedrawWholeBoard();
}
