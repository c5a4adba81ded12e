/*
 * Tests of the main window as it is built, and once shown where stated. They cover the order and
 * object names of the menu bar and of the File, Help, Tools and popup menus, each item's caption,
 * short-cut, visibility and enabled state, the check marks read from settings on first show,
 * short-cut uniqueness, command tags and radio groups. The tool bar buttons, status line and
 * control panel are checked against fixed pixel geometry. Items and controls are looked up by
 * object name through the form's Action, Menu, Control and tag helpers, so a renamed object fails
 * here.
 */
#include "MainFormFixture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The named items of a menu, in order (separators by name too).
QStringList itemNames(const QMenu* menu)
{
    // A submenu's entry is named by its menu's objectName, not its action's, so nested menus such
    // as "PrefStyle" show up by name.
    QStringList names;
    for (const QAction* action : menu->actions())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    return names;
}

// Bit flags for TItemCase::state. Shown | Enabled is 3, Enabled alone means hidden but usable, and
// 0 means neither.
enum : unsigned { Shown = 1, Enabled = 2 };

struct TItemCase {
    const char* name;
    const char* caption;
    // Compared in PortableText form, so "Ctrl+O" reads the same on every platform.
    const char* shortcut; // portable text; empty for none
    unsigned state;
};

} // namespace

TEST_F(MainFormTest, MenuBarHoldsTheGameMenusInOrder)
{
    QStringList titles;
    for (const QAction* action : form->MainMenu->actions())
        titles << action->text();
    // Captions keep their '&' mnemonic markers, so "T&rays" means Alt+R opens that menu.
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Tools", "T&rays", "&Options", "&Cheat", "&Internet",
                                   "&Help"}));
}

// Exit is the File menu's last item, as on the desktop; About and
// Preferences of the application stand in the Help and Tools menus (the
// latter hidden: Options shows Preferences once).
TEST_F(MainFormTest, FileMenuEndsWithExit)
{
    const QStringList file = itemNames(form->Menu(QStringLiteral("FileMenu")));
    EXPECT_EQ(file.first(), "OpenItem");
    // Exit and the break above it are the last two items.
    EXPECT_EQ(file.mid(file.size() - 2), QStringList({"ExitBreak", "FileExitItem"}));
    // The recently used list is a break followed by eight numbered slots in order.
    EXPECT_EQ(file.mid(file.indexOf("MRUBreak"), 9),
              QStringList({"MRUBreak", "MRU1", "MRU2", "MRU3", "MRU4", "MRU5", "MRU6", "MRU7", "MRU8"}));
    EXPECT_EQ(itemNames(form->Menu(QStringLiteral("HelpMenu"))).last(), "AppAboutCmd");
    EXPECT_EQ(itemNames(form->Menu(QStringLiteral("ToolsMenu"))).last(), "AppPrefCmd");
}

