// The main window's menu bar and pop-up menus, built from one table: names,
// captions, short-cuts, order and the state of every item after start-up.
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/LockHints.h"
#include "core/Util.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <span>

namespace {

using namespace MenuCommands;

// Bit flags joined with | in a row's flags; buildItems tests each on its own, so any mix works,
// e.g. Check | Checked gives an item that starts ticked, and Hidden | NotHere one that starts
// hidden and is also marked with NotOnPlatformProperty.
enum TItemFlag : unsigned {
    None = 0,
    Check = 1 << 0,    // a check item
    Radio = 1 << 1,    // a radio item; consecutive radio items of a menu form one group
    Checked = 1 << 2,  // checked at start
    Hidden = 1 << 3,   // hidden at start
    Disabled = 1 << 4, // disabled at start
    // Its command is connected by another part of the window (the opening
    // screen, the board's play commands, cheats, undo); until one is, the
    // item stays disabled.
    Elsewhere = 1 << 5,
    // No meaning on this platform: hidden for good, never dead.
    NotHere = 1 << 6,
};

// One row: the level (0 a menu of the bar or a pop-up menu, 1 its items, 2 the
// items of a submenu), the name, the caption ("-" for a separator), the Ctrl
// short-cut, the standard command it stands for (whose other platform keys
// are added), flags, Tag, the command and, for an item whose dialog is still
// to come, why it stays disabled. A row followed by rows of a deeper level
// is a submenu.
struct TMenuRow {
    int level;
    const char* name;
    const char* caption;
    // Leave empty for no short-cut: short-cuts are set only when this is non-empty, so a standard
    // key alone gives the item no keys.
    QKeyCombination key = {};
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    unsigned flags = None;
    // Stored through SetControlTag on the item, or on the QMenu for a row that opens a submenu;
    // rows sharing one handler are told apart by it, such as the tray rows of TraysMenuClick with
    // 0 to 8.
    int tag = 0;
    // Null connects no command here; Elsewhere rows rely on other parts of the window to connect
    // one.
    TItemHandler handler = nullptr;
    // When set, the item is locked with this text as it is built, and MenuItemReason returns it by
    // name.
    const char* reason = nullptr;
};

// Joins Ctrl and the key into one QKeyCombination usable in the constant tables; Qt maps Ctrl to
// the Command key on macOS.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

// As ctrl with Shift added; Redo uses it for Ctrl+Shift+Z.
constexpr QKeyCombination ctrlShift(Qt::Key key)
{
    return Qt::CTRL | Qt::SHIFT | key;
}

// Why items stay disabled until their windows exist.

const TMenuRow MainMenuRows[] = {
    {0, "FileMenu", "&File"},
    {1, "OpenItem", "Open...", ctrl(Qt::Key_O), QKeySequence::Open, Elsewhere},
    {1, "FileSaveGiftItem", "Save As &Gift...", {}, {}, Hidden | NotHere},
    {1, "FileSaveSaverItem", "Save As Screensaver", {}, {}, Hidden, 0, FileSaveSaverItemClick},
    {1, "FileBreak", "-"},
    {1, "FilePrintItem", "&Print", {}, {}, Hidden | NotHere},
    {1, "FilePrintSetupItem", "P&rinter Setup...", {}, {}, Hidden | NotHere},
    {1, "MRUBreak", "-", {}, {}, Hidden},
    {1, "MRU1", "&1", {}, {}, Hidden | Elsewhere},
    {1, "MRU2", "&2", {}, {}, Hidden | Elsewhere},
    {1, "MRU3", "&3", {}, {}, Hidden | Elsewhere},
    {1, "MRU4", "&4", {}, {}, Hidden | Elsewhere},
    {1, "MRU5", "&5", {}, {}, Hidden | Elsewhere},
    {1, "MRU6", "&6", {}, {}, Hidden | Elsewhere},
    {1, "MRU7", "&7", {}, {}, Hidden | Elsewhere},
    {1, "MRU8", "&8", {}, {}, Hidden | Elsewhere},
    {1, "ExitBreak", "-"},
    {1, "FileExitItem", "E&xit", ctrl(Qt::Key_Q), QKeySequence::Quit, None, 0, FileExitClick},

    {0, "ViewMenu", "&View"},
    {1, "Toolbar", "&Tool bar", {}, {}, Check | Checked, 0, ToolbarClick},
    {1, "Statusbar", "&Status bar", {}, {}, Check | Checked, 0, StatusbarClick},
    {1, "Traybar", "T&ray bar", {}, {}, Check | Checked, 0, TraybarClick},
    {1, "N2", "-"},
    {1, "Picture", "&Picture", ctrl(Qt::Key_P), {}, Check, 0, PictureClick},
    {1, "Loupe", "&Loupe", ctrl(Qt::Key_L), {}, Check, 0, LoupeClick},
    {1, "Ghostpicture", "&Ghost picture", ctrl(Qt::Key_G), {}, Check | Checked, 0, GhostpictureClick},
    {1, "Zoompicture", "&Zoom picture", ctrl(Qt::Key_B), {}, Disabled, 0, ZoomPictureClick},

    {0, "ToolsMenu", "&Tools"},
    {1, "ArrangeAtEdge", "Arrange at &Edge", {}, {}, Disabled | Elsewhere},
    {1, "ArrangeInGrid", "Arrange in &Grid", {}, {}, Disabled | Elsewhere},
    {1, "Disarrange", "&Disarrange", {}, {}, Disabled | Elsewhere},
    {1, "N3", "-"},
    {1, "PieceSize", "&Piece Size...", {}, {}, Disabled | Elsewhere},
    {1, "Timelimit", "&Time limit...", {}, {}, Disabled | Elsewhere},
    {1, "N4", "-"},
    {1, "UndoItem", "&Undo", ctrl(Qt::Key_Z), QKeySequence::Undo, Disabled | Elsewhere},
    {1, "RedoItem", "&Redo", ctrlShift(Qt::Key_Z), QKeySequence::Redo, Disabled | Elsewhere},
    {1, "N5", "-"},
    {1, "DemoItem", "&Demo...", {}, {}, Elsewhere},
    {1, "MoreTips", "&Jigsaw tips...", {}, {}, Elsewhere},
    {1, "Screensaver", "&Screensaver...", {}, {}, Hidden | NotHere},
    {1, "Wallpaper", "&Wallpaper...", {}, {}, Hidden | NotHere},
    {1, "Restart1", "Re&start...", {}, {}, Hidden | NotHere},
    {1, "N25", "-"},
    {1, "Reinstall", "Reinstall jigsaws...", {}, {}, Elsewhere},
    {1, "Import", "Import jigsaws...", {}, {}, Hidden | Elsewhere},
    // The application menu's Preferences item: this platform has no such menu,
    // and Options holds the same command.
    {1, "AppSep1Cmd", "-", {}, {}, Hidden},
    {1, "AppPrefCmd", "Preferences...", {}, {}, Hidden},

    {0, "TraysMenu", "T&rays"},
    {1, "NewTray", "&New Tray", {}, {}, Disabled, 0, NewTrayClick},
    {1, "N6", "-"},
    {1, "ShowTrays", "&Show Trays", {}, {}, Disabled},
    {2, "ShowAllTrays", "Show &All Trays", {}, {}, None, 0, TraysMenuClick},
    {2, "ShowUsedTrays", "Show &Used Trays", {}, {}, None, 1, TraysMenuClick},
    {2, "ShowEmptyTrays", "Show &Empty Trays", {}, {}, None, 2, TraysMenuClick},
    {1, "HideTrays", "&Hide Trays", {}, {}, Disabled},
    {2, "HideAllTrays", "Hide &All Trays", {}, {}, None, 3, TraysMenuClick},
    {2, "HideUsedTrays", "Hide &Used Trays", {}, {}, None, 4, TraysMenuClick},
    {2, "HideEmptyTrays", "Hide &Empty Trays", {}, {}, None, 5, TraysMenuClick},
    {1, "DeleteTrays", "&Delete Trays", {}, {}, Disabled},
    {2, "DeleteAllTrays", "Delete &All Trays", {}, {}, None, 6, TraysMenuClick},
    {2, "DeleteUsedTrays", "Delete &Used Trays", {}, {}, None, 7, TraysMenuClick},
    {2, "DeleteEmptyTrays", "Delete &Empty Trays", {}, {}, None, 8, TraysMenuClick},

    {0, "OptionsMenu", "&Options"},
    {1, "Music", "Music", {}, {}, Check | Hidden | NotHere},
    {1, "Sound", "&Sound", {}, {}, Check | Checked, 0, SoundClick},
    {1, "N7", "-"},
    {1, "Outlines", "&Outlines", {}, {}, None, 2},
    {2, "OutlineNone", "&None", {}, {}, Radio, 0, OutlinesClick},
    {2, "OutlineFoil", "&Foil", {}, {}, Radio, 0, OutlinesClick},
    {2, "OutlinePaper", "&Paper", {}, {}, Radio | Checked, 0, OutlinesClick},
    {2, "OutlineCard", "&Card", {}, {}, Radio, 0, OutlinesClick},
    {2, "OutlineWood", "&Wood", {}, {}, Radio, 0, OutlinesClick},
    {2, "N8", "-"},
    {2, "AntiAlias", "&Smooth", {}, {}, Check | Checked | Elsewhere},
    {2, "AutoOutline", "&Auto hide", {}, {}, Check | Elsewhere},
    {1, "Shadows", "Sha&dows", {}, {}, Check | Checked | Elsewhere},
    {1, "N9", "-"},
    {1, "SortByShape", "Sort by S&hape", {}, {}, Check | Checked, 0, SortByShapeClick},
    {1, "SortByColor", "Sort by &Color", {}, {}, Check | Checked, 0, SortByColorClick},
    {1, "N10", "-"},
    {1, "ShowTimer", "&Timer display", {}, {}, Check | Checked, 0, ShowTimerClick},
    {1, "ShowNum", "&Number display", {}, {}, Check | Checked, 0, ShowNumClick},
    {1, "N11", "-"},
    {1, "Rotation", "&Rotating Pieces", {}, {}, Check | Elsewhere},
    {1, "Mystery", "M&ystery Mode", {}, {}, Check, 0, MysteryClick},
    {1, "N12", "-"},
    {1, "AdvOptions", "&Preferences...", ctrl(Qt::Key_Comma), {}, None, 0, nullptr},

    {0, "CheatMenu", "&Cheat"},
    {1, "AllowCheating", "Allow &Cheating", {}, {}, Check | Checked | Elsewhere},
    {1, "N13", "-"},
    {1, "Hint1", "&Hint!", ctrlShift(Qt::Key_H), {}, Disabled | Elsewhere},
    {1, "RightWayUp1", "&Right Way Up!", {}, {}, Disabled | Elsewhere},
    {1, "Solve2", "&Auto-Solve!", {}, {}, Disabled | Elsewhere},

    {0, "InternetMenu", "&Internet"},
    {1, "WebLink", "Visit", {}, {}, None, 0, WebLinkClick},
    {1, "JigSearch", "&Search for more jigsaws...", {}, {}, None, 0, JigSearchClick},
    {1, "N14", "-"},
    {1, "ChkUpdate", "&Check for program updates...", {}, {}, None, 0, ChkUpdateClick},
    {1, "ChkMailbox", "Check my jigsaw &mailbox...", {}, {}, None, 0, ChkMailboxClick},

    {0, "HelpMenu", "&Help"},
    {1, "HelpSearchItem", "&Help Contents", {}, {}, None, 0, HelpSearchItemClick},
    {1, "WhatsNewItem", "&What's New?", {}, {}, Hidden, 0, WhatsNewClick},
    {1, "HelpFAQ", "&Frequently Asked Questions", {}, {}, None, 0, HelpFAQClick},
    {1, "HelpQuickItem", "&Quick Help!", {}, {}, Elsewhere},
    {1, "N20", "-", {}, {}, Hidden},
    {1, "HelpAboutJigItem", "About this &Jigsaw...", {}, {}, Hidden | Elsewhere},
    {1, "HelpAboutItem", "&About...", {}, {}, Hidden | NotHere},
    {1, "N15", "-"},
    {1, "AppAboutCmd", "About", {}, {}, Elsewhere},
};

// Each level-0 row here becomes a free-standing pop-up owned by the window instead of a bar menu,
// so its empty caption is never shown and only its name matters, for finding the menu later.
const TMenuRow PopupRows[] = {
    {0, "PopupPlay", ""},
    {1, "ArrangeAtEdge2", "Arrange at &Edge", {}, {}, Elsewhere},
    {1, "ArrangeInGrid2", "Arrange in &Grid", {}, {}, Elsewhere},
    {1, "Disarrange2", "&Disarrange", {}, {}, Elsewhere},
    {1, "PieceSize1", "&Piece Size...", {}, {}, Elsewhere},
    {1, "N16", "-"},
    {1, "BoardColor", "Board &Color"},
    {2, "Custom1", "Custom...", {}, {}, Radio, 0, ColorChoiceClick},
    {2, "Matching1", "Matching", {}, {}, Radio, 1, ColorChoiceClick},
    {2, "Contrasting1", "Contrasting", {}, {}, Radio, 2, ColorChoiceClick},
    {2, "DefaultColor1", "Default", {}, {}, Radio | Hidden, 3, ColorChoiceClick},
    {1, "MoveGhost", "&Move Ghost Picture", {}, {}, None, 0, MoveGhostClick},
    {1, "N17", "-"},
    {1, "Hint2", "&Hint!", {}, {}, Disabled | Elsewhere},
    {1, "Solve1", "&Auto-Solve!", {}, {}, Disabled | Elsewhere},
    {1, "FindPiece", "&Find a Piece", {}, {}, Elsewhere},
    {1, "FetchPiece", "F&etch a Piece", {}, {}, Elsewhere},

    {0, "PopupPiece", ""},
    {1, "RotateRight", "Rotate &Right", {}, {}, Elsewhere},
    {1, "RotateLeft", "Rotate &Left", {}, {}, Elsewhere},
    {1, "Unlock", "&Unlock", {}, {}, Elsewhere},
    {1, "SendToBack", "Send to &Back", {}, {}, Elsewhere},
    {1, "N18", "-"},
    {1, "ShowNeighbor", "Show &Neighbor", {}, {}, Elsewhere},
    {1, "FetchNeighbor", "Fetch N&eighbor", {}, {}, Elsewhere},
    {1, "RightWayUp2", "Right &Way Up!", {}, {}, Disabled | Elsewhere},
    {1, "ShowSolution", "Show &Solution", {}, {}, Elsewhere},
    {1, "SolvePiece", "S&olve Piece", {}, {}, Elsewhere},
    {1, "SavePiece", "Save Piece Image", {}, {}, Hidden, 0, SavePieceClick},

    {0, "PopupTray", ""},
    {1, "ArrangeAtEdgeT", "Arrange at &Edge", {}, {}, Elsewhere},
    {1, "ArrangeInGridT", "Arrange in &Grid", {}, {}, Elsewhere},
    {1, "DisarrangeTray", "&Disarrange", {}, {}, Elsewhere},
    {1, "PieceSize2", "&Piece Size...", {}, {}, Elsewhere},
    {1, "N19", "-"},
    {1, "TraySelectAll", "Select &All Pieces", {}, {}, None, 0, TraySelectAllClick},
    {1, "TrayToBack", "Send Tray to &Back", {}, {}, None, 0, TrayToBackClick},
    {1, "TrayDrop", "Drop &Pieces on Board", {}, {}, None, 0, TrayDropClick},
    {1, "TrayGet", "&Get Pieces"},
    {2, "TrayGetAll", "&All Pieces", {}, {}, None, 1, TrayGetClick},
    {2, "TrayGetEdge", "&Edge Pieces", {}, {}, None, 2, TrayGetClick},
    {2, "TrayGetMiddle", "&Middle Pieces", {}, {}, None, 3, TrayGetClick},
    {2, "TrayGetFun", "&Fun Pieces", {}, {}, None, 4, TrayGetClick},
    {1, "N21", "-"},
    {1, "TrayRename", "&Rename Tray...", {}, {}, None, 0, TrayRenameClick},
    {1, "TrayColor", "Tray &Color"},
    {2, "Custom2", "Custom...", {}, {}, Radio, 0, ColorChoiceClick},
    {2, "Matching2", "Matching", {}, {}, Radio, 1, ColorChoiceClick},
    {2, "Contrasting2", "Contrasting", {}, {}, Radio, 2, ColorChoiceClick},
    {2, "DefaultColor2", "Default", {}, {}, Radio | Hidden, 3, ColorChoiceClick},
    {1, "TrayDelete", "De&lete Tray", {}, {}, None, 0, TrayDeleteClick},

    {0, "PopupTrayIcon", ""},
    {1, "TrayRename1", "&Rename Tray...", {}, {}, None, 0, TrayRenameClick},
    {1, "TrayColor1", "Tray &Color"},
    {2, "Custom3", "Custom...", {}, {}, Radio, 0, ColorChoiceClick},
    {2, "Matching3", "Matching", {}, {}, Radio, 1, ColorChoiceClick},
    {2, "Contrasting3", "Contrasting", {}, {}, Radio, 2, ColorChoiceClick},
    {2, "DefaultColor3", "Default", {}, {}, Radio | Hidden, 3, ColorChoiceClick},
    {1, "TrayDelete1", "De&lete Tray", {}, {}, None, 0, TrayDeleteClick},

    {0, "ColorPopup", ""},
    {1, "Custom", "Custom...", {}, {}, Radio, 0, ColorChoiceClick},
    {1, "Matching", "Matching", {}, {}, Radio, 1, ColorChoiceClick},
    {1, "Contrasting", "Contrasting", {}, {}, Radio, 2, ColorChoiceClick},
    {1, "DefaultColor", "Default", {}, {}, Radio | Hidden, 3, ColorChoiceClick},

    {0, "PopupPref", ""},
    {1, "PrefDifficulty", "Number of pieces", {}, {}, None, 0},
    {2, "DifficultyDefaultItem", "Use jigsaw setting", {}, {}, Radio | Elsewhere},
    {2, "DifficultyEasyItem", "Easy", {}, {}, Radio | Elsewhere},
    {2, "DifficultyMediumItem", "Medium", {}, {}, Radio | Elsewhere},
    {2, "DifficultyHardItem", "Hard", {}, {}, Radio | Elsewhere},
    {2, "DifficultyCustomItem", "Custom...", {}, {}, Radio | Elsewhere},
    {1, "PrefScale", "Picture size", {}, {}, None, 0},
    {2, "ScaleDefaultItem", "Default", {}, {}, Radio | Elsewhere},
    {2, "ScaleSmallItem", "Small", {}, {}, Radio | Elsewhere},
    {2, "ScaleMediumItem", "Medium", {}, {}, Radio | Elsewhere},
    {2, "ScaleLargeItem", "Large", {}, {}, Radio | Elsewhere},
    {2, "ScaleCustomItem", "Custom...", {}, {}, Radio | Elsewhere},
    {1, "PrefStyle", "Piece style", {}, {}, None, 0},
    {2, "StyleDefaultItem", "Use jigsaw setting", {}, {}, Radio | Elsewhere},
    {2, "StyleClassicItem", "Classic", {}, {}, Radio | Elsewhere},
    {2, "StyleBlipItem", "Blip", {}, {}, Radio | Elsewhere},
    {2, "StyleSquaresItem", "Squares", {}, {}, Radio | Elsewhere},
    {2, "StyleStarsItem", "Stars", {}, {}, Radio | Elsewhere},
    {2, "StyleBubblesItem", "Bubbles", {}, {}, Radio | Elsewhere},
    {2, "StyleMixtureItem", "Mixture", {}, {}, Radio | Elsewhere},
    {2, "StyleSurpriseItem", "Surprise!", {}, {}, Radio | Elsewhere},
    {1, "PrefFun", "Fun pieces", {}, {}, None, 2},
    {2, "FunDefaultItem", "Use jigsaw setting", {}, {}, Radio | Elsewhere},
    {2, "FunNoneItem", "None", {}, {}, Radio | Elsewhere},
    {2, "FunSparseItem", "Sparse", {}, {}, Radio | Elsewhere},
    {2, "FunMediumItem", "Medium", {}, {}, Radio | Elsewhere},
    {2, "FunDenseItem", "Dense", {}, {}, Radio | Elsewhere},
    {2, "FunAllItem", "All", {}, {}, Radio | Elsewhere},
    {1, "N22", "-"},
    {1, "PrefDemo", "Demonstration!", {}, {}, Elsewhere},
    {1, "PrefMystery", "Mystery mode", {}, {}, Check, 0, MysteryClick},

    {0, "PopupNode", ""},
    {1, "NodePlayItem", "Play jigsaw", {}, {}, Elsewhere},
    {1, "NodeEditItem", "Edit jigsaw", {}, {}, Elsewhere},
    {1, "NodeSendItem", "Send jigsaw...", {}, {}, Elsewhere},
    {1, "NodeStartOverItem", "Start over...", {}, {}, Elsewhere},
    {1, "NodeDeleteItem", "Delete jigsaw...", {}, {}, Elsewhere},

    {0, "PopupFolder", ""},
    {1, "FolderOpenItem", "Open folder", {}, {}, Elsewhere},
    {1, "FolderRenameItem", "Rename folder...", {}, {}, Elsewhere},
    {1, "FolderDeleteItem", "Delete folder...", {}, {}, Elsewhere},
    {1, "N23", "-"},
    {1, "FolderDemoItem", "Demonstration!", {}, {}, Elsewhere},

    {0, "PopupChooser", ""},
    {1, "NewFolderItem", "New folder...", {}, {}, Elsewhere},
    {1, "N24", "-"},
    {1, "TidyPrimaryItem", "Tidy screen", {}, {}, Elsewhere},
    {1, "ChooserDemoItem", "Demonstration!", {}, {}, Elsewhere},

    {0, "PopupCreate", ""},
    {1, "CreateCaptureItem", "Create from screen capture", {}, {}, Elsewhere},
    {1, "CreateWallpaper", "Create from current wallpaper", {}, {}, Hidden | Elsewhere},
    {1, "CreateImportItem", "Create from picture file"},
    {2, "PicItem0", "Look in Desktop pictures", {}, {}, Elsewhere},
    {2, "PicItem1", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem2", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem3", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem4", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem5", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem6", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem7", "", {}, {}, Hidden | Elsewhere},
    {2, "PicItem8", "", {}, {}, Hidden | Elsewhere},
    {2, "N1", "-"},
    {2, "PicItemAdd", "Add new place to look...", {}, {}, Elsewhere},
};

// The item's Ctrl short-cut first, then the platform's other keys for the
// same standard command.
QList<QKeySequence> shortcutsOf(const TMenuRow& row)
{
    // Example: UndoItem has Ctrl+Z and QKeySequence::Undo; if the platform's Undo list already
    // holds Ctrl+Z, removeAll drops that copy and prepend puts it first, so it appears once and is
    // the primary short-cut. A row with no standard key, such as Picture, gets just its own key.
    QList<QKeySequence> keys;
    if (row.standardKey != QKeySequence::UnknownKey)
        keys = QKeySequence::keyBindings(row.standardKey);
    const QKeySequence own(row.key);
    keys.removeAll(own);
    keys.prepend(own);
    return keys;
}

// Keeps the item's enabled state in EnabledProperty: a hidden QAction reports
// itself disabled, but the game enables and disables hidden items too.
void trackEnabledState(QAction* action)
{
    // Records the state before the caller hides the item; afterwards any change reported while the
    // item is hidden, including one caused by hiding it, is ignored and cannot overwrite the
    // stored value.
    action->setProperty(EnabledProperty, action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, action, [action](bool on) {
        if (action->isVisible())
            action->setProperty(EnabledProperty, on);
    });
}

// Builds the items of one menu from the rows that follow its own row, one
// level deeper; returns the index of the first row that does not belong to it.
size_t buildItems(TMainForm& form, QMenu* menu, std::span<const TMenuRow> rows, size_t index, int level)
{
    // Group for the current run of consecutive radio rows; any non-radio row, separators and
    // submenu rows included, ends the run, so the next radio row starts a new group.
    QActionGroup* radioGroup = nullptr;
    // Stops at the table's end or at the first row of another level; a shallower row hands control
    // back to the caller, which goes on from the returned index.
    while (index < rows.size() && rows[index].level == level) {
        const TMenuRow& row = rows[index];
        const QString name = QString::fromLatin1(row.name);
        // A row opens a submenu when the next row is deeper. Example: in the Trays menu ShowTrays
        // (level 1) is followed by ShowAllTrays (level 2), so it becomes a submenu; the recursive
        // call takes the three Show rows and returns the index of HideTrays, where this loop goes
        // on.
        const bool opensSubmenu = index + 1 < rows.size() && rows[index + 1].level > level;
        QAction* action = nullptr;
        if (opensSubmenu) {
            QMenu* submenu = menu->addMenu(QString::fromUtf8(row.caption));
            submenu->setObjectName(name);
            // For a submenu the tag goes on the QMenu, while the flags below apply to its entry
            // action, so Disabled on ShowTrays greys the whole submenu entry.
            SetControlTag(submenu, row.tag);
            action = submenu->menuAction();
            index = buildItems(form, submenu, rows, index + 1, level + 1);
        } else {
            // Only the exact caption "-" makes a separator; an empty caption, as on the PicItem
            // rows, gives an ordinary item with no text.
            if (QString::fromLatin1(row.caption) == QLatin1String("-")) {
                action = menu->addSeparator();
            } else {
                // Ordinary items are TMenuItem objects parented to their menu; separators and
                // submenu entries are plain actions, so the baseline call below skips them.
                action = new TMenuItem(QString::fromUtf8(row.caption), menu);
                menu->addAction(action);
            }
            // The name lets other code find the item, as ConnectMailboxButton does with
            // NodeSendItem.
            action->setObjectName(name);
            SetControlTag(action, row.tag);
            ++index;
        }
        if (row.flags & Radio) {
            if (!radioGroup) {
                radioGroup = new QActionGroup(menu);
                // ExclusiveOptional keeps at most one item checked yet lets the checked one be
                // cleared, so a group may start with none checked, as Board Color does.
                radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            action->setCheckable(true);
            radioGroup->addAction(action);
        } else {
            radioGroup = nullptr;
        }
        if (row.flags & Check)
            action->setCheckable(true);
        // Checked is applied after the item joins its group, so OutlinePaper becomes the group's
        // one checked item.
        if (row.flags & Checked)
            action->setChecked(true);
        if (row.flags & Disabled)
            action->setEnabled(false);
        // Comes after Disabled and before Hidden so the recorded state is the row's start state,
        // not the disabled state a hidden item reports.
        trackEnabledState(action);
        if (row.flags & Hidden)
            action->setVisible(false);
        // NotHere only marks the item and does not hide it, which is why each NotHere row also
        // carries Hidden.
        if (row.flags & NotHere)
            action->setProperty(NotOnPlatformProperty, true);
        // Only rows with their own key get short-cuts; see shortcutsOf for the order.
        if (row.key != QKeyCombination())
            action->setShortcuts(shortcutsOf(row));
        // The menu and the radio group listen to the item; commands come after.
        if (auto* counted = qobject_cast<TMenuItem*>(action))
            counted->SetBaseline();
        if (row.handler) {
            // The toolkit has already toggled a check item when triggered
            // arrives; the command reads the new check mark.
            const TItemHandler handler = row.handler;
            // The form is the connection's context, so the link ends with the form; action and
            // handler are captured by value, and the handler receives the very item that fired.
            QObject::connect(action, &QAction::triggered, &form, [&form, action, handler] {
                // No progress bar outlives its command.
                const TProgressScope progress;
                handler(form, *action);
            });
        }
        // Rows with a reason are locked now, after their command is connected.
        if (row.reason)
            LockCommand(action, QString::fromUtf8(row.reason));
    }
    // The first row not consumed here: the table's end or a row at a shallower level.
    return index;
}

// Every leaf row of both tables, for the checks after the window is made.
template <typename Visit> void forEachRow(Visit visit)
{
    // Visits every row in table order, main table first then the pop-ups, menu, submenu and
    // separator rows included.
    for (const TMenuRow& row : MainMenuRows)
        visit(row);
    for (const TMenuRow& row : PopupRows)
        visit(row);
}

// Lock text that SettleMenuCommands gives to Elsewhere items still without a command.
constexpr char CommandLater[] = "Not available yet: this command is still to come.";

} // namespace

// Builds every menu from the two tables, then lets other parts of the window connect commands to
// items by name; the tables must be built first, since those calls look the items up.
void TMainForm::CreateMenus()
{
    // Kept in MainMenu so SetBigMenuIcons can walk the bar's menus later.
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    const std::span<const TMenuRow> mainRows(MainMenuRows);
    // Each pass takes one level-0 row as a bar menu and lets buildItems consume its items; the
    // returned index is the next level-0 row, so a level-0 row with no items gives an empty menu.
    for (size_t index = 0; index < mainRows.size();) {
        QMenu* menu = MainMenu->addMenu(QString::fromUtf8(mainRows[index].caption));
        menu->setObjectName(QString::fromLatin1(mainRows[index].name));
        index = buildItems(*this, menu, mainRows, index + 1, 1);
    }
    const std::span<const TMenuRow> popupRows(PopupRows);
    for (size_t index = 0; index < popupRows.size();) {
        // Pop-ups are parented to the window, so they live as long as it does and findChild on the
        // window reaches their items, which ConnectMailboxButton's lookup of NodeSendItem needs.
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(popupRows[index].name));
        index = buildItems(*this, menu, popupRows, index + 1, 1);
    }
    ConnectPopupMenus();
    ConnectBarButtons();
    ConnectUndoItems();
    ConnectPlayCommandItems();
    ConnectCheatItems();
    ConnectGameDialogs();
    ConnectNewsButton(*this);
    ConnectMailboxButton(*this);
    // Runs last, once every menu and item exists.
    ShowLockReasonsOnHover(this);
}

