// Writing jigsaw files and saved games: a new jigsaw's header, the one file
// writer with its atomic replace, the board-scale shapes that files store,
// the file's mask sheet and the library thumbnail.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/MyBitmaps.h"
#include "core/SaveFiles.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/JigPieceRecords.h"
#include "engine/JigResult.h"
#include "engine/ParallelWork.h"
#include "engine/Piece.h"
#include "engine/PieceSheet.h"
#include "engine/SaveQueue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The library thumbnail of a jigsaw file or a completed game: the picture fitted into this box.
constexpr int32_t thumbnailBoxWidthPx = 240;
constexpr int32_t thumbnailBoxHeightPx = 185;
// The thumbnail of an unfinished game: the board's middle at this aspect ratio, resampled to this size.
constexpr double boardThumbnailAspect = 1.4;
constexpr int32_t boardThumbnailWidthPx = 259;
constexpr int32_t boardThumbnailHeightPx = 185;
// A picture many times the thumbnail's size is first averaged over square
// blocks down to at least this many times the thumbnail's size, so that the
// smooth scaling reads a few hundred thousand pixels rather than millions.
constexpr int32_t thumbnailOversample = 2;
// Each thread averaging blocks takes at least this many rows of blocks.
constexpr size_t minBlockRowsPerThread = 16;

// The New dialog's save filters: 1 "Jigsaws", 2 "Jigsaws (v3)", 3 "Jigsaws (v2)", 4 "Jigsaws (v1)".
constexpr int32_t filterJigsawsV3 = 2;
constexpr int32_t filterJigsawsV2 = 3;
constexpr int32_t filterJigsawsV1 = 4;
constexpr int16_t versionOfFilterV3 = 4;
constexpr int16_t versionOfFilterV2 = 3;
constexpr int16_t versionOfFilterV1 = 1;
constexpr int16_t firstMarkedVersion = 5;

constexpr int32_t titleMaxChars = 64;
constexpr int32_t descriptionMaxChars = 1023;
constexpr double millisecondsPerDay = 86400000.0;

const QString jigsawSuffix = QStringLiteral("jsm");

QString writeErrorMessage(const QString& path)
{
    return FileNotWrittenText(path);
}

// Now as days since 30 December 1899, the time of day as the fraction.
double nowInDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    static const QDate dayZero(1899, 12, 30);
    return double(dayZero.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / millisecondsPerDay;
}

bool isJigsawPath(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == jigsawSuffix;
}

// The pixels to write: the image itself, or the JPEG decoded (a null image when it cannot be).
QImage pictureImage(const TJigsaw::TJigPicture& picture)
{
    if (!picture.Image.isNull() || picture.Jpeg.isEmpty())
        return picture.Image;
    QImage decoded;
    DecodeJigPicture(picture.Jpeg, "jpeg", decoded);
    return decoded;
}

QString pictureSizeMessage(QSize size)
{
    return QStringLiteral("A picture of %1 x %2 pixels cannot be made into a jigsaw: a jigsaw picture has "
                          "at least one pixel for each piece, at most %3 pixels a side and at most %4 "
                          "million pixels.")
        .arg(size.width())
        .arg(size.height())
        .arg(maxBoardSidePixels)
        .arg(maxBoardAreaPixels / 1000000);
}

QString limitsMessage(const QString& path, const QString& what)
{
    return QStringLiteral("File %1 could not be written. The jigsaw is beyond what the game can open (%2).")
        .arg(path, what);
}

// A stored position the reader takes back: finite and on or near the desk.
double storableCoordinate(double value)
{
    return std::isfinite(value) ? std::clamp(value, -maxStoredCoordinate, maxStoredCoordinate) : 0.0;
}

// Pictures and thumbnails are stored opaque.
QImage opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The middle of the board at the thumbnail's aspect ratio, resampled to its size.
QImage boardThumbnail()
{
    const int32_t w = BoardBitmap ? BoardBitmap->Width : 0;
    const int32_t h = BoardBitmap ? BoardBitmap->Height : 0;
    int32_t cw = w;
    int32_t ch = int32_t(std::lrint(w / boardThumbnailAspect));
    if (const auto wide = int32_t(std::lrint(boardThumbnailAspect * h)); wide < w) {
        cw = wide;
        ch = h;
    }
    TMyBitmap crop;
    crop.SetSize(cw, ch);
    if (BoardBitmap)
        crop.Blit(Bounds(0, 0, cw, ch), *BoardBitmap, Bounds((w - cw) / 2, (h - ch) / 2, cw, ch), bmCopy);
    crop.ResampleBilinear(boardThumbnailWidthPx, boardThumbnailHeightPx);
    QImage thumb(boardThumbnailWidthPx, boardThumbnailHeightPx, QImage::Format_RGB32);
    if (thumb.isNull() || crop.Width != thumb.width() || crop.Height != thumb.height() || !crop.Data())
        return {};
    for (int32_t y = 0; y < crop.Height; ++y)
        std::memcpy(thumb.scanLine(y), crop.ScanLine(y), size_t(crop.Width) * sizeof(uint32_t));
    return thumb;
}

