/*
 * Turns a snapshot of a jigsaw or saved game into file bytes. JigWriteDamage is meant to be run on
 * the snapshot first, to refuse sizes and counts the reader would reject. WriteJigFileSections
 * then writes a placeholder header and play record, appends each section while noting its offset,
 * and finally rewrites both records with those offsets. Every writer returns false as soon as the
 * device stops taking bytes, so the caller can abandon the save.
 */
#include "engine/JigFileWriter.h"

#include "engine/JigFileReader.h"

#include <QImage>
#include <QImageWriter>

#include <algorithm>

bool WriteJigBytes(QIODevice& device, const void* data, qint64 n)
{
    const auto* in = static_cast<const char*>(data);
    // A device may take fewer bytes than asked, so the loop writes the rest until all n are taken.
    while (n > 0) {
        const qint64 written = device.write(in, n);
        // A write that takes nothing fails at once; treating zero as progress would loop forever.
        if (written <= 0)
            return false;
        in += written;
        n -= written;
    }
    return true;
}

namespace {
bool writeImage(QIODevice& device, const QImage& image, const char* format)
{
    // A null image would give an empty section, so it is refused rather than written.
    if (image.isNull())
        return false;
    QImageWriter writer(&device, format);
    return writer.write(image);
}
} // namespace

bool WriteJigBmp(QIODevice& device, const QImage& image)
{
    return writeImage(device, image, "bmp");
}

bool WriteJigJpeg(QIODevice& device, const QImage& image)
{
    return writeImage(device, image, "jpeg");
}

// ---------------------------------------------------------------------------
// Whole files

namespace {
// Versions 0 and from this one on store a thumbnail and a JPEG picture.
constexpr int16_t firstJpegVersion = 4;
} // namespace

bool JigVersionStoresJpeg(int16_t version)
{
    return version == 0 || version >= firstJpegVersion;
}

size_t JigSnapshotSizeHint(const TJigFileSnapshot& s)
{
    const auto bmpBytes = [](const QImage& image) {
        constexpr size_t bmpHeadersBytes = 54;
        constexpr size_t bmpRowAlignBytes = 4;
        // BMP rows hold 3 bytes per pixel, padded to a multiple of 4: a width of 10 gives 30
        // bytes, rounded up to 32.
        const size_t rowBytes = (size_t(std::max(image.width(), 0)) * 3 + bmpRowAlignBytes - 1) /
                                bmpRowAlignBytes * bmpRowAlignBytes;
        return bmpHeadersBytes + rowBytes * size_t(std::max(image.height(), 0));
    };
    size_t bytes = sizeof(TJigHeader) + sizeof(TJigPlayRecord) + s.Shapes.size() * sizeof(TPieceShapeRec) +
                   s.Mask.size();
    if (s.PlaySections)
        bytes += s.Positions.size() * sizeof(TPiecePosRec) + s.Boxes.size() * sizeof(uint16_t) +
                 size_t(s.Trays.size());
    // Only one picture section is counted: a thumbnail plus JPEG bytes, or a single BMP of the
    // whole picture.
    if (JigVersionStoresJpeg(s.Header.Version))
        bytes += bmpBytes(s.Thumbnail) + size_t(s.PictureJpeg.size());
    else
        bytes += bmpBytes(s.PictureImage);
    return bytes;
}

QSize JigSnapshotPictureSize(const TJigFileSnapshot& s)
{
    if (s.PictureJpeg.isEmpty())
        return s.PictureImage.size();
    return ReadPictureSize(s.PictureJpeg, "jpeg");
}

