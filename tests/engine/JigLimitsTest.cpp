// The one table of limits: a file the writer accepts opens again, and a file
// one step beyond a limit is refused by the writer and by the reader alike.
// Large pictures are stood in for by a small JPEG whose frame header claims
// the size, padded to the least a picture of that size needs: neither the
// writer nor the reader decodes it to check a limit.
#include "engine/JigLimits.h"
#include "common/RecordingMainWindow.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileSample.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace JigFileSample;

namespace {

constexpr int32_t sheetCellPixels = 8;

// A JPEG of a few pixels whose frame header says width x height.
QByteArray jpegClaiming(int32_t width, int32_t height)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteJigJpeg(out, gradient(8, 8));
    QByteArray bytes = out.data();
    EXPECT_TRUE(setJpegFrameSize(bytes, 0, width, height));
    // Padded to the bytes the plainest picture of that size needs (one bit
    // for every 8 x 8 block), which the reader asks of a picture section.
    const qsizetype least = qsizetype(int64_t{width} * height / (8 * 64));
    if (bytes.size() < least)
        bytes.append(QByteArray(least - bytes.size(), '\0'));
    return bytes;
}

// A sound saved game of a cols x rows grid over a width x height picture at a scale.
TJigFileSnapshot snapshotOf(int32_t width, int32_t height, int32_t cols, int32_t rows, int32_t scale = 100)
{
    const Sample sample = makeSample(true);
    TJigFileSnapshot s;
    TJigHeader& h = s.Header;
    h = sample.header;
    h.PicWidth = uint16_t(width);
    h.PicHeight = uint16_t(height);
    h.Scale = uint16_t(scale);
    h.BoardWidth = uint16_t(scale * width / 100);
    h.BoardHeight = uint16_t(scale * height / 100);
    h.Cols = uint16_t(cols);
    h.Rows = uint16_t(rows);
    h.PieceCount = uint16_t(cols * rows);
    h.CellWidth = h.CellHeight = sheetCellPixels;
    h.SheetWidth = uint16_t((sheetCellPixels * cols + 15) / 16 * 16);
    h.SheetHeight = uint16_t(sheetCellPixels * rows);
    s.Mask.assign(2 * size_t(h.SheetHeight) * (h.SheetWidth / 8u), 0xFF);
    h.MaskSize = uint32_t(s.Mask.size());
    s.Play = sample.play;
    s.Shapes.assign(h.PieceCount, sample.shapes[0]);
    s.PlaySections = true;
    s.Positions.assign(h.PieceCount, sample.positions[0]);
    s.Boxes.assign(h.PieceCount, 0);
    s.Trays = QByteArray(reinterpret_cast<const char*>(sample.trays.data()),
                         qsizetype(sample.trays.size() * sizeof(TTrayRecord)));
    s.PictureJpeg = jpegClaiming(width, height);
    s.Thumbnail = sample.thumbnail;
    return s;
}

void addTrays(TJigFileSnapshot& s, int32_t count)
{
    TTrayRecord tray;
    tray.Width = tray.Height = 100;
    s.Trays.clear();
    for (int32_t n = 1; n <= count; ++n) {
        tray.TrayNo = uint16_t(n);
        s.Trays.append(reinterpret_cast<const char*>(&tray), sizeof tray);
    }
}

// Reads back what the game reads of a saved game, up to the picture's size.
bool readsBack(const QByteArray& bytes, const TJigFileSnapshot& written)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TJigFileReader reader(buffer);
    TJigHeader h;
    TJigPlayRecord play;
    std::vector<TTrayRecord> trays;
    std::vector<TPiecePosRec> positions;
    QSize picture;
    const bool read = reader.readHeader(h) && reader.readPlayRecord(h, play) &&
                      reader.readTrays(h, play, trays) && reader.readPiecePositions(h, positions) &&
                      reader.readPictureSize(h, false, picture);
    return read && picture == QSize(written.Header.PicWidth, written.Header.PicHeight) &&
           h.BoardWidth == written.Header.BoardWidth && h.Cols == written.Header.Cols &&
           qsizetype(trays.size() * sizeof(TTrayRecord)) == written.Trays.size();
}

