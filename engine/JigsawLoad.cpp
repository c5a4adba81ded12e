// Loading a jigsaw for a new game or a saved game to resume: the header and
// the play choices, the pieces cut again from the seed at four times the
// board scale, the picture and the piece sheet; and the scale of a new game.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/JigPieceRecords.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <iterator>
#include <new>
#include <span>
#include <system_error>
#include <utility>

namespace {

// Style 7 of the play options picks one of the six styles at random.
constexpr int32_t surpriseStyle = 7;
// Default scale: the picture covers at most this share of the board's side,
// in percent, for a requested area share above 100 %.
constexpr int32_t largestSideSharePercent = 300;
// The smallest scale keeps pieces at least this wide in board pixels per
// hundred percent, in steps of ten percent.
constexpr int32_t leastPieceWidthFactor = 800;
constexpr int32_t leastScaleStepPercent = 10;

QString loadErrorMessage(const QString& path, TJigFileFault fault, const QString& reason)
{
    if (JigSystemFault(fault))
        return JigReadErrorMessage(path, reason);
    return QStringLiteral("File %1 could not be loaded. %2").arg(path, reason);
}

// The header and play record as read and fixed; they replace the ones in
// hand only when both were read and the version is one the game opens. A
// description that the fixed header shows as a photo credit goes to credited.
bool readLoadHeader(TJigFileReader& reader, QByteArray& credited)
{
    TJigHeader header;
    if (!reader.readHeader(header))
        return false;
    credited = TJigsaw::ShowsCreditText(header)
                   ? QByteArray(header.Description, qsizetype(sizeof header.Description))
                   : QByteArray();
    TJigsaw::FixHeader(header);
    if (!TJigsaw::IsValidHeader(header))
        return reader.markDamaged(QStringLiteral("version"));
    TJigPlayRecord play = JigPlayRecord;
    if (!TJigsaw::ReadPlayRecord(reader, header, play))
        return false;
    JigHeader = header;
    JigPlayRecord = play;
    return true;
}

void applyNewGameChoices(int32_t style, int32_t funAmount)
{
    if (style > 0)
        JigHeader.Style = uint32_t(style == surpriseStyle ? LcgRandom(styleMixture) + styleClassic
                                                          : std::clamp(style, styleClassic, styleMixture));
    if (funAmount >= 0)
        JigHeader.FunAmount = uint16_t(std::min<int32_t>(funAmount, UINT16_MAX));
}

// The board at a scale; false, with the header unchanged, when the engine
// cannot cut a board of that scale and size.
bool applyScale(int32_t scale)
{
    if (scale < minScalePercent || scale > maxScalePercent)
        return false;
    TJigHeader& h = JigHeader;
    const int32_t width = scale * h.PicWidth / unscaledPercent;
    const int32_t height = scale * h.PicHeight / unscaledPercent;
    if (!JigBoardSizeFits(width, height))
        return false;
    h.Scale = uint16_t(scale);
    h.BoardWidth = uint16_t(width);
    h.BoardHeight = uint16_t(height);
    return true;
}

// A valid grid's cells are at most maxCellSidePixels each way.
bool cellsFit(const TJigHeader& h)
{
    return (h.BoardWidth + h.Cols - 1) / h.Cols <= maxCellSidePixels &&
           (h.BoardHeight + h.Rows - 1) / h.Rows <= maxCellSidePixels;
}

// The board is the picture at the header's scale.
bool boardIsPictureAtScale(const TJigHeader& h)
{
    return h.BoardWidth == h.Scale * h.PicWidth / unscaledPercent &&
           h.BoardHeight == h.Scale * h.PicHeight / unscaledPercent;
}

// The picture section holds a picture of the header's size (read from the
// picture's own header: nothing is decoded). Everything loading allocates
// follows from the header's sizes, so they must be the picture's.
bool pictureMatchesHeader(TJigFileReader& reader, const TJigHeader& h)
{
    QSize size;
    if (!reader.readPictureSize(h, false, size))
        return false;
    return JigPictureSizeMatches(size, h) || reader.markDamaged(QStringLiteral("picture size"));
}

// The picture at board size as the pieces' source: stretched at another
// scale, else as it stands at (0, 0).
QImage boardPicture(QImage picture, const TJigHeader& h = JigHeader)
{
    const QSize board(h.BoardWidth, h.BoardHeight);
    if (h.Scale == unscaledPercent && picture.size() == board)
        return std::move(picture).convertToFormat(QImage::Format_ARGB32);
    QImage result(board, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    result.fill(Qt::black);
    QPainter canvas(&result);
    if (h.Scale != unscaledPercent) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(QRect(QPoint(0, 0), board), picture);
    } else {
        canvas.drawImage(0, 0, picture);
    }
    return result;
}

// Puts the generator's seed back when it goes out of scope.
class TSeedKeeper {
public:
    explicit TSeedKeeper(uint32_t seed) : FSeed(seed) {}
    ~TSeedKeeper() { RandSeed = FSeed; }
    TSeedKeeper(const TSeedKeeper&) = delete;
    TSeedKeeper& operator=(const TSeedKeeper&) = delete;

private:
    uint32_t FSeed;
};

// The pictures of the jigsaw before, which loading replaces.
void freePictures(TJigsaw& jigsaw)
{
    jigsaw.Picture = QImage();
    if (PieceSheet)
        PieceSheet->SetSize(0, 0);
}

// A picture decoded for the board, and the JPEG file image that saves write.
struct TOpenedPicture {
    QImage Image;
    QByteArray Jpeg;
};

// The picture's section decoded on a worker thread, so that decoding overlaps
// cutting and shaping the pieces. The JPEG is kept as stored; an older file's
// BMP is compressed once, as a save would. No result when the section cannot
// be read (the reader tells why), and a null image when it cannot be decoded.
std::future<TOpenedPicture> decodePictureAhead(TJigFileReader& reader, const TJigHeader& header)
{
    QByteArray bytes;
    const char* format = nullptr;
    if (!reader.readPictureSection(header, false, bytes, &format))
        return {};
    const auto decode = [bytes = std::move(bytes), format] {
        TOpenedPicture opened;
        if (!DecodeJigPicture(bytes, format, opened.Image))
            return opened;
        if (std::strcmp(format, "jpeg") == 0) {
            opened.Jpeg = bytes;
        } else if (QBuffer buffer(&opened.Jpeg);
                   !buffer.open(QIODevice::WriteOnly) || !WriteJigJpeg(buffer, opened.Image)) {
            opened.Image = QImage();
        }
        return opened;
    };
    try {
        return std::async(std::launch::async, decode);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, decode);
    }
}

