// The play commands that the window handles itself: the tray commands with
// their undo steps, the colour choices of the board and the trays, the ghost
// strength buttons and the colour menus' check marks.
#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/TrayDlg.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "core/Config.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Undo.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

// Colour choices, the Tag of the four items of every colour menu.
enum TColourChoice : int { ccCustom = 0, ccMatching = 1, ccContrasting = 2, ccDefault = 3 };
// Each of red, green and blue within this much counts as the same colour.
constexpr int32_t ColourTolerance = 2;
constexpr int MinGhostLevel = 1;
constexpr int MaxGhostLevel = 10;

// The board object while a jigsaw is played and the board is ready.
TJigsaw* playBoard(const TMainForm& form)
{
    return form.BoardReady && JigsawObj && JigsawObj->IsPlaying() ? JigsawObj.get() : nullptr;
}

// The board in play when no animation holds its boxes.
TJigsaw* idleBoard(const TMainForm& form)
{
    TJigsaw* board = playBoard(form);
    return board && !board->Busy ? board : nullptr;
}

// The tray the tray menus act on, when the board may change its boxes now.
TBox* currentTray(const TMainForm& form)
{
    TJigsaw* board = playBoard(form);
    if (!board || !board->CanFreeBoxes())
        return nullptr;
    TBox* tray = board->CurrentTray;
    return tray && !tray->IsBoard() ? tray : nullptr;
}

TTrayDeleteAnswer askTrayDelete(const TBox& tray, bool withAll)
{
    const QMessageBox::StandardButtons buttons =
        withAll ? QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel
                : QMessageBox::Ok | QMessageBox::Cancel;
    switch (MessageDlg(TJigsaw::TrayDeleteQuestion(tray), QMessageBox::Warning, buttons)) {
    case QMessageBox::Ok:
    case QMessageBox::Yes:
        return TTrayDeleteAnswer::Yes;
    case QMessageBox::YesToAll:
        return TTrayDeleteAnswer::All;
    case QMessageBox::No:
        return TTrayDeleteAnswer::No;
    default:
        return TTrayDeleteAnswer::Cancel;
    }
}

// The board's menus (the tool bar's colour menu and the board menu's submenu)
// set the board colour; the others belong to a tray.
bool isBoardColourMenu(const QAction& item)
{
    const auto* menu = qobject_cast<const QMenu*>(item.parent());
    return menu && (menu->objectName() == QLatin1String("ColorPopup") ||
                    menu->objectName() == QLatin1String("BoardColor"));
}

void applyTrayColour(TMainForm& form, TJigsaw& board, int choice)
{
    uint32_t colour = board.TrayOptions.TrayColour;
    if (choice == ccCustom && !ColorDialog1::Execute(&form, colour))
        return;
    board.TrayColorCommand(choice, colour);
}

void applyBoardColour(TMainForm& form, TJigsaw& board, int choice)
{
    const uint32_t old = JigConfig.BackColor;
    uint32_t colour = old;
    switch (choice) {
    case ccCustom:
        if (!ColorDialog1::Execute(&form, colour))
            return;
        break;
    case ccMatching:
        colour = board.ContrastColor(false);
        break;
    case ccContrasting:
        colour = board.ContrastColor(true);
        break;
    case ccDefault:
        colour = board.BoardColor();
        break;
    default:
        return;
    }
    JigConfig.BackColor = colour;
    board.TrayColorChanged(old, colour);
    board.SetBoardSize(form.PaintBox1->width(), form.PaintBox1->height());
    form.PaintBox1->update();
}

// Checks the item of the colour menu that describes colour.
void checkColourItem(const QMenu* menu, uint32_t colour, const TJigsaw& board)
{
    if (!menu)
        return;
    const int choice =
        MenuCommands::ColourChoiceFor(colour, board.ContrastColor(false), board.ContrastColor(true));
    for (QAction* item : menu->actions())
        if (item->isCheckable())
            item->setChecked(ControlTag(item) == choice);
}

} // namespace

