// The board's modes and what each does to the main window's menus, buttons
// and bars.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/OptionsStore.h"

#include <initializer_list>

namespace {

using Names = std::initializer_list<const char*>;

void setEnabled(Names names, bool on)
{
    for (const char* name : names)
        mainWindow().setEnabled(QString::fromLatin1(name), on);
}

void setVisible(Names names, bool on)
{
    for (const char* name : names)
        mainWindow().setVisible(QString::fromLatin1(name), on);
}

// A bar that is shown goes back to its place; a hidden one is parked above the form.
void ApplyBarVisibility(const QString& bar)
{
    if (mainWindow().isVisible(bar))
        mainWindow().unparkControl(bar);
    else
        mainWindow().parkControl(bar);
}

// Each bar with the View menu item that switches it.
struct BarSwitch {
    const char* bar;
    const char* item;
};
constexpr BarSwitch barSwitches[] = {
    {"SpeedBar", "Toolbar"}, {"StatusLine", "Statusbar"}, {"BoxBar", "Traybar"}};

// Each status panel with the Options menu item that shows it.
constexpr BarSwitch statusPanelSwitches[] = {{"TimerStatus", "ShowTimer"}, {"SolvedStatus", "ShowNum"}};

} // namespace

void TJigsaw::SetMode(TJigsawMode mode)
{
    // A save under way finishes with the game it was taken from.
    WaitForSaves();
    // What the pointer holds is put down: a held band selection left behind
    // would keep the board from opening another jigsaw.
    if (DragState != dsIdle || !DragList.empty())
        CancelDrag();
    Mode = mode;
    DragState = dsIdle;
    CropState = csNone;
    if (mode == jmPlay)
        EnterPlay();
    else
        LeavePlay(mode);
}

void TJigsaw::EnterPlay()
{
    MainWindowLink& window = mainWindow();
    setVisible({"OpenItem", "FileBreak"}, true);
    for (const BarSwitch& s : barSwitches) {
        const QString bar = QString::fromLatin1(s.bar);
        window.setVisible(bar, window.isChecked(QString::fromLatin1(s.item)));
        ApplyBarVisibility(bar);
    }
    setEnabled({"Toolbar", "Statusbar", "Traybar", "Loupe", "SpeedLoupe", "SpeedHint", "SpeedZoom",
                "SpeedColor", "SpeedGhost"},
               true);
    window.updateGhostButtons();
    setEnabled({"Ghostpicture", "NewTray", "ShowTrays", "HideTrays", "DeleteTrays", "SpeedNewBox",
                "SpeedSave", "Timelimit", "FileSaveGiftItem", "FileSaveSaverItem", "Wallpaper", "UndoItem",
                "RedoItem", "DemoItem"},
               true);
    SetSnapDistance(OptionsStore.Int(TSetting::SnapDistance));
    setEnabled({"PieceSize", "ArrangeAtEdge", "ArrangeInGrid", "Disarrange", "SpeedSize", "SpeedEdge",
                "SpeedGrid", "SpeedPicture", "Picture", "Zoompicture"},
               true);
    setVisible({"N20", "HelpAboutJigItem"}, true);
    for (const BarSwitch& s : statusPanelSwitches)
        window.setVisible(QString::fromLatin1(s.bar), window.isChecked(QString::fromLatin1(s.item)));
    EnableCheats(JigConfig.AllowCheating);
}

void TJigsaw::SetSnapDistance(int option)
{
    if (Mode == jmPlay && option >= 0 && option < static_cast<int>(std::size(SnapDivisors)))
        JigConfig.SnapDivisor = SnapDivisors[option];
}

void TJigsaw::LeavePlay(TJigsawMode mode)
{
    MainWindowLink& window = mainWindow();
    setEnabled({"UndoItem", "RedoItem"}, false);
    window.setEnabled(QStringLiteral("DemoItem"), mode == jmChoose);
    setVisible({"OpenItem", "FileBreak"}, false);
    for (const BarSwitch& s : barSwitches) {
        const QString bar = QString::fromLatin1(s.bar);
        window.setVisible(bar, false);
        window.parkControl(bar);
    }
    CloseAllTrays();
    setEnabled({"PieceSize", "ArrangeAtEdge", "ArrangeInGrid", "Disarrange", "SpeedSave", "SpeedSize",
                "SpeedEdge", "SpeedGrid", "SpeedHint", "SpeedZoom", "SpeedColor", "SpeedGhost"},
               false);
    window.updateGhostButtons();
    setEnabled({"SpeedPicture", "SpeedLoupe", "Toolbar", "Statusbar", "Traybar", "Ghostpicture", "Picture",
                "Loupe", "Timelimit", "NewTray", "ShowTrays", "HideTrays", "DeleteTrays", "SpeedNewBox",
                "Zoompicture", "FileSaveGiftItem", "FileSaveSaverItem", "Wallpaper"},
               false);
    setVisible({"N20", "HelpAboutJigItem", "SolvedStatus", "TimerStatus"}, false);
    EnableCheats(false);
}

void TJigsaw::EnableCheats(bool on)
{
    setEnabled({"SpeedHint", "Hint1", "Hint2", "RightWayUp1", "RightWayUp2", "Solve1", "Solve2"}, on);
}
