// The main window's menu bar and pop-up menus, built from one table: names,
// captions, short-cuts, order and the state of every item after start-up.
#include "app/DialogUtil.h"
#include "app/Main.h"
#include "core/Util.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <span>

namespace {

// Bits OR-ed into TMenuRow::flags; buildItems tests each one on its own, so a row may combine
// them, as Check | Checked or Radio | Hidden. None leaves the action as QMenu made it: enabled,
// visible and not checkable.
enum TItemFlag : unsigned {
    None = 0,
    Check = 1 << 0,    // a check item
    Radio = 1 << 1,    // a radio item; consecutive radio items of a menu form one group
    Checked = 1 << 2,  // checked at start
    Hidden = 1 << 3,   // hidden at start
    Disabled = 1 << 4, // disabled at start
};

// One row: the level (0 a menu of the bar or a pop-up menu, 1 its items, 2 the
// items of a submenu), the name, the caption ("-" for a separator), the Ctrl
// short-cut, the standard command it stands for (whose other platform keys
// are added), flags and Tag. A row followed by rows
// of a deeper level is a submenu.
struct TMenuRow {
    // 0 for a row that opens a menu; buildItems takes a submenu's rows only while they are exactly
    // one level deeper than the row that opens it, so the table must step down one level at a
    // time.
    int level;
    const char* name;
    const char* caption;
    // The item's own short-cut, made only with ctrl or ctrlShift in these tables.
    QKeyCombination key = {};
    // Read only by shortcutsOf, which adds the platform's other bindings for this command after
    // key.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    unsigned flags = None;
    // Handed to SetControlTag for plain items, separators and submenus alike.
    int tag = 0;
};

// Ctrl plus a key, built at compile time for a row's key field.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

// Ctrl+Shift plus a key; RedoItem uses it as Ctrl+Shift+Z.
constexpr QKeyCombination ctrlShift(Qt::Key key)
{
    return Qt::CTRL | Qt::SHIFT | key;
}

// Each level-0 row becomes one menu of the bar in table order, and the rows after it, up to the
// next level-0 row, become its items. Consecutive Radio rows such as OutlineNone to OutlineWood
// share one group; the separator N8 ends that group, so AntiAlias and AutoOutline stay independent
// check items.
const TMenuRow MainMenuRows[] = {
    {0, "FileMenu", "&File"},
    {1, "OpenItem", "Open...", ctrl(Qt::Key_O), QKeySequence::Open},
    {1, "FileSaveGiftItem", "Save As &Gift...", {}, {}, Hidden},
    {1, "FileSaveSaverItem", "Save As Screensaver", {}, {}, Hidden},
    {1, "FileBreak", "-"},
    {1, "FilePrintItem", "&Print", {}, {}, Hidden},
    {1, "FilePrintSetupItem", "P&rinter Setup...", {}, {}, Hidden},
    {1, "MRUBreak", "-", {}, {}, Hidden},
    {1, "MRU1", "&1", {}, {}, Hidden},
    {1, "MRU2", "&2", {}, {}, Hidden},
    {1, "MRU3", "&3", {}, {}, Hidden},
    {1, "MRU4", "&4", {}, {}, Hidden},
    {1, "MRU5", "&5", {}, {}, Hidden},
    {1, "MRU6", "&6", {}, {}, Hidden},
    {1, "MRU7", "&7", {}, {}, Hidden},
    {1, "MRU8", "&8", {}, {}, Hidden},
    {1, "ExitBreak", "-"},
    {1, "FileExitItem", "E&xit", ctrl(Qt::Key_Q), QKeySequence::Quit},

    {0, "ViewMenu", "&View"},
    {1, "Toolbar", "&Tool bar", {}, {}, Check | Checked},
    {1, "Statusbar", "&Status bar", {}, {}, Check | Checked},
    {1, "Traybar", "T&ray bar", {}, {}, Check | Checked},
    {1, "N2", "-"},
    {1, "Picture", "&Picture", ctrl(Qt::Key_P), {}, Check},
    {1, "Loupe", "&Loupe", ctrl(Qt::Key_L), {}, Check},
    {1, "Ghostpicture", "&Ghost picture", ctrl(Qt::Key_G), {}, Check | Checked},
    {1, "Zoompicture", "&Zoom picture", ctrl(Qt::Key_B), {}, Disabled},

    {0, "ToolsMenu", "&Tools"},
    {1, "ArrangeAtEdge", "Arrange at &Edge", {}, {}, Disabled},
    {1, "ArrangeInGrid", "Arrange in &Grid", {}, {}, Disabled},
    {1, "Disarrange", "&Disarrange", {}, {}, Disabled},
    {1, "N3", "-"},
    {1, "PieceSize", "&Piece Size...", {}, {}, Disabled},
    {1, "Timelimit", "&Time limit...", {}, {}, Disabled},
    {1, "N4", "-"},
    {1, "UndoItem", "&Undo", ctrl(Qt::Key_Z), QKeySequence::Undo, Disabled},
    {1, "RedoItem", "&Redo", ctrlShift(Qt::Key_Z), QKeySequence::Redo, Disabled},
    {1, "N5", "-"},
    {1, "DemoItem", "&Demo..."},
    {1, "MoreTips", "&Jigsaw tips..."},
    {1, "Screensaver", "&Screensaver...", {}, {}, Hidden},
    {1, "Wallpaper", "&Wallpaper...", {}, {}, Hidden},
    {1, "Restart1", "Re&start...", {}, {}, Hidden},
    {1, "N25", "-"},
    {1, "Reinstall", "Reinstall jigsaws..."},
    {1, "Import", "Import jigsaws...", {}, {}, Hidden},
    {1, "AppSep1Cmd", "-"},
    {1, "AppPrefCmd", "Preferences..."},

    {0, "TraysMenu", "T&rays"},
    {1, "NewTray", "&New Tray", {}, {}, Disabled},
    {1, "N6", "-"},
    {1, "ShowTrays", "&Show Trays", {}, {}, Disabled},
    {2, "ShowAllTrays", "Show &All Trays", {}, {}, None, 0},
    {2, "ShowUsedTrays", "Show &Used Trays", {}, {}, None, 1},
    {2, "ShowEmptyTrays", "Show &Empty Trays", {}, {}, None, 2},
    {1, "HideTrays", "&Hide Trays", {}, {}, Disabled},
    {2, "HideAllTrays", "Hide &All Trays", {}, {}, None, 3},
    {2, "HideUsedTrays", "Hide &Used Trays", {}, {}, None, 4},
    {2, "HideEmptyTrays", "Hide &Empty Trays", {}, {}, None, 5},
    {1, "DeleteTrays", "&Delete Trays", {}, {}, Disabled},
    {2, "DeleteAllTrays", "Delete &All Trays", {}, {}, None, 6},
    {2, "DeleteUsedTrays", "Delete &Used Trays", {}, {}, None, 7},
    {2, "DeleteEmptyTrays", "Delete &Empty Trays", {}, {}, None, 8},

    {0, "OptionsMenu", "&Options"},
    {1, "Music", "Music", {}, {}, Check | Hidden},
    {1, "Sound", "&Sound", {}, {}, Check | Checked},
    {1, "N7", "-"},
    {1, "Outlines", "&Outlines", {}, {}, None, 2},
    {2, "OutlineNone", "&None", {}, {}, Radio},
    {2, "OutlineFoil", "&Foil", {}, {}, Radio},
    {2, "OutlinePaper", "&Paper", {}, {}, Radio | Checked},
    {2, "OutlineCard", "&Card", {}, {}, Radio},
    {2, "OutlineWood", "&Wood", {}, {}, Radio},
    {2, "N8", "-"},
    {2, "AntiAlias", "&Smooth", {}, {}, Check | Checked},
    {2, "AutoOutline", "&Auto hide", {}, {}, Check},
    {1, "Shadows", "Sha&dows", {}, {}, Check | Checked},
    {1, "N9", "-"},
    {1, "SortByShape", "Sort by S&hape", {}, {}, Check | Checked},
    {1, "SortByColor", "Sort by &Color", {}, {}, Check | Checked},
    {1, "N10", "-"},
    {1, "ShowTimer", "&Timer display", {}, {}, Check | Checked},
    {1, "ShowNum", "&Number display", {}, {}, Check | Checked},
    {1, "N11", "-"},
    {1, "Rotation", "&Rotating Pieces", {}, {}, Check},
    {1, "Mystery", "M&ystery Mode", {}, {}, Check},
    {1, "N12", "-"},
    {1, "AdvOptions", "&Preferences...", ctrl(Qt::Key_Comma)},

    {0, "CheatMenu", "&Cheat"},
    {1, "AllowCheating", "Allow &Cheating", {}, {}, Check | Checked},
    {1, "N13", "-"},
    {1, "Hint1", "&Hint!", ctrlShift(Qt::Key_H), {}, Disabled},
    {1, "RightWayUp1", "&Right Way Up!", {}, {}, Disabled},
    {1, "Solve2", "&Auto-Solve!", {}, {}, Disabled},

    {0, "InternetMenu", "&Internet"},
    {1, "WebLink", "Visit"},
    {1, "JigSearch", "&Search for more jigsaws..."},
    {1, "N14", "-"},
    {1, "ChkUpdate", "&Check for program updates..."},
    {1, "ChkMailbox", "Check my jigsaw &mailbox..."},

    {0, "HelpMenu", "&Help"},
    {1, "HelpSearchItem", "&Help Contents"},
    {1, "WhatsNewItem", "&What's New?", {}, {}, Hidden},
    {1, "HelpFAQ", "&Frequently Asked Questions"},
    {1, "HelpQuickItem", "&Quick Help!"},
    {1, "N20", "-", {}, {}, Hidden},
    {1, "HelpAboutJigItem", "About this &Jigsaw...", {}, {}, Hidden},
    {1, "HelpAboutItem", "&About...", {}, {}, Hidden},
    {1, "N15", "-"},
    {1, "AppAboutCmd", "About"},
};

// Each level-0 row here becomes a stand-alone pop-up QMenu known by its name; its empty caption is
// never shown, since these menus are not added to the bar. Each submenu is built by its own
// buildItems call, so the Difficulty, Scale, Style and Fun radio runs form four separate groups.
const TMenuRow PopupRows[] = {
    {0, "PopupPlay", ""},
    {1, "ArrangeAtEdge2", "Arrange at &Edge"},
    {1, "ArrangeInGrid2", "Arrange in &Grid"},
    {1, "Disarrange2", "&Disarrange"},
    {1, "PieceSize1", "&Piece Size..."},
    {1, "N16", "-"},
    {1, "BoardColor", "Board &Color"},
    {2, "Custom1", "Custom...", {}, {}, Radio},
    {2, "Matching1", "Matching", {}, {}, Radio},
    {2, "Contrasting1", "Contrasting", {}, {}, Radio},
    {2, "DefaultColor1", "Default", {}, {}, Radio | Hidden},
    {1, "MoveGhost", "&Move Ghost Picture"},
    {1, "N17", "-"},
    {1, "Hint2", "&Hint!", {}, {}, Disabled},
    {1, "Solve1", "&Auto-Solve!", {}, {}, Disabled},
    {1, "FindPiece", "&Find a Piece"},
    {1, "FetchPiece", "F&etch a Piece"},

    {0, "PopupPiece", ""},
    {1, "RotateRight", "Rotate &Right"},
    {1, "RotateLeft", "Rotate &Left"},
    {1, "Unlock", "&Unlock"},
    {1, "SendToBack", "Send to &Back"},
    {1, "N18", "-"},
    {1, "ShowNeighbor", "Show &Neighbor"},
    {1, "FetchNeighbor", "Fetch N&eighbor"},
    {1, "RightWayUp2", "Right &Way Up!", {}, {}, Disabled},
    {1, "ShowSolution", "Show &Solution"},
    {1, "SolvePiece", "S&olve Piece"},
    {1, "SavePiece", "Save Piece Image", {}, {}, Hidden},

    {0, "PopupTray", ""},
    {1, "ArrangeAtEdgeT", "Arrange at &Edge"},
    {1, "ArrangeInGridT", "Arrange in &Grid"},
    {1, "DisarrangeTray", "&Disarrange"},
    {1, "PieceSize2", "&Piece Size..."},
    {1, "N19", "-"},
    {1, "TraySelectAll", "Select &All Pieces"},
    {1, "TrayToBack", "Send Tray to &Back"},
    {1, "TrayDrop", "Drop &Pieces on Board"},
    {1, "TrayGet", "&Get Pieces"},
    {2, "TrayGetAll", "&All Pieces"},
    {2, "TrayGetEdge", "&Edge Pieces"},
    {2, "TrayGetMiddle", "&Middle Pieces"},
    {2, "TrayGetFun", "&Fun Pieces"},
    {1, "N21", "-"},
    {1, "TrayRename", "&Rename Tray..."},
    {1, "TrayColor", "Tray &Color"},
    {2, "Custom2", "Custom...", {}, {}, Radio},
    {2, "Matching2", "Matching", {}, {}, Radio},
    {2, "Contrasting2", "Contrasting", {}, {}, Radio},
    {2, "DefaultColor2", "Default", {}, {}, Radio | Hidden},
    {1, "TrayDelete", "De&lete Tray"},

    {0, "PopupTrayIcon", ""},
    {1, "TrayRename1", "&Rename Tray..."},
    {1, "TrayColor1", "Tray &Color"},
    {2, "Custom3", "Custom...", {}, {}, Radio},
    {2, "Matching3", "Matching", {}, {}, Radio},
    {2, "Contrasting3", "Contrasting", {}, {}, Radio},
    {2, "DefaultColor3", "Default", {}, {}, Radio | Hidden},
    {1, "TrayDelete1", "De&lete Tray"},

    {0, "ColorPopup", ""},
    {1, "Custom", "Custom...", {}, {}, Radio},
    {1, "Matching", "Matching", {}, {}, Radio},
    {1, "Contrasting", "Contrasting", {}, {}, Radio},
    {1, "DefaultColor", "Default", {}, {}, Radio | Hidden},

    {0, "PopupPref", ""},
    {1, "PrefDifficulty", "Number of pieces", {}, {}, None, 0},
    {2, "DifficultyDefaultItem", "Use jigsaw setting", {}, {}, Radio},
    {2, "DifficultyEasyItem", "Easy", {}, {}, Radio},
    {2, "DifficultyMediumItem", "Medium", {}, {}, Radio},
    {2, "DifficultyHardItem", "Hard", {}, {}, Radio},
    {2, "DifficultyCustomItem", "Custom...", {}, {}, Radio},
    {1, "PrefScale", "Picture size", {}, {}, None, 0},
    {2, "ScaleDefaultItem", "Default", {}, {}, Radio},
    {2, "ScaleSmallItem", "Small", {}, {}, Radio},
    {2, "ScaleMediumItem", "Medium", {}, {}, Radio},
    {2, "ScaleLargeItem", "Large", {}, {}, Radio},
    {2, "ScaleCustomItem", "Custom...", {}, {}, Radio},
    {1, "PrefStyle", "Piece style", {}, {}, None, 0},
    {2, "StyleDefaultItem", "Use jigsaw setting", {}, {}, Radio},
    {2, "StyleClassicItem", "Classic", {}, {}, Radio},
    {2, "StyleBlipItem", "Blip", {}, {}, Radio},
    {2, "StyleSquaresItem", "Squares", {}, {}, Radio},
    {2, "StyleStarsItem", "Stars", {}, {}, Radio},
    {2, "StyleBubblesItem", "Bubbles", {}, {}, Radio},
    {2, "StyleMixtureItem", "Mixture", {}, {}, Radio},
    {2, "StyleSurpriseItem", "Surprise!", {}, {}, Radio},
    {1, "PrefFun", "Fun pieces", {}, {}, None, 2},
    {2, "FunDefaultItem", "Use jigsaw setting", {}, {}, Radio},
    {2, "FunNoneItem", "None", {}, {}, Radio},
    {2, "FunSparseItem", "Sparse", {}, {}, Radio},
    {2, "FunMediumItem", "Medium", {}, {}, Radio},
    {2, "FunDenseItem", "Dense", {}, {}, Radio},
    {2, "FunAllItem", "All", {}, {}, Radio},
    {1, "N22", "-"},
    {1, "PrefDemo", "Demonstration!"},
    {1, "PrefMystery", "Mystery mode", {}, {}, Check},

    {0, "PopupNode", ""},
    {1, "NodePlayItem", "Play jigsaw"},
    {1, "NodeEditItem", "Edit jigsaw"},
    {1, "NodeSendItem", "Send jigsaw..."},
    {1, "NodeStartOverItem", "Start over..."},
    {1, "NodeDeleteItem", "Delete jigsaw..."},

    {0, "PopupFolder", ""},
    {1, "FolderOpenItem", "Open folder"},
    {1, "FolderRenameItem", "Rename folder..."},
    {1, "FolderDeleteItem", "Delete folder..."},
    {1, "N23", "-"},
    {1, "FolderDemoItem", "Demonstration!"},

    {0, "PopupChooser", ""},
    {1, "NewFolderItem", "New folder..."},
    {1, "N24", "-"},
    {1, "TidyPrimaryItem", "Tidy screen"},
    {1, "ChooserDemoItem", "Demonstration!"},

    {0, "PopupCreate", ""},
    {1, "CreateCaptureItem", "Create from screen capture"},
    {1, "CreateWallpaper", "Create from current wallpaper", {}, {}, Hidden},
    {1, "CreateImportItem", "Create from picture file"},
    {2, "PicItem0", "Look in Desktop pictures"},
    {2, "PicItem1", "", {}, {}, Hidden},
    {2, "PicItem2", "", {}, {}, Hidden},
    {2, "PicItem3", "", {}, {}, Hidden},
    {2, "PicItem4", "", {}, {}, Hidden},
    {2, "PicItem5", "", {}, {}, Hidden},
    {2, "PicItem6", "", {}, {}, Hidden},
    {2, "PicItem7", "", {}, {}, Hidden},
    {2, "PicItem8", "", {}, {}, Hidden},
    {2, "N1", "-"},
    {2, "PicItemAdd", "Add new place to look..."},
};

// The item's Ctrl short-cut first, then the platform's other keys for the
// same standard command.
QList<QKeySequence> shortcutsOf(const TMenuRow& row)
{
    // Starts empty, so a row without a standard command gets only its own key.
    QList<QKeySequence> keys;
    if (row.standardKey != QKeySequence::UnknownKey)
        keys = QKeySequence::keyBindings(row.standardKey);
    const QKeySequence own(row.key);
    // If the platform's list already holds the same combination, as it may for Undo's Ctrl+Z, it
    // is removed here so it does not appear twice.
    keys.removeAll(own);
    // Put first because QAction treats the first of its short-cuts as the primary one shown in the
    // menu; for Redo the list becomes Ctrl+Shift+Z followed by whatever else the platform binds to
    // Redo.
    keys.prepend(own);
    return keys;
}

// Keeps the item's enabled state in EnabledProperty: a hidden QAction reports
// itself disabled, but the game enables and disables hidden items too.
void trackEnabledState(QAction* action)
{
    action->setProperty(EnabledProperty, action->isEnabled());
    // The action itself is the receiver, so the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::enabledChanged, action, [action](bool on) {
        // While the action is hidden a change is not recorded, so the disabled state that hiding
        // makes it report never overwrites the stored one.
        if (action->isVisible())
            action->setProperty(EnabledProperty, on);
    });
}

