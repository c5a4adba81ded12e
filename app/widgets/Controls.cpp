/*
 * Implements the form controls behind an Align dynamic property and a command lock. AlignControls
 * places children side by side. TAlignContainer runs it again whenever a child shows, hides,
 * moves, resizes or changes its alignment properties. TPanel insets its contents by its border
 * plus bevel and paints both. Menu items and speed buttons count the connections to their command
 * signals, so that LockCommand and LiftCommandLock can keep a command disabled, with a reason,
 * until a handler is connected.
 */
#include "app/widgets/Controls.h"

#include <QChildEvent>
#include <QEvent>
#include <QMetaMethod>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Width of a panel's bevel line.
constexpr int BevelWidthPixels = 1;

struct TAlignedChild {
    QWidget* control;
    int order; // creation order among the parent's children
};

std::vector<TAlignedChild> alignedChildren(QWidget* parent, TAlign align)
{
    std::vector<TAlignedChild> list;
    // Counts every widget child, hidden or not, so order is the position among all of the parent's
    // widget children.
    int order = 0;
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Top-level windows parented here are skipped. isHidden rather than isVisible lets a
        // parent that is not shown yet still align its children.
        if (!control || control->isWindow())
            continue;
        ++order;
        if (!control->isHidden() && ControlAlign(control) == align)
            list.push_back({control, order});
    }
    return list;
}

// Sorts one side's controls by a key of their current geometry; equal keys keep creation order.
template <typename Key> void sortByPosition(std::vector<TAlignedChild>& list, Key key)
{
    // stable_sort keeps the children() order, which is creation order, for equal keys.
    std::stable_sort(list.begin(), list.end(), [&](const TAlignedChild& a, const TAlignedChild& b) {
        return key(a.control) < key(b.control);
    });
}

} // namespace

TAlign ControlAlign(const QWidget* control)
{
    return static_cast<TAlign>(control->property(AlignProperty).toInt());
}

void SetControlAlign(QWidget* control, TAlign align)
{
    control->setProperty(AlignProperty, static_cast<int>(align));
}

void AlignControls(QWidget* parent)
{
    // contentsRect excludes the contents margins, so a TPanel's border and bevel inset is
    // respected.
    QRect rest = parent->contentsRect();

    auto tops = alignedChildren(parent, TAlign::alTop);
    sortByPosition(tops, [](const QWidget* c) { return c->y(); });
    for (const auto& [control, order] : tops) {
        // A top control keeps its own height, takes the whole remaining width, and the rest
        // shrinks from the top.
        control->setGeometry(rest.left(), rest.top(), rest.width(), control->height());
        rest.setTop(rest.top() + control->height());
    }

    auto bottoms = alignedChildren(parent, TAlign::alBottom);
    // The key is the negated bottom edge, so the lowest control is placed first, at the very
    // bottom. For example, bottoms at 320 and 300 give keys -320 and -300, and the 320 one goes
    // first.
    sortByPosition(bottoms, [](const QWidget* c) { return -(c->y() + c->height()); });
    for (const auto& [control, order] : bottoms) {
        const int height = control->height();
        control->setGeometry(rest.left(), rest.top() + rest.height() - height, rest.width(), height);
        rest.setHeight(rest.height() - height);
    }

    auto lefts = alignedChildren(parent, TAlign::alLeft);
    sortByPosition(lefts, [](const QWidget* c) { return c->x(); });
    for (const auto& [control, order] : lefts) {
        // The rest can go negative when tops and bottoms outgrow the parent. With a parent 100
        // high and 60 of tops plus 60 of bottoms, the rest height is -20, and left controls get
        // height 0.
        control->setGeometry(rest.left(), rest.top(), control->width(), std::max(0, rest.height()));
        rest.setLeft(rest.left() + control->width());
    }

    auto rights = alignedChildren(parent, TAlign::alRight);
    sortByPosition(rights, [](const QWidget* c) { return -(c->x() + c->width()); });
    for (const auto& [control, order] : rights) {
        const int width = control->width();
        // An unset property reads as 0. For example, with width 50, spacing 4 and a rest from x 0
        // that is 200 wide, x is 146 and the rest narrows to 146.
        const int spacing = control->property(RightSpacingProperty).toInt();
        control->setGeometry(rest.left() + rest.width() - width - spacing, rest.top(), width,
                             std::max(0, rest.height()));
        rest.setWidth(rest.width() - width - spacing);
    }

    // Every client child gets the same remaining rectangle, so several of them overlap.
    for (const auto& [control, order] : alignedChildren(parent, TAlign::alClient))
        control->setGeometry(rest.left(), rest.top(), std::max(0, rest.width()), std::max(0, rest.height()));
}

