// The main window's side of MainWindowLink: its controls by name for the core
// and the engine, the status line and the progress bar.
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "engine/Lens.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressBar>

// Looks a component up by objectName and caches it in components; a cached entry holding null is
// searched for again, and a name that is not found is reported on each call and never cached. An
// empty name returns null without a report.
QObject* TMainForm::Component(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto found = components.constFind(name);
    if (found != components.cend() && found.value())
        return found.value();
    // findChild searches all descendants, not only direct children.
    QObject* component = findChild<QObject*>(name);
    if (component)
        components.insert(name, component);
    else
        reportUnknownName(name);
    return component;
}

QAction* TMainForm::Action(const QString& name) const
{
    QObject* component = Component(name);
    // A menu's name stands for its entry in the parent menu, so enabling or hiding by that name
    // acts on that entry.
    if (auto* menu = qobject_cast<QMenu*>(component))
        return menu->menuAction();
    return qobject_cast<QAction*>(component);
}

QMenu* TMainForm::Menu(const QString& name) const
{
    return qobject_cast<QMenu*>(Component(name));
}

QWidget* TMainForm::Control(const QString& name) const
{
    QObject* component = Component(name);
    // Menus are widgets too, but they are refused here so that callers reach them only through
    // Action.
    if (qobject_cast<QMenu*>(component))
        return nullptr;
    return qobject_cast<QWidget*>(component);
}

void TMainForm::setEnabled(const QString& name, bool on)
{
    // A command that is locked (its dialog is still to come) stays disabled.
    if (on && !LiftCommandLock(Component(name)))
        on = false;
    if (QAction* action = Action(name)) {
        action->setEnabled(on);
        // The intended state is kept in a property; isEnabled reads it back while the action is
        // hidden.
        action->setProperty(EnabledProperty, on);
    } else if (QWidget* control = Control(name))
        control->setEnabled(on);
}

void TMainForm::setVisible(const QString& name, bool on)
{
    // Items with no meaning on this platform are never shown.
    if (on && Component(name) && Component(name)->property(NotOnPlatformProperty).toBool())
        return;
    // Actions are tried before widgets; a name matching neither does nothing.
    if (QAction* action = Action(name))
        action->setVisible(on);
    else if (QWidget* control = Control(name))
        control->setVisible(on);
}

void TMainForm::setChecked(const QString& name, bool on)
{
    if (QAction* action = Action(name))
        action->setChecked(on);
    else if (auto* button = qobject_cast<QAbstractButton*>(Control(name)))
        button->setChecked(on);
}

bool TMainForm::isEnabled(const QString& name) const
{
    if (const QAction* action = Action(name)) {
        const QVariant kept = action->property(EnabledProperty);
        // For a hidden action that has a kept value, the kept value is returned rather than
        // isEnabled(); an action never set through setEnabled falls back to isEnabled().
        return action->isVisible() || !kept.isValid() ? action->isEnabled() : kept.toBool();
    }
    const QWidget* control = Control(name);
    return control && control->isEnabled();
}

bool TMainForm::isVisible(const QString& name) const
{
    if (const QAction* action = Action(name))
        return action->isVisible();
    const QWidget* control = Control(name);
    // isHidden is true only for a control hidden itself, so a shown control inside a hidden parent
    // still counts as visible.
    return control && !control->isHidden();
}

bool TMainForm::isChecked(const QString& name) const
{
    if (const QAction* action = Action(name))
        return action->isChecked();
    const auto* button = qobject_cast<const QAbstractButton*>(Control(name));
    return button && button->isChecked();
}

int TMainForm::tag(const QString& name) const
{
    const QObject* component = Component(name);
    // An unknown name reads as tag 0, the same as an untagged component.
    return component ? ControlTag(component) : 0;
}

void TMainForm::setTag(const QString& name, int tag)
{
    if (QObject* component = Component(name))
        SetControlTag(component, tag);
}

QSize TMainForm::controlSize(const QString& name) const
{
    const QWidget* control = Control(name);
    // An unknown control gives an invalid QSize.
    return control ? control->size() : QSize();
}

void TMainForm::setControlSize(const QString& name, const QSize& size)
{
    if (QWidget* control = Control(name))
        control->resize(size);
}

void TMainForm::parkControl(const QString& name)
{
    if (QWidget* control = Control(name))
        ParkControl(control);
}

void TMainForm::unparkControl(const QString& name)
{
    if (QWidget* control = Control(name))
        UnparkControl(control);
}

void TMainForm::setStatusText(const QString& text)
{
    StatusLine->SetCaption(text);
}

void TMainForm::repaintStatus()
{
    StatusLine->repaint();
}

void TMainForm::setProgressVisible(bool on)
{
    ProgBar->setVisible(on);
}

void TMainForm::setProgressPosition(int percent)
{
    ProgBar->setValue(percent);
}

void TMainForm::invalidateRect(const QString& name, const QRect& rect)
{
    // A null rectangle stands for the whole control (the toolkit's own update
    // of a null rectangle repaints nothing).
    if (QWidget* control = Control(name))
        rect.isNull() ? control->update() : control->update(rect);
}

void TMainForm::updateBoardNow()
{
    // Only what is waiting to be painted: repaint() would paint the whole board.
    if (SuppressTrails)
        QCoreApplication::sendPostedEvents(PaintBox1->window(), QEvent::UpdateRequest);
}

void TMainForm::invalidateLensView(const QRect& r)
{
    if (!BoardBitmap)
        return;
    // The loupe panel's place on the board is needed to map a board rectangle into the lens view.
    const QRect lens = controlRectOnBoard(QStringLiteral("LensPanel"));
    const TRect part = Lens::LensRectShowing(TRect::fromQRect(r), BoardBitmap->Width, BoardBitmap->Height,
                                             lens.x(), lens.y(), lens.width(), lens.height(), LoupeRatio);
    // An empty result means the rectangle lies outside what the lens shows, so the lens is not
    // repainted.
    if (!part.isEmpty())
        PaintBox3->update(part.toQRect());
}

void TMainForm::processMessages()
{
    // Pending events, painting and input among them, are handled here, so handlers may run before
    // the caller continues.
    QCoreApplication::processEvents();
}

void TMainForm::showMessage(const QString& text)
{
    ShowMessage(text);
}

void TMainForm::setPosition(const QString& name, int position)
{
    // Controls that are not sliders are left unchanged.
    if (auto* slider = qobject_cast<QAbstractSlider*>(Control(name)))
        slider->setValue(position);
}
