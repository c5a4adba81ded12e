/*
 * A flat tool button that takes no focus, gets hover repaints through WA_Hover and leaves its
 * painting to OnPaint; BState reduces its Qt state to one value, testing disabled, pressed,
 * checked, then hovered.
 */
#include "app/MyButton.h"

#include "app/Controls.h"

TMyButton::TMyButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

TButtonState TMyButton::BState() const
{
    if (!isEnabled())
        return TButtonState::bsDisabled;
    if (isDown())
        return TButtonState::bsDown;
    if (isChecked())
        return TButtonState::bsExclusive;
    if (underMouse())
        return TButtonState::bsHot;
    return TButtonState::bsUp;
}

void TMyButton::paintEvent(QPaintEvent*)
{
    PaintByOwner(this, OnPaint);
}