QString JigWriteDamage(const TJigFileSnapshot& s)
{
    const TJigHeader& h = s.Header;
    if (const QString grid = JigGridDamage(h); !grid.isEmpty())
        return grid;
    // A Scale of 0 means unscaled. The board must equal the picture scaled with integer division,
    // as the reader expects.
    const int32_t scale = h.Scale == 0 ? unscaledPercent : h.Scale;
    if (h.BoardWidth != scale * h.PicWidth / unscaledPercent ||
        h.BoardHeight != scale * h.PicHeight / unscaledPercent)
        return QStringLiteral("board size");
    if (!JigPictureSizeMatches(JigSnapshotPictureSize(s), h))
        return QStringLiteral("picture size");
    if (s.Shapes.size() != h.PieceCount)
        return QStringLiteral("piece shapes");
    if (!JigSheetSizeFits(h.CellWidth, h.CellHeight, h.Cols, h.Rows) ||
        h.SheetWidth % cellWidthMultiplePixels != 0 ||
        s.Mask.size() != 2 * size_t(h.SheetHeight) * (h.SheetWidth / 8u) || h.MaskSize != s.Mask.size())
        return QStringLiteral("mask sheet");
    if (s.PlaySections) {
        const qsizetype trays = s.Trays.size() / trayRecordSizeBytes;
        if (s.Positions.size() != h.PieceCount || s.Boxes.size() != h.PieceCount ||
            s.Trays.size() % trayRecordSizeBytes != 0 || trays + 1 > maxTrayCount)
            return QStringLiteral("trays");
    }
    return {};
}

bool WriteJigFileSections(QIODevice& file, const TJigFileSnapshot& s, TJigHeader& h, TJigPlayRecord& play)
{
    h = s.Header;
    play = s.Play;
    // The file stores its date with the offset added, while memory keeps it without.
    h.Created = s.Header.Created + fileDateOffsetDays;
    // The header and play record are written again once the positions are known.
    if (!WriteJigRecord(file, h) || !WriteJigRecord(file, play))
        return false;
    // Each section's offset is taken from the device position just before the section is written.
    h.PiecesPos = uint32_t(file.pos());
    if (!WriteJigRecords<TPieceShapeRec>(file, s.Shapes))
        return false;
    h.PlayPos = 0;
    if (s.PlaySections) {
        h.PlayPos = uint32_t(file.pos());
        if (!WriteJigRecords<TPiecePosRec>(file, s.Positions))
            return false;
        play.BoxNumbersPos = uint32_t(file.pos());
        if (!WriteJigRecords<uint16_t>(file, s.Boxes))
            return false;
        play.TraysPos = uint32_t(file.pos());
        // The count includes the board: 3 tray records give TrayCount 4.
        play.TrayCount = uint16_t(1 + s.Trays.size() / trayRecordSizeBytes);
        if (!WriteJigBytes(file, s.Trays.constData(), s.Trays.size()))
            return false;
    }
    h.MaskPos = uint32_t(file.pos());
    h.MaskSize = uint32_t(s.Mask.size());
    if (!WriteJigBytes(file, s.Mask.data(), qint64(s.Mask.size())))
        return false;
    h.ThumbPos = uint32_t(file.pos());
    h.PictureFormat = JigVersionStoresJpeg(h.Version) ? pictureFormatJpeg : pictureFormatBmp;
    QImage picture = s.PictureImage;
    const bool storedJpeg = h.PictureFormat == pictureFormatJpeg && !s.PictureJpeg.isEmpty();
    // An image is decoded from the JPEG bytes only when it is needed, that is, when the file
    // stores a BMP, or when no JPEG bytes can be copied as they stand.
    if (picture.isNull() && !storedJpeg && !DecodeJigPicture(s.PictureJpeg, "jpeg", picture))
        return false;
    if (h.PictureFormat == pictureFormatJpeg) {
        if (!WriteJigBmp(file, s.Thumbnail))
            return false;
        h.PicturePos = uint32_t(file.pos());
        const bool written = s.PictureJpeg.isEmpty()
                                 ? WriteJigJpeg(file, picture)
                                 : WriteJigBytes(file, s.PictureJpeg.constData(), s.PictureJpeg.size());
        if (!written)
            return false;
    } else if (!WriteJigBmp(file, picture.convertToFormat(QImage::Format_RGB32))) {
        return false;
    }
    // The header and play record are rewritten in place, now holding the real offsets; until this
    // step the file's positions are wrong.
    return file.seek(0) && WriteJigRecord(file, h) && WriteJigRecord(file, play);
}