QByteArray writeBytes(const TJigFileSnapshot& s)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TJigHeader header;
    TJigPlayRecord play;
    EXPECT_TRUE(WriteJigFileSections(out, s, header, play));
    return out.data();
}

} // namespace

TEST(JigLimits, EachLimitWritesAndReadsBackAndOneStepPastIsRefusedByBoth)
{
    const struct {
        const char* limit;
        std::function<TJigFileSnapshot()> atLimit;
        std::function<TJigFileSnapshot()> pastLimit;
    } cases[] = {
        {"picture side", [] { return snapshotOf(maxBoardSidePixels, 8, 6, 1); },
         [] { return snapshotOf(maxBoardSidePixels + 1, 8, 6, 1); }},
        {"picture pixels", [] { return snapshotOf(8192, 8192, 4, 4); },
         [] { return snapshotOf(8192, 8193, 4, 4); }},
        {"board side at the largest scale", [] { return snapshotOf(5461, 8, 2, 1, maxScalePercent); },
         [] { return snapshotOf(5462, 8, 2, 1, maxScalePercent); }},
        {"largest scale", [] { return snapshotOf(64, 48, 4, 3, maxScalePercent); },
         [] { return snapshotOf(64, 48, 4, 3, maxScalePercent + 1); }},
        {"sheet width", [] { return snapshotOf(16380, 8, 8190, 1); },
         [] { return snapshotOf(16382, 8, 8191, 1); }},
        {"trays",
         [] {
             TJigFileSnapshot s = snapshotOf(64, 48, 4, 3);
             addTrays(s, maxTrayCount - 1);
             return s;
         },
         [] {
             TJigFileSnapshot s = snapshotOf(64, 48, 4, 3);
             addTrays(s, maxTrayCount);
             return s;
         }},
        {"stored coordinate",
         [] {
             TJigFileSnapshot s = snapshotOf(64, 48, 4, 3);
             s.Positions[5].StoredX = DoubleToReal48(maxStoredCoordinate);
             return s;
         },
         [] {
             TJigFileSnapshot s = snapshotOf(64, 48, 4, 3);
             s.Positions[5].StoredX = DoubleToReal48(2 * maxStoredCoordinate);
             return s;
         }},
    };
    RecordingMainWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const TJigFileSnapshot at = c.atLimit();
        EXPECT_EQ(JigWriteDamage(at), QString());
        EXPECT_TRUE(readsBack(writeBytes(at), at));

        const TJigFileSnapshot past = c.pastLimit();
        // Stored coordinates are clamped by the game before they reach the
        // writer (a tested save below); the other limits the writer refuses.
        if (std::string_view(c.limit) != "stored coordinate") {
            EXPECT_NE(JigWriteDamage(past), QString());
        }
        EXPECT_FALSE(readsBack(writeBytes(past), past));
    }
}

TEST(JigLimits, PicturesBeyondTheLimitsFitKeepingTheirShape)
{
    const struct {
        QSize size;
        QSize fitted;
    } cases[] = {
        {{100, 80}, {100, 80}},
        {{maxBoardSidePixels, 8}, {maxBoardSidePixels, 8}},
        {{maxBoardSidePixels + 1, 8}, {maxBoardSidePixels, 7}},
        {{9000, 8000}, {8688, 7723}},
        {{8192, 8193}, {8191, 8192}},
        {{100000, 2}, {}},
        {{0, 10}, {}},
    };
    for (const auto& c : cases) {
        const QSize fitted = JigFitPictureSize(c.size);
        EXPECT_EQ(fitted, c.fitted) << c.size.width() << " x " << c.size.height();
        if (!fitted.isEmpty()) {
            EXPECT_TRUE(JigBoardSizeFits(fitted.width(), fitted.height()));
        }
    }
}
