// The board object's tray commands: new, delete, send to back, rename,
// colour and emptying a tray.
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/Jigsaw.h"
#include "engine/Undo.h"

#include <algorithm>

namespace {

constexpr uint32_t whiteColour = 0xFFFFFF;

} // namespace

QString TJigsaw::TrayDeleteQuestion(const TBox& tray)
{
    return QStringLiteral("Tray %1 contains pieces which will be\nplaced on the background.\n\n"
                          "Ok to delete this tray?")
        .arg(tray.TrayNo);
}

TBox* TJigsaw::NewTray()
{
    TBox* tray = AddTray(BoardBitmap.get());
    // If AddTray fails, nothing is repainted or animated, and the caller gets null.
    if (!tray)
        return nullptr;
    RepaintBoxArea(tray->BoundsRect());
    // When Exploding is set, the new tray animates from its button rectangle out to its full
    // bounds.
    if (TrayOptions.Exploding)
        AnimateBoxRect(tray->ButtonRect(), tray->BoundsRect());
    mainWindow().updateBoardNow();
    return tray;
}

void TJigsaw::DeleteCurrentTray(const TTrayAsker& ask)
{
    TBox* tray = CurrentTray;
    // The board itself is never deleted. Nothing happens while CanFreeBoxes refuses.
    if (!tray || tray->IsBoard() || !CanFreeBoxes())
        return;
    // Empty trays, or any tray when no asker is given, are deleted without a question. Answering
    // Cancel or No keeps the tray.
    if (!tray->Pieces.empty() && ask) {
        const TTrayDeleteAnswer answer = ask(*tray, false);
        if (answer == TTrayDeleteAnswer::Cancel || answer == TTrayDeleteAnswer::No)
            return;
    }
    DeleteTray(tray);
}

void TJigsaw::DeleteTrays(std::vector<TBox*> list, const TTrayAsker& ask)
{
    // Never while the mouse holds pieces or a box, or an animation runs.
    if (!CanFreeBoxes())
        return;
    std::vector<TBox*> doomed;
    bool asking = true;
    // Trays are asked about from the end of the list backwards. Cancel stops the loop, but trays
    // already collected are still deleted. All stops asking, and every remaining tray goes without
    // a question.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TBox* tray = *it;
        if (tray->Pieces.empty() || !asking || !ask) {
            doomed.push_back(tray);
            continue;
        }
        const TTrayDeleteAnswer answer = ask(*tray, true);
        if (answer == TTrayDeleteAnswer::Cancel)
            break;
        if (answer == TTrayDeleteAnswer::No)
            continue;
        if (answer == TTrayDeleteAnswer::All)
            asking = false;
        doomed.push_back(tray);
    }
    // Trays are looked up by number: each deletion frees a box.
    std::vector<int32_t> numbers;
    for (TBox* tray : doomed)
        numbers.push_back(tray->TrayNo);
    // One undo step for the trays that go, as for a single tray; none when
    // the player kept them all.
    if (!numbers.empty())
        UndoHistory.Add(UTray);
    for (int32_t n : numbers) {
        // Each number is looked up again. A number that no longer finds a tray, or that finds the
        // board, is skipped.
        TBox* tray = TrayByNumber(n);
        if (tray && !tray->IsBoard())
            DeleteTray(tray);
    }
}

void TJigsaw::TraysMenuCommand(int32_t tag, const TTrayAsker& ask)
{
    // Tags 6 to 8 go through the asking, multi-tray deletion. Every other tag is handled by the
    // base class.
    if (tag >= 6 && tag <= 8)
        DeleteTrays(TraysForCommand(tag), ask);
    else
        TBoxes::TraysMenuCommand(tag);
}

void TJigsaw::SetCurrentTray(TBox* tray)
{
    CurrentTray = tray;
    // Current and action tray are set together, so later commands act on the same tray.
    ActionTray = tray;
}

void TJigsaw::TrayToBack()
{
    SendTrayToBack(CurrentTray);
}

void TJigsaw::RenameTray(const QString& name)
{
    TBox* tray = CurrentTray;
    if (!tray || tray->IsBoard())
        return;
    tray->SetName(name);
    RepaintBoxArea(tray->BoundsRect());
}

QString TJigsaw::TrayName() const
{
    const TBox* tray = CurrentTray;
    return tray ? tray->GetName() : QString();
}

void TJigsaw::TrayColorCommand(int32_t item, uint32_t customColour)
{
    TBox* tray = CurrentTray;
    if (!tray || tray->IsBoard())
        return;
    switch (item) {
    case 0:
        tray->Colour = customColour;
        break;
    case 1:
        tray->Colour = ContrastColor(false);
        break;
    case 2:
        tray->Colour = ContrastColor(true);
        break;
    case 3:
        tray->Colour = BoardColor();
        break;
    default:
        return;
    }
    RepaintBoxArea(tray->BoundsRect());
}

uint32_t TJigsaw::ContrastColor(bool invert) const
{
    // Only the low 24 bits of the picture colour are used. Inverting subtracts from white, so
    // 0x203040 becomes 0xDFCFBF.
    const uint32_t colour = PictureColour & whiteColour;
    return invert ? whiteColour - colour : colour;
}

void TJigsaw::DropTrayContents()
{
    TBox* tray = CurrentTray;
    if (!tray || tray->IsBoard() || !Board())
        return;
    // The list is taken as a copy, so StorePositions receives the same pieces MovePiecesToBox
    // moved, whatever the move does to the tray's own list.
    const TPieceList pieces = tray->Pieces;
    MovePiecesToBox(pieces, Board());
    StorePositions(pieces, Board()->ClientRect());
    // The drag state is reset before the tray is toggled, so no drag survives the emptied tray.
    DragState = dsIdle;
    tray->ToggleOpen();
}

void TJigsaw::TrayButtonMenu(TBox* tray, TPoint boardPoint)
{
    // The menu's commands act on this tray, as after a right press on the tray itself.
    SetCurrentTray(tray);
    HitBox = tray;
    PressBox = tray;
    TBoxes::TrayButtonMenu(tray, boardPoint);
}

void TJigsaw::AfterBoxFreed()
{
    TMove::AfterBoxFreed();
    // The base handling runs first. Then both tray references are relinked against this board
    // object.
    CurrentTray.Relink(*this);
    ActionTray.Relink(*this);
}