namespace MenuCommands {

int ColourChoiceFor(uint32_t colour, uint32_t matching, uint32_t contrasting)
{
    if (ColorsClose(colour, matching, ColourTolerance))
        return ccMatching;
    if (ColorsClose(colour, contrasting, ColourTolerance))
        return ccContrasting;
    return ccCustom;
}

void SortByShapeClick(TMainForm&, QAction&)
{
    // The toolkit has toggled the check mark, which the arrange commands read.
}

void SortByColorClick(TMainForm&, QAction&)
{
    // As SortByShapeClick.
}

void MoveGhostClick(TMainForm& form, QAction&)
{
    TJigsaw* board = playBoard(form);
    if (!board || !JigConfig.GhostPicture || !board->CanFreeBoxes())
        return;
    board->BeginGhostMove();
    // With "Click to hold" the ghost follows the pointer until the next click.
    if (OptionsStore.Bool(TSetting::LeftHold))
        board->ClickCarry = true;
}

void NewTrayClick(TMainForm& form, QAction&)
{
    if (TJigsaw* board = idleBoard(form))
        board->NewTray();
}

void TraysMenuClick(TMainForm& form, QAction& item)
{
    if (TJigsaw* board = idleBoard(form))
        board->TraysMenuCommand(ControlTag(&item), askTrayDelete);
}

void TrayDeleteClick(TMainForm& form, QAction&)
{
    TBox* tray = currentTray(form);
    if (!tray)
        return;
    // The undo step is recorded just before the tray goes, never for a
    // deletion the player cancels.
    bool recorded = false;
    const auto record = [&recorded] {
        if (!recorded)
            UndoHistory.Add(UTray);
        recorded = true;
    };
    if (tray->Pieces.empty())
        record();
    JigsawObj->DeleteCurrentTray([&record](const TBox& asked, bool withAll) {
        const TTrayDeleteAnswer answer = askTrayDelete(asked, withAll);
        if (answer == TTrayDeleteAnswer::Yes || answer == TTrayDeleteAnswer::All)
            record();
        return answer;
    });
}

void TraySelectAllClick(TMainForm& form, QAction&)
{
    if (currentTray(form))
        JigsawObj->SelectTrayPieces();
}

void TrayToBackClick(TMainForm& form, QAction&)
{
    if (TJigsaw* board = idleBoard(form))
        board->TrayToBack();
}

void TrayDropClick(TMainForm& form, QAction&)
{
    const TBox* tray = currentTray(form);
    if (!tray || tray->Pieces.empty())
        return;
    UndoHistory.Add(UTray);
    JigsawObj->DropTrayContents();
}

void TrayGetClick(TMainForm& form, QAction& item)
{
    if (!currentTray(form))
        return;
    UndoHistory.Add(UTray);
    JigsawObj->GetPiecesIntoTray(ControlTag(&item));
}

void TrayRenameClick(TMainForm& form, QAction&)
{
    if (!currentTray(form))
        return;
    TTrayDlg dialog(&form);
    dialog.Descrip()->setText(JigsawObj->TrayName());
    JigsawObj->DragState = dsModal;
    const bool ok = ExecDialog(dialog) == QDialog::Accepted;
    // The board may have been left while the dialog was open.
    if (!JigsawObj)
        return;
    if (ok)
        JigsawObj->RenameTray(dialog.Descrip()->text());
    JigsawObj->DragState = dsIdle;
}

void ColorChoiceClick(TMainForm& form, QAction& item)
{
    TJigsaw* board = playBoard(form);
    if (!board)
        return;
    const int choice = ControlTag(&item);
    if (isBoardColourMenu(item))
        applyBoardColour(form, *board, choice);
    else
        applyTrayColour(form, *board, choice);
}

void SavePieceClick(TMainForm& form, QAction&)
{
    TJigsaw* board = playBoard(form);
    if (board && board->HitPiece && !board->ExportPiecePng(*board->HitPiece))
        ShowMessage(QStringLiteral("The picture of the piece could not be saved."));
}

void SpeedColorClick(TMainForm& form, QToolButton& button)
{
    if (QMenu* menu = form.Menu(QStringLiteral("ColorPopup")))
        menu->popup(button.mapToGlobal(QPoint(button.width() / 2, button.height() / 2)));
}

void GhostBtnChange(TMainForm& form, QToolButton& button)
{
    if (form.isChecked(QStringLiteral("Mystery")) ||
        (JigsawObj && JigsawObj->IsPlaying() && TJigsaw::IsMystery(JigHeader)))
        return;
    if (!form.isChecked(QStringLiteral("Ghostpicture"))) {
        form.setChecked(QStringLiteral("Ghostpicture"), true);
        form.PaintBox1->update();
        return;
    }
    const int step = button.objectName() == QLatin1String("SpeedGhostOn") ? 1 : -1;
    const int level = form.GhostLevel + step;
    form.UpdateGhostButtons(level);
    if (level == form.GhostLevel)
        return;
    form.GhostLevel = level;
    // In play the board blends the ghost again at its new strength; the
    // blend is made here, outside painting.
    if (JigsawObj && JigsawObj->IsPlaying())
        JigsawObj->SyncPlaySettings();
    else
        JigConfig.GhostLevel = std::clamp(level, MinGhostLevel, MaxGhostLevel);
    form.PaintBox1->update();
}

void ColorPopupPopup(TMainForm& form, QMenu& menu)
{
    if (TJigsaw* board = playBoard(form))
        checkColourItem(&menu, JigConfig.BackColor, *board);
}

void PopupTrayPopup(TMainForm& form, QMenu&)
{
    TJigsaw* board = playBoard(form);
    if (!board)
        return;
    // The press that opened the menu made its tray the current one.
    if (const TBox* tray = board->CurrentTray; tray && !tray->IsBoard())
        checkColourItem(form.Menu(QStringLiteral("TrayColor")), tray->Colour, *board);
}

void PopupTrayIconPopup(TMainForm& form, QMenu&)
{
    TJigsaw* board = playBoard(form);
    if (!board)
        return;
    if (const TBox* tray = board->CurrentTray; tray && !tray->IsBoard())
        checkColourItem(form.Menu(QStringLiteral("TrayColor1")), tray->Colour, *board);
}

} // namespace MenuCommands

void TMainForm::ConnectPopupMenus()
{
    struct TPopupHandler {
        const char* menu;
        void (*handler)(TMainForm& form, QMenu& menu);
    };
    static constexpr TPopupHandler popups[] = {{"ColorPopup", MenuCommands::ColorPopupPopup},
                                               {"BoardColor", MenuCommands::ColorPopupPopup},
                                               {"PopupTray", MenuCommands::PopupTrayPopup},
                                               {"PopupTrayIcon", MenuCommands::PopupTrayIconPopup}};
    for (const TPopupHandler& popup : popups) {
        QMenu* menu = Menu(QString::fromLatin1(popup.menu));
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu, handler = popup.handler] { handler(*this, *menu); });
    }
}
