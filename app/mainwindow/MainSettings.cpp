// The main window's side of "Config.ini": the settings store's values into
// the menus, bars, fields and the settings snapshot after reading, and back
// before writing; the recent-files items and the picture-folder items.
#include "app/dialogs/GenerateDlg.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MyPanel.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/Util.h"

#include <QAction>

#include <algorithm>

namespace {

using S = TSetting;

// The menu items whose check marks the settings keep.
struct TCheckItem {
    TSetting setting;
    const char* item;
};
// ReadConfig and StoreWindowSettings both walk this table, so each pair moves a stored flag into
// the named item's check mark on reading and back on writing. Adding a pair here carries it both
// ways.
constexpr TCheckItem CheckItems[] = {
    {S::Toolbar, "Toolbar"},
    {S::Statusbar, "Statusbar"},
    {S::Traybar, "Traybar"},
    {S::Picture, "Picture"},
    {S::Loupe, "Loupe"},
    {S::Ghost, "Ghostpicture"},
    {S::Shadows, "Shadows"},
    {S::AutoOutline, "AutoOutline"},
    {S::AntiAlias, "AntiAlias"},
    {S::SortByShape, "SortByShape"},
    {S::SortByColor, "SortByColor"},
    {S::Rotation, "Rotation"},
    {S::ShowNum, "ShowNum"},
    {S::ShowTimer, "ShowTimer"},
    {S::AllowCheating, "AllowCheating"},
    {S::Sound, "Sound"},
    {S::Music, "Music"},
};

// The submenus of the Choose pop-up whose Tags hold the play options.
struct TTagItem {
    TSetting setting;
    const char* menu;
};
// These submenus keep the player's choice as an integer Tag rather than as check marks. The Tag is
// read from the store and written back unchanged.
constexpr TTagItem PlayOptionMenus[] = {
    {S::OpenDifficulty, "PrefDifficulty"},
    {S::OpenSize, "PrefScale"},
    {S::OpenStyle, "PrefStyle"},
    {S::OpenFunPieces, "PrefFun"},
};

// The order follows the Outlines Tag. A Tag of 2 checks "OutlinePaper" and clears the other four,
// and a Tag outside 0 to 4 leaves none checked.
constexpr const char* OutlineItems[] = {"OutlineNone", "OutlineFoil", "OutlinePaper", "OutlineCard",
                                        "OutlineWood"};

// Stored window states.
constexpr int StateNormal = 0;
constexpr int StateMinimised = 1;
constexpr int StateMaximised = 2;
constexpr int StateFullScreen = 3;
// The custom area that stands for "not chosen yet", and what it becomes.
constexpr int CustomAreaNotChosen = 0;
constexpr int CustomAreaDefault = 40;
// The help page of the changes in this version, opened once after an upgrade.
constexpr int WhatsNewHelpContext = 54;
// This prefix goes before each shown picture-folder caption, so a folder "Pics" shows as "Look in
// Pics".
constexpr char LookIn[] = "Look in ";

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

TSetting picFolderSetting(int i)
{
    // Counts from 1, so i = 1 gives PicFolder1 and i = 3 the setting two after it. This needs the
    // folder settings to stand one after another in TSetting.
    return static_cast<TSetting>(static_cast<int>(S::PicFolder1) + i - 1);
}

QString picItemName(int i)
{
    return QStringLiteral("PicItem%1").arg(i);
}

int storedWindowState(Qt::WindowStates state)
{
    // Minimised is tested first, so a state with both the minimised and maximised flags stores 1.
    // Full screen likewise outranks maximised.
    if (state.testFlag(Qt::WindowMinimized))
        return StateMinimised;
    if (state.testFlag(Qt::WindowFullScreen))
        return StateFullScreen;
    if (state.testFlag(Qt::WindowMaximized))
        return StateMaximised;
    return StateNormal;
}

} // namespace

TWindowPlacement TMainForm::StoredPlacement()
{
    // The placement comes from the store's values, not from the window's present geometry.
    TWindowPlacement placement;
    placement.Left = OptionsStore.Int(S::Left);
    placement.Top = OptionsStore.Int(S::Top);
    placement.Width = OptionsStore.Int(S::Width);
    placement.Height = OptionsStore.Int(S::Height);
    placement.State = OptionsStore.Int(S::WindowState);
    return placement;
}