// Builds the items of one menu from the rows that follow its own row, one
// level deeper; returns the index of the first row that does not belong to it.
size_t buildItems(QMenu* menu, std::span<const TMenuRow> rows, size_t index, int level)
{
    // One group per run of consecutive Radio rows at this level; it is reset at any other row and
    // is local to this call, so a submenu's radios never join its parent's.
    QActionGroup* radioGroup = nullptr;
    // Stops at the end of the table or at a row of another level: a shallower row ends this
    // submenu, and a level-0 row ends a top menu.
    while (index < rows.size() && rows[index].level == level) {
        const TMenuRow& row = rows[index];
        const QString name = QString::fromLatin1(row.name);
        // A row opens a submenu when the row after it is deeper; the table's last row never does.
        // ShowTrays, followed by the level-2 ShowAllTrays, becomes a submenu.
        const bool opensSubmenu = index + 1 < rows.size() && rows[index + 1].level > level;
        QAction* action = nullptr;
        if (opensSubmenu) {
            QMenu* submenu = menu->addMenu(QString::fromUtf8(row.caption));
            submenu->setObjectName(name);
            SetControlTag(submenu, row.tag);
            // The flags below apply to this entry of the parent menu, so Disabled on ShowTrays
            // greys out the entry that opens the whole submenu.
            action = submenu->menuAction();
            // Continues at the row where the recursion stopped: for ShowTrays it consumes the
            // three level-2 rows and returns the index of HideTrays.
            index = buildItems(submenu, rows, index + 1, level + 1);
        } else {
            // A caption of exactly "-" makes a separator, which still gets the name, tag and
            // flags, so MRUBreak can start hidden.
            action = QString::fromLatin1(row.caption) == QLatin1String("-")
                         ? menu->addSeparator()
                         : menu->addAction(QString::fromUtf8(row.caption));
            action->setObjectName(name);
            SetControlTag(action, row.tag);
            ++index;
        }
        if (row.flags & Radio) {
            if (!radioGroup) {
                // Parented to menu, so the group is freed with it.
                radioGroup = new QActionGroup(menu);
                // With this policy clicking the checked item unchecks it, leaving none checked;
                // groups without a Checked row, such as the board colours, also start with none.
                radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            action->setCheckable(true);
            radioGroup->addAction(action);
        } else {
            radioGroup = nullptr;
        }
        if (row.flags & Check)
            action->setCheckable(true);
        // Comes after the Check and Radio steps because QAction ignores setChecked on an action
        // that is not yet checkable.
        if (row.flags & Checked)
            action->setChecked(true);
        if (row.flags & Disabled)
            action->setEnabled(false);
        // Placed after Disabled and before Hidden, so the recorded state is the row's own and not
        // the disabled state a hidden action reports.
        trackEnabledState(action);
        if (row.flags & Hidden)
            action->setVisible(false);
        // Compared with an empty combination: a row without its own key gets no short-cuts,
        // whatever its standardKey.
        if (row.key != QKeyCombination())
            action->setShortcuts(shortcutsOf(row));
    }
    // The first row not consumed, or rows.size() when the table ended inside this menu.
    return index;
}

} // namespace