// Captions, short-cuts and states as the window is made; the check marks of
// the settings come from "Config.ini" when it is first shown (below).
TEST_F(MainFormTest, MenuItemsAfterStartUp)
{
    const TItemCase cases[] = {
        {"OpenItem", "Open...", "Ctrl+O", Shown | Enabled},
        {"FileSaveGiftItem", "Save As &Gift...", "", Enabled},
        {"FilePrintItem", "&Print", "", Enabled},
        {"FileExitItem", "E&xit", "Ctrl+Q", Shown | Enabled},
        {"MRU1", "&1", "", Enabled},
        {"Toolbar", "&Tool bar", "", Shown | Enabled},
        {"Picture", "&Picture", "Ctrl+P", Shown | Enabled},
        {"Loupe", "&Loupe", "Ctrl+L", Shown | Enabled},
        {"Ghostpicture", "&Ghost picture", "Ctrl+G", Shown | Enabled},
        {"Zoompicture", "&Zoom picture", "Ctrl+B", Shown},
        {"UndoItem", "&Undo", "Ctrl+Z", Shown},
        {"RedoItem", "&Redo", "Ctrl+Shift+Z", Shown},
        {"DemoItem", "&Demo...", "", Shown | Enabled},
        {"Screensaver", "&Screensaver...", "", Enabled},
        {"Reinstall", "Reinstall jigsaws...", "", Shown | Enabled},
        {"Import", "Import jigsaws...", "", Enabled},
        {"AppPrefCmd", "Preferences...", "", Enabled}, // Options > Preferences... is the one shown
        {"NewTray", "&New Tray", "", Shown},
        {"ShowTrays", "&Show Trays", "", Shown},
        {"Music", "Music", "", Enabled},
        {"Sound", "&Sound", "", Shown | Enabled},
        {"AntiAlias", "&Smooth", "", Shown | Enabled},
        {"AutoOutline", "&Auto hide", "", Shown | Enabled},
        {"Shadows", "Sha&dows", "", Shown | Enabled},
        {"SortByShape", "Sort by S&hape", "", Shown | Enabled},
        {"SortByColor", "Sort by &Color", "", Shown | Enabled},
        {"ShowNum", "&Number display", "", Shown | Enabled},
        {"Rotation", "&Rotating Pieces", "", Shown | Enabled},
        {"Mystery", "M&ystery Mode", "", Shown | Enabled},
        {"AdvOptions", "&Preferences...", "Ctrl+,", Shown | Enabled},
        {"AllowCheating", "Allow &Cheating", "", Shown | Enabled},
        {"Hint1", "&Hint!", "Ctrl+Shift+H", Shown},
        {"Solve2", "&Auto-Solve!", "", Shown},
        {"WebLink", "Visit www.tessellora.example", "", Shown | Enabled},
        {"ChkMailbox", "Check my jigsaw &mailbox...", "", Shown | Enabled},
        {"HelpSearchItem", "&Help Contents", "", Shown | Enabled},
        {"WhatsNewItem", "&What's New?", "", Enabled},
        {"HelpAboutItem", "&About...", "", Enabled},
        {"AppAboutCmd", "About Tessellora", "", Shown | Enabled},
        {"DefaultColor1", "Default", "", Enabled},
        {"NodeSendItem", "Send jigsaw...", "", Shown | Enabled},
        {"CreateWallpaper", "Create from current wallpaper", "", Enabled},
        {"PrefDemo", "Demonstration!", "", Shown | Enabled},
    };
    // SCOPED_TRACE labels each failure with the item, and ASSERT_NE stops at a missing item before
    // any member is read through it.
    for (const TItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QAction* item = form->Action(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        // An item with no short-cut gives an empty string, which matches the empty "" of its case.
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(c.shortcut));
        EXPECT_EQ(item->isVisible(), (c.state & Shown) != 0);
        // Enabled is read through the form by name, not from the QAction.
        EXPECT_EQ(form->isEnabled(QString::fromLatin1(c.name)), (c.state & Enabled) != 0);
    }
}

// The check marks a first start shows, with no "Config.ini": the documented
// defaults of the settings, read when the window is first shown.
TEST_F(MainFormTest, CheckMarksOfAFirstStartAreTheDocumentedDefaults)
{
    const struct {
        const char* name;
        bool checked;
    } cases[] = {
        {"Toolbar", true},   {"Statusbar", true},    {"Traybar", true},       {"Picture", false},
        {"Loupe", false},    {"Ghostpicture", true}, {"Shadows", true},       {"AutoOutline", false},
        {"AntiAlias", true}, {"SortByShape", true},  {"SortByColor", true},   {"Rotation", false},
        {"ShowNum", true},   {"ShowTimer", true},    {"AllowCheating", true}, {"Sound", true},
        {"Music", false},    {"Mystery", false},     {"OutlinePaper", true},  {"OutlineFoil", false},
    };
    // The check marks come from settings when the window is first shown, so the form must be shown
    // before they are read.
    showForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(form->Action(QString::fromLatin1(c.name)), nullptr);
        EXPECT_EQ(form->isChecked(QString::fromLatin1(c.name)), c.checked);
    }
}