// Must run after every part of the window has connected its commands, because it locks each
// Elsewhere item that is still without one.
void TMainForm::SettleMenuCommands()
{
    // Items whose command another part of the window connects stay disabled
    // until it does; the lock lifts when the window enables them afterwards.
    forEachRow([this](const TMenuRow& row) {
        if (!(row.flags & Elsewhere))
            return;
        QAction* item = Action(QString::fromLatin1(row.name));
        // A name that finds no item is skipped, and an item with any command counted stays
        // unlocked.
        if (item && CommandCountOf(item) == 0)
            LockCommand(item, QString::fromLatin1(CommandLater), true);
    });
    SettleBarCommands();
}

// Looks in both tables for a row with this name and a reason; an unknown name or a row without a
// reason gives an empty string, and if several rows matched, the last would win.
QString TMainForm::MenuItemReason(const QString& name)
{
    QString reason;
    forEachRow([&](const TMenuRow& row) {
        if (row.reason && name == QLatin1String(row.name))
            reason = QString::fromUtf8(row.reason);
    });
    return reason;
}

// Each row's name in table order, menu, submenu and separator rows included.
QStringList TMainForm::MenuItemNames()
{
    QStringList names;
    forEachRow([&](const TMenuRow& row) { names << QString::fromLatin1(row.name); });
    return names;
}

