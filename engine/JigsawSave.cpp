// Writing jigsaw files and saved games: a new jigsaw's header, the one file
// writer with its atomic replace, the board-scale shapes that files store,
// the file's mask sheet and the library thumbnail.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/MyBitmaps.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/JigPieceRecords.h"
#include "engine/PieceSheet.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// The library thumbnail of a jigsaw file or a completed game: the picture fitted into this box.
constexpr int32_t thumbnailBoxWidthPx = 240;
constexpr int32_t thumbnailBoxHeightPx = 185;
// The thumbnail of an unfinished game: the board's middle at this aspect ratio, resampled to this size.
constexpr double boardThumbnailAspect = 1.4;
constexpr int32_t boardThumbnailWidthPx = 259;
constexpr int32_t boardThumbnailHeightPx = 185;

// The New dialog's save filters: 1 "Jigsaws", 2 "Jigsaws (v3)", 3 "Jigsaws (v2)", 4 "Jigsaws (v1)".
constexpr int32_t filterJigsawsV3 = 2;
constexpr int32_t filterJigsawsV2 = 3;
constexpr int32_t filterJigsawsV1 = 4;
constexpr int16_t versionOfFilterV3 = 4;
constexpr int16_t versionOfFilterV2 = 3;
constexpr int16_t versionOfFilterV1 = 1;
// Versions 0 and from this one on store a thumbnail and a JPEG picture.
constexpr int16_t firstJpegVersion = 4;
constexpr int16_t firstMarkedVersion = 5;

constexpr int32_t titleMaxChars = 64;
constexpr int32_t descriptionMaxChars = 1023;
constexpr double millisecondsPerDay = 86400000.0;

const QString jigsawSuffix = QStringLiteral("jsm");

QString writeErrorMessage(const QString& path)
{
    return QStringLiteral("File %1 could not be written. The disk may be full, read-only or off-line.")
        .arg(path);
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

QImage pictureThumbnail(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const TPoint size =
        FitSize(picture.width(), picture.height(), thumbnailBoxWidthPx, thumbnailBoxHeightPx, false);
    return opaque(picture.scaled(std::max(size.X, 1), std::max(size.Y, 1), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation));
}

// A JPEG section read whole, whose size the decoder accepts; it is written again unchanged.
bool isUsableJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && JigBoardSizeFits(size.width(), size.height());
}

