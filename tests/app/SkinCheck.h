#pragma once

#include "core/Skin.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

// Expects the skin behind a dialog: its corners lie in the margins, clear of
// every control, and show what the skin paints there.
inline void ExpectSkinInTheCorners(QWidget& dialog)
{
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shown.size(), QImage::Format_RGB32);
    {
        QPainter canvas(&expected);
        Skin->PaintBackground(canvas, 0, 0);
    }
    for (const QPoint at : {QPoint(1, 1), QPoint(shown.width() - 2, 1), QPoint(1, shown.height() - 2)})
        EXPECT_EQ(shown.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
}