// Builds the bar and the pop-ups from the two tables and only then connects handlers, since the
// connecting steps reach items that must already exist.
void TMainForm::CreateMenus()
{
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    const std::span<const TMenuRow> mainRows(MainMenuRows);
    // Each pass takes one level-0 row and its items; buildItems returns the index of the next
    // level-0 row, or the table's size after HelpMenu.
    for (size_t index = 0; index < mainRows.size();) {
        QMenu* menu = MainMenu->addMenu(QString::fromUtf8(mainRows[index].caption));
        menu->setObjectName(QString::fromLatin1(mainRows[index].name));
        index = buildItems(menu, mainRows, index + 1, 1);
    }
    const std::span<const TMenuRow> popupRows(PopupRows);
    for (size_t index = 0; index < popupRows.size();) {
        // Parented to the window, so it is freed with it; it is never added to the bar or shown
        // here.
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(popupRows[index].name));
        index = buildItems(menu, popupRows, index + 1, 1);
    }
    ConnectHelpItems();
    ConnectBarItems();
    ConnectUndoItems();
    ConnectPlayCommandItems();
    ConnectCheatItems();
}

// Each listed Help item opens its help context when triggered; HelpSearchItem and WhatsNewItem
// share context 100.
void TMainForm::ConnectHelpItems()
{
    // The Help menu's pages, by help context.
    struct THelpItem {
        const char* item;
        int helpContext;
    };
    static constexpr THelpItem helpItems[] = {
        {"HelpSearchItem", 100}, // the contents
        {"WhatsNewItem", 100},
        {"HelpFAQ", 106}, // the questions most asked
    };
    for (const THelpItem& help : helpItems) {
        // Copied into a local so the lambda captures the number by value and keeps no tie to the
        // loop variable.
        const int context = help.helpContext;
        connect(Action(QString::fromLatin1(help.item)), &QAction::triggered, this,
                [context] { ShowHelpTopic(context); });
    }
}

void TMainForm::ConnectBarItems()
{
    // The View menu's bars: each shows exactly while its item is checked. The
    // items are enabled only in play, so the opening screen keeps its bars hidden.
    const std::pair<const char*, QWidget*> barItems[] = {
        {"Toolbar", SpeedBar}, {"Statusbar", StatusLine}, {"Traybar", BoxBar}};
    for (const auto& [item, bar] : barItems) {
        QAction* action = Action(QString::fromLatin1(item));
        // bar = bar copies the structured binding into the lambda; action is looked up once here,
        // not at every click.
        connect(action, &QAction::triggered, this, [this, action, bar = bar] { BarItemClick(action, bar); });
    }
}

// Runs on triggered, which QAction emits after a checkable item has toggled, so isChecked already
// holds the new state; the bar is shown or hidden to match before ApplyBarVisibility and
// FormResize run.
void TMainForm::BarItemClick(const QAction* item, QWidget* bar)
{
    bar->setVisible(item->isChecked());
    ApplyBarVisibility(bar);
    FormResize();
}
