// The picture of a new jigsaw file: compressed and thumbnailed while the
// masks are built, yet stored exactly as the writer compresses it, with a
// thumbnail that shows the picture.
#include "BoardFixture.h"
#include "common/PackedField.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t madeSeed = 4711;

// Left half red, right half blue, with a green band across the middle third.
QImage bandedPicture(int32_t w, int32_t h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    painter.fillRect(0, h / 3, w, h / 3, Qt::green);
    return image;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int32_t channelDistance(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class SavePicture : public BoardFixture {
protected:
    TJigResult makeJigsaw(const QString& file, const QImage& picture, int32_t pieces, int32_t filterIndex = 1)
    {
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        RandSeed = madeSeed;
        jigsaw.NewHeader(pieces, 5, 0, 1);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, pieces, picture.width(), picture.height());
        jigsaw.FileDialogValues.SaveFilterIndex = filterIndex;
        return jigsaw.SaveNewJigsaw(file, QStringLiteral("Bands"), QStringLiteral("Ada"), QString());
    }
};

} // namespace

// The picture section holds the very bytes the writer makes of the picture,
// and the thumbnail fits its box and shows the picture's regions.
TEST_F(SavePicture, NewJigsawStoresTheWritersJpegAndAFaithfulThumbnail)
{
    struct Case {
        const char* name;
        QSize picture;
        QSize thumbnail;
    };
    const Case cases[] = {
        {"far larger than the thumbnail", {2400, 1200}, {240, 120}},
        {"tall, narrow blocks at the edge", {1001, 1853}, {99, 185}},
        {"smaller than twice the thumbnail", {300, 200}, {240, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = bandedPicture(c.picture.width(), c.picture.height());
        const QString path = folder.filePath(QStringLiteral("bands.jsm"));
        ASSERT_TRUE(makeJigsaw(path, picture, 40));

        const QByteArray bytes = fileBytes(path);
        TJigHeader header;
        ASSERT_GE(bytes.size(), qsizetype(sizeof header));
        std::memcpy(&header, bytes.constData(), sizeof header);
        ASSERT_EQ(packed(header.PictureFormat), pictureFormatJpeg);
        QByteArray expected;
        QBuffer buffer(&expected);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteJigJpeg(buffer, picture));
        EXPECT_TRUE(bytes.mid(qsizetype(packed(header.PicturePos))) == expected);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TJigFileReader reader(file);
        TJigHeader read;
        ASSERT_TRUE(reader.readHeader(read));
        QImage thumbnail;
        ASSERT_TRUE(reader.readPicture(read, true, thumbnail));
        ASSERT_EQ(thumbnail.size(), c.thumbnail);
        const int32_t tw = thumbnail.width();
        const int32_t th = thumbnail.height();
        // Well inside each region, away from the blended borders.
        EXPECT_LE(channelDistance(thumbnail.pixel(tw / 8, th / 8), qRgb(255, 0, 0)), 2);
        EXPECT_LE(channelDistance(thumbnail.pixel(tw - 1 - tw / 8, th - 1 - th / 8), qRgb(0, 0, 255)), 2);
        EXPECT_LE(channelDistance(thumbnail.pixel(tw / 2, th / 2), qRgb(0, 255, 0)), 2);
        // The last column and row average their narrower blocks only.
        EXPECT_LE(channelDistance(thumbnail.pixel(tw - 1, 0), qRgb(0, 0, 255)), 2);
        EXPECT_LE(channelDistance(thumbnail.pixel(0, th - 1), qRgb(255, 0, 0)), 2);
    }
}

// Older formats store a BMP picture and no thumbnail: nothing made ahead is written.
TEST_F(SavePicture, OlderFormatsStoreTheBitmap)
{
    const QImage picture = bandedPicture(320, 240);
    const QString path = folder.filePath(QStringLiteral("old.jsm"));
    ASSERT_TRUE(makeJigsaw(path, picture, 12, 3));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TJigFileReader reader(file);
    TJigHeader read;
    ASSERT_TRUE(reader.readHeader(read));
    EXPECT_EQ(packed(read.PictureFormat), pictureFormatBmp);
    QImage stored;
    ASSERT_TRUE(reader.readPicture(read, false, stored));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
}