void TMainForm::ShowMru()
{
    const TRecentFiles& mru = OptionsStore.RecentFiles;
    // Every item from 1 to Count is rewritten from its entry, so an unused item takes its caption,
    // hint and visibility from that entry rather than keeping old text.
    for (int i = 1; i <= TRecentFiles::Count; ++i) {
        QAction* item = Action(QStringLiteral("MRU%1").arg(i));
        const TRecentFiles::TEntry& entry = mru.Entry(i);
        item->setText(entry.Caption);
        item->setStatusTip(entry.Hint);
        item->setToolTip(entry.Hint);
        item->setVisible(entry.Visible);
    }
    setVisible(QStringLiteral("MRUBreak"), mru.BreakVisible());
}

void TMainForm::AddToMru(const QString& path, const QString& title)
{
    // The store's list does the adding, given the jigsaws folder. The menu is then rebuilt from
    // that list.
    OptionsStore.RecentFiles.Add(path, title, JigsawsFolder());
    ShowMru();
}

void TMainForm::RemoveFromMru(const QString& path)
{
    OptionsStore.RecentFiles.Remove(path);
    ShowMru();
}

void TMainForm::SetPicFolderItem(QAction* item, const QString& folder)
{
    if (!item)
        return;
    // The folder stays with the item as written; its caption doubles a "&",
    // which a menu would take for a mnemonic.
    QString shown = folder;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The data keeps the folder as written, and StoreWindowSettings reads the data back. A folder
    // "R&D" therefore shows as "Look in R&&D" on screen but is stored as "R&D".
    item->setData(folder);
    item->setText(folder.isEmpty() ? QString() : name(LookIn) + shown);
    item->setVisible(!folder.isEmpty());
}

void TMainForm::ReadConfig()
{
    TOptionsStore& options = OptionsStore;
    // The store is read before anything below takes a value from it.
    options.Read(*ConfigIni);
    ScrambleKey = options.ScrambleKeyRecord();

    // The recent files, then the fields of the History section.
    ShowMru();
    NewUpgrade = options.Bool(S::NewUpgrade);
    InstallPending = options.Bool(S::NewInstall);

    // Options.
    for (const TCheckItem& check : CheckItems)
        setChecked(name(check.item), options.Bool(check.setting));
    AltRight = options.Bool(S::AltRight);
    UseRecycleBin = options.Bool(S::UseRecycleBin);
    setChecked(QStringLiteral("Mystery"), options.Bool(S::MysteryMode));
    setChecked(QStringLiteral("PrefMystery"), options.Bool(S::MysteryMode));
    GhostLevel = options.Int(S::GhostValue);
    // The board's configuration starts at the same ghost level as the window's buttons.
    JigConfig.GhostLevel = GhostLevel;
    UpdateGhostButtons(GhostLevel);
    LoupeRatio = options.Int(S::LoupeRatio);
    JigConfig.BackColor = options.Colour(S::BackgroundColor);
    LensPanel->move(options.Int(S::LensX), options.Int(S::LensY));
    setTag(QStringLiteral("Outlines"), options.Int(S::OutlinesIndex));
    CreatorName = options.Text(S::CreatorName);
    if (GenerateDlg)
        GenerateDlg->SetStyle(options.Int(S::PieceStyle));
    for (const TTagItem& menu : PlayOptionMenus)
        setTag(name(menu.menu), options.Int(menu.setting));
    // A stored area of 0 is replaced by 40 in the store, and the PrefScale Tag is set back to 0.
    // This overrides the Tag the loop above has just set.
    if (options.Int(S::CustomSizeArea) == CustomAreaNotChosen) {
        options.SetInt(S::CustomSizeArea, CustomAreaDefault);
        setTag(QStringLiteral("PrefScale"), 0);
    }
    ChooseWanted = options.Bool(S::ChooseToolbarOn);
    KeepFormOnScreen(this);

    // Advanced options and the picture folders.
    ActionKey = options.Bool(S::ActionKeyIsCtrl) ? ActionKeyCtrl : ActionKeyAlt;
    SuppressTrails = options.Bool(S::SuppressTrails);
    for (int i = 1; i <= PicFolderCount; ++i)
        SetPicFolderItem(Action(picItemName(i)), options.Text(picFolderSetting(i)));

    // The bars take their sides; a side bar stands its buttons in a column.
    for (const auto& [bar, setting] :
         {std::pair{SpeedBar, S::ToolBarAlign}, std::pair{BoxBar, S::BoxBarAlign}}) {
        const auto side = static_cast<TAlign>(options.Int(setting));
        // A left or right bar has its buttons rearranged into a column for that side. Any other
        // side is set directly.
        if (side == TAlign::alLeft || side == TAlign::alRight)
            ArrangeBarButtons(bar, side);
        else
            SetControlAlign(bar, side);
    }
    // The layout is redone once, after both bars have their sides.
    AlignControls(centralWidget());
    SetBigMenuIcons(options.Bool(S::BigMenuIcons));
    SetBigPopupIcons(options.Bool(S::BigPopupIcons));

    // An upgrade replaces the outline Tag read above with the paper outline, turns skins on and
    // opens the help page of what has changed.
    if (NewUpgrade) {
        setTag(QStringLiteral("Outlines"), TJigConfig::OutlinePaper);
        options.SetBool(S::SkinsEnabled, true);
        ShowHelpTopic(WhatsNewHelpContext);
    }
    // The check marks are set only after the upgrade step, so they match the final Tag.
    const int outline = tag(QStringLiteral("Outlines"));
    for (int i = 0; i < static_cast<int>(std::size(OutlineItems)); ++i)
        setChecked(name(OutlineItems[i]), i == outline);

    // Saving the screensaver and saving a piece picture are shown only in developer mode.
    DeveloperMode = options.DeveloperModeOn();
    setVisible(QStringLiteral("FileSaveSaverItem"), DeveloperMode);
    setVisible(QStringLiteral("SavePiece"), DeveloperMode);

    ReadOnlineSettings(*ConfigIni);
    ReadCtrlPanelSettings();
    ReadSolveSettings();
    ReadPictureWindowSettings();
    ReadChooseSettings();
}