// The picture's colours averaged over blocks of factor x factor pixels (the
// last blocks of a row or column are narrower), opaque; O(picture area) on
// all cores. A null image when there is no memory for it.
QImage blockAverage(const QImage& picture, int32_t factor)
{
    const bool bgra = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32;
    const QImage source = bgra ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int32_t w = source.width();
    const int32_t h = source.height();
    QImage averaged((w + factor - 1) / factor, (h + factor - 1) / factor, QImage::Format_RGB32);
    if (source.isNull() || averaged.isNull())
        return {};
    const int32_t ow = averaged.width();
    // The rows are taken once here: scanLine() on a picture may detach it, and
    // every thread calling it on the one picture would race.
    const uchar* const sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* const averagedBits = averaged.bits();
    const qsizetype averagedStride = averaged.bytesPerLine();
    const auto averageRow = [&](size_t, size_t item) {
        const int32_t oy = int32_t(item);
        const int32_t y0 = oy * factor;
        const int32_t y1 = std::min(y0 + factor, h);
        std::vector<uint32_t> sums(size_t(ow) * 3, 0);
        for (int32_t y = y0; y < y1; ++y) {
            const uchar* pixel = sourceBits + y * sourceStride;
            for (int32_t x = 0; x < w; ++x, pixel += 4) {
                uint32_t* sum = &sums[size_t(x / factor) * 3];
                sum[0] += pixel[0];
                sum[1] += pixel[1];
                sum[2] += pixel[2];
            }
        }
        auto* out = reinterpret_cast<uint32_t*>(averagedBits + oy * averagedStride);
        for (int32_t ox = 0; ox < ow; ++ox) {
            const uint32_t n = uint32_t(std::min(ox * factor + factor, w) - ox * factor) * uint32_t(y1 - y0);
            const uint32_t* sum = &sums[size_t(ox) * 3];
            out[ox] = 0xFF000000u | ((sum[2] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 |
                      (sum[0] + n / 2) / n;
        }
    };
    const auto rows = size_t(averaged.height());
    ForEachItem(rows, WorkThreadCount(0, rows, minBlockRowsPerThread), averageRow, [](size_t) {});
    return averaged;
}

QImage pictureThumbnail(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const TPoint size =
        FitSize(picture.width(), picture.height(), thumbnailBoxWidthPx, thumbnailBoxHeightPx, false);
    const int32_t tw = std::max(size.X, 1);
    const int32_t th = std::max(size.Y, 1);
    QImage source = picture;
    const int32_t factor =
        std::min(picture.width() / (thumbnailOversample * tw), picture.height() / (thumbnailOversample * th));
    if (factor >= 2) {
        if (QImage averaged = blockAverage(picture, factor); !averaged.isNull())
            source = std::move(averaged);
    }
    return opaque(source.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The version a file written to path now takes.
int16_t fileVersionFor(const QString& path, int32_t filterIndex)
{
    return isJigsawPath(path) ? TJigsaw::SaveFormatVersion(filterIndex) : currentJigVersion;
}

// The picture's JPEG file image and library thumbnail, made on a worker
// thread while the pieces' masks are built. What could not be made is empty,
// and the writer makes it in its turn.
std::future<TJigsaw::TJigPicture> preparePictureAhead(const QImage& picture)
{
    try {
        return std::async(std::launch::async, [picture] {
            TJigsaw::TJigPicture prepared{picture, {}, {}};
            QBuffer buffer(&prepared.Jpeg);
            if (!buffer.open(QIODevice::WriteOnly) || !WriteJigJpeg(buffer, picture))
                prepared.Jpeg.clear();
            prepared.Thumbnail = pictureThumbnail(picture);
            return prepared;
        });
    } catch (const std::system_error&) {
        return {};
    }
}

// The picture to write: as prepared ahead where it was, else the image alone.
TJigsaw::TJigPicture takePreparedPicture(std::future<TJigsaw::TJigPicture>& prepared, const QImage& picture)
{
    if (prepared.valid()) {
        try {
            return prepared.get();
        } catch (const std::exception&) {
            // Made in its turn.
        }
    }
    return {picture, {}, {}};
}

// Mask sheets are compared a slice at a time, without a second copy.
constexpr qint64 maskCompareSlice = qint64{1} << 20;

size_t maskHash(std::span<const uint8_t> mask)
{
    return qHashBits(mask.data(), mask.size(), 0);
}

bool fileHoldsMask(QIODevice& file, qint64 pos, std::span<const uint8_t> mask)
{
    if (pos < 0 || pos > file.size() || qint64(mask.size()) > file.size() - pos || !file.seek(pos))
        return false;
    QByteArray slice;
    for (size_t done = 0; done < mask.size();) {
        const auto n = size_t(std::min<qint64>(maskCompareSlice, qint64(mask.size() - done)));
        slice = file.read(qint64(n));
        if (size_t(slice.size()) != n || std::memcmp(slice.constData(), mask.data() + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

// The mask sheet of a file that held the one in hand when it was opened for
// the save, checked against it: a file rewritten in place since may not.
bool readKeptMask(QFile& file, uint32_t size, size_t hash, std::vector<uint8_t>& mask)
{
    if (!file.seek(0))
        return false;
    TJigFileReader reader(file);
    TJigHeader header;
    if (!reader.readHeader(header) || header.MaskSize != size)
        return false;
    std::vector<uint8_t> read(size);
    if (!reader.readAt(header.MaskPos, read.data(), size) || maskHash(read) != hash)
        return false;
    mask = std::move(read);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Headers and versions

void TJigsaw::NewHeader(int32_t requestedPieces, int32_t irregularity, int32_t funAmount, int32_t style)
{
    TJigHeader& h = JigHeader;
    h.RequestedPieces = uint16_t(requestedPieces);
    h.Irregularity = uint16_t(irregularity);
    h.Style = uint32_t(style);
    h.Seed = RandSeed;
    h.Scale = unscaledPercent;
    h.Version = currentJigVersion;
    h.VersionText.assign(QString::fromLatin1(currentVersionText));
    h.Created = nowInDays();
    h.ScreenBits = uint16_t(ScreenColorDepth());
    h.Completed = 0;
    h.SolvedCount = 0;
    h.SecondsPlayed = 0;
    h.CheatCount = 0;
    h.AutoSolved = 0;
    h.Reserved4322 = 0;
    h.Reserved4323.assign(QString());
    h.Reserved4388.assign(QString());
    h.Difficulty = 0;
    h.GhostX = ghostCentreFraction;
    h.GhostY = ghostCentreFraction;
    h.FunAmount = uint16_t(funAmount);
    Recut = true;
}

int16_t TJigsaw::SaveFormatVersion(int32_t filterIndex)
{
    switch (filterIndex) {
    case filterJigsawsV3:
        return versionOfFilterV3;
    case filterJigsawsV2:
        return versionOfFilterV2;
    case filterJigsawsV1:
        return versionOfFilterV1;
    default:
        return currentJigVersion;
    }
}

// ---------------------------------------------------------------------------
// The file writer

TJigFileSnapshot TJigsaw::FileSnapshot(const QString& path, const TJigPicture& picture) const
{
    TJigFileSnapshot s;
    TJigHeader& h = s.Header;
    h = JigHeader;
    s.Play = JigPlayRecord;
    const bool jigsawFile = isJigsawPath(path);
    h.Created = nowInDays();
    h.Version = fileVersionFor(path, FileDialogValues.SaveFilterIndex);
    h.FormatMark = h.Version >= firstMarkedVersion ? formatMarkValue : 0;
    h.MarkRevision = markRevisionWritten;
    if (!CreditHiddenDescription.isEmpty())
        std::memcpy(h.Description, CreditHiddenDescription.constData(), sizeof h.Description);
    // The file stores the board-scale shapes, upright in the cache and turned
    // here to each piece's angle.
    const TShapeCache& shapes = ShapeCache;
    h.MaskSize = shapes.MaskSize;
    h.CellWidth = shapes.CellWidth;
    h.CellHeight = shapes.CellHeight;
    h.SheetWidth = shapes.SheetWidth;
    h.SheetHeight = shapes.SheetHeight;
    s.Mask = shapes.Mask;
    const size_t count = std::min(Pieces.size(), shapes.Shapes.size());
    s.Shapes.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const TFormPiece& piece = *Pieces[k];
        const TRect& r = shapes.Shapes[k]; // x, y, width, height
        const bool sideways = piece.Angle == East || piece.Angle == West;
        TPieceShapeRec record = PieceShapeRecord(piece);
        record.SourceX = uint16_t(r.Left);
        record.SourceY = uint16_t(r.Top);
        record.Width = uint16_t(sideways ? r.Bottom : r.Right);
        record.Height = uint16_t(sideways ? r.Right : r.Bottom);
        s.Shapes.push_back(record);
    }
    s.PlaySections = IsPlaying();
    if (s.PlaySections) {
        for (const auto& piece : Pieces) {
            TPiecePosRec record = PiecePosRecord(*piece);
            record.StoredX = DoubleToReal48(storableCoordinate(piece->StoredX));
            record.StoredY = DoubleToReal48(storableCoordinate(piece->StoredY));
            s.Positions.push_back(record);
            s.Boxes.push_back(uint16_t(piece->Box));
        }
        const std::vector<TTrayRecord> trays = TrayRecords();
        s.Trays = QByteArray(reinterpret_cast<const char*>(trays.data()),
                             qsizetype(trays.size() * sizeof(TTrayRecord)));
    }
    s.PictureImage = picture.Image;
    s.PictureJpeg = picture.Jpeg;
    const bool fromPicture = h.Completed != 0 || jigsawFile;
    if (!fromPicture)
        s.Thumbnail = boardThumbnail();
    else if (!picture.Thumbnail.isNull())
        s.Thumbnail = picture.Thumbnail;
    else
        s.Thumbnail = pictureThumbnail(pictureImage(picture));
    return s;
}

namespace {

// The file is written beside the old one under a temporary name and takes
// its place only when every byte was written, so a failure never costs the
// player the jigsaw or the game saved before. Reads only the snapshot: it
// runs on any thread.
TJigResult writeSnapshotFile(const QString& path, const TJigFileSnapshot& snapshot, TJigHeader& written,
                             TJigPlayRecord& writtenPlay)
{
    try {
        if (const QString damage = JigWriteDamage(snapshot); !damage.isEmpty())
            return TJigResult::failure(limitsMessage(path, damage));
        // The file is made in memory first, in a buffer of about its size.
        QByteArray contents;
        contents.reserve(qsizetype(JigSnapshotSizeHint(snapshot)));
        QBuffer buffer(&contents);
        if (!buffer.open(QIODevice::WriteOnly) ||
            !WriteJigFileSections(buffer, snapshot, written, writtenPlay))
            return TJigResult::failure(writeErrorMessage(path));
        buffer.close();
        // The writer's refusal says why (a pipe or a folder under the name, a folder gone).
        if (QString reason; !WriteWholeFile(path, contents, TFileAccess::Default, &reason))
            return TJigResult::failure(FileNotWrittenText(path, reason));
    } catch (const std::exception&) {
        return TJigResult::failure(writeErrorMessage(path));
    }
    return TJigResult::success();
}

} // namespace

// The header in hand changes only when the file was written: it then
// describes that file's sections.
TJigResult TJigsaw::WriteFile(const QString& path, const TJigPicture& picture)
{
    TJigHeader written;
    TJigPlayRecord writtenPlay;
    TJigResult result = TJigResult::failure(writeErrorMessage(path));
    try {
        result = writeSnapshotFile(path, FileSnapshot(path, picture), written, writtenPlay);
    } catch (const std::exception&) {
        // Reported as any failed write.
    }
    if (result)
        TakeWrittenPositions(written, writtenPlay);
    return result;
}

void TJigsaw::TakeWrittenPositions(const TJigHeader& written, const TJigPlayRecord& writtenPlay)
{
    TJigHeader& h = JigHeader;
    h.Created = written.Created - fileDateOffsetDays;
    h.PiecesPos = written.PiecesPos;
    h.PlayPos = written.PlayPos;
    h.MaskPos = written.MaskPos;
    h.ThumbPos = written.ThumbPos;
    h.PicturePos = written.PicturePos;
    h.PictureFormat = written.PictureFormat;
    h.FormatMark = written.FormatMark;
    h.MarkRevision = written.MarkRevision;
    JigPlayRecord.BoxNumbersPos = writtenPlay.BoxNumbersPos;
    JigPlayRecord.TraysPos = writtenPlay.TraysPos;
    JigPlayRecord.TrayCount = writtenPlay.TrayCount;
}

bool TJigsaw::WriteThumbnail(const QImage& picture, QIODevice& stream, bool fromBoard)
{
    return WriteJigBmp(stream, fromBoard ? boardThumbnail() : pictureThumbnail(picture));
}

// ---------------------------------------------------------------------------
// New jigsaws and saved games

TJigResult TJigsaw::SaveNewJigsaw(const QString& path, const QString& title, const QString& creator,
                                  const QString& description)
{
    const TFileDialogValues& choices = FileDialogValues;
    QImage bitmap;
    if (choices.OriginalItem) {
        bitmap = Picture.convertToFormat(QImage::Format_ARGB32);
    } else {
        const QSize box = mainWindow().controlSize(BoardControlName);
        const TPoint size =
            FitSize(Picture.width(), Picture.height(), box.width(), box.height(), choices.StretchItem);
        bitmap = Picture.scaled(size.X, size.Y, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    }
    if (choices.CropItem && !bitmap.isNull()) {
        const TRect crop = IntersectRect(choices.CropBox, Bounds(0, 0, bitmap.width(), bitmap.height()));
        bitmap = bitmap.copy(crop.toQRect());
    }
    if (bitmap.isNull())
        return TJigResult::failure(writeErrorMessage(path));
    // A picture beyond what a jigsaw file may hold is scaled down to fit, and
    // the grid nearest to the piece count is made for the size written.
    const QSize fitted = JigFitPictureSize(bitmap.size());
    if (fitted.isEmpty())
        return TJigResult::failure(pictureSizeMessage(bitmap.size()));
    if (fitted != bitmap.size())
        bitmap = bitmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture is final: it is compressed while the masks are made.
    std::future<TJigPicture> prepared;
    if (JigVersionStoresJpeg(fileVersionFor(path, FileDialogValues.SaveFilterIndex)))
        prepared = preparePictureAhead(bitmap);
    TJigHeader& h = JigHeader;
    h.Scale = unscaledPercent;
    if (bitmap.size() != QSize(h.PicWidth, h.PicHeight) || h.BoardWidth != h.PicWidth ||
        h.BoardHeight != h.PicHeight)
        h.PieceCount = GridForCount(h, std::max<int32_t>(h.PieceCount, 1), bitmap.width(), bitmap.height());
    // Nothing is cut or written for a grid the game could not open again.
    if (!JigGridDamage(h).isEmpty())
        return TJigResult::failure(pictureSizeMessage(bitmap.size()));
    ResetCornersAndBoard();
    // The cut map is create mode's preview; cut it again when it went.
    if (CutMap.size() != size_t(h.BoardWidth) * h.BoardHeight) {
        const uint32_t seed = RandSeed;
        RandSeed = h.Seed;
        Cut();
        RandSeed = seed;
    }
    if (!BuildMaskSheet())
        return TJigResult::failure(writeErrorMessage(path));
    // In create mode the pieces in hand have the file's shapes.
    ShapeCache = LiveShapes();
    SortColours(bitmap);
    h.Title.assign(title.left(titleMaxChars));
    h.Creator.assign(creator.left(titleMaxChars));
    SetJigDescriptionText(h, description.left(descriptionMaxChars));
    CreditHiddenDescription.clear();
    DefaultPlayRecord(JigPlayRecord);
    return WriteFile(path, takePreparedPicture(prepared, bitmap));
}

// What a draw-mode cut of the file shapes reads, taken on the game's thread
// (a header and, for fun pieces, the templates' sides): the save's own cut
// reads nothing the game changes.
struct TJigsaw::TFileCut {
    TJigHeader Header;
    std::optional<std::vector<TCutBoard::TTemplateSides>> Templates;
    int32_t Threads = 0;
};

// With a board, a generator and templates of its own. Cut from what the
// save's shapes were cut from, it is the mask sheet kept: anything else
// fails the save.
bool TJigsaw::CutMaskAgain(const TFileCut& cut, uint32_t size, size_t hash, std::vector<uint8_t>& mask)
{
    if (AtFileShapesCut)
        AtFileShapesCut();
    TCutBoard board;
    board.OwnTemplates = cut.Templates;
    TJigHeader header = cut.Header;
    std::vector<std::unique_ptr<TFormPiece>> pieces;
    pieces.reserve(header.PieceCount);
    for (int32_t k = 0; k < int32_t(header.PieceCount); ++k) {
        pieces.push_back(std::make_unique<TFormPiece>());
        pieces.back()->Index = k;
    }
    // The generator is this thread's: on the game's thread it is put back.
    const uint32_t seed = RandSeed;
    RandSeed = header.Seed;
    std::vector<uint8_t> made;
    const bool cutDone =
        board.CutBoardMap(header) && board.MaskSheetFromCut(header, pieces, made, cut.Threads);
    RandSeed = seed;
    if (!cutDone || made.size() != size || maskHash(made) != hash)
        return false;
    mask = std::move(made);
    return true;
}

// What one save of the game writes, taken on the game's thread; the file is
// written wherever the save runs.
struct TJigsaw::TGameSave {
    QString SavePath;
    TJigFileSnapshot Snapshot;
    // A completed game's thumbnail is made from the picture on the way.
    bool ThumbnailFromPicture = false;
    // What the game's saved state was before: a failed save puts it back.
    bool WasModified = false;
    uint32_t SecondsAtSaveBefore = 0;
    TJigHeader Written;
    TJigPlayRecord WrittenPlay;
    // The mask sheet is read from the file the game holds it in, opened when
    // the save was taken (none when that file changed since it was recorded);
    // when that file does not hold it, it is cut again where the save is
    // written, from what the cut reads.
    std::optional<TMaskInFile> MaskFrom;
    std::shared_ptr<QFile> MaskFile;
    TFileCut CutAgain;
};

std::shared_ptr<TJigsaw::TGameSave> TJigsaw::TakeGameSave(const QString& savePath, TJigResult& refusal)
{
    // The play tick saves automatically: the status line it shows stays (a
    // cut for the file shapes empties it, as every cut does).
    const TBusyCursor busy(true, false);
    JigPlayRecord.BoardColour = JigConfig.BackColor;
    JigHeader.DeskWidth = uint16_t(std::clamp<int32_t>(JigConfig.DeskWidth, 0, UINT16_MAX));
    JigHeader.DeskHeight = uint16_t(std::clamp<int32_t>(JigConfig.DeskHeight, 0, UINT16_MAX));
    if (!MakeFileShapes()) {
        refusal = TJigResult::failure(writeErrorMessage(savePath));
        return {};
    }
    std::shared_ptr<TGameSave> save;
    try {
        save = std::make_shared<TGameSave>();
        save->SavePath = savePath;
        save->Snapshot = FileSnapshot(savePath, TJigPicture{});
        // The picture as stored: nothing is compressed again.
        save->Snapshot.PictureJpeg = StoredPicture;
        save->ThumbnailFromPicture = save->Snapshot.Header.Completed != 0 || isJigsawPath(savePath);
        save->MaskFrom = ShapeCache.MaskInFile;
        if (save->MaskFrom) {
            save->MaskFile = OpenKeptMaskFile();
            save->CutAgain = FileCutInputs();
        }
    } catch (const std::exception&) {
        refusal = TJigResult::failure(writeErrorMessage(savePath));
        return {};
    }
    // Play after this moment is not in the file: it marks the game modified again.
    save->WasModified = Modified;
    save->SecondsAtSaveBefore = SecondsAtSave;
    MarkSaved();
    LastSave = save;
    return save;
}

namespace {

// Whatever a write throws (out of memory) fails it as a write the disk refused.
template <typename Write> TJigResult writeOrFail(const QString& path, Write&& write)
{
    try {
        return write();
    } catch (const std::exception&) {
        return TJigResult::failure(writeErrorMessage(path));
    }
}

} // namespace

TJigResult TJigsaw::WriteGameSave(TGameSave& save)
{
    TJigFileSnapshot& s = save.Snapshot;
    if (save.ThumbnailFromPicture) {
        QImage picture;
        DecodeJigPicture(s.PictureJpeg, "jpeg", picture);
        s.Thumbnail = pictureThumbnail(picture);
    }
    if (const std::optional<TMaskInFile>& kept = save.MaskFrom;
        kept && (!save.MaskFile || !readKeptMask(*save.MaskFile, kept->Size, kept->Hash, s.Mask)) &&
        !CutMaskAgain(save.CutAgain, kept->Size, kept->Hash, s.Mask))
        return TJigResult::failure(writeErrorMessage(save.SavePath));
    return writeSnapshotFile(save.SavePath, s, save.Written, save.WrittenPlay);
}

TJigResult TJigsaw::FinishGameSave(TGameSave& save, TJigResult result)
{
    const std::shared_ptr<TGameSave> last = LastSave.lock();
    const bool latest = last.get() == &save;
    if (latest)
        LastSave.reset();
    if (result) {
        TakeWrittenPositions(save.Written, save.WrittenPlay);
        // The file written holds the mask sheet now.
        if (std::optional<TMaskInFile>& kept = ShapeCache.MaskInFile;
            kept && save.MaskFrom && kept->Hash == save.MaskFrom->Hash) {
            if (const std::optional<TFileIdentity> written = RegularFileIdentity(save.SavePath))
                *kept = TMaskInFile{QFileInfo(save.SavePath).absoluteFilePath(), *written, kept->Size,
                                    kept->Hash};
        }
        return result;
    }
    if (last && !latest) {
        // A save taken later holds all that this one held: the game is
        // unsaved again only when that one fails too.
        last->WasModified = last->WasModified || save.WasModified;
        last->SecondsAtSaveBefore = save.SecondsAtSaveBefore;
        return result;
    }
    Modified = Modified || save.WasModified;
    SecondsAtSave = save.SecondsAtSaveBefore;
    return result;
}

std::function<TJigResult()> TJigsaw::GameSaveWrite(const std::shared_ptr<TGameSave>& save)
{
    return [save, before = BeforeGameSaveWrite] {
        return writeOrFail(save->SavePath, [&] {
            if (before)
                before();
            return WriteGameSave(*save);
        });
    };
}

TJigResult TJigsaw::SaveGame(const QString& savePath)
{
    // Saves started before write their files first.
    WaitForSaves();
    TJigResult result = TJigResult::success();
    const std::shared_ptr<TGameSave> save = TakeGameSave(savePath, result);
    if (!save)
        return result;
    return FinishGameSave(*save, GameSaveWrite(save)());
}

TJigResult TJigsaw::StartSaveGame(const QString& savePath, TSaveDone done)
{
    TJigResult refusal = TJigResult::success();
    std::shared_ptr<TGameSave> save = TakeGameSave(savePath, refusal);
    if (!save)
        return refusal;
    Saves->Add(GameSaveWrite(save), [this, save, done = std::move(done)](const TJigResult& written) {
        const TJigResult result = FinishGameSave(*save, written);
        if (done)
            done(result);
    });
    return TJigResult::success();
}

void TJigsaw::WaitForSaves()
{
    if (!Saves || Saves->Idle())
        return;
    // The window repaints and its timers run meanwhile; the player's input waits.
    struct TWaiting {
        int32_t& Count;
        explicit TWaiting(int32_t& count) : Count(++count) {}
        ~TWaiting() { --Count; }
    } waiting(SaveWaits);
    Saves->Wait([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void TJigsaw::MarkSaved()
{
    Modified = false;
    SecondsAtSave = JigHeader.SecondsPlayed;
}

bool TJigsaw::HasUnsavedPlay() const
{
    return Modified || JigHeader.SecondsPlayed != SecondsAtSave;
}

// ---------------------------------------------------------------------------
// The shapes that files store

TJigsaw::TShapeCache TJigsaw::LiveShapes() const
{
    TShapeCache live;
    live.Mask = MaskSheetData;
    live.MaskSize = JigHeader.MaskSize;
    live.CellWidth = JigHeader.CellWidth;
    live.CellHeight = JigHeader.CellHeight;
    live.SheetWidth = JigHeader.SheetWidth;
    live.SheetHeight = JigHeader.SheetHeight;
    live.Shapes.reserve(Pieces.size());
    for (const auto& piece : Pieces) {
        TRect r = piece->GetShape();
        if (piece->Angle == East || piece->Angle == West)
            std::swap(r.Right, r.Bottom);
        live.Shapes.push_back(r);
    }
    return live;
}

// The board-scale cut of the seed goes into a header and pieces of its own:
// the pieces in play and the header in hand keep their shapes throughout.
bool TJigsaw::MakeFileShapes()
{
    TShapeCache& cache = ShapeCache;
    const TFileCutKey key = FileCutKey();
    const bool held = !Pieces.empty() && cache.Shapes.size() == Pieces.size() &&
                      (!cache.Mask.empty() || cache.MaskInFile.has_value());
    if (held && cache.CutFrom && *cache.CutFrom == key) {
        // A cut now would make these shapes again, and leave the generator
        // where the one that made them did.
        const bool cutNow = NeedFileShapes || cache.SeedPending;
        NeedFileShapes = false;
        cache.SeedPending = false;
        if (cutNow)
            RandSeed = cache.SeedAfterCut;
        return true;
    }
    // Shapes taken from the pieces in hand last while those are not shaped anew.
    if (held && !cache.CutFrom && !NeedFileShapes)
        return true;
    if (AtFileShapesCut)
        AtFileShapesCut();
    // The generator is left where the cut leaves it.
    RandSeed = JigHeader.Seed;
    TJigHeader fileHeader = JigHeader;
    std::vector<std::unique_ptr<TFormPiece>> filePieces;
    std::vector<uint8_t> mask;
    bool made = false;
    try {
        filePieces.reserve(Pieces.size());
        for (size_t k = 0; k < Pieces.size(); ++k) {
            filePieces.push_back(std::make_unique<TFormPiece>());
            filePieces.back()->Index = int32_t(k);
        }
        made = Cut() && BuildMaskSheet(fileHeader, filePieces, mask);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        std::vector<uint8_t>().swap(CutMap);
        std::vector<TPoint>().swap(SeedPoints);
        ShapeCache = TShapeCache{};
        NeedFileShapes = true;
        return false;
    }
    TShapeCache file;
    file.Mask = std::move(mask);
    file.MaskSize = fileHeader.MaskSize;
    file.CellWidth = fileHeader.CellWidth;
    file.CellHeight = fileHeader.CellHeight;
    file.SheetWidth = fileHeader.SheetWidth;
    file.SheetHeight = fileHeader.SheetHeight;
    for (const auto& piece : filePieces)
        file.Shapes.push_back(piece->GetShape());
    file.CutFrom = key;
    file.SeedAfterCut = RandSeed;
    ShapeCache = std::move(file);
    return true;
}

uint32_t TJigsaw::FileCutStyle() const
{
    const uint32_t style = JigHeader.Style;
    // Outside play the cut keeps the style within the six.
    return IsPlaying() ? style
                       : uint32_t(std::clamp(int32_t(style), int32_t(styleClassic), int32_t(styleMixture)));
}

TJigsaw::TFileCutKey TJigsaw::FileCutKey() const
{
    const TJigHeader& h = JigHeader;
    return {{h.BoardWidth, h.BoardHeight, h.Cols, h.Rows, h.PieceCount, h.Irregularity, FileCutStyle(),
             h.FunAmount, h.Seed},
            Templates.Revision};
}

TJigsaw::TFileCut TJigsaw::FileCutInputs() const
{
    TFileCut cut;
    cut.Header = JigHeader;
    cut.Header.Style = FileCutStyle();
    cut.Threads = ShapeThreads;
    // Only fun pieces follow templates; a copy of a few hundred points each.
    if (cut.Header.FunAmount > 0) {
        std::vector<TCutBoard::TTemplateSides> sides;
        sides.reserve(Templates.List.size());
        for (const auto& outline : Templates.List)
            sides.push_back(outline->Sides);
        cut.Templates = std::move(sides);
    }
    return cut;
}

void TJigsaw::ForgetFileShapes()
{
    ShapeCache = TShapeCache{};
    NeedFileShapes = true;
}

void TJigsaw::MakeFileShapesAhead()
{
    // Outside play a style beyond the six is cut as another; such a jigsaw
    // waits for its save in play.
    if (!IsPlaying() &&
        (JigHeader.Style < uint32_t(styleClassic) || JigHeader.Style > uint32_t(styleMixture)))
        return;
    const uint32_t seed = RandSeed;
    const bool reshaped = NeedFileShapes || ShapeCache.SeedPending;
    if (MakeFileShapes())
        ShapeCache.SeedPending = reshaped;
    RandSeed = seed;
}

void TJigsaw::KeepMaskInFile(QIODevice& file, const QString& path, const TFileIdentity& identity,
                             const TJigHeader& stored)
{
    TShapeCache& cache = ShapeCache;
    if (!cache.CutFrom || cache.Mask.empty() || stored.MaskSize != cache.Mask.size())
        return;
    const qint64 pos = file.pos();
    const bool same = fileHoldsMask(file, stored.MaskPos, cache.Mask);
    file.seek(pos);
    if (!same)
        return;
    cache.MaskInFile = TMaskInFile{QFileInfo(path).absoluteFilePath(), identity, uint32_t(cache.Mask.size()),
                                   maskHash(cache.Mask)};
    std::vector<uint8_t>().swap(cache.Mask);
}

std::shared_ptr<QFile> TJigsaw::OpenKeptMaskFile() const
{
    const std::optional<TMaskInFile>& kept = ShapeCache.MaskInFile;
    if (!kept)
        return {};
    // A save under way may replace the file with one of the same mask sheet:
    // the file that save opened is read after it.
    if (const std::shared_ptr<TGameSave> last = LastSave.lock();
        last && last->MaskFile && last->MaskFrom && last->MaskFrom->Hash == kept->Hash)
        return last->MaskFile;
    // Only the file recorded, as it stood, is read; never anything that
    // took its name (a pipe would hold the save for ever).
    TFileIdentity identity;
    if (std::unique_ptr<QFile> file = OpenRegularFile(kept->Path, nullptr, &identity);
        file && identity == kept->File)
        return file;
    return {};
}

bool TJigsaw::RewriteHeader(const QString& path, const TJigHeader& header)
{
    const std::optional<TFileIdentity> before = RegularFileIdentity(path);
    if (!WriteHeader(path, header))
        return false;
    if (JigsawObj && before)
        JigsawObj->HeaderRewritten(path, *before);
    return true;
}

void TJigsaw::HeaderRewritten(const QString& path, const TFileIdentity& before)
{
    std::optional<TMaskInFile>& kept = ShapeCache.MaskInFile;
    if (!kept || kept->File != before)
        return;
    if (const std::optional<TFileIdentity> now = RegularFileIdentity(path))
        kept->File = *now;
}

bool TJigsaw::BuildMaskSheet()
{
    return BuildMaskSheet(JigHeader, Pieces, MaskSheetData);
}

bool TJigsaw::BuildMaskSheet(TJigHeader& h, std::span<const std::unique_ptr<TFormPiece>> pieces,
                             std::vector<uint8_t>& mask)
{
    const TProgressScope progress;
    const TBusyCursor busy(true);
    return MaskSheetFromCut(h, pieces, mask, ShapeThreads);
}

int32_t TJigsaw::ExtractPieces(std::span<uint8_t> map)
{
    return ExtractPieces(map, JigHeader, Pieces);
}

int32_t TJigsaw::ExtractPieces(std::span<uint8_t> map, TJigHeader& header,
                               std::span<const std::unique_ptr<TFormPiece>> pieces)
{
    return TPieces::ExtractPieces(map, header, pieces, SeedPoints, ShapeThreads);
}

bool TCutBoard::MaskSheetFromCut(TJigHeader& h, std::span<const std::unique_ptr<TFormPiece>> pieces,
                                 std::vector<uint8_t>& mask, int32_t threads)
{
    const size_t mapBytes = size_t(h.BoardWidth) * h.BoardHeight;
    bool built = false;
    if (mapBytes > 0 && CutMap.size() == mapBytes && pieces.size() == h.PieceCount) {
        std::vector<uint8_t> filled(CutMap);
        const int32_t setBytes = TPieces::ExtractPieces(filled, h, pieces, SeedPoints, threads);
        // Cells of pieces far larger than the grid's would overflow the sheet's 16-bit sizes.
        if (setBytes > 0 && JigSheetSizeFits(h.CellWidth, h.CellHeight, h.Cols, h.Rows)) {
            h.MaskSize = 2 * uint32_t(setBytes);
            std::vector<uint8_t>().swap(mask);
            mask.assign(h.MaskSize, 0xFF);
            TPieces::BuildMasks(CutMap, filled, mask, h, pieces, threads);
            built = true;
        }
    }
    std::vector<uint8_t>().swap(CutMap);
    std::vector<TPoint>().swap(SeedPoints);
    return built;
}
