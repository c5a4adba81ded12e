/*
 * A panel that paints only through OnPaint, and draws nothing while it is unset.
 */
#include "app/MyPanel.h"

#include <QPainter>

TMyPanel::TMyPanel(QWidget* parent) : TPanel(parent) {}

void TMyPanel::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter canvas(this);
    OnPaint(this, canvas);
}
