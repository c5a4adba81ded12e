/*
 * Builds a fixed, valid jigsaw or saved-game sample in memory and turns it into bytes in the
 * program's file layout. makeSample fills a Sample with a header, a play record, shape, position
 * and box records for each piece, two trays, a mask and two gradient images; tests may change
 * fields before passing it to writeSample. writeSample takes its copy by value, writes placeholder
 * header and play records, and appends each section while noting its offset. It then seeks back
 * and rewrites both records with those offsets filled in. setJpegFrameSize patches the written
 * bytes so the picture claims a different size.
 */
#pragma once

// A small, sound jigsaw or saved-game file for the file tests and as a seed for
// the fuzz target: a 4 x 3 grid over a 64 x 48 picture, two trays.

#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstring>
#include <vector>

namespace JigFileSample {

// The grid is 4 columns by 3 rows, so PieceCount is 12. The picture is 64 x 48 pixels and each
// sheet cell is 24 pixels square.
inline constexpr int32_t sampleCols = 4;
inline constexpr int32_t sampleRows = 3;
inline constexpr int32_t samplePicWidth = 64;
inline constexpr int32_t samplePicHeight = 48;
inline constexpr int32_t sampleCell = 24;
inline constexpr int32_t sampleThumbWidth = 20;
inline constexpr int32_t sampleThumbHeight = 15;
inline constexpr double sampleCreated = 45000.75; // a day of 2023, in memory

// Holds one value per file section. savedGame decides whether positions, box numbers and trays are
// written and whether the play record counts trays.
struct Sample {
    TJigHeader header;
    TJigPlayRecord play;
    std::vector<TPieceShapeRec> shapes;
    std::vector<TPiecePosRec> positions;
    std::vector<uint16_t> boxes;
    std::vector<TTrayRecord> trays;
    QByteArray mask;
    QImage picture;
    QImage thumbnail;
    bool savedGame = true;
};

// Fills an RGB32 image whose channels vary with position, so encoded pictures are not uniform; for
// x = 63 the red channel is 63 * 4 % 256 = 252.
inline QImage gradient(int32_t w, int32_t h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

// A version-5 saved game (savedGame) or jigsaw file; version and picture format may be changed before
// writing.
inline Sample makeSample(bool savedGame = true)
{
    Sample s;
    s.savedGame = savedGame;
    TJigHeader& h = s.header;
    h.Version = 5;
    h.VersionText.assign(QStringLiteral("v7.41"));
    h.Created = sampleCreated;
    h.Title.assign(QStringLiteral("Harbour at dusk"));
    h.Creator.assign(QStringLiteral("Ada"));
    // Description is a fixed char array, and this text takes 16 bytes plus its terminator.
    std::strcpy(h.Description, "Boats and gulls.");
    h.Reserved1200[7] = 0x5A; // reserved bytes travel as read
    h.FunAmount = 3;
    h.DeskWidth = 800;
    h.DeskHeight = 600;
    h.GhostX = 0.25f;
    h.GhostY = 0.75f;
    h.Style = 2;
    h.RequestedPieces = 12;
    h.Cols = sampleCols;
    h.Rows = sampleRows;
    h.PieceCount = sampleCols * sampleRows;
    h.ScreenBits = 32;
    h.Irregularity = 4;
    h.Seed = 0x12345678;
    h.NextChunkId = 40;
    h.PicWidth = h.BoardWidth = samplePicWidth;
    h.PicHeight = h.BoardHeight = samplePicHeight;
    h.CellWidth = h.CellHeight = sampleCell;
    h.SheetWidth = sampleCell * sampleCols; // 96, a multiple of 16
    h.SheetHeight = sampleCell * sampleRows;
    h.SolvedCount = 2;
    h.SecondsPlayed = 3661;
    h.Scale = 100;
    h.Difficulty = 2;
    h.PictureFormat = pictureFormatJpeg;

    s.play.FirstTrayButton = 1;
    s.play.AlarmTime = 600;
    s.play.BoardColour = 0x00336699;
    s.play.BoxZCounter = 9;

    // Piece k sits at column k % 4 and row k / 4. Piece 5, for example, gets SourceX 16, SourceY
    // 16, StoredX 15.5, StoredY -16.25, ChunkId 6 and box 2.
    for (int32_t k = 0; k < h.PieceCount; ++k) {
        TPieceShapeRec shape;
        shape.SourceX = static_cast<uint16_t>(k % sampleCols * 16);
        shape.SourceY = static_cast<uint16_t>(k / sampleCols * 16);
        shape.Width = 20;
        shape.Height = 18;
        shape.ColourOrder = static_cast<uint32_t>(100 + k);
        s.shapes.push_back(shape);
        TPiecePosRec pos;
        pos.StoredX = DoubleToReal48(10.5 + k);
        pos.StoredY = DoubleToReal48(-3.25 * k);
        pos.ChunkId = k + 1;
        pos.RandomKey = static_cast<uint16_t>(1000 + k);
        pos.Angle = static_cast<uint8_t>(k % 4);
        // Only the first two pieces are marked joined.
        pos.Joined = k < 2 ? 1 : 0;
        s.positions.push_back(pos);
        s.boxes.push_back(static_cast<uint16_t>(k % 3));
    }
    for (uint16_t n = 1; n <= 2; ++n) {
        TTrayRecord tray;
        tray.TrayNo = n;
        // The first tray gets a negative Left, which the layout test reads back as a signed 16-bit
        // value.
        tray.Left = static_cast<int16_t>(n == 1 ? -150 : 300);
        tray.Top = 40;
        tray.Width = 200;
        tray.Height = 120;
        tray.ZOrder = n;
        tray.Colour = 0x808080;
        tray.Open = n == 1 ? 1 : 0;
        tray.Name.assign(QStringLiteral("Tray %1").arg(n));
        s.trays.push_back(tray);
    }
    // The mask takes 2 * SheetHeight * (SheetWidth / 8) = 2 * 72 * 12 = 1728 bytes, the MaskSize
    // the layout test expects.
    s.mask = QByteArray(2 * h.SheetHeight * (h.SheetWidth / 8), '\xA5');
    s.picture = gradient(samplePicWidth, samplePicHeight);
    s.thumbnail = gradient(sampleThumbWidth, sampleThumbHeight);
    return s;
}

// Sets the width and height in the frame header of the first JPEG found from
// the given position: the picture then claims that size without holding it.
inline bool setJpegFrameSize(QByteArray& bytes, qsizetype from, int32_t width, int32_t height)
{
    // 0xFF 0xC0 is the JPEG baseline start-of-frame marker. Offsets 5 to 8 past it hold height
    // then width, each as a big-endian 16-bit value. The call fails when no marker follows from,
    // or when the frame header is cut short.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2), from);
    if (sof < 0 || sof + 9 > bytes.size())
        return false;
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return true;
}

// Writes the file the way the game does: placeholders first, the sections in
// order, then the header and play record again with their positions.
inline QByteArray writeSample(Sample s)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TJigHeader& h = s.header;
    // Only a JPEG picture gets a separate thumbnail section; otherwise ThumbPos is the offset of
    // the BMP picture itself.
    const bool jpeg = h.PictureFormat == pictureFormatJpeg;
    // Files before version 5 carry a zero mark.
    h.FormatMark = h.Version >= 5 ? formatMarkValue : 0;
    h.MarkRevision = markRevisionWritten;
    // A saved game counts the board plus each tray, so the sample's two trays give 3; a jigsaw
    // file writes 0.
    s.play.TrayCount = static_cast<uint16_t>(s.savedGame ? s.trays.size() + 1 : 0);
    // This first pass only reserves room for both records, since their offset fields are not yet
    // known.
    WriteJigRecord(out, h);
    WriteJigRecord(out, s.play);
    h.PiecesPos = static_cast<uint32_t>(out.pos());
    WriteJigRecords<TPieceShapeRec>(out, s.shapes);
    // PlayPos stays 0 for a jigsaw file, and readWholeFile then skips the position section.
    h.PlayPos = 0;
    if (s.savedGame) {
        h.PlayPos = static_cast<uint32_t>(out.pos());
        WriteJigRecords<TPiecePosRec>(out, s.positions);
        s.play.BoxNumbersPos = static_cast<uint32_t>(out.pos());
        WriteJigRecords<uint16_t>(out, s.boxes);
        s.play.TraysPos = static_cast<uint32_t>(out.pos());
        WriteJigRecords<TTrayRecord>(out, s.trays);
    }
    h.MaskPos = static_cast<uint32_t>(out.pos());
    h.MaskSize = static_cast<uint32_t>(s.mask.size());
    out.write(s.mask);
    h.ThumbPos = static_cast<uint32_t>(out.pos());
    if (jpeg) {
        WriteJigBmp(out, s.thumbnail);
        h.PicturePos = static_cast<uint32_t>(out.pos());
        WriteJigJpeg(out, s.picture);
    } else {
        WriteJigBmp(out, s.picture);
    }
    // The stored date carries fileDateOffsetDays, and readers subtract it again.
    h.Created = h.Created + fileDateOffsetDays;
    // The second pass overwrites the placeholders at offset 0 with the completed header and play
    // record.
    out.seek(0);
    WriteJigRecord(out, h);
    WriteJigRecord(out, s.play);
    return out.data();
}

} // namespace JigFileSample
