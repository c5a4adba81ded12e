/*
 * Checks that the grab cursor loads from the app's resources with its size, hot spot and
 * transparency, and that CursorFromCurData refuses damaged copies of the same bytes. An unknown
 * custom cursor number falls back to the arrow.
 */
#include "app/widgets/Cursors.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray handGrabData()
{
    QFile file(QStringLiteral(":/cursors/handgrab.cur"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putU32(QByteArray& data, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, data.data() + offset);
}

} // namespace

TEST(Cursors, GrabCursorIsA32PixelCursorWithItsHotSpot)
{
    // Registers the app resource bundle so that the :/cursors path resolves.
    Q_INIT_RESOURCE(app);
    const auto cursor = LoadCursorResource(QStringLiteral("handgrab"));
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), QPoint(24, 14));
    EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
    const QImage image = cursor->pixmap().toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(24, 14)), 255);
}

TEST(Cursors, DamagedCursorDataIsRefused)
{
    Q_INIT_RESOURCE(app);
    const QByteArray good = handGrabData();
    ASSERT_FALSE(good.isEmpty());

    // Each copy below damages the good data in one way, as its name tells. Together with the empty
    // and 20-byte inputs, every one must give no cursor.
    QByteArray truncated = good.left(good.size() - 10);
    QByteArray wrongType = good;
    wrongType[2] = 1;
    QByteArray offsetBeyond = good;
    putU32(offsetBeyond, 18, quint32(good.size()));
    QByteArray hugeWidth = good;
    putU32(hugeWidth, 22 + 4, 100000);
    QByteArray hotSpotOutside = good;
    hotSpotOutside[10] = char(40);

    for (const QByteArray& bad :
         {QByteArray(), good.left(20), truncated, wrongType, offsetBeyond, hugeWidth, hotSpotOutside})
        EXPECT_FALSE(CursorFromCurData(bad).has_value()) << bad.size();
}

TEST(Cursors, UnknownCustomCursorIsTheArrow)
{
    EXPECT_EQ(ScreenCursor(77).shape(), Qt::ArrowCursor);
}
