/*
 * Reads and checks a jigsaw file through a random-access QIODevice. Free functions check a header,
 * a play record or a grid against the file size and return the name of the first damaged part, or
 * an empty text. TJigFileReader reads each part at its stored offset and keeps only the first
 * failure in lastFault and lastError. Once a failure is recorded, every later readAt and
 * checkSection returns false, so a caller can chain reads and test one result. The section reads
 * take a header, such as the one readHeader gives; pictures are read as raw section bytes, and
 * their size is checked against the fewest bytes they could occupy before decoding.
 */
#include "engine/JigFileReader.h"

#include "core/PictureDecoder.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One byte less than the field, so a terminating zero always fits.
constexpr int32_t maxDescriptionBytes = static_cast<int32_t>(sizeof(TJigHeader::Description)) - 1;

// Texts with an over-long length byte or no terminator are cut to their
// capacity: a damaged title is no reason to lose the jigsaw.
void cutTextsToCapacity(TJigHeader& h)
{
    // A length byte larger than the field's capacity is lowered to that capacity, so later text
    // conversion stays within the field.
    for (auto* text : {&h.Title, &h.Creator})
        text->Length = std::min<uint8_t>(text->Length, uint8_t(text->capacity()));
    h.VersionText.Length = std::min<uint8_t>(h.VersionText.Length, uint8_t(h.VersionText.capacity()));
    // Zeroing the last byte guarantees the description is terminated inside its array.
    h.Description[sizeof h.Description - 1] = '\0';
}

// A stored scale of 0 stands for unscaledPercent.
int32_t effectiveScale(const TJigHeader& h)
{
    return h.Scale == 0 ? unscaledPercent : h.Scale;
}

// The smallest sheet a cut of the board can give fits the sheet limits. The
// pieces of a row cover the board's width, so the widest piece is at least
// the board's width over the columns, and the tallest at least its height
// over the rows; the sheet's cells are square, as large as the larger of the
// two and a multiple of 8 wide. Whether the real cut fits is known only once
// it is made (the loader checks it then), but a grid whose smallest possible
// sheet is already beyond the limits is refused before any piece is made.
bool leastSheetFits(const TJigHeader& h)
{
    // Callers reach this only after Cols and Rows are at least 1 and no larger than the board
    // sides, so each quotient is at least 1. With a 800 × 600 board in 10 columns and 8 rows, cell
    // = max(80, 75) = 80.
    const int32_t cell = std::max(h.BoardWidth / h.Cols, h.BoardHeight / h.Rows);
    const int32_t roundedCell =
        (cell + cellWidthMultiplePixels - 1) / cellWidthMultiplePixels * cellWidthMultiplePixels;
    return JigSheetSizeFits(roundedCell, cell, h.Cols, h.Rows);
}

// A section of count records of recordSize bytes at pos lies after the header and inside the file.
bool sectionInside(qint64 pos, qint64 count, qint64 recordSize, qint64 fileSize)
{
    // Compares against the bytes left after pos rather than adding pos, so large counts cannot
    // overflow. With fileSize 1000 and pos 900, four 25-byte records fit and five do not; count 0
    // at pos == fileSize passes.
    return count >= 0 && pos >= jigHeaderSizeBytes && pos <= fileSize && count * recordSize <= fileSize - pos;
}

// A PlayPos or MaskSize of 0 means the section is absent. The thumbnail is always required, while
// the picture section is checked only for JPEG pictures.
QString sectionDamage(const TJigHeader& h, qint64 fileSize)
{
    if (!sectionInside(h.PiecesPos, h.PieceCount, pieceShapeRecSizeBytes, fileSize))
        return QStringLiteral("piece shapes");
    if (h.PlayPos != 0 && !sectionInside(h.PlayPos, h.PieceCount, piecePosRecSizeBytes, fileSize))
        return QStringLiteral("piece positions");
    if (h.MaskSize != 0 && !sectionInside(h.MaskPos, 1, h.MaskSize, fileSize))
        return QStringLiteral("mask sheet");
    if (!sectionInside(h.ThumbPos, 1, 1, fileSize))
        return QStringLiteral("thumbnail");
    if (h.PictureFormat == pictureFormatJpeg && !sectionInside(h.PicturePos, 1, 1, fileSize))
        return QStringLiteral("picture");
    return {};
}