// Splits at the first '|'. For example, "Open|Opens a file" gives "Open" here and "Opens a file"
// from GetLongHint.
QString GetShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* control, const QString& hint)
{
    control->setProperty(HintProperty, hint);
    // A locked button keeps showing why it is locked.
    const QString lockReason = CommandLockReason(control);
    control->setToolTip(lockReason.isEmpty() ? GetShortHint(hint) : lockReason);
    control->setStatusTip(GetLongHint(hint));
}

QString ControlHint(const QWidget* control)
{
    return control->property(HintProperty).toString();
}

int HelpContextOf(const QWidget* control)
{
    // Walks up the parent chain. An unset property reads as 0, so 0 means no context of its own
    // and the search goes on upward.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const int context = w->property(HelpContextProperty).toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

void SetHelpContext(QWidget* control, int helpContext)
{
    control->setProperty(HelpContextProperty, helpContext);
}

TAlignContainer::TAlignContainer(QWidget* parent) : QWidget(parent) {}

// Installed on every widget child in childEvent. The parent check stops a child that has been
// reparented elsewhere, but still carries this filter, from realigning this container.
bool TAlignContainer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched->parent() == this)
            realign();
        break;
    case QEvent::DynamicPropertyChange: {
        const QByteArray property = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (property == AlignProperty || property == RightSpacingProperty)
            realign();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TAlignContainer::childEvent(QChildEvent* event)
{
    // Every widget child gets the filter as it is added, so its later show, hide, move and resize
    // events reach eventFilter.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

void TAlignContainer::resizeEvent(QResizeEvent* event)
{
    // Realigns first, so children are placed for the new size before the base handler runs.
    realign();
    QWidget::resizeEvent(event);
}

void TAlignContainer::realign()
{
    // setGeometry on children can fire Move and Resize events into eventFilter. The flag stops
    // those events from starting a nested pass while this one runs.
    if (aligning)
        return;
    aligning = true;
    AlignControls(this);
    aligning = false;
}

TPanel::TPanel(QWidget* parent) : TAlignContainer(parent)
{
    // Sets the margins at construction, so contentsRect is inset from the start: the default
    // raised bevel with border 0 gives 1 pixel on each side.
    updateMargins();
}

void TPanel::SetCaption(const QString& text)
{
    if (caption == text)
        return;
    caption = text;
    update();
}

void TPanel::SetCaptionAlignment(Qt::Alignment alignment)
{
    captionAlignment = alignment;
    update();
}

void TPanel::SetBevelOuter(TBevel bevel)
{
    bevelOuter = bevel;
    updateMargins();
    update();
}

void TPanel::SetBorderWidth(int pixels)
{
    borderWidth = pixels;
    updateMargins();
    update();
}

void TPanel::updateMargins()
{
    // For example, border 3 with a raised or lowered bevel gives 4 pixels on every side; with no
    // bevel it gives 3.
    const int inset = borderWidth + (bevelOuter == TBevel::bvNone ? 0 : BevelWidthPixels);
    setContentsMargins(inset, inset, inset, inset);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const QRect r = rect();
    canvas.fillRect(r, palette().window());
    if (bevelOuter != TBevel::bvNone) {
        const QColor light = palette().light().color();
        const QColor dark = palette().dark().color();
        // A raised bevel is light at the top-left and dark at the bottom-right; a lowered one is
        // the reverse.
        const QColor topLeft = bevelOuter == TBevel::bvRaised ? light : dark;
        const QColor bottomRight = bevelOuter == TBevel::bvRaised ? dark : light;
        canvas.setPen(topLeft);
        canvas.drawLine(r.topLeft(), r.topRight());
        canvas.drawLine(r.topLeft(), r.bottomLeft());
        canvas.setPen(bottomRight);
        canvas.drawLine(r.bottomLeft(), r.bottomRight());
        canvas.drawLine(r.topRight(), r.bottomRight());
    }
    if (!caption.isEmpty()) {
        canvas.setPen(palette().windowText().color());
        // The caption is always vertically centred on one line inside the contents rect; only its
        // horizontal placement comes from captionAlignment.
        canvas.drawText(contentsRect(), int(captionAlignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                        caption);
    }
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    // The fill painter lives only inside this block, so it has ended before PaintByOwner opens its
    // own painter on the same widget.
    if (Color.isValid()) {
        QPainter canvas(this);
        canvas.fillRect(event->rect(), Color);
    }
    // Set before OnPaint runs, so the handler can limit its drawing to the exposed area; the
    // values stay after painting ends.
    PaintRect = event->rect();
    PaintRegion = event->region();
    PaintByOwner(this, OnPaint);
}

namespace {

// Gives 1 when the signal is one of the command signals and 0 otherwise; the disconnect handlers
// negate it.
int commandDelta(const QMetaMethod& signal, std::initializer_list<QMetaMethod> commandSignals)
{
    for (const QMetaMethod& command : commandSignals)
        if (signal == command)
            return 1;
    return 0;
}

} // namespace

void TMenuItem::connectNotify(const QMetaMethod& signal)
{
    // The toolkit calls this for a connection to any signal; only triggered and toggled change the
    // count.
    countConnection(commandDelta(
        signal, {QMetaMethod::fromSignal(&QAction::triggered), QMetaMethod::fromSignal(&QAction::toggled)}));
    QAction::connectNotify(signal);
}

void TMenuItem::disconnectNotify(const QMetaMethod& signal)
{
    countConnection(-commandDelta(
        signal, {QMetaMethod::fromSignal(&QAction::triggered), QMetaMethod::fromSignal(&QAction::toggled)}));
    QAction::disconnectNotify(signal);
}

void TSpeedButton::connectNotify(const QMetaMethod& signal)
{
    // For a button, clicked, pressed and toggled each count as a command.
    countConnection(commandDelta(signal, {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                          QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                          QMetaMethod::fromSignal(&QAbstractButton::toggled)}));
    QToolButton::connectNotify(signal);
}

void TSpeedButton::disconnectNotify(const QMetaMethod& signal)
{
    countConnection(-commandDelta(signal, {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                           QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                           QMetaMethod::fromSignal(&QAbstractButton::toggled)}));
    QToolButton::disconnectNotify(signal);
}

// qobject_cast works because both classes declare Q_OBJECT. A plain QAction or QToolButton gives
// -1.
int CommandCountOf(const QObject* itemOrButton)
{
    if (const auto* item = qobject_cast<const TMenuItem*>(itemOrButton))
        return item->CommandCount();
    if (const auto* button = qobject_cast<const TSpeedButton*>(itemOrButton))
        return button->CommandCount();
    return -1;
}

namespace {

void setObjectEnabled(QObject* object, bool on)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setEnabled(on);
        // Records the item's own enabled state in EnabledProperty as well.
        action->setProperty(EnabledProperty, on);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setEnabled(on);
    }
}

// A menu item shows why it is locked in the status line; a greyed button in
// its tool-tip (a disabled widget still shows one), its own hint otherwise.
void setObjectStatusTip(QObject* object, const QString& tip)
{
    if (auto* action = qobject_cast<QAction*>(object))
        action->setStatusTip(tip);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setToolTip(tip.isEmpty() ? GetShortHint(ControlHint(button)) : tip);
}

} // namespace

void LockCommand(QObject* itemOrButton, const QString& reason, bool waitsForCommand)
{
    // A null object is ignored.
    if (!itemOrButton)
        return;
    itemOrButton->setProperty(DisabledReasonProperty, reason);
    itemOrButton->setProperty(WaitsForCommandProperty, waitsForCommand);
    setObjectEnabled(itemOrButton, false);
    setObjectStatusTip(itemOrButton, reason);
}

QString CommandLockReason(const QObject* itemOrButton)
{
    return itemOrButton ? itemOrButton->property(DisabledReasonProperty).toString() : QString();
}

bool LiftCommandLock(QObject* itemOrButton)
{
    // No reason means no lock, so the object is free to be enabled.
    if (CommandLockReason(itemOrButton).isEmpty())
        return true;
    // A lock that does not wait for a command is never lifted here.
    if (!itemOrButton->property(WaitsForCommandProperty).toBool())
        return false;
    // A button tied to a menu item lifts only when the item's lock lifts, checked recursively.
    // Otherwise the object needs its own connected command; the -1 of a non-counting object keeps
    // it locked.
    auto* item = itemOrButton->property(CommandItemProperty).value<QObject*>();
    if (item ? !LiftCommandLock(item) : CommandCountOf(itemOrButton) <= 0)
        return false;
    // Setting an invalid QVariant removes the dynamic property, so CommandLockReason reads empty
    // again.
    itemOrButton->setProperty(DisabledReasonProperty, QVariant());
    itemOrButton->setProperty(WaitsForCommandProperty, QVariant());
    // An empty tip puts a button's tool tip back to the short part of its hint.
    setObjectStatusTip(itemOrButton, QString());
    return true;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QRect& bounds, int groupIndex)
{
    auto* button = new TSpeedButton(parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    button->setAutoRaise(true);
    // Clicking the button never takes keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A group index of 0 means an ordinary push button; any other value records the group and
    // makes the button checkable.
    if (groupIndex != 0) {
        button->setProperty(GroupIndexProperty, groupIndex);
        button->setCheckable(true);
    }
    return button;
}
