/*
 * Panel that hands each paint event to PaintByOwner with OnPaint.
 */
#include "app/widgets/MyPanel.h"

TMyPanel::TMyPanel(QWidget* parent) : TPanel(parent) {}

void TMyPanel::paintEvent(QPaintEvent*)
{
    PaintByOwner(this, OnPaint);
}