// The fewest bytes a picture of this size can be stored in. A JPEG codes at
// least one bit for every 8 x 8 block of its brightness, however plain the
// picture; an uncompressed BMP holds every row; a run-length BMP codes at
// most 255 pixels in two bytes. A section far smaller than that only claims
// the size, and would make the game cut and allocate for a picture it does
// not hold.
constexpr int64_t jpegPixelsPerByteAtMost = 8 * 64;
// The BMP constants follow the BMP format: a 14-byte file header, a 12-byte core info header, and
// compression codes 1 (RLE8) and 2 (RLE4).
constexpr int64_t rlePixelsPerByteAtMost = 128;
constexpr qsizetype bmpFileHeaderBytes = 14;
constexpr qsizetype bmpCoreHeaderBytes = 12;
constexpr uint32_t bmpRle8 = 1;
constexpr uint32_t bmpRle4 = 2;

// Copies sizeof(T) bytes at offset at, in host order; it gives zero when they lie outside the
// array, so a short BMP header reads as zeros.
template <class T> T littleEndianAt(const QByteArray& bytes, qsizetype at)
{
    T value{};
    if (at >= 0 && at + qsizetype(sizeof value) <= bytes.size())
        std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Any format other than "bmp" is treated as JPEG: 1024 × 768 = 786432 pixels / 512 gives 1536
// bytes. For BMP, the info header size decides where bit count and compression lie; an RLE file
// needs pixels / 128 bytes. Otherwise it needs the pixel-data offset plus padded rows: 100 px at
// 24 bits gives (2400 + 31) / 32 × 4 = 300 bytes per row.
int64_t leastPictureBytes(const QByteArray& bytes, const char* format, QSize size)
{
    const int64_t pixels = int64_t{size.width()} * size.height();
    if (std::strcmp(format, "bmp") != 0)
        return pixels / jpegPixelsPerByteAtMost;
    const auto infoSize = littleEndianAt<uint32_t>(bytes, bmpFileHeaderBytes);
    const bool core = infoSize == bmpCoreHeaderBytes;
    const auto bitCount = core ? littleEndianAt<uint16_t>(bytes, bmpFileHeaderBytes + 10)
                               : littleEndianAt<uint16_t>(bytes, bmpFileHeaderBytes + 14);
    const uint32_t compression = core ? 0 : littleEndianAt<uint32_t>(bytes, bmpFileHeaderBytes + 16);
    if (compression == bmpRle8 || compression == bmpRle4)
        return pixels / rlePixelsPerByteAtMost;
    const int64_t rowBytes = (int64_t{size.width()} * bitCount + 31) / 32 * 4;
    return littleEndianAt<uint32_t>(bytes, 10) + rowBytes * size.height();
}

QString damagedText(const QString& what)
{
    return QStringLiteral("The file is damaged (%1).").arg(what);
}

} // namespace

// Open and read failures come from the system, not from the file's contents.
bool JigSystemFault(TJigFileFault fault)
{
    return fault == TJigFileFault::OpenFailed || fault == TJigFileFault::ReadFailed;
}

QString JigReadErrorMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("File %1 could not be read. %2").arg(path, reason);
}

bool JigGhostPositionTrusted(const TJigHeader& h)
{
    return h.Version >= 6 || (h.FormatMark == formatMarkValue && h.MarkRevision >= 1);
}

// The order matters: Cols and Rows are proven at least 1 before anything divides by them. The
// product is taken in 64 bits so it cannot overflow. The short-circuit means leastSheetFits runs
// only when each piece is at least one pixel wide and high.
QString JigGridDamage(const TJigHeader& h)
{
    if (h.Cols < 1 || h.Rows < 1 || int64_t{h.Cols} * h.Rows != h.PieceCount)
        return QStringLiteral("grid");
    if (h.Irregularity > maxIrregularity)
        return QStringLiteral("irregularity");
    const int32_t scale = effectiveScale(h);
    if (scale < minScalePercent || scale > maxScalePercent)
        return QStringLiteral("scale");
    if (!JigBoardSizeFits(h.PicWidth, h.PicHeight))
        return QStringLiteral("picture size");
    if (!JigBoardSizeFits(h.BoardWidth, h.BoardHeight))
        return QStringLiteral("board size");
    if (h.Cols > h.BoardWidth || h.Rows > h.BoardHeight || !leastSheetFits(h))
        return QStringLiteral("piece size");
    return {};
}