// The picture at board size, and its average colour.
void setPicture(TJigsaw& jigsaw, QImage picture)
{
    jigsaw.PictureColour = AverageColor(picture, false, 0);
    jigsaw.Picture = boardPicture(std::move(picture));
    if (jigsaw.Picture.isNull())
        throw std::bad_alloc();
}

// The picture decoded ahead, when it was, and its JPEG file image.
bool takeDecodedPicture(TJigsaw& jigsaw, std::future<TOpenedPicture>& decoded, QByteArray& jpeg)
{
    if (!decoded.valid())
        return false;
    TOpenedPicture picture = decoded.get();
    // A picture of another size is left to the in-order read, which reports it.
    if (picture.Image.isNull() || picture.Jpeg.isEmpty() ||
        !JigPictureSizeMatches(picture.Image.size(), JigHeader))
        return false;
    setPicture(jigsaw, std::move(picture.Image));
    jpeg = std::move(picture.Jpeg);
    return true;
}

} // namespace

TJigResult TJigsaw::Load(const QString& path, bool newGame, int32_t pieceCount, int32_t difficulty,
                         int32_t scale, int32_t style, int32_t funAmount)
{
    // A save under way finishes with the game it was taken from.
    WaitForSaves();
    const TJigHeader oldHeader = JigHeader;
    const TJigPlayRecord oldPlay = JigPlayRecord;
    Clear();
    UndoHistory.Clear();
    freePictures(*this);
    StoredPicture.clear();
    ShapeCache = TShapeCache{};
    CreditHiddenDescription.clear();
    // Only a regular file is opened, never waited on.
    QString refusal;
    TFileIdentity identity;
    const std::unique_ptr<QFile> file = OpenRegularFile(path, &refusal, &identity);
    if (!file)
        return AbandonLoad(loadErrorMessage(path, TJigFileFault::OpenFailed, refusal), oldHeader, oldPlay);
    TJigFileReader reader(*file);
    QString failure;
    try {
        if (readLoadHeader(reader, CreditHiddenDescription)) {
            TJigHeader& h = JigHeader;
            const TJigHeader stored = h;
            if (pieceCount > 0)
                h.PieceCount =
                    GridForCount(h, std::min<int32_t>(pieceCount, UINT16_MAX), h.PicWidth, h.PicHeight);
            h.Difficulty = uint16_t(difficulty);
            h.Version = currentJigVersion;
            h.VersionText.assign(QString::fromLatin1(currentVersionText));
            if (h.Scale == 0)
                h.Scale = unscaledPercent;
            if (newGame) {
                applyNewGameChoices(style, funAmount);
                scale = DefaultScale(scale);
            }
            // A new grid or scale must still be one the engine can cut and shape.
            if (scale != 0 && !applyScale(scale))
                reader.markDamaged(QStringLiteral("board size"));
            else if (const QString damage = JigGridDamage(h); !damage.isEmpty())
                reader.markDamaged(damage);
            else if (!cellsFit(h))
                reader.markDamaged(QStringLiteral("piece size"));
            else if (!boardIsPictureAtScale(h))
                reader.markDamaged(QStringLiteral("board size"));
            else if (pictureMatchesHeader(reader, h)) {
                std::future<TOpenedPicture> decoded = decodePictureAhead(reader, h);
                if (LoadPieces(reader, newGame, pieceCount > 0)) {
                    // The shapes the first save stores are cut while the picture is decoded.
                    MakeFileShapesAhead();
                    KeepMaskInFile(*file, path, identity, stored);
                    if (takeDecodedPicture(*this, decoded, StoredPicture)) {
                        DrawSheet(MaskSheetData);
                        if (newGame)
                            SortColours(Picture);
                    } else if (LoadPicture(reader)) {
                        // Read again in order only to tell why it cannot be used.
                        reader.markDamaged(QStringLiteral("picture"));
                    }
                }
            }
        }
        if (reader.fault() != TJigFileFault::None)
            failure = loadErrorMessage(path, reader.fault(), reader.errorText());
    } catch (const std::bad_alloc&) {
        failure =
            loadErrorMessage(path, TJigFileFault::Damaged, QStringLiteral("There is not enough memory."));
    } catch (const std::exception& e) {
        failure = loadErrorMessage(path, TJigFileFault::Damaged, QString::fromLocal8Bit(e.what()));
    }
    if (!failure.isEmpty())
        return AbandonLoad(failure, oldHeader, oldPlay);
    AfterLoad(newGame);
    // The undo history is emptied here once the board object keeps one.
    return TJigResult::success();
}

