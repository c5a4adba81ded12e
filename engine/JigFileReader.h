#pragma once

// The one validating reader of jigsaw and saved-game files. These files come
// from other players and from old folders, so every count, size and position
// is checked against the file and against what the engine can shape before
// anything is allocated or indexed from it.

#include "core/PictureDecoder.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

// Why a read or write failed.
enum class TJigFileFault : uint8_t {
    None,
    OpenFailed,  // the system refused to open the file
    ReadFailed,  // the system reported an error while reading
    WriteFailed, // the system reported an error while writing
    Truncated,   // a section lies beyond the end of the file
    Damaged,     // a field is out of range or inconsistent
    BadPicture,  // the picture or thumbnail cannot be decoded within the limits
};

// The system refused to open or read the file; any other fault is the file's own.
bool JigSystemFault(TJigFileFault fault);
// The game's message for a file that could not be read, with the reason.
QString JigReadErrorMessage(const QString& path, const QString& reason);
// The ghost centre of the header is trusted (else it is reset on reading).
bool JigGhostPositionTrusted(const TJigHeader& header);
// What is wrong with the header's grid, scale, board and sheet sizes, or an
// empty text when the engine can cut and shape it.
QString JigGridDamage(const TJigHeader& header);
// What is wrong with a header just read from a file of fileSize bytes (before
// TJigsaw.FixHeader), or an empty text when it can be used.
QString JigHeaderDamage(const TJigHeader& header, qint64 fileSize);
// The same for a play record read with the header.
QString JigPlayRecordDamage(const TJigHeader& header, const TJigPlayRecord& play, qint64 fileSize);
// A picture of this size (as its file's header gives it) is the header's
// picture: the same size, or turned by a quarter by its orientation tag.
bool JigPictureSizeMatches(QSize size, const TJigHeader& header);
// The header's description as text, up to its terminating zero.
QString JigDescriptionText(const TJigHeader& header);
// Stores a description, cut to 1023 bytes without splitting a character, zero-terminated.
void SetJigDescriptionText(TJigHeader& header, const QString& text);

// Reads one jigsaw or saved-game file from a random-access device open for
// reading. Every read checks that its section lies inside the file; the first
// failure is kept in fault() and errorText() and later reads fail at once.
class TJigFileReader {
public:
    explicit TJigFileReader(QIODevice& device);

    qint64 size() const { return fileSize; }
    TJigFileFault fault() const { return lastFault; }
    // The failure's message, e.g. for "File %s could not be read. %s".
    QString errorText() const { return lastError; }

    // Records that the file does not fit what it describes; returns false.
    bool markDamaged(const QString& what);
    // Reads n bytes at pos.
    bool readAt(qint64 pos, void* data, qint64 n);
    // The raw header at offset 0, checked with JigHeaderDamage; not yet fixed.
    bool readHeader(TJigHeader& header);
    // The play record after the header, checked with JigPlayRecordDamage.
    bool readPlayRecord(const TJigHeader& header, TJigPlayRecord& play);
    // One record per piece from each section, found by its position.
    bool readPieceShapes(const TJigHeader& header, std::vector<TPieceShapeRec>& shapes);
    bool readPiecePositions(const TJigHeader& header, std::vector<TPiecePosRec>& positions);
    bool readBoxNumbers(const TJigHeader& header, const TJigPlayRecord& play, std::vector<uint16_t>& boxes);
    // TrayCount - 1 tray records.
    bool readTrays(const TJigHeader& header, const TJigPlayRecord& play, std::vector<TTrayRecord>& trays);
    // The two 1-bit sets of the mask sheet, MaskSize bytes.
    bool readMaskSheet(const TJigHeader& header, QByteArray& mask);
    // The picture (JPEG at PicturePos) or the BMP at ThumbPos: the thumbnail,
    // or the whole picture of a file without one.
    bool readPicture(const TJigHeader& header, bool thumbnailWanted, QImage& image);
    // The picture (as readPicture) decoded only as far as it is shown:
    // regionFor gets the stored size and says what of it to decode.
    bool readPictureRegion(const TJigHeader& header, const std::function<TDecodeRegion(QSize)>& regionFor,
                           QImage& image);
    // The size of the picture (or thumbnail) from its section's own header;
    // nothing is decoded.
    bool readPictureSize(const TJigHeader& header, bool thumbnailWanted, QSize& size);
    // The same section's bytes as stored, so that a stored JPEG can be written
    // again without a second compression; format gets "jpeg" or "bmp".
    bool readPictureSection(const TJigHeader& header, bool thumbnailWanted, QByteArray& bytes,
                            const char** format = nullptr);

private:
    bool fail(TJigFileFault fault, const QString& text);
    // The size a picture section's own header gives, checked against the
    // section's length.
    bool checkPictureSize(const QByteArray& bytes, const char* format, QSize& size);
    bool checkSection(qint64 pos, qint64 count, qint64 recordSize, const char* what);
    template <class Record>
    bool readRecords(qint64 pos, qint64 count, std::vector<Record>& records, const char* what);
    qint64 sectionEnd(const TJigHeader& header, qint64 pos) const;

    QIODevice& device;
    qint64 fileSize = 0;
    TJigFileFault lastFault = TJigFileFault::None;
    QString lastError;
};

// Decodes a picture held in memory, refusing sizes beyond the board limits
// before any pixel is allocated. format is a Qt image format name ("bmp", "jpeg").
bool DecodeJigPicture(const QByteArray& bytes, const char* format, QImage& image);