// The file must hold a whole header before any field is trusted. A NaN or infinite creation date
// is refused, and then the grid and the sections are checked in turn.
QString JigHeaderDamage(const TJigHeader& h, qint64 fileSize)
{
    if (fileSize < jigHeaderSizeBytes)
        return QStringLiteral("header");
    if (!std::isfinite(h.Created))
        return QStringLiteral("date");
    if (const QString grid = JigGridDamage(h); !grid.isEmpty())
        return grid;
    if (const QString section = sectionDamage(h, fileSize); !section.isEmpty())
        return section;
    return {};
}

// A position of 0 means the section is absent. TrayCount counts one more tray than the records
// stored, so TrayCount - 1 records are checked.
QString JigPlayRecordDamage(const TJigHeader& h, const TJigPlayRecord& play, qint64 fileSize)
{
    if (play.BoxNumbersPos != 0 &&
        !sectionInside(play.BoxNumbersPos, h.PieceCount, boxNumberSizeBytes, fileSize))
        return QStringLiteral("box numbers");
    if (play.TraysPos != 0) {
        if (play.TrayCount < 1 || play.TrayCount > maxTrayCount ||
            !sectionInside(play.TraysPos, play.TrayCount - 1, trayRecordSizeBytes, fileSize))
            return QStringLiteral("trays");
    }
    return {};
}

// Also accepts the stored size turned a quarter, e.g. 600 × 800 against a header of 800 × 600.
bool JigPictureSizeMatches(QSize size, const TJigHeader& h)
{
    const QSize header(h.PicWidth, h.PicHeight);
    return size == header || size.transposed() == header;
}

// Reads up to the first zero byte, or maxDescriptionBytes when there is none.
QString JigDescriptionText(const TJigHeader& h)
{
    const void* end = std::memchr(h.Description, 0, sizeof h.Description);
    const auto n = end ? static_cast<const char*>(end) - h.Description : maxDescriptionBytes;
    return QString::fromUtf8(h.Description, n);
}

// n never exceeds maxDescriptionBytes, so the array's last byte stays zero after the memset.
void SetJigDescriptionText(TJigHeader& h, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype n = std::min<qsizetype>(bytes.size(), maxDescriptionBytes);
    // Step back over continuation bytes so that no character is split.
    if (n < bytes.size())
        while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memset(h.Description, 0, sizeof h.Description);
    std::memcpy(h.Description, bytes.constData(), static_cast<std::size_t>(n));
}

// A closed, unreadable or sequential device puts the reader into ReadFailed at once, so every read
// then returns false. fileSize is taken once, here.
TJigFileReader::TJigFileReader(QIODevice& device) : device(device)
{
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        fail(TJigFileFault::ReadFailed, QStringLiteral("The file cannot be read."));
    else
        fileSize = device.size();
}

// Keeps only the first failure and always returns false, so callers can write return fail(...).
bool TJigFileReader::fail(TJigFileFault fault, const QString& text)
{
    if (lastFault == TJigFileFault::None) {
        lastFault = fault;
        lastError = text;
    }
    return false;
}

bool TJigFileReader::markDamaged(const QString& what)
{
    return fail(TJigFileFault::Damaged, damagedText(what));
}

// The range is checked before seeking. The loop repeats because read may return fewer bytes than
// asked, and a read of 0 means the data ended early.
bool TJigFileReader::readAt(qint64 pos, void* data, qint64 n)
{
    if (lastFault != TJigFileFault::None)
        return false;
    if (pos < 0 || n < 0 || pos > fileSize || n > fileSize - pos)
        return fail(TJigFileFault::Truncated, QStringLiteral("The file ends too soon."));
    if (!device.seek(pos))
        return fail(TJigFileFault::ReadFailed, device.errorString());
    auto* out = static_cast<char*>(data);
    while (n > 0) {
        const qint64 got = device.read(out, n);
        if (got < 0)
            return fail(TJigFileFault::ReadFailed, device.errorString());
        if (got == 0)
            return fail(TJigFileFault::Truncated, QStringLiteral("The file ends too soon."));
        out += got;
        n -= got;
    }
    return true;
}

// The checks run on the raw fields, before texts are cut; header is written only when every check
// passes.
bool TJigFileReader::readHeader(TJigHeader& header)
{
    TJigHeader raw;
    if (!readAt(0, &raw, sizeof raw))
        return false;
    if (const QString what = JigHeaderDamage(raw, fileSize); !what.isEmpty())
        return markDamaged(what);
    cutTextsToCapacity(raw);
    header = raw;
    return true;
}

