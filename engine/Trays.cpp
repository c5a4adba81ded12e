// The tray list of the board object: adding, deleting and ordering trays,
// moving pieces between boxes, the tray bar, keeping trays on the desk and
// the tray records of saved games and undo snapshots.
#include "engine/Boxes.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/BoxLimits.h"
#include "engine/JigFileReader.h"
#include "engine/PieceSheet.h"

#include <QIODevice>

#include <algorithm>
#include <unordered_map>

namespace {

// Gap between two tray buttons.
constexpr int32_t trayButtonGapPixels = 6;
// Largest number of trays a new game starts with.
constexpr int32_t maxInitialTrays = 99;
// The order of a tray sent to the back; the board's is 0.
constexpr int32_t backTrayZOrder = 1;
// The highest order read from a file, far below the end of its range.
constexpr int32_t maxStoredTrayZOrder = INT32_MAX / 2;
// Undo snapshots reserve tray records in steps of this many.
constexpr int64_t snapshotTrayStep = 10;
// The header and play record ahead of an undo snapshot's body.
constexpr int64_t snapshotRecordsBytes = jigHeaderSizeBytes + playRecordSizeBytes;

// Control names in the main window: the bar holding the tray buttons, and the model button whose
// bounds give every tray button its size and the first button's place.
const QString trayBarName = QStringLiteral("BoxBar");
const QString modelButtonName = QStringLiteral("BoxBtn");

// Saturates instead of wrapping, so a tray far off the desk is stored at the edge of the 16-bit
// range: 40000 becomes 32767 and -40000 becomes -32768.
int16_t toInt16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

TBoxes::TBoxes() = default;

TBoxes::~TBoxes()
{
    // Boxes free their buttons through the window; the pieces go with TPieces.
    Trays.clear();
}

// Tray 0 is the board. Only the other trays take the configured tray colour, and only while trays
// are not set to match the board.
std::unique_ptr<TBox> TBoxes::MakeTray(int32_t trayNo)
{
    auto tray = std::make_unique<TBox>(trayNo, this);
    if (trayNo != 0 && !TrayOptions.MatchBoard)
        tray->Colour = TrayOptions.TrayColour;
    return tray;
}

// Rebuilds the box list as the board alone, holding every piece with Box set to 0. The piece list
// is recreated only when its size differs from the header's piece count. AfterBoxFreed runs only
// when boxes existed before.
void TBoxes::InitBoard()
{
    if (Pieces.size() != JigHeader.PieceCount)
        CreatePieceList();
    const bool hadBoxes = !Trays.empty();
    Trays.clear();
    // Making the board box takes no place in the z-order of the trays.
    const uint32_t zCounter = JigPlayRecord.BoxZCounter;
    Trays.push_back(MakeTray(0));
    JigPlayRecord.BoxZCounter = zCounter;
    for (TFormPiece* piece : AllPieces())
        piece->Box = 0;
    Board()->Pieces = AllPieces();
    PieceLayoutChanged();
    if (hadBoxes)
        AfterBoxFreed();
}

void TBoxes::FreeTrays()
{
    const bool hadBoxes = !Trays.empty();
    Trays.clear();
    FreePieces();
    if (hadBoxes)
        AfterBoxFreed();
}

// Returns nullptr when there is no board. The new number is the lowest free one: with the list
// sorted by number, the first index whose tray number differs is a gap. Trays 0,1,2,4 give index 3
// holding 4, so number 3; with no gap the number is the list size. The z-order sort is restored
// before the tray is appended.
TBox* TBoxes::AddTray(TMyBitmap* target)
{
    if (Trays.empty())
        return nullptr;
    SortTrays(1);
    int32_t number = int32_t(Trays.size());
    for (size_t i = 1; i < Trays.size(); ++i)
        if (Trays[i]->TrayNo != int32_t(i)) {
            number = int32_t(i);
            break;
        }
    SortTrays(0);
    PlayBoxSound(soundShowHideTray);
    Trays.push_back(MakeTray(number));
    TBox* tray = Trays.back().get();
    LayoutTrayButtons(true);
    if (target)
        DrawBox(tray, *target, nullptr, 3);
    return tray;
}

// The list is copied because MovePiecesToBox erases these pieces from tray->Pieces while it still
// reads them. StorePositions then records each piece's place relative to the board's client area.
void TBoxes::EmptyTrayOntoBoard(TBox* tray)
{
    if (tray->Pieces.empty() || !Board())
        return;
    // The pieces stay where they lie, now on the board.
    const TPieceList pieces = tray->Pieces;
    MovePiecesToBox(pieces, Board());
    StorePositions(pieces, Board()->ClientRect());
}

void TBoxes::DeleteTray(TBox* tray)
{
    // The search starts after index 0, so the board can never be deleted.
    const auto found = std::find_if(Trays.begin() + (Trays.empty() ? 0 : 1), Trays.end(),
                                    [tray](const auto& box) { return box.get() == tray; });
    if (!tray || found == Trays.end())
        return;
    // Pieces are never lost with their tray.
    EmptyTrayOntoBoard(tray);
    // Bounds and the open state are read before erase destroys the tray; the animation shrinks the
    // old rectangle to its centre point.
    const TRect bounds = tray->BoundsRect();
    const bool wasOpen = tray->Open;
    Trays.erase(found);
    AfterBoxFreed();
    RepaintBoxArea(bounds);
    LayoutTrayButtons(true);
    PlayBoxSound(soundDeleteTray);
    if (TrayOptions.Exploding && wasOpen) {
        const int32_t cx = (bounds.Left + bounds.Right) / 2;
        const int32_t cy = (bounds.Top + bounds.Bottom) / 2;
        AnimateBoxRect(bounds, Rect(cx, cy, cx, cy));
    }
}

// Every tray's order goes up by one and this tray then takes order 1, just above the board's 0 and
// below all others: orders 1,2,3 with the last chosen become 2,3 and 1.
void TBoxes::SendTrayToBack(TBox* tray)
{
    if (!tray || tray->IsBoard())
        return;
    for (size_t i = 1; i < Trays.size(); ++i)
        ++Trays[i]->ZOrder;
    tray->ZOrder = backTrayZOrder;
    ++JigPlayRecord.BoxZCounter;
    SortTrays(0);
    RepaintBoxArea(tray->BoundsRect());
}

// Open is set directly and each button refreshed; the board at index 0 is left alone.
void TBoxes::CloseAllTrays()
{
    for (size_t i = 1; i < Trays.size(); ++i) {
        Trays[i]->Open = false;
        Trays[i]->UpdateButton();
    }
}

void TBoxes::CloseEmptyTrays()
{
    // The trays are collected first, since toggling reorders Trays while this loop would still be
    // indexing it.
    std::vector<TBox*> empty;
    for (size_t i = 1; i < Trays.size(); ++i)
        if (Trays[i]->Open && Trays[i]->Pieces.empty())
            empty.push_back(Trays[i].get());
    for (TBox* tray : empty)
        tray->ToggleOpen();
}

// Tags 0 to 2 take closed trays (all, with pieces, empty), 3 to 5 open trays in the same three
// ways, 6 to 8 every tray in the same three ways. An unknown tag takes none.
std::vector<TBox*> TBoxes::TraysForCommand(int32_t tag) const
{
    std::vector<TBox*> list;
    for (size_t i = 1; i < Trays.size(); ++i) {
        TBox* tray = Trays[i].get();
        const bool used = !tray->Pieces.empty();
        bool taken = false;
        switch (tag) {
        case 0:
            taken = !tray->Open;
            break;
        case 1:
            taken = !tray->Open && used;
            break;
        case 2:
            taken = !tray->Open && !used;
            break;
        case 3:
            taken = tray->Open;
            break;
        case 4:
            taken = tray->Open && used;
            break;
        case 5:
            taken = tray->Open && !used;
            break;
        case 6:
            taken = true;
            break;
        case 7:
            taken = used;
            break;
        case 8:
            taken = !used;
            break;
        default:
            break;
        }
        if (taken)
            list.push_back(tray);
    }
    return list;
}

void TBoxes::TraysMenuCommand(int32_t tag)
{
    std::vector<TBox*> list = TraysForCommand(tag);
    // Open trays are toggled in reverse list order; tags above 5 toggle nothing.
    if (tag >= 3 && tag <= 5)
        std::reverse(list.begin(), list.end());
    else if (tag > 5)
        return;
    // ToggleOpen re-sorts the list; the trays taken stay valid.
    for (TBox* tray : list)
        tray->ToggleOpen();
}

// Mode 0 sorts by z-order, mode 1 by tray number; other modes leave the list as it is. The rotate
// moves the board to the front without changing the others' order.
void TBoxes::SortTrays(int32_t mode)
{
    if (Trays.empty() || (mode != 0 && mode != 1))
        return;
    // Item 0 is the board whatever the orders say: the trays alone are sorted.
    const auto board =
        std::find_if(Trays.begin(), Trays.end(), [](const auto& box) { return box->IsBoard(); });
    if (board != Trays.end())
        std::rotate(Trays.begin(), board, board + 1);
    const auto first = board != Trays.end() ? Trays.begin() + 1 : Trays.begin();
    if (mode == 0)
        std::sort(first, Trays.end(),
                  [](const auto& a, const auto& b) { return CompareBoxZOrder(*a, *b) < 0; });
    else
        std::sort(first, Trays.end(),
                  [](const auto& a, const auto& b) { return CompareBoxNumber(*a, *b) < 0; });
}

void TBoxes::SortAllPieces(int32_t mode)
{
    SortTrays(0);
    for (const auto& box : Trays)
        box->SortPieces(mode);
}

// Scans from the end of the z-sorted list down to index 1, so the topmost open, shown tray
// containing the point wins. Otherwise the board is returned, even for a point outside it.
TBox* TBoxes::TrayAt(int32_t x, int32_t y) const
{
    for (size_t i = Trays.size(); i-- > 1;) {
        const TBox& tray = *Trays[i];
        if (tray.Open && !tray.Hidden && tray.BoundsRect().contains(x, y))
            return Trays[i].get();
    }
    return Board();
}

// An unknown number falls back to the board, so a piece with a stale Box is treated as lying on
// the board.
TBox* TBoxes::TrayByNumber(int32_t n) const
{
    for (const auto& box : Trays)
        if (box->TrayNo == n)
            return box.get();
    return Board();
}

// O(pieces moved + pieces of the source boxes).
void TBoxes::MovePiecesToBox(std::span<TFormPiece* const> list, TBox* box)
{
    if (list.empty() || !box)
        return;
    // Moving pieces are marked by Index in one flag per piece, so each source box is cleaned in a
    // single erase pass instead of a search per piece. Pieces already in the target are skipped,
    // and each source box is listed once.
    std::vector<TFormPiece*> moving;
    std::vector<TBox*> sources;
    std::vector<uint8_t> marked(Pieces.size(), 0);
    for (TFormPiece* piece : list) {
        if (piece->Box == box->TrayNo)
            continue;
        if (piece->Index >= 0 && size_t(piece->Index) < marked.size())
            marked[size_t(piece->Index)] = 1;
        moving.push_back(piece);
        TBox* source = TrayByNumber(piece->Box);
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
    if (moving.empty())
        return;
    for (TBox* source : sources) {
        PieceLayoutChanged();
        std::erase_if(source->Pieces, [&marked](const TFormPiece* piece) {
            return piece->Index >= 0 && size_t(piece->Index) < marked.size() && marked[size_t(piece->Index)];
        });
        // A box's button is refreshed only when it changes between empty and non-empty, on either
        // side of the move.
        if (source->Pieces.empty())
            source->UpdateButton();
    }
    const bool wasEmpty = box->Pieces.empty();
    box->AddPieces(moving);
    if (wasEmpty)
        box->UpdateButton();
}

void TBoxes::SetBoxHidden(TBox* box, bool on)
{
    if (!box)
        return;
    box->SetHidden(on);
    // Hiding a tray hides its pieces too; the board's pieces are never touched.
    if (box->Kind == bkTray && !box->IsBoard())
        for (TFormPiece* piece : box->Pieces)
            piece->Hidden = on;
}

void TBoxes::MoveBoxBy(TBox* box, int32_t dx, int32_t dy)
{
    if (!box || box->IsBoard())
        return;
    // A tray carries its pieces by the same offset and then stores their places against its new
    // client area. A control panel never moves; other kinds move themselves.
    if (box->Kind == bkTray) {
        box->Left += dx;
        box->Top += dy;
        for (TFormPiece* piece : box->Pieces)
            piece->OffsetBy(dx, dy);
        ClampPiecesIntoBox(box);
    } else if (box->Kind != bkCtrlPanel) {
        box->MoveBy(dx, dy);
    }
}

// Stores the pieces' places relative to the box's client area through StorePositions.
void TBoxes::ClampPiecesIntoBox(TBox* box)
{
    StorePositions(box->Pieces, box->ClientRect());
}

void TBoxes::KeepTraysOnDesk()
{
    TBox* board = Board();
    if (!board)
        return;
    // The desk is the board's size placed at the origin. Each tray's rectangle is brought onto it,
    // the tray moved when its corner changed, its bounds set (which may also change its size), and
    // its chunks aligned. The board's chunks are aligned last.
    const TRect desk = Bounds(0, 0, board->Width, board->Height);
    for (size_t i = 1; i < Trays.size(); ++i) {
        TBox* tray = Trays[i].get();
        TRect r = tray->BoundsRect();
        KeepRectOnDesk(r, desk);
        // A tray that stays keeps its pieces' stored places exactly.
        if (r.Left != tray->Left || r.Top != tray->Top)
            MoveBoxBy(tray, r.Left - tray->Left, r.Top - tray->Top);
        tray->SetBoundsRect(r);
        AlignTrayChunks(tray);
    }
    board->SortPieces(psChunk);
    AlignChunks(board->Pieces, board->ClientRect(), TrayOptions.ScaleBoard);
}

void TBoxes::AlignTrayChunks(TBox* tray)
{
    if (!tray || tray->IsBoard())
        return;
    tray->SortPieces(psChunk);
    AlignChunks(tray->Pieces, tray->ClientRect(), TrayOptions.ScaleTray);
}

void TBoxes::ResetCloseButtonHover(int32_t x, int32_t y)
{
    for (size_t i = 1; i < Trays.size(); ++i) {
        TBox* tray = Trays[i].get();
        // Only a close button that is hot and no longer under the point is reset and repainted.
        if (tray->Open && tray->CloseState == closeHot && !tray->IsOverCloseButton(x, y)) {
            tray->CloseState = closeNormal;
            RepaintBoxArea(tray->CloseButtonRect());
        }
    }
}

void TBoxes::LayoutTrayButtons(bool recount)
{
    MainWindowLink& window = mainWindow();
    const QRect bar = window.controlBounds(trayBarName);
    const QRect model = window.controlBounds(modelButtonName);
    const QRect left = window.controlBounds(QStringLiteral("SpeedBoxLeft"));
    // The bar's shape chooses the layout: taller than wide means vertical with up and down arrows,
    // otherwise left and right arrows.
    const bool vertical = bar.height() > bar.width();
    window.setVisible(QStringLiteral("SpeedBoxLeft"), !vertical);
    window.setVisible(QStringLiteral("SpeedBoxRight"), !vertical);
    window.setVisible(QStringLiteral("SpeedBoxUp"), vertical);
    window.setVisible(QStringLiteral("SpeedBoxDown"), vertical);
    int32_t step = 0;
    if (vertical) {
        step = model.height() + trayButtonGapPixels;
        QRect up = window.controlBounds(QStringLiteral("SpeedBoxUp"));
        up.moveTop(left.top());
        window.setControlBounds(QStringLiteral("SpeedBoxUp"), up);
        QRect down = window.controlBounds(QStringLiteral("SpeedBoxDown"));
        // The down arrow sits as far from the bar's bottom as the up arrow sits from its top.
        down.moveTop(bar.height() - down.height() - up.top());
        window.setControlBounds(QStringLiteral("SpeedBoxDown"), down);
        // How many buttons fit: the bar's length less the model's margin at both ends, divided by
        // one button plus gap. A bar 400 wide with the model at left 30 and 24 wide gives step 30
        // and (400 - 60) / 30 = 11.
        if (recount)
            VisibleButtons = (bar.height() - 2 * model.top()) / step;
    } else {
        step = model.width() + trayButtonGapPixels;
        QRect right = window.controlBounds(QStringLiteral("SpeedBoxRight"));
        right.moveLeft(bar.width() - right.width() - left.left());
        window.setControlBounds(QStringLiteral("SpeedBoxRight"), right);
        if (recount)
            VisibleButtons = (bar.width() - 2 * model.left()) / step;
    }
    VisibleButtons = std::max(VisibleButtons, 0);
    bool back = false;
    bool forward = false;
    if (recount) {
        // Buttons are laid out in tray number order; when all trays fit, the first shown button is
        // reset to 1.
        SortTrays(1);
        const int32_t last = int32_t(Trays.size()) - 1;
        uint16_t& first = JigPlayRecord.FirstTrayButton;
        if (last <= VisibleButtons || first < 1)
            first = 1;
        for (int32_t i = 1; i <= last; ++i) {
            const QString name = TrayButtonName(Trays[size_t(i)]->TrayNo);
            const bool shown = first <= i && i < first + VisibleButtons;
            if (shown) {
                QRect r = model;
                if (vertical)
                    r.moveTop(model.top() + (i - first) * step);
                else
                    r.moveLeft(model.left() + (i - first) * step);
                window.setControlBounds(name, r);
            }
            window.setVisible(name, shown);
        }
        SortTrays(0);
        // With 15 trays, 11 slots and first 1: back is off and forward on, since 15 - 11 = 4 is at
        // least 1. Without a recount both arrow pairs are disabled.
        back = last > VisibleButtons && first >= 2;
        forward = last > VisibleButtons && last - VisibleButtons >= first;
    }
    window.setEnabled(QStringLiteral("SpeedBoxLeft"), back);
    window.setEnabled(QStringLiteral("SpeedBoxUp"), back);
    window.setEnabled(QStringLiteral("SpeedBoxRight"), forward);
    window.setEnabled(QStringLiteral("SpeedBoxDown"), forward);
}

void TBoxes::ScrollTrayButtonsBack()
{
    uint16_t& first = JigPlayRecord.FirstTrayButton;
    if (first > 1)
        --first;
    LayoutTrayButtons(true);
}

void TBoxes::ScrollTrayButtonsForward()
{
    uint16_t& first = JigPlayRecord.FirstTrayButton;
    // Forward stops once the last tray fills the last slot: 15 trays (list size 16) and 11 slots
    // let first reach 5 at most, showing trays 5 to 15.
    if (int64_t{first} < int64_t(Trays.size()) - VisibleButtons)
        ++first;
    LayoutTrayButtons(true);
}

void TBoxes::CreateDefaultTrays()
{
    if (Trays.empty())
        return;
    // Needs the board to exist. The configured count is held to 0..99, and new trays are numbered
    // from 1 up.
    const int32_t count = std::clamp(TrayOptions.InitialTrays, 0, maxInitialTrays);
    for (int32_t n = 1; n <= count; ++n) {
        Trays.push_back(MakeTray(n));
        if (TrayOptions.InitialHidden) {
            Trays.back()->Open = false;
            Trays.back()->UpdateButton();
        }
    }
    LayoutTrayButtons(true);
}

std::vector<TTrayRecord> TBoxes::SaveTrays()
{
    std::vector<TTrayRecord> records = TrayRecords();
    // The stored count includes the board, hence the added one; LoadState takes it off again.
    JigPlayRecord.TrayCount = uint16_t(records.size() + 1);
    return records;
}

std::vector<TTrayRecord> TBoxes::TrayRecords() const
{
    // At most maxTrayCount boxes are counted including the board, so there are at most
    // maxTrayCount - 1 records; positions go through the 16-bit clamp.
    const size_t count = std::min<size_t>(Trays.size(), maxTrayCount);
    std::vector<TTrayRecord> records;
    records.reserve(count);
    for (size_t i = 1; i < count; ++i) {
        const TBox& tray = *Trays[i];
        TTrayRecord record;
        record.TrayNo = uint16_t(tray.TrayNo);
        record.Left = toInt16(tray.Left);
        record.Top = toInt16(tray.Top);
        record.Width = tray.Width;
        record.Height = tray.Height;
        record.ZOrder = tray.ZOrder;
        record.Colour = int32_t(tray.Colour);
        record.Open = tray.Open ? 1 : 0;
        record.Name.assign(tray.Name);
        records.push_back(record);
    }
    return records;
}

// One pass over the board's pieces: O(pieces + trays).
void TBoxes::LoadTrays(std::span<const TTrayRecord> records)
{
    TBox* board = Board();
    if (!board)
        return;
    // Making trays takes no place in the z-order: the records carry theirs.
    const uint32_t zCounter = JigPlayRecord.BoxZCounter;
    std::unordered_map<int32_t, TBox*> byNumber;
    byNumber.reserve(records.size());
    for (const TTrayRecord& record : records) {
        // The record is packed: its fields are copied, never bound to a reference.
        const int32_t number = record.TrayNo;
        // The board is never made twice, and a number names one tray.
        if (number == 0 || byNumber.contains(number))
            continue;
        Trays.push_back(MakeTray(number));
        TBox* tray = Trays.back().get();
        // Each side passes through StoredBoxSide with the box minimum and the desk's size.
        tray->SetBoundsRect(Bounds(record.Left, record.Top,
                                   StoredBoxSide(record.Width, boxMinWidthPixels, JigConfig.DeskWidth),
                                   StoredBoxSide(record.Height, boxMinHeightPixels, JigConfig.DeskHeight)));
        // A tray lies above the board (order 0): a lower order would sort it
        // under the board. Sending trays to the back adds to every order.
        const int32_t storedOrder = record.ZOrder;
        tray->ZOrder = std::clamp(storedOrder, backTrayZOrder, maxStoredTrayZOrder);
        tray->Colour = uint32_t(record.Colour);
        tray->Open = record.Open != 0;
        tray->SetName(record.Name.toQString());
        byNumber.emplace(number, tray);
    }
    JigPlayRecord.BoxZCounter = zCounter;
    TPieceList kept;
    kept.reserve(board->Pieces.size());
    // One pass sorts the board's pieces: a piece naming a loaded tray moves to it, and any other
    // piece stays on the board with Box reset to 0.
    for (TFormPiece* piece : board->Pieces) {
        const auto found = piece->Box == 0 ? byNumber.end() : byNumber.find(piece->Box);
        if (found == byNumber.end()) {
            piece->Box = 0;
            kept.push_back(piece);
        } else {
            found->second->Pieces.push_back(piece);
        }
    }
    board->Pieces = std::move(kept);
    PieceLayoutChanged();
    for (size_t i = 1; i < Trays.size(); ++i) {
        TBox* tray = Trays[i].get();
        const TRect client = tray->ClientRect();
        // Tray pieces are marked as not at home and placed from their stored positions relative to
        // the tray's client area.
        for (TFormPiece* piece : tray->Pieces) {
            piece->AtHome = false;
            piece->PlaceFromStored(client);
        }
        tray->UpdateButton();
    }
    LayoutTrayButtons(true);
}

int64_t TBoxes::SaveSize() const
{
    // The box count, board included, is rounded up to a multiple of 10: 13 boxes reserve room for
    // 20 tray records.
    const int64_t trays =
        (int64_t(Trays.size()) + snapshotTrayStep - 1) / snapshotTrayStep * snapshotTrayStep;
    return int64_t(Pieces.size()) * int64_t(sizeof(TPieceUndoRec)) + snapshotRecordsBytes +
           trayRecordSizeBytes * trays;
}

// Piece states come first, then the raw tray records; a short write returns false. SaveTrays also
// updates the tray count in the play record.
bool TBoxes::SaveState(QIODevice& stream)
{
    if (!SavePieceStates(stream))
        return false;
    const std::vector<TTrayRecord> records = SaveTrays();
    const auto bytes = qint64(records.size() * sizeof(TTrayRecord));
    return stream.write(reinterpret_cast<const char*>(records.data()), bytes) == bytes;
}

bool TBoxes::LoadState(QIODevice& stream)
{
    // The tray records are read and checked before anything changes.
    const qint64 start = stream.pos();
    // The record count is the stored box count less the board. The records lie right after the
    // piece states; they are read there and the stream is returned to the start.
    const int32_t count = int32_t(JigPlayRecord.TrayCount) - 1;
    if (count < 0 || count >= maxTrayCount || !stream.seek(start + PieceStatesSize()))
        return false;
    std::vector<TTrayRecord> records(static_cast<size_t>(count));
    const auto bytes = qint64(records.size() * sizeof(TTrayRecord));
    if (stream.read(reinterpret_cast<char*>(records.data()), bytes) != bytes || !stream.seek(start))
        return false;
    for (const TTrayRecord& record : records)
        if (!record.Name.isValid())
            return false;
    // The first shown tray button is kept across the board rebuild and the piece load and put back
    // before the trays are made.
    const uint16_t first = JigPlayRecord.FirstTrayButton;
    InitBoard();
    if (!LoadPieceStates(stream))
        return false;
    JigPlayRecord.FirstTrayButton = first;
    LoadTrays(records);
    // The stream is left past the tray records; board pieces are placed relative to the board's
    // client area.
    stream.seek(start + PieceStatesSize() + bytes);
    for (TFormPiece* piece : Board()->Pieces)
        piece->PlaceFromStored(Board()->ClientRect());
    return true;
}

void TBoxes::ReplaceTrayColor(uint32_t oldColour, uint32_t newColour)
{
    // Only trays whose colour equals the old one follow the change; a tray given its own colour
    // keeps it.
    for (size_t i = 1; i < Trays.size(); ++i)
        if (Trays[i]->Colour == oldColour)
            Trays[i]->Colour = newColour;
}

// ---------------------------------------------------------------------------
// What a box asks of the board object; the drawing levels above fill these in.

void TBoxes::RepaintBoxArea(const TRect&) {}

void TBoxes::AnimateBoxRect(const TRect&, const TRect&) {}

void TBoxes::PlayBoxSound(int32_t event)
{
    mainWindow().playSoundEvent(event, false);
}

void TBoxes::DrawBox(TBox* box, TMyBitmap& target, const TRect* clip, int32_t mode)
{
    // Closed boxes draw nothing. The board draws only its pieces, limited by the clip alone; a
    // tray draws its frame, then its pieces within client area, target and clip together.
    if (!box || !box->Open)
        return;
    if (box->IsBoard()) {
        DrawPieceList(box->Pieces, target, clip, box->PieceIndex);
        return;
    }
    if (box->Hidden)
        return;
    box->Draw(target, clip, mode);
    TRect inside = IntersectRect(box->ClientRect(), target.GetClientRect());
    if (clip)
        inside = IntersectRect(inside, *clip);
    if (!inside.isEmpty())
        DrawPieceList(box->Pieces, target, &inside, box->PieceIndex);
}

void TBoxes::DrawAllBoxes(TMyBitmap& target, const TRect* clip)
{
    // Draws in list order, so with the list in z-order, as SortTrays(0) leaves it, higher trays
    // paint over lower ones.
    for (const auto& box : Trays)
        DrawBox(box.get(), target, clip, 3);
}

// The areas are those DrawBox draws each box's pieces in.
void TBoxes::MakeDrawingsInSight(const TMyBitmap& target) const
{
    for (const auto& box : Trays) {
        if (!box->Open || (!box->IsBoard() && box->Hidden))
            continue;
        const TRect area = box->IsBoard() ? target.GetClientRect()
                                          : IntersectRect(box->ClientRect(), target.GetClientRect());
        TPieces::MakeDrawingsInSight(box->Pieces, area);
    }
}

void TBoxes::TrayButtonMenu(TBox*, TPoint boardPoint)
{
    mainWindow().popupMenu(QStringLiteral("PopupTray"), QPoint(boardPoint.X, boardPoint.Y));
}
