#pragma once

#include <cstdint>

class QAction;
class QMenu;
class QToolButton;
class TMainForm;

// The commands of the main window's menu items and tool-bar buttons. Each
// takes the window and the item or button chosen (the command's sender); the
// menu table and the tool-bar table name them beside their items.
//
// A check item is checked or unchecked by the toolkit before its command
// runs: a command that "toggles" its item reads the new check mark and never
// toggles it again.
using TItemHandler = void (*)(TMainForm& form, QAction& item);
using TButtonHandler = void (*)(TMainForm& form, QToolButton& button);

namespace MenuCommands {

// --- Shell commands (MainShell.cpp).
void FileExitClick(TMainForm& form, QAction& item);
// Tool bar, Status bar, Tray bar: the bar shows exactly while its item is checked.
void ToolbarClick(TMainForm& form, QAction& item);
void StatusbarClick(TMainForm& form, QAction& item);
void TraybarClick(TMainForm& form, QAction& item);
void HelpSearchItemClick(TMainForm& form, QAction& item);
void WhatsNewClick(TMainForm& form, QAction& item);
void HelpFAQClick(TMainForm& form, QAction& item);
// The product web site, and its page of more jigsaws, after a Yes.
void WebLinkClick(TMainForm& form, QAction& item);
void JigSearchClick(TMainForm& form, QAction& item);

// --- View switches of the menus (MainViewSwitches.cpp).
void GhostpictureClick(TMainForm& form, QAction& item);
// The picture window follows its item in play; the zoom window shows the
// picture on the whole monitor. Neither shows a mystery-locked picture
// before the jigsaw is solved.
void PictureClick(TMainForm& form, QAction& item);
void ZoomPictureClick(TMainForm& form, QAction& item);
// The loupe window or the lens, as the preferences choose, follows its item in play.
void LoupeClick(TMainForm& form, QAction& item);
void OutlinesClick(TMainForm& form, QAction& item);
void ShowTimerClick(TMainForm& form, QAction& item);
void ShowNumClick(TMainForm& form, QAction& item);
void SoundClick(TMainForm& form, QAction& item);
void MysteryClick(TMainForm& form, QAction& item);

// --- Play menu and tray commands (MainPlayMenu.cpp).
// The arrange commands read the check mark; nothing else happens.
void SortByShapeClick(TMainForm& form, QAction& item);
void SortByColorClick(TMainForm& form, QAction& item);
// The ghost picture follows the pointer until the next release (or click).
void MoveGhostClick(TMainForm& form, QAction& item);
void NewTrayClick(TMainForm& form, QAction& item);
// The nine items of the Trays submenus, by their Tag (0 to 8).
void TraysMenuClick(TMainForm& form, QAction& item);
void TrayDeleteClick(TMainForm& form, QAction& item);
void TraySelectAllClick(TMainForm& form, QAction& item);
void TrayToBackClick(TMainForm& form, QAction& item);
void TrayDropClick(TMainForm& form, QAction& item);
// TrayGetAll, TrayGetEdge, TrayGetMiddle, TrayGetFun: the filter is the item's Tag (1 to 4).
void TrayGetClick(TMainForm& form, QAction& item);
void TrayRenameClick(TMainForm& form, QAction& item);
// Custom, Matching, Contrasting and Default of every colour menu: the
// choice is the item's Tag (0 to 3).
void ColorChoiceClick(TMainForm& form, QAction& item);
void SavePieceClick(TMainForm& form, QAction& item);
// Developer mode: the jigsaw in play as the screensaver viewer's gift file.
void FileSaveSaverItemClick(TMainForm& form, QAction& item);

// Tool-bar buttons with a command of their own.
void SpeedColorClick(TMainForm& form, QToolButton& button);
void GhostBtnChange(TMainForm& form, QToolButton& button);

// The pop-up menus' opening: each checks the colour item that describes
// the current colour.
void ColorPopupPopup(TMainForm& form, QMenu& menu);
void PopupTrayPopup(TMainForm& form, QMenu& menu);
void PopupTrayIconPopup(TMainForm& form, QMenu& menu);

// The colour choice (0 Custom, 1 Matching, 2 Contrasting, 3 Default) that
// describes a colour: Matching or Contrasting when each channel is within 2
// of that colour, else Custom. Toolkit colours ($00BBGGRR).
int ColourChoiceFor(uint32_t colour, uint32_t matching, uint32_t contrasting);

// --- News (MainNews.cpp): "Check for program updates..." and the notice
// button open the news dialog.
void ChkUpdateClick(TMainForm& form, QAction& item);
void ConnectNewsButton(TMainForm& form);

// --- Mailbox (MainMailbox.cpp): "Check my jigsaw mailbox..." and the notice
// button open the mailbox dialog (or the login dialog without an identity);
// the jigsaw pop-up's "Send jigsaw..." opens the send dialog.
void ChkMailboxClick(TMainForm& form, QAction& item);
void ConnectMailboxButton(TMainForm& form);

} // namespace MenuCommands