void TMainForm::StoreWindowSettings()
{
    TOptionsStore& options = OptionsStore;
    // The pending-install flag goes back as it stands, so a flag read at start and not cleared is
    // written again.
    options.SetBool(S::NewInstall, InstallPending);
    for (const TCheckItem& check : CheckItems)
        options.SetBool(check.setting, isChecked(name(check.item)));
    options.SetBool(S::AltRight, AltRight);
    options.SetBool(S::UseRecycleBin, UseRecycleBin);
    options.SetBool(S::MysteryMode, isChecked(QStringLiteral("Mystery")));
    options.SetInt(S::Left, NormalBounds.Left);
    options.SetInt(S::Top, NormalBounds.Top);
    // The size comes from the normal bounds rather than the present geometry. Left 100 and Right
    // 900 store a width of 800, even while maximised.
    options.SetInt(S::Width, NormalBounds.Right - NormalBounds.Left);
    options.SetInt(S::Height, NormalBounds.Bottom - NormalBounds.Top);
    // While minimised, the state kept from the last showing is stored instead, so a window
    // maximised and then minimised stores 2.
    options.SetInt(S::WindowState, storedWindowState(isMinimized() ? shownState : windowState()));
    options.SetInt(S::GhostValue, GhostLevel);
    options.SetInt(S::LoupeRatio, LoupeRatio);
    options.SetInt(S::BackgroundColor, static_cast<int>(JigConfig.BackColor));
    for (const auto& [bar, setting] :
         {std::pair{SpeedBar, S::ToolBarAlign}, std::pair{BoxBar, S::BoxBarAlign}}) {
        options.SetInt(setting, static_cast<int>(ControlAlign(bar)));
    }
    // A lens parked above the window keeps its last top on the board in its Tag.
    options.SetInt(S::LensX, LensPanel->x());
    // A negative top means the lens is parked above the window, and its Tag holds the last top on
    // the board. A y of -50 with a Tag of 120 stores 120.
    options.SetInt(S::LensY, LensPanel->y() < 0 ? ControlTag(LensPanel) : LensPanel->y());
    options.SetInt(S::OutlinesIndex, tag(QStringLiteral("Outlines")));
    options.SetText(S::CreatorName, CreatorName);
    if (GenerateDlg)
        options.SetInt(S::PieceStyle, GenerateDlg->GetStyle());
    for (const TTagItem& menu : PlayOptionMenus)
        options.SetInt(menu.setting, tag(name(menu.menu)));
    options.SetBool(S::ChooseToolbarOn, ChooseWanted);
    options.SetBool(S::ActionKeyIsCtrl, ActionKey == ActionKeyCtrl);
    options.SetBool(S::SuppressTrails, SuppressTrails);
    // A hidden item has an empty caption, and so writes an empty folder.
    for (int i = 1; i <= PicFolderCount; ++i)
        options.SetText(picFolderSetting(i), Action(picItemName(i))->data().toString());
    StoreCtrlPanelSettings();
    StoreSolveSettings();
    StorePictureWindowSettings();
    StoreChooseSettings();
}

bool TMainForm::WriteConfig()
{
    // Without an open ini file nothing is gathered or written, and the call reports failure.
    if (!ConfigIni)
        return false;
    // The window's values are gathered into the store first, so the write carries the present
    // settings.
    StoreWindowSettings();
    return OptionsStore.Write(*ConfigIni);
}