// The play record lies at the fixed playRecordPosBytes and is checked against the given header's
// PieceCount.
bool TJigFileReader::readPlayRecord(const TJigHeader& header, TJigPlayRecord& play)
{
    TJigPlayRecord raw;
    if (!readAt(playRecordPosBytes, &raw, sizeof raw))
        return false;
    if (const QString what = JigPlayRecordDamage(header, raw, fileSize); !what.isEmpty())
        return markDamaged(what);
    play = raw;
    return true;
}

bool TJigFileReader::checkSection(qint64 pos, qint64 count, qint64 recordSize, const char* what)
{
    if (lastFault != TJigFileFault::None)
        return false;
    if (!sectionInside(pos, count, recordSize, fileSize))
        return markDamaged(QString::fromLatin1(what));
    return true;
}

// The bounds are checked before the vector is allocated, so a count cannot make it allocate more
// records than the file holds. A count of 0 reads nothing and succeeds.
template <class Record>
bool TJigFileReader::readRecords(qint64 pos, qint64 count, std::vector<Record>& records, const char* what)
{
    if (!checkSection(pos, count, sizeof(Record), what))
        return false;
    std::vector<Record> read(static_cast<std::size_t>(count));
    if (!readAt(pos, read.data(), count * static_cast<qint64>(sizeof(Record))))
        return false;
    records = std::move(read);
    return true;
}

bool TJigFileReader::readPieceShapes(const TJigHeader& header, std::vector<TPieceShapeRec>& shapes)
{
    return readRecords(header.PiecesPos, header.PieceCount, shapes, "piece shapes");
}

// Each stored coordinate is converted from Real48 and bounded. The first bad record fails the
// whole read and leaves positions untouched.
bool TJigFileReader::readPiecePositions(const TJigHeader& header, std::vector<TPiecePosRec>& positions)
{
    std::vector<TPiecePosRec> read;
    if (!readRecords(header.PlayPos, header.PieceCount, read, "piece positions"))
        return false;
    for (const TPiecePosRec& p : read) {
        const double x = Real48ToDouble(p.StoredX);
        const double y = Real48ToDouble(p.StoredY);
        if (std::fabs(x) > maxStoredCoordinate || std::fabs(y) > maxStoredCoordinate)
            return markDamaged(QStringLiteral("piece positions"));
        if (p.Angle > maxAngle)
            return markDamaged(QStringLiteral("piece angles"));
    }
    positions = std::move(read);
    return true;
}

bool TJigFileReader::readBoxNumbers(const TJigHeader& header, const TJigPlayRecord& play,
                                    std::vector<uint16_t>& boxes)
{
    return readRecords(play.BoxNumbersPos, header.PieceCount, boxes, "box numbers");
}

// Checks the tray count itself, since readRecords would take TrayCount - 1 as the record count.
bool TJigFileReader::readTrays(const TJigHeader&, const TJigPlayRecord& play, std::vector<TTrayRecord>& trays)
{
    if (play.TrayCount < 1 || play.TrayCount > maxTrayCount)
        return markDamaged(QStringLiteral("trays"));
    std::vector<TTrayRecord> read;
    if (!readRecords(play.TraysPos, play.TrayCount - 1, read, "trays"))
        return false;
    for (const TTrayRecord& t : read) {
        // Box 0 is the board; a tray is never numbered so.
        if (t.TrayNo == 0 || !t.Name.isValid() || t.Width > maxTraySidePixels || t.Height > maxTraySidePixels)
            return markDamaged(QStringLiteral("trays"));
    }
    trays = std::move(read);
    return true;
}

// MaskSize must be exactly twice SheetHeight × SheetWidth/8; a 64 × 10 sheet gives 80 bytes per
// set and needs 160.
bool TJigFileReader::readMaskSheet(const TJigHeader& header, QByteArray& mask)
{
    const qint64 setBytes = qint64{header.SheetHeight} * (header.SheetWidth / 8);
    if (header.SheetWidth % cellWidthMultiplePixels != 0 || header.MaskSize != 2 * setBytes)
        return markDamaged(QStringLiteral("mask sheet"));
    if (!checkSection(header.MaskPos, 1, header.MaskSize, "mask sheet"))
        return false;
    QByteArray read(static_cast<qsizetype>(header.MaskSize), Qt::Uninitialized);
    if (!readAt(header.MaskPos, read.data(), read.size()))
        return false;
    mask = std::move(read);
    return true;
}

