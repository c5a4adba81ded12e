/*
 * Flat, unfocusable hover button whose painting goes to PaintByOwner with OnPaint. GuiControlOf
 * copies its state, geometry, Tag and caption for the skinned painter.
 */
#include "app/widgets/MyButton.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"

TMyButton::TMyButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

TButtonState TMyButton::BState() const
{
    // The checks run in order, so disabled wins over down, down over checked, and checked over
    // hover.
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

TGuiControl GuiControlOf(const TMyButton& button)
{
    TGuiControl control;
    control.Visible = button.isVisible();
    control.Bounds = TRect::fromQRect(button.geometry());
    control.State = button.BState();
    control.BkGlyph = button.BkGlyph;
    control.DrawBkGnd = button.DrawBkGnd;
    control.Tag = button.property(TagProperty).toInt();
    control.Caption = button.text();
    return control;
}