namespace {

// The menu icons: the tool bar's 24 x 24 glyphs make the big image list, and
// the same glyphs smoothly scaled the small one.
constexpr int BigMenuIconPixels = 24;
// Size of the small icons; the 24-pixel glyphs are scaled down to it.
constexpr int SmallMenuIconPixels = 16;

// Pairs an item's name with the base name of its glyph in the toolbar resources.
struct TItemIcon {
    const char* item;
    const char* glyph;
};

// One glyph may serve several items, such as SpeedEdge for the three Arrange at Edge items of the
// bar and the pop-ups; an item here that sits in none of the menus passed to setMenuIcons is left
// alone.
constexpr TItemIcon ItemIcons[] = {
    {"Picture", "SpeedPicture"},     {"Loupe", "SpeedLoupe"},        {"Ghostpicture", "SpeedGhost"},
    {"Zoompicture", "SpeedZoom"},    {"ArrangeAtEdge", "SpeedEdge"}, {"ArrangeInGrid", "SpeedGrid"},
    {"PieceSize", "SpeedSize"},      {"NewTray", "SpeedNewBox"},     {"Sound", "SpeedSound"},
    {"Hint1", "SpeedHint"},          {"HelpQuickItem", "SpeedHelp"}, {"ArrangeAtEdge2", "SpeedEdge"},
    {"ArrangeInGrid2", "SpeedGrid"}, {"PieceSize1", "SpeedSize"},    {"BoardColor", "SpeedColor"},
    {"MoveGhost", "SpeedGhost"},     {"Hint2", "SpeedHint"},         {"ArrangeAtEdgeT", "SpeedEdge"},
    {"ArrangeInGridT", "SpeedGrid"}, {"PieceSize2", "SpeedSize"},    {"TrayColor", "SpeedColor"},
    {"TrayColor1", "SpeedColor"},
};

// Loads the glyph from the toolbar resources and scales it to pixels square unless its width
// already matches. Example: a 24-pixel glyph asked for at 16 is smoothly scaled to 16 x 16, and at
// 24 it is returned as loaded. A glyph that fails to load gives an icon from the null pixmap,
// unscaled.
QIcon menuIcon(const char* glyph, int pixels)
{
    const QPixmap picture(QStringLiteral(":/toolbar/%1.png").arg(QString::fromLatin1(glyph)));
    if (picture.isNull() || picture.width() == pixels)
        return QIcon(picture);
    return QIcon(picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Gives the items of the menus (and their submenus) their icons at one size.
void setMenuIcons(TMainForm& form, const QList<QMenu*>& menus, int pixels)
{
    // Walks the menus breadth first, appending each submenu as it is met; the loop re-reads the
    // size on each pass, so submenus of submenus are reached too, and each menu visited records
    // the icon size.
    QList<QMenu*> all = menus;
    for (qsizetype i = 0; i < all.size(); ++i) {
        all[i]->setProperty(MenuIconPixelsProperty, pixels);
        for (QAction* action : all[i]->actions())
            if (action->menu())
                all << action->menu();
    }
    for (const TItemIcon& icon : ItemIcons) {
        QAction* item = form.Action(QString::fromLatin1(icon.item));
        // The menu an item sits in: for a submenu entry, the parent of its submenu; otherwise the
        // action's own parent, which buildItems made its containing menu.
        const auto* parentMenu =
            item ? qobject_cast<const QMenu*>(item->menu() ? item->menu()->parent() : item->parent())
                 : nullptr;
        // Only items inside the given menus get icons, so the bar and the pop-ups can be sized
        // apart even where they share a glyph.
        if (item && parentMenu && all.contains(const_cast<QMenu*>(parentMenu)))
            item->setIcon(menuIcon(icon.glyph, pixels));
    }
}

} // namespace

// Sets the icons of every bar menu and its submenus to 24 pixels when big, 16 otherwise.
void TMainForm::SetBigMenuIcons(bool big)
{
    QList<QMenu*> menus;
    for (QAction* action : MainMenu->actions())
        if (action->menu())
            menus << action->menu();
    setMenuIcons(*this, menus, big ? BigMenuIconPixels : SmallMenuIconPixels);
}

// Sets the icon size only for the four pop-ups listed, with their submenus; other pop-ups keep the
// size they had.
void TMainForm::SetBigPopupIcons(bool big)
{
    QList<QMenu*> menus;
    for (const char* name : {"PopupPlay", "PopupPiece", "PopupTray", "PopupTrayIcon"})
        menus << Menu(QString::fromLatin1(name));
    setMenuIcons(*this, menus, big ? BigMenuIconPixels : SmallMenuIconPixels);
}