// No two items of the window share a short-cut: an ambiguous one would do nothing.
TEST_F(MainFormTest, ShortcutsAreUnique)
{
    // Maps each short-cut's text to the action that took it first.
    QHash<QString, QString> owners;
    for (const QAction* action : form->findChildren<QAction*>()) {
        // An action may hold several short-cuts, and each one is checked.
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = key.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owners.contains(text))
                << text.toStdString() << " of " << action->objectName().toStdString() << " and "
                << owners.value(text).toStdString();
            // Insert replaces the owner, so a third use is reported against the second.
            owners.insert(text, action->objectName());
        }
    }
}

TEST_F(MainFormTest, TraySubmenuItemsCarryTheirCommandNumbers)
{
    const char* names[] = {"ShowAllTrays",   "ShowUsedTrays",   "ShowEmptyTrays",
                           "HideAllTrays",   "HideUsedTrays",   "HideEmptyTrays",
                           "DeleteAllTrays", "DeleteUsedTrays", "DeleteEmptyTrays"};
    // Each tray command's tag is its index, from 0 (show all) to 8 (delete empty), in the order of
    // names.
    for (int tag = 0; tag < 9; ++tag)
        EXPECT_EQ(form->tag(QString::fromLatin1(names[tag])), tag) << names[tag];
}

TEST_F(MainFormTest, RadioItemsOfOneMenuCheckExclusively)
{
    QAction* foil = form->Action(QStringLiteral("OutlineFoil"));
    EXPECT_TRUE(form->isChecked(QStringLiteral("OutlinePaper")));
    // Triggering Foil must uncheck Paper of the same group, while AntiAlias of another group stays
    // checked.
    foil->trigger();
    EXPECT_TRUE(foil->isChecked());
    EXPECT_FALSE(form->isChecked(QStringLiteral("OutlinePaper")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("AntiAlias")));

    // Checking Matching and then Contrasting leaves only the last one checked.
    form->setChecked(QStringLiteral("Matching"), true);
    form->setChecked(QStringLiteral("Contrasting"), true);
    EXPECT_FALSE(form->isChecked(QStringLiteral("Matching")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("Contrasting1")));
}

TEST_F(MainFormTest, PopupMenusHoldTheirItems)
{
    EXPECT_EQ(itemNames(form->Menu(QStringLiteral("ColorPopup"))),
              QStringList({"Custom", "Matching", "Contrasting", "DefaultColor"}));
    EXPECT_EQ(
        itemNames(form->Menu(QStringLiteral("PopupNode"))),
        QStringList({"NodePlayItem", "NodeEditItem", "NodeSendItem", "NodeStartOverItem", "NodeDeleteItem"}));
    const QStringList pref = itemNames(form->Menu(QStringLiteral("PopupPref")));
    // Only the first four and last two items are fixed, and the ones in between are not checked.
    EXPECT_EQ(pref.mid(0, 4), QStringList({"PrefDifficulty", "PrefScale", "PrefStyle", "PrefFun"}));
    EXPECT_EQ(pref.mid(pref.size() - 2), QStringList({"PrefDemo", "PrefMystery"}));
    // The style submenu holds 8 actions.
    EXPECT_EQ(form->Menu(QStringLiteral("PrefStyle"))->actions().size(), 8);
    EXPECT_EQ(form->tag(QStringLiteral("PrefFun")), 2);
    EXPECT_EQ(itemNames(form->Menu(QStringLiteral("TrayGet"))),
              QStringList({"TrayGetAll", "TrayGetEdge", "TrayGetMiddle", "TrayGetFun"}));
}

