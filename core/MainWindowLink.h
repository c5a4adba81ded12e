#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// What the core and the engine need of the main window: its menu items,
// tool buttons, bars and status panels by their names, the status line and
// progress bar, message boxes and message pumping. The main window implements
// it; tests install a recording implementation. Nothing below the window
// layer includes a widget header.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // Menu items, buttons, bars and status panels, by their object names.
    // "Checked" is a menu item's check mark or a speed button's down state.
    virtual void setEnabled(const QString& name, bool on) = 0;
    virtual void setVisible(const QString& name, bool on) = 0;
    virtual void setChecked(const QString& name, bool on) = 0;
    virtual bool isEnabled(const QString& name) const = 0;
    virtual bool isVisible(const QString& name) const = 0;
    virtual bool isChecked(const QString& name) const = 0;
    virtual int tag(const QString& name) const = 0;
    virtual void setTag(const QString& name, int tag) = 0;
    // A control's client size in pixels (e.g. the board's paint box); empty when unknown.
    virtual QSize controlSize(const QString& name) const = 0;
    // Gives a control (or a floating window) a new client size.
    virtual void setControlSize(const QString& name, const QSize& size)
    {
        (void)name;
        (void)size;
    }

    // Bars that are switched off are parked above the form, not hidden.
    virtual void parkControl(const QString& name) = 0;
    virtual void unparkControl(const QString& name) = 0;

    // Status line and progress bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual void repaintStatus() = 0;
    virtual void setProgressVisible(bool on) = 0;
    virtual void setProgressPosition(int percent) = 0;

    // Marks a rectangle of a control (in its own coordinates) for repainting;
    // a null rectangle marks the whole control.
    virtual void invalidateRect(const QString& name, const QRect& rect)
    {
        (void)name;
        (void)rect;
    }
    // Paints the board at once when the player asked for no motion trails.
    virtual void updateBoardNow() = 0;
    // Marks the part of the magnifier lens's view that shows rectangle r of
    // the board for repainting.
    virtual void invalidateLensView(const QRect& r)
    {
        (void)r;
        invalidateRect(QStringLiteral("PaintBox3"), QRect());
    }
    // Lets the toolkit handle pending events during long work and animations.
    virtual void processMessages() = 0;
    // Enables the ghost-strength buttons as the window's ghost level and the
    // ghost button allow.
    virtual void updateGhostButtons() = 0;
    // Bounds of a control in its parent's coordinates, and moving it there.
    virtual QRect controlBounds(const QString& name) const
    {
        Q_UNUSED(name);
        return {};
    }
    virtual void setControlBounds(const QString& name, const QRect& bounds)
    {
        Q_UNUSED(name);
        Q_UNUSED(bounds);
    }
    // Bounds of a control in the board paint box's coordinates.
    virtual QRect controlRectOnBoard(const QString& name) const
    {
        Q_UNUSED(name);
        return {};
    }
    // The long part of a control's hint (shown in the status line) after "|".
    virtual void setHint(const QString& name, const QString& hint)
    {
        Q_UNUSED(name);
        Q_UNUSED(hint);
    }
    // Shows one of the window's hidden glyph pictures (e.g. "BoxFullImg") on a button.
    virtual void setGlyph(const QString& name, const QString& imageName)
    {
        Q_UNUSED(name);
        Q_UNUSED(imageName);
    }
    // A tray's button in the tray bar, made from the model button "BoxBtn"
    // (caption the tray number, down while the tray is open), and freeing it.
    virtual void createTrayButton(int trayNo) { Q_UNUSED(trayNo); }
    virtual void freeTrayButton(int trayNo) { Q_UNUSED(trayNo); }
    // A library folder's button in the tray bar, made from the model button
    // "BoxBtn" (down, in its own group), and freeing it; its caption.
    virtual void createFolderButton(const QString& name, const QString& caption, int groupIndex)
    {
        Q_UNUSED(name);
        Q_UNUSED(caption);
        Q_UNUSED(groupIndex);
    }
    virtual void freeFolderButton(const QString& name) { Q_UNUSED(name); }
    // A control's caption: a status panel, label, menu item or button.
    virtual void setCaption(const QString& name, const QString& caption)
    {
        Q_UNUSED(name);
        Q_UNUSED(caption);
    }
    // A track bar's or scroll bar's position; setting a new one runs its
    // change handler as the player's move would.
    virtual void setPosition(const QString& name, int position)
    {
        Q_UNUSED(name);
        Q_UNUSED(position);
    }
    // Pops a menu up at a point of the board paint box.
    virtual void popupMenu(const QString& name, const QPoint& boardPoint)
    {
        Q_UNUSED(name);
        Q_UNUSED(boardPoint);
    }
    // A message box with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // The developer mode, switched on by a setting at start-up (the main
    // window's DeveloperMode); off without a main window.
    virtual bool developerMode() const { return false; }

    // --- Play: status panels, sounds and the dialogs of play.
    // The timer panel shows the text, sized to it; the alarm panel beside it
    // shows exactly when the alarm is on.
    virtual void showTimerCaption(const QString& text, bool alarmOn)
    {
        (void)text;
        (void)alarmOn;
    }
    // A game sound by its event number (1 a join, 6 a piece placed home, ...);
    // interrupt stops a sound playing.
    virtual void playSoundEvent(int event, bool interrupt)
    {
        (void)event;
        (void)interrupt;
    }
    // Shows a dialog of play modally by its class name ("THardLuckDlg",
    // "TCongratsDlg", "TZoomForm") and frees it.
    virtual void showPlayDialog(const QString& name) { (void)name; }
    // The play clock runs: the window or one of its play windows is active.
    virtual bool playClockRunning() const { return false; }
    // A demonstration is running (no congratulations).
    virtual bool demoRunning() const { return false; }
    // The right button opens the pop-up menu while the action key is held.
    virtual bool altRight() const { return false; }
    // The file the game in play was opened from or last saved to, which
    // holds its picture; empty outside play.
    virtual QString openJigsawPath() const { return {}; }
    // The ghost picture's strength the player has chosen, or -1 while the
    // window keeps none (the board then keeps its own).
    virtual int ghostLevel() const { return -1; }
};

// A link that does nothing and answers "no": it stands in while no main
// window exists (before start-up, in tools); benchmarks derive from it.
class NullMainWindowLink : public MainWindowLink {
public:
    void setEnabled(const QString&, bool) override {}
    void setVisible(const QString&, bool) override {}
    void setChecked(const QString&, bool) override {}
    bool isEnabled(const QString&) const override { return false; }
    bool isVisible(const QString&) const override { return false; }
    bool isChecked(const QString&) const override { return false; }
    int tag(const QString&) const override { return 0; }
    void setTag(const QString&, int) override {}
    QSize controlSize(const QString&) const override { return {}; }
    void parkControl(const QString&) override {}
    void unparkControl(const QString&) override {}
    void setStatusText(const QString&) override {}
    void repaintStatus() override {}
    void setProgressVisible(bool) override {}
    void setProgressPosition(int) override {}
    void updateBoardNow() override {}
    void processMessages() override {}
    void updateGhostButtons() override {}
    void showMessage(const QString&) override {}
};

// The installed main window, or a link that does nothing when none is installed.
MainWindowLink& mainWindow();
// Installs the link (not owned); nullptr goes back to the do-nothing link.
void setMainWindow(MainWindowLink* link);

// A link calls this for a name it has no component for: a warning in debug
// builds, and the name is remembered (once) so that tests can list them.
void reportUnknownName(const QString& name);
// The unknown names reported so far, in the order they came.
QStringList unknownNames();
void clearUnknownNames();