// The picture of the jigsaw in hand from a jigsaw file or saved game: the
// stored JPEG as it stands, or the BMP of an older file decoded. The file's
// own header tells where: the one in hand describes the file written last,
// which need not be the file read.
bool readStoredPicture(const QString& path, TJigsaw::TJigPicture& picture, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    TJigFileReader reader(file);
    TJigHeader header;
    bool read = reader.readHeader(header);
    if (read && header.PictureFormat == pictureFormatJpeg) {
        read = reader.readPictureSection(header, false, picture.Jpeg) &&
               (isUsableJpeg(picture.Jpeg) || reader.markDamaged(QStringLiteral("picture")));
    } else if (read) {
        read = reader.readPicture(header, false, picture.Image);
    }
    if (!read)
        reason = reader.errorText();
    return read;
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

// The file is written beside the old one under a temporary name and takes
// its place only when every byte was written, so a failure never costs the
// player the jigsaw or the game saved before.
bool TJigsaw::WriteFile(const QString& path, const TJigPicture& picture)
{
    const TJigHeader oldHeader = JigHeader;
    const TJigPlayRecord oldPlay = JigPlayRecord;
    bool written = false;
    try {
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && WriteSections(file, path, picture) && file.commit();
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) {
        // The section positions of a file that was not written must not
        // replace those of the file the picture is read from next time.
        JigHeader = oldHeader;
        JigPlayRecord = oldPlay;
        mainWindow().showMessage(writeErrorMessage(path));
        return false;
    }
    JigHeader.Created = JigHeader.Created - fileDateOffsetDays;
    JigHeader.Version = oldHeader.Version;
    return true;
}

bool TJigsaw::WriteSections(QIODevice& file, const QString& path, const TJigPicture& picture)
{
    TJigHeader& h = JigHeader;
    const bool jigsawFile = isJigsawPath(path);
    h.Created = nowInDays() + fileDateOffsetDays;
    h.Version = jigsawFile ? SaveFormatVersion(FileDialogValues.SaveFilterIndex) : currentJigVersion;
    h.FormatMark = h.Version >= firstMarkedVersion ? formatMarkValue : 0;
    h.MarkRevision = markRevisionWritten;
    // The header and play record are written again once the positions are known.
    if (!WriteJigRecord(file, h) || !WriteJigRecord(file, JigPlayRecord))
        return false;
    h.PiecesPos = uint32_t(file.pos());
    if (!SavePieceShapes(file, Pieces))
        return false;
    h.PlayPos = 0;
    if (IsPlaying()) {
        h.PlayPos = uint32_t(file.pos());
        if (!SavePiecePositions(file, Pieces))
            return false;
        JigPlayRecord.BoxNumbersPos = uint32_t(file.pos());
        if (!SavePieceBoxNumbers(file, Pieces))
            return false;
        JigPlayRecord.TraysPos = uint32_t(file.pos());
        if (!SaveFileTrays(file))
            return false;
    }
    h.MaskPos = uint32_t(file.pos());
    h.MaskSize = uint32_t(MaskSheetData.size());
    if (!WriteJigBytes(file, MaskSheetData.data(), qint64(MaskSheetData.size())))
        return false;
    h.ThumbPos = uint32_t(file.pos());
    h.PictureFormat = h.Version == 0 || h.Version >= firstJpegVersion ? pictureFormatJpeg : pictureFormatBmp;
    if (h.PictureFormat == pictureFormatJpeg) {
        const bool fromPicture = h.Completed != 0 || jigsawFile;
        if (!WriteThumbnail(fromPicture ? pictureImage(picture) : QImage(), file, !fromPicture))
            return false;
        h.PicturePos = uint32_t(file.pos());
        const bool written = picture.Jpeg.isEmpty()
                                 ? WriteJigJpeg(file, pictureImage(picture))
                                 : WriteJigBytes(file, picture.Jpeg.constData(), picture.Jpeg.size());
        if (!written)
            return false;
    } else if (!WriteJigBmp(file, opaque(pictureImage(picture)))) {
        return false;
    }
    return file.seek(0) && WriteJigRecord(file, h) && WriteJigRecord(file, JigPlayRecord);
}

bool TJigsaw::WriteThumbnail(const QImage& picture, QIODevice& stream, bool fromBoard)
{
    return WriteJigBmp(stream, fromBoard ? boardThumbnail() : pictureThumbnail(picture));
}

// ---------------------------------------------------------------------------
// New jigsaws and saved games

bool TJigsaw::SaveNewJigsaw(const QString& path, const QString& title, const QString& creator,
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
    ResetCornersAndBoard();
    // The cut map is create mode's preview; cut it again when it went.
    if (CutMap.size() != size_t(JigHeader.BoardWidth) * JigHeader.BoardHeight) {
        const uint32_t seed = RandSeed;
        RandSeed = JigHeader.Seed;
        Cut();
        RandSeed = seed;
    }
    if (bitmap.isNull() || !BuildMaskSheet()) {
        mainWindow().showMessage(writeErrorMessage(path));
        return false;
    }
    TMyBitmap colours;
    colours.AssignFromBitmap(bitmap);
    SortColours(colours);
    JigHeader.Title.assign(title.left(titleMaxChars));
    JigHeader.Creator.assign(creator.left(titleMaxChars));
    SetJigDescriptionText(JigHeader, description.left(descriptionMaxChars));
    DefaultPlayRecord(JigPlayRecord);
    return WriteFile(path, TJigPicture{bitmap, {}});
}

bool TJigsaw::SaveGame(const QString& savePath, const QString& readPath)
{
    // The play tick saves automatically: the status line it shows stays (a
    // cut for the file shapes empties it, as every cut does).
    const TBusyCursor busy(true, false);
    TJigPicture picture;
    QString reason;
    if (!readStoredPicture(readPath, picture, reason)) {
        mainWindow().showMessage(JigReadErrorMessage(readPath, reason));
        return false;
    }
    JigPlayRecord.BoardColour = JigConfig.BackColor;
    JigHeader.DeskWidth = uint16_t(std::clamp<int32_t>(JigConfig.DeskWidth, 0, UINT16_MAX));
    JigHeader.DeskHeight = uint16_t(std::clamp<int32_t>(JigConfig.DeskHeight, 0, UINT16_MAX));
    if (!SwapFileShapes()) {
        mainWindow().showMessage(writeErrorMessage(savePath));
        return false;
    }
    // The live shapes come back whatever happens to the file.
    struct TLiveShapesBack {
        TJigsaw& Jigsaw;
        ~TLiveShapesBack() { Jigsaw.SwapFileShapes(); }
    } liveShapesBack{*this};
    const bool saved = WriteFile(savePath, picture);
    if (saved)
        Modified = false;
    return saved;
}

// ---------------------------------------------------------------------------
// The shapes that files store

bool TJigsaw::SwapFileShapes()
{
    if (FileShapesInHand || (!NeedFileShapes && ShapeCache.Shapes.size() == Pieces.size())) {
        ExchangeShapes();
        return true;
    }
    TShapeCache live;
    live.Mask = std::move(MaskSheetData);
    live.MaskSize = JigHeader.MaskSize;
    live.CellWidth = JigHeader.CellWidth;
    live.CellHeight = JigHeader.CellHeight;
    live.SheetWidth = JigHeader.SheetWidth;
    live.SheetHeight = JigHeader.SheetHeight;
    live.Shapes.reserve(Pieces.size());
    for (const auto& piece : Pieces)
        live.Shapes.push_back(piece->GetShape());
    ShapeCache = std::move(live);
    MaskSheetData.clear();
    FileShapesInHand = true;
    // The board-scale cut from the seed; the generator is left where the cut leaves it.
    RandSeed = JigHeader.Seed;
    bool made = false;
    try {
        made = Cut() && BuildMaskSheet();
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        ExchangeShapes();
        ShapeCache = TShapeCache{};
        std::vector<uint8_t>().swap(CutMap);
        NeedFileShapes = true;
        return false;
    }
    for (const auto& piece : Pieces)
        if (piece->Angle == East || piece->Angle == West)
            piece->SetShape(piece->SourceX, piece->SourceY, piece->Height, piece->Width);
    return true;
}

// File rectangles sit upright in the cache and follow each piece's angle in
// hand, so a piece turned between two saves is stored with its new angle.
void TJigsaw::ExchangeShapes()
{
    TJigHeader& h = JigHeader;
    std::swap(MaskSheetData, ShapeCache.Mask);
    uint32_t maskSize = h.MaskSize;
    uint16_t cellWidth = h.CellWidth;
    uint16_t cellHeight = h.CellHeight;
    uint16_t sheetWidth = h.SheetWidth;
    uint16_t sheetHeight = h.SheetHeight;
    h.MaskSize = std::exchange(ShapeCache.MaskSize, maskSize);
    h.CellWidth = std::exchange(ShapeCache.CellWidth, cellWidth);
    h.CellHeight = std::exchange(ShapeCache.CellHeight, cellHeight);
    h.SheetWidth = std::exchange(ShapeCache.SheetWidth, sheetWidth);
    h.SheetHeight = std::exchange(ShapeCache.SheetHeight, sheetHeight);
    const size_t count = std::min(Pieces.size(), ShapeCache.Shapes.size());
    for (size_t k = 0; k < count; ++k) {
        TFormPiece& piece = *Pieces[k];
        const bool sideways = piece.Angle == East || piece.Angle == West;
        TRect inHand = piece.GetShape();
        TRect cached = ShapeCache.Shapes[k];
        if (sideways && FileShapesInHand)
            std::swap(inHand.Right, inHand.Bottom);
        else if (sideways)
            std::swap(cached.Right, cached.Bottom);
        piece.SetShape(cached.Left, cached.Top, cached.Right, cached.Bottom);
        ShapeCache.Shapes[k] = inHand;
    }
    FileShapesInHand = !FileShapesInHand;
}

bool TJigsaw::BuildMaskSheet()
{
    const TBusyCursor busy(true);
    TJigHeader& h = JigHeader;
    const size_t mapBytes = size_t(h.BoardWidth) * h.BoardHeight;
    bool built = false;
    if (mapBytes > 0 && CutMap.size() == mapBytes && Pieces.size() == h.PieceCount) {
        std::vector<uint8_t> filled(CutMap);
        const int32_t setBytes = ExtractPieces(filled);
        // Cells of pieces far larger than the grid's would overflow the sheet's 16-bit sizes.
        if (setBytes > 0 && JigSheetSizeFits(h.CellWidth, h.CellHeight, h.Cols, h.Rows)) {
            h.MaskSize = 2 * uint32_t(setBytes);
            std::vector<uint8_t>().swap(MaskSheetData);
            MaskSheetData.assign(h.MaskSize, 0xFF);
            BuildMasks(CutMap, filled, MaskSheetData);
            built = true;
        }
    }
    std::vector<uint8_t>().swap(CutMap);
    std::vector<TPoint>().swap(SeedPoints);
    return built;
}

// ---------------------------------------------------------------------------
// Trays

bool TJigsaw::SaveFileTrays(QIODevice& device)
{
    const std::vector<TTrayRecord> trays = SaveTrays();
    return WriteJigBytes(device, trays.data(), qint64(trays.size() * sizeof(TTrayRecord)));
}