// Bounds are x, y, width, height relative to the tool bar, the parent checked below.
struct TButtonCase {
    const char* name;
    QRect bounds;
    const char* toolTip;
    const char* statusTip;
    bool enabled;
    bool shown;
};

TEST_F(MainFormTest, ToolBarButtonsAsLaidOut)
{
    // The 34-pixel buttons touch: Picture's x of 51 plus 34 is 85, Loupe's x. The ghost brighten
    // and fade buttons share x 153 as two 14-high halves at y 4 and y 24.
    const TButtonCase cases[] = {
        {"SpeedBack", {4, 4, 34, 34}, "Back", "Return to the jigsaw opening screen", true, true},
        {"SpeedPicture", {51, 4, 34, 34}, "Picture", "Toggle the picture overlay (Ctrl+P)", false, true},
        {"SpeedLoupe", {85, 4, 34, 34}, "Loupe", "Toggle the magnifying glass (Ctrl+L)", false, true},
        {"SpeedGhost",
         {119, 4, 34, 34},
         "Ghost Picture",
         "Toggle the ghost picture backdrop (Ctrl+G)",
         false,
         true},
        {"SpeedGhostOn",
         {153, 4, 15, 14},
         "Brighten ghost",
         "Increase the ghost picture brightness",
         false,
         true},
        {"SpeedGhostOff",
         {153, 24, 15, 14},
         "Fade ghost",
         "Decrease the ghost picture brightness",
         false,
         true},
        {"SpeedZoom", {169, 4, 34, 34}, "Zoom", "Display the jigsaw image full-screen (Ctrl+B)", false, true},
        {"SpeedSound", {397, 4, 34, 34}, "Sound", "Turn sound effects on/off", true, true},
        {"SpeedHelp", {465, 4, 34, 34}, "Quick Help", "Display mouse and keyboard controls", true, true},
        {"SpeedButton4", {573, 4, 34, 34}, "", "", true, false},
    };
    for (const TButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QWidget* button = form->Control(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), form->SpeedBar);
        EXPECT_EQ(button->geometry(), c.bounds);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(button->statusTip(), QString::fromUtf8(c.statusTip));
        EXPECT_EQ(button->isEnabled(), c.enabled);
        // isHidden is used rather than isVisible, because the window is never shown in this test
        // and isVisible would be false for every button.
        EXPECT_EQ(!button->isHidden(), c.shown);
    }
    EXPECT_TRUE(qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedSound")))->isCheckable());
}

TEST_F(MainFormTest, StatusLineAndControlPanelAsLaidOut)
{
    EXPECT_EQ(form->SolvedStatus->width(), 168);
    EXPECT_EQ(form->TimerStatus->width(), 102);
    EXPECT_EQ(form->SolvedStatus->statusTip(), "Number of pieces solved out of total");
    EXPECT_EQ(form->StatusLine->height(), 30);
    EXPECT_EQ(form->ProgBar->geometry(), QRect(128, 4, 140, 20));
    EXPECT_EQ(form->CtrlPanel->geometry(), QRect(8, 120, 346, 365));
    EXPECT_EQ(form->Control(QStringLiteral("PlayBtn"))->geometry(), QRect(12, 16, 104, 42));
    EXPECT_EQ(form->tag(QStringLiteral("JigMsgBtn")), 3);
    EXPECT_TRUE(form->Control(QStringLiteral("MsgBtn"))->isHidden());
    // PaintBox2 fills the bottom of the 365-high control panel, so its top is 365 - 196 = 169.
    EXPECT_EQ(form->PaintBox2->geometry(), QRect(0, 365 - 196, 346, 196));
    EXPECT_EQ(form->SpeedBar->geometry(), QRect(0, 0, 800, 41));
    EXPECT_EQ(form->LensPanel->size(), QSize(208, 208));
    EXPECT_EQ(form->Control(QStringLiteral("BoxBtn"))->size(), QSize(46, 23));
}