// The board and the pieces, a saved game's records, and the shapes cut again
// from the seed, with the generator's seed put back.
bool TJigsaw::LoadPieces(TJigFileReader& reader, bool newGame, bool newCut)
{
    ResetCornersAndBoard();
    if (newGame) {
        RandomRotate(AllPieces(), true);
    } else {
        // Of the shape records only ColourOrder outlasts the cut below.
        if (!LoadPieceShapes(reader, JigHeader, Pieces))
            return false;
        if (JigHeader.PlayPos != 0 && !LoadPiecePositions(reader, JigHeader, Pieces))
            return false;
        if (JigPlayRecord.BoxNumbersPos != 0 &&
            !LoadPieceBoxNumbers(reader, JigHeader, JigPlayRecord, Pieces))
            return false;
        if (JigPlayRecord.TraysPos != 0 && !LoadFileTrays(reader))
            return false;
        ClampPlayFields();
    }
    RandSeed = uint32_t(QDateTime::currentSecsSinceEpoch());
    const TSeedKeeper clockSeed(RandSeed);
    if (newCut)
        JigHeader.Seed = RandSeed;
    else
        RandSeed = JigHeader.Seed;
    if (!MakePieces())
        return reader.markDamaged(QStringLiteral("pieces"));
    const TJigHeader& h = JigHeader;
    if (!JigSheetSizeFits(h.CellWidth, h.CellHeight, h.Cols, h.Rows) ||
        int64_t{h.SheetWidth} * h.SheetHeight > maxPieceSheetPixels)
        return reader.markDamaged(QStringLiteral("piece size"));
    return true;
}

// The picture at board size, and its average colour.
bool TJigsaw::LoadPicture(TJigFileReader& reader)
{
    QImage picture;
    if (!reader.readPicture(JigHeader, false, picture))
        return false;
    if (!JigPictureSizeMatches(picture.size(), JigHeader))
        return reader.markDamaged(QStringLiteral("picture size"));
    setPicture(*this, std::move(picture));
    return true;
}

TJigResult TJigsaw::AbandonLoad(const QString& message, const TJigHeader& header, const TJigPlayRecord& play)
{
    Clear();
    ShapeCache = TShapeCache{};
    NeedFileShapes = false;
    CreditHiddenDescription.clear();
    freePictures(*this);
    StoredPicture.clear();
    JigHeader = header;
    JigPlayRecord = play;
    SetMode(jmChoose);
    return TJigResult::failure(message);
}