// Gives the nearest section start after pos, or fileSize. With pieces at 1000, the thumbnail at
// 5000 and the picture at 9000, the thumbnail ends at 9000.
qint64 TJigFileReader::sectionEnd(const TJigHeader& header, qint64 pos) const
{
    // Sections may come in any order: a section ends where the next one starts.
    qint64 end = fileSize;
    for (const qint64 other : {qint64{header.PiecesPos}, qint64{header.PlayPos}, qint64{header.MaskPos},
                               qint64{header.ThumbPos}, qint64{header.PicturePos}})
        if (other > pos && other < end)
            end = other;
    return end;
}

// Only a JPEG picture is read from PicturePos; a thumbnail, or a picture in any other format, is
// read as BMP from ThumbPos. The size cap is tested before the buffer is allocated.
bool TJigFileReader::readPictureSection(const TJigHeader& header, bool thumbnailWanted, QByteArray& bytes,
                                        const char** format)
{
    const bool jpeg = header.PictureFormat == pictureFormatJpeg && !thumbnailWanted;
    const qint64 pos = jpeg ? qint64{header.PicturePos} : qint64{header.ThumbPos};
    // The JPEG runs to the end of the file; the BMP to the next section.
    const qint64 end = jpeg ? fileSize : sectionEnd(header, pos);
    if (!checkSection(pos, 1, 1, jpeg ? "picture" : "thumbnail"))
        return false;
    if (end - pos > maxPictureSectionBytes)
        return fail(TJigFileFault::BadPicture, damagedText(QStringLiteral("picture size")));
    QByteArray read(static_cast<qsizetype>(end - pos), Qt::Uninitialized);
    if (!readAt(pos, read.data(), read.size()))
        return false;
    bytes = std::move(read);
    if (format)
        *format = jpeg ? "jpeg" : "bmp";
    return true;
}

bool TJigFileReader::readPicture(const TJigHeader& header, bool thumbnailWanted, QImage& image)
{
    QByteArray bytes;
    const char* format = nullptr;
    if (!readPictureSection(header, thumbnailWanted, bytes, &format))
        return false;
    if (!DecodeJigPicture(bytes, format, image))
        return fail(TJigFileFault::BadPicture, QStringLiteral("The picture cannot be read."));
    return true;
}

// The stored size is read first, so regionFor can choose its region from the real dimensions
// before decoding.
bool TJigFileReader::readPictureRegion(const TJigHeader& header,
                                       const std::function<TDecodeRegion(QSize)>& regionFor, QImage& image)
{
    QByteArray bytes;
    const char* format = nullptr;
    if (!readPictureSection(header, false, bytes, &format))
        return false;
    QSize stored;
    if (!checkPictureSize(bytes, format, stored))
        return false;
    TDecodedPicture decoded =
        DecodePictureBytes(bytes, format, jigPictureLimits, TOrientation::AsStored, regionFor(stored));
    if (!decoded.ok())
        return fail(TJigFileFault::BadPicture, decoded.Reason);
    image = std::move(decoded.Picture);
    return true;
}

bool TJigFileReader::readPictureSize(const TJigHeader& header, bool thumbnailWanted, QSize& size)
{
    QByteArray bytes;
    const char* format = nullptr;
    if (!readPictureSection(header, thumbnailWanted, bytes, &format))
        return false;
    return checkPictureSize(bytes, format, size);
}

// An unreadable size is a BadPicture fault; a section smaller than leastPictureBytes allows is
// marked damaged.
bool TJigFileReader::checkPictureSize(const QByteArray& bytes, const char* format, QSize& size)
{
    const QSize stored = ReadPictureSize(bytes, format);
    if (!stored.isValid())
        return fail(TJigFileFault::BadPicture, QStringLiteral("The picture cannot be read."));
    if (bytes.size() < leastPictureBytes(bytes, format, stored))
        return markDamaged(QStringLiteral("picture size"));
    size = stored;
    return true;
}

// Uses no reader state; on failure it returns false and leaves image untouched.
bool DecodeJigPicture(const QByteArray& bytes, const char* format, QImage& image)
{
    // The stored pixels are what was cut: an orientation tag does not turn them.
    TDecodedPicture decoded = DecodePictureBytes(bytes, format, jigPictureLimits, TOrientation::AsStored);
    if (!decoded.ok())
        return false;
    image = std::move(decoded.Picture);
    return true;
}
