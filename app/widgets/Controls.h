#pragma once

#include <QAction>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <functional>

// The plain controls of the forms: containers that align their children to
// their sides as the form layouts describe, captioned panels with bevels,
// paint boxes and flat speed buttons.

// Where a control sits in its parent; the numbers are the stored values
// (0 none, 1 top, 2 bottom, 3 left, 4 right, 5 the rest of the client area).
enum class TAlign : int { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4, alClient = 5 };

inline constexpr char AlignProperty[] = "Align";
inline constexpr char HintProperty[] = "Hint";
// Space kept free to the right of a control aligned to the right, in pixels.
inline constexpr char RightSpacingProperty[] = "BorderSpacingRight";
inline constexpr char HelpContextProperty[] = "HelpContext";
// A speed button's group (buttons of a group keep their down state).
inline constexpr char GroupIndexProperty[] = "GroupIndex";
// The name of the pop-up menu that belongs to a control.
inline constexpr char PopupMenuProperty[] = "PopupMenu";
// A menu item's own enabled state, kept while the item is hidden (a hidden
// QAction reports itself disabled).
inline constexpr char EnabledProperty[] = "Enabled";
// Why a command stays disabled (its dialog is still to come, or nothing has
// connected it yet); the window's requests to enable it are refused.
inline constexpr char DisabledReasonProperty[] = "DisabledReason";
// Set with DisabledReasonProperty when the command only waits for a handler:
// the lock lifts once one is connected.
inline constexpr char WaitsForCommandProperty[] = "WaitsForCommand";
// A button that runs a menu item's command: the item (a QObject*), whose
// lock the button shares.
inline constexpr char CommandItemProperty[] = "CommandItem";
// The size of a menu's item icons in pixels (the big or small image list).
inline constexpr char MenuIconPixelsProperty[] = "MenuIconPixels";
// An item with no meaning on this platform: hidden for good.
inline constexpr char NotOnPlatformProperty[] = "NotOnPlatform";

TAlign ControlAlign(const QWidget* control);
// Sets the control's alignment; its parent aligns its children again.
void SetControlAlign(QWidget* control, TAlign align);

// Places the visible aligned children of the parent: the top ones from the
// top down, then the bottom ones from the bottom up, then left, right and
// finally the client one in what is left. Controls of one side keep their
// order by position (ties by creation order), so a control's top decides
// where it goes back among bars of the same side.
void AlignControls(QWidget* parent);

// A hint is "short|long": the short part is the tool tip, the long part goes
// to the status line. A hint without "|" is both.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);
void SetHint(QWidget* control, const QString& hint);
QString ControlHint(const QWidget* control);

// The help context of a control, or of the nearest parent that has one; 0 for none.
int HelpContextOf(const QWidget* control);
void SetHelpContext(QWidget* control, int helpContext);

// Paints an owner-painted control: its handler draws it with a painter on it;
// without a handler the control draws nothing.
template <typename Control>
void PaintByOwner(Control* control, const std::function<void(Control* sender, QPainter& canvas)>& onPaint)
{
    if (!onPaint)
        return;
    QPainter canvas(control);
    onPaint(control, canvas);
}

// A widget whose aligned children follow its size and their own showing,
// hiding, moving and resizing.
class TAlignContainer : public QWidget {
    Q_OBJECT
public:
    explicit TAlignContainer(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool aligning = false;
    void realign();
};

// A panel: a container with a bevel, a border and a caption.
class TPanel : public TAlignContainer {
    Q_OBJECT
public:
    enum class TBevel { bvNone, bvRaised, bvLowered };

    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return caption; }
    void SetCaption(const QString& text);
    void SetCaptionAlignment(Qt::Alignment alignment);
    void SetBevelOuter(TBevel bevel);
    void SetBorderWidth(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption;
    Qt::Alignment captionAlignment = Qt::AlignCenter;
    TBevel bevelOuter = TBevel::bvRaised;
    int borderWidth = 0;
    void updateMargins();
};

// A control that draws nothing of its own: its owner paints it in OnPaint.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(TPaintBox* sender, QPainter& canvas)> OnPaint;
    // Fills the box before its owner paints; an invalid colour fills nothing.
    QColor Color;
    // The rectangle being painted, while OnPaint runs.
    QRect PaintRect;
    // The region being painted (PaintRect bounds it), while OnPaint runs.
    QRegion PaintRegion;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Counts the connections to the signals that carry a command, so that an item
// or button that nobody handles can be told from one that is handled.
// The toolkit's own connections (a menu listens to its items' triggered
// signal) are left out: they are counted before SetBaseline.
class TCommandCounter {
public:
    int CommandCount() const { return commandConnections - baseline; }
    void SetBaseline() { baseline = commandConnections; }

protected:
    void countConnection(int delta) { commandConnections += delta; }

private:
    int commandConnections = 0;
    int baseline = 0;
};

// A menu item: an action that knows whether a command is connected to it.
class TMenuItem : public QAction, public TCommandCounter {
    Q_OBJECT
public:
    explicit TMenuItem(const QString& text, QObject* parent = nullptr) : QAction(text, parent) {}

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;
};

// A flat speed button that knows whether a command is connected to it.
class TSpeedButton : public QToolButton, public TCommandCounter {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr) : QToolButton(parent) {}

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;
};

// How many commands an item or button has; -1 for objects that do not count.
int CommandCountOf(const QObject* itemOrButton);
// Keeps an item or button disabled with the reason shown as its status tip.
// waitsForCommand: the lock lifts when a command is connected (LiftCommandLock).
void LockCommand(QObject* itemOrButton, const QString& reason, bool waitsForCommand = false);
// The reason an item or button is locked; empty when it is not.
QString CommandLockReason(const QObject* itemOrButton);
// Lifts a lock that only waited for a command once one is connected; true
// when the object is (now) free to be enabled.
bool LiftCommandLock(QObject* itemOrButton);

// Makes a flat speed button at the given bounds. A button with a group index
// keeps its down state (it toggles, all buttons of its group may be up).
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QRect& bounds, int groupIndex = 0);