int32_t TJigsaw::DefaultScale(int32_t scale) const
{
    const TJigHeader& h = JigHeader;
    if (FileDialogValues.ScaleOrig || h.PicWidth == 0 || h.PicHeight == 0)
        return scale;
    const QSize board = mainWindow().controlSize(BoardControlName);
    const int64_t boardW = std::max(board.width(), 0);
    const int64_t boardH = std::max(board.height(), 0);
    const int64_t sideShare = scale <= unscaledPercent ? scale / 4 + 75 : largestSideSharePercent;
    const double ratio = double(h.PicWidth) / double(h.PicHeight);
    const double area =
        std::max(0.0, double(scale) * double(boardW) * double(boardH) * ratio / unscaledPercent);
    int64_t w = std::llrint(std::sqrt(area));
    w = std::min(w, boardW * sideShare / unscaledPercent);
    const int64_t tallest = boardH * sideShare / unscaledPercent;
    if (tallest < std::llrint(double(w) / ratio))
        w = std::llrint(double(tallest) * ratio);
    int64_t least = std::max<int64_t>(minScalePercent, int64_t{h.Cols} * leastPieceWidthFactor / h.PicWidth);
    least = (least + leastScaleStepPercent - 1) / leastScaleStepPercent * leastScaleStepPercent;
    const int64_t result =
        std::min<int64_t>(std::max(least, w * unscaledPercent / h.PicWidth), maxScalePercent);
    const int32_t step = std::max(FileDialogValues.ScaleStepPercent, 1);
    return int32_t(std::nearbyint(double(result) / step)) * step;
}

// ---------------------------------------------------------------------------
// Where loading meets the parts of the board object still to come

void TJigsaw::ResetCornersAndBoard()
{
    ResetCorners();
    InitBoard();
}

bool TJigsaw::LoadFileTrays(TJigFileReader& reader)
{
    std::vector<TTrayRecord> trays;
    if (!reader.readTrays(JigHeader, JigPlayRecord, trays))
        return false;
    LoadTrays(trays);
    return true;
}

namespace {

// Chunk ids above maxChunkId (a game played on from the top, or a file from
// elsewhere) numbered again in their order, above the others where there is
// room, else every chunk from 1 (the back's 0 kept): counting on from there
// would pass what a file holds, and two chunks would share an id when the
// game is next read. Returns the highest id. O(n log n).
uint32_t renumberChunksAboveTheTop(std::span<const std::unique_ptr<TFormPiece>> pieces)
{
    std::vector<uint32_t> ids;
    ids.reserve(pieces.size());
    for (const auto& piece : pieces)
        ids.push_back(piece->ChunkId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return 0;
    if (ids.back() <= maxChunkId)
        return ids.back();
    const auto firstHigh = std::upper_bound(ids.begin(), ids.end(), maxChunkId);
    const uint32_t highestLow = firstHigh == ids.begin() ? 0 : *std::prev(firstHigh);
    const auto highCount = uint32_t(ids.end() - firstHigh);
    const bool roomAbove = maxChunkId - highestLow >= highCount;
    const auto from = roomAbove ? firstHigh : ids.begin();
    const uint32_t base = roomAbove ? highestLow + 1 : (ids.front() == 0 ? 0 : 1);
    for (const auto& piece : pieces) {
        const auto at = std::lower_bound(from, ids.end(), piece->ChunkId);
        if (at != ids.end() && *at == piece->ChunkId)
            piece->ChunkId = base + uint32_t(at - from);
    }
    return roomAbove ? highestLow + highCount : base + uint32_t(ids.size()) - 1;
}

} // namespace

void TJigsaw::ClampPlayFields()
{
    std::vector<uint16_t> trays;
    for (const auto& box : Trays)
        trays.push_back(uint16_t(box->TrayNo));
    std::sort(trays.begin(), trays.end());
    for (const auto& piece : Pieces) {
        if (piece->Box != 0 && !std::binary_search(trays.begin(), trays.end(), uint16_t(piece->Box)))
            piece->Box = 0;
    }
    const uint32_t highestChunk = renumberChunksAboveTheTop(Pieces);
    // A copy: the header is packed, and std::clamp takes references.
    const uint32_t nextChunkId = JigHeader.NextChunkId;
    JigHeader.NextChunkId = std::clamp(nextChunkId, highestChunk + 1, maxChunkId + 1);
}

// The start of play: a new game's board is set up afresh, a saved game's
// from its stored places.
void TJigsaw::AfterLoad(bool newGame)
{
    // Every opened jigsaw shows its progress hint at the first tick.
    ResetShownSolved();
    if (newGame)
        AfterNewGame();
    else
        AfterResumeGame();
}

QImage TJigsaw::PictureAtBoardSize(QImage picture, const TJigHeader& header)
{
    return boardPicture(std::move(picture), header);
}
