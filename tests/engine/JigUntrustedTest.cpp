// Files from other players: fields that are clamped where they are read
// rather than refused, and headers that would make the game do work out of
// all proportion to the file, refused before anything is cut.
#include "BoardFixture.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace JigFileSample;

namespace {

class Untrusted : public BoardFixture {
protected:
    Untrusted() { jigsaw.FileDialogValues.ScaleOrig = true; }

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
    bool resume(const QString& path)
    {
        jigsaw.SetMode(jmPlay);
        return bool(jigsaw.Load(path, false, 0, 0, 0, 0, -1));
    }
    bool newGame(const QString& path)
    {
        jigsaw.SetMode(jmPlay);
        return bool(jigsaw.Load(path, true, 0, 0, unscaledPercent, 0, -1));
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Work out of proportion to the file

// Patches the width and height in the frame header of the JPEG at PicturePos.
void claimJpegSize(QByteArray& bytes, int32_t width, int32_t height)
{
    uint32_t picturePos = 0;
    std::memcpy(&picturePos, bytes.constData() + offsetof(TJigHeader, PicturePos), sizeof picturePos);
    ASSERT_TRUE(setJpegFrameSize(bytes, qsizetype(picturePos), width, height));
}

// Patches the width and height of the BMP at ThumbPos.
void claimBmpSize(QByteArray& bytes, int32_t width, int32_t height)
{
    uint32_t thumbPos = 0;
    std::memcpy(&thumbPos, bytes.constData() + offsetof(TJigHeader, ThumbPos), sizeof thumbPos);
    std::memcpy(bytes.data() + thumbPos + 18, &width, sizeof width);
    std::memcpy(bytes.data() + thumbPos + 22, &height, sizeof height);
}

// Jigsaw files of a few kilobytes that claim a 16383 x 4096 picture: cutting
// at that size would take seconds and more than a gigabyte. The picture's
// real size is read first, and a picture section far too small for the size
// its own header claims is refused too.
TEST_F(Untrusted, ASmallFileClaimingAHugePictureIsRefusedBeforeTheCut)
{
    constexpr int32_t claimedWidth = 16383;
    constexpr int32_t claimedHeight = 4096;
    const auto claiming = [](int16_t version, uint32_t pictureFormat) {
        Sample s = makeSample(false);
        TJigHeader& h = s.header;
        h.Version = version;
        h.PictureFormat = pictureFormat;
        h.PicWidth = h.BoardWidth = claimedWidth;
        h.PicHeight = h.BoardHeight = claimedHeight;
        h.Cols = 16;
        h.Rows = 4;
        h.PieceCount = h.RequestedPieces = 64;
        s.shapes.resize(h.PieceCount);
        return s;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"the header claims more than the JPEG holds", writeSample(claiming(5, pictureFormatJpeg))},
        {"the JPEG's own header claims it too",
         [&] {
             QByteArray bytes = writeSample(claiming(5, pictureFormatJpeg));
             claimJpegSize(bytes, claimedWidth, claimedHeight);
             return bytes;
         }()},
        {"a BMP picture claims rows it does not hold",
         [&] {
             QByteArray bytes = writeSample(claiming(3, pictureFormatBmp));
             claimBmpSize(bytes, claimedWidth, claimedHeight);
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 16 * 1024);
        const QString file = write("claims.jsm", c.bytes);
        jigsaw.SetMode(jmPlay);
        const TJigResult loaded = jigsaw.Load(file, true, 0, 0, unscaledPercent, 0, -1);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(loaded.message().contains(QStringLiteral("picture"))) << loaded.message().toStdString();
        EXPECT_EQ(jigsaw.Mode, jmChoose);
        EXPECT_TRUE(jigsaw.Pieces.empty());
        EXPECT_TRUE(jigsaw.Picture.isNull());
    }
}

// A saved game's board is its picture at its scale; any other board would be
// cut at a size the picture does not have.
TEST_F(Untrusted, ASavedGameWhoseBoardIsNotThePictureAtItsScaleIsRefused)
{
    const struct {
        const char* name;
        uint16_t boardWidth;
        uint16_t boardHeight;
        uint16_t scale;
        bool opens;
    } cases[] = {
        {"as stored", samplePicWidth, samplePicHeight, 100, true},
        {"at 150 %", samplePicWidth * 3 / 2, samplePicHeight * 3 / 2, 150, true},
        {"twice the picture at 100 %", 2 * samplePicWidth, 2 * samplePicHeight, 100, false},
        {"one pixel narrower", samplePicWidth - 1, samplePicHeight, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s = makeSample(true);
        s.header.BoardWidth = c.boardWidth;
        s.header.BoardHeight = c.boardHeight;
        s.header.Scale = c.scale;
        EXPECT_EQ(resume(write("board.jss", writeSample(s))), c.opens);
    }
}

// ---------------------------------------------------------------------------
// Fields clamped where they are read

TEST_F(Untrusted, OverLongTextsAreCutToTheirCapacity)
{
    QByteArray bytes = writeSample(makeSample(true));
    bytes[offsetof(TJigHeader, Title)] = char(200);
    std::memset(bytes.data() + offsetof(TJigHeader, Title) + 1, 't', 64);
    bytes[offsetof(TJigHeader, Creator)] = char(255);
    bytes[offsetof(TJigHeader, VersionText)] = char(16);
    std::memset(bytes.data() + offsetof(TJigHeader, Description), 'd', sizeof(TJigHeader::Description));
    const QString file = write("texts.jss", bytes);

    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(file, h));
    EXPECT_EQ(h.Title.toQString(), QString(64, QLatin1Char('t')));
    EXPECT_EQ(h.Title.Length, 64);
    EXPECT_EQ(h.Creator.Length, 64);
    EXPECT_EQ(h.VersionText.Length, 15);
    EXPECT_EQ(JigDescriptionText(h), QString(1023, QLatin1Char('d')));
    EXPECT_EQ(h.Description[1023], '\0');
    EXPECT_TRUE(TJigsaw::IsValidJigsaw(file));
    ASSERT_TRUE(resume(file));
    EXPECT_EQ(JigHeader.Title.Length, 64);
}

TEST_F(Untrusted, TheGhostCentreStaysNearTheBoard)
{
    const struct {
        float stored;
        float read;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, -0.5f}, {1.5f, 1.5f},
                 {1e30f, 1.5f},  {-7.0f, -0.5f}, {std::numeric_limits<float>::infinity(), 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Sample s = makeSample(true);
        s.header.GhostX = c.stored;
        s.header.GhostY = -c.stored;
        const QString file = write("ghost.jss", writeSample(s));
        TJigHeader h;
        ASSERT_TRUE(TJigsaw::ReadHeader(file, h));
        EXPECT_EQ(h.GhostX, c.read);
        ASSERT_TRUE(resume(file));
        // Resuming lays the board out, which keeps the ghost picture in view.
        EXPECT_GE(JigHeader.GhostX, -0.5f);
        EXPECT_LE(JigHeader.GhostX, 1.5f);
        EXPECT_GE(JigHeader.GhostY, -0.5f);
        EXPECT_LE(JigHeader.GhostY, 1.5f);
    }
}

// A box number names a tray of the saved game or the board; a tray that does
// not exist means the board.
TEST_F(Untrusted, ABoxNumberOfATrayThatDoesNotExistMeansTheBoard)
{
    Sample s = makeSample(true); // trays 1 and 2
    s.boxes = std::vector<uint16_t>(s.header.PieceCount, 0);
    s.boxes[1] = 1;
    s.boxes[2] = 2;
    s.boxes[3] = 3;
    s.boxes[4] = 65535;
    ASSERT_TRUE(resume(write("boxes.jss", writeSample(s))));
    EXPECT_EQ(jigsaw.Pieces[1]->Box, 1);
    EXPECT_EQ(jigsaw.Pieces[2]->Box, 2);
    EXPECT_EQ(jigsaw.Pieces[3]->Box, 0);
    EXPECT_EQ(jigsaw.Pieces[4]->Box, 0);

    // Without a trays section every piece lies on the board.
    s.savedGame = true;
    s.trays.clear();
    ASSERT_TRUE(resume(write("no-trays.jss", writeSample(s))));
    for (const auto& piece : jigsaw.Pieces)
        EXPECT_EQ(piece->Box, 0) << piece->Index;
}

// Chunk ids are never negative and the next free id never wraps to 0.
TEST_F(Untrusted, ChunkIdsAreClampedAndTheNextIdStaysAboveThem)
{
    Sample s = makeSample(true);
    s.positions[0].ChunkId = -1;
    s.positions[1].ChunkId = INT32_MAX;
    s.header.NextChunkId = UINT32_MAX;
    ASSERT_TRUE(resume(write("chunks.jss", writeSample(s))));
    uint32_t highest = 0;
    for (const auto& piece : jigsaw.Pieces)
        highest = std::max(highest, piece->ChunkId);
    EXPECT_LE(highest, maxChunkId);
    EXPECT_GT(JigHeader.NextChunkId, highest);
    EXPECT_NE(JigHeader.NextChunkId + 1, 0u);
    EXPECT_LE(JigHeader.NextChunkId, maxChunkId + 1);
    EXPECT_EQ(jigsaw.Pieces[2]->ChunkId, 3u); // a sound id stays as it is
}

// Whatever number the file gives as the next, a resumed game numbers its
// next chunk above every stored one: a chunk made in play never takes the
// number of one of the file's.
TEST_F(Untrusted, TheNextChunkNumberIsAboveEveryStoredOne)
{
    const struct {
        const char* name;
        int32_t highest;
        uint32_t storedNext;
        uint32_t next;
    } rows[] = {
        {"stored next above the highest", 30, 40, 40},
        {"stored next just above the highest", 30, 31, 31},
        {"stored next equal to the highest", 30, 30, 31},
        {"stored next below the highest", 30, 7, 31},
        {"stored next of zero", 30, 0, 31},
        {"highest at the top, next equal to it", int32_t(maxChunkId), maxChunkId, maxChunkId + 1},
        {"highest at the top, next below it", int32_t(maxChunkId), 1, maxChunkId + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sample s = makeSample(true);
        s.positions[5].ChunkId = row.highest;
        s.header.NextChunkId = row.storedNext;
        ASSERT_TRUE(resume(write("chunks.jss", writeSample(s))));
        EXPECT_EQ(JigHeader.NextChunkId, row.next);
        for (const auto& piece : jigsaw.Pieces)
            EXPECT_GT(JigHeader.NextChunkId, piece->ChunkId) << "piece " << piece->Index;
    }
}

// Which pieces share a chunk, whatever the chunks' numbers: each piece's
// chunk named by the first piece in it.
std::vector<size_t> chunkPartition(const TJigsaw& jigsaw)
{
    std::vector<size_t> firstOfChunk;
    for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
        size_t first = k;
        for (size_t j = 0; j < k; ++j)
            if (jigsaw.Pieces[j]->ChunkId == jigsaw.Pieces[k]->ChunkId) {
                first = j;
                break;
            }
        firstOfChunk.push_back(first);
    }
    return firstOfChunk;
}

// Chunks numbered at or above the top of the range, by a game played on
// from there or by a file from elsewhere, are still told apart when the
// game is read again, in their order.
TEST_F(Untrusted, ChunksNumberedAtTheTopStayApartWhenTheGameIsReadAgain)
{
    // Resumed at the top, a piece taken out of its chunk, saved and resumed.
    Sample s = makeSample(true);
    s.positions[5].ChunkId = int32_t(maxChunkId);
    s.header.NextChunkId = maxChunkId;
    ASSERT_TRUE(resume(write("top.jss", writeSample(s))));
    jigsaw.DetachPiece(*jigsaw.Pieces[7]);
    ASSERT_GT(jigsaw.Pieces[7]->ChunkId, maxChunkId);
    const std::vector<size_t> played = chunkPartition(jigsaw);
    const QString saved = folder.filePath(QStringLiteral("played.jss"));
    ASSERT_TRUE(bool(jigsaw.SaveGame(saved)));
    ASSERT_TRUE(resume(saved));
    EXPECT_EQ(chunkPartition(jigsaw), played);
    EXPECT_LT(jigsaw.Pieces[5]->ChunkId, jigsaw.Pieces[7]->ChunkId);

    // Two numbers above the top in a file.
    s = makeSample(true);
    s.positions[3].ChunkId = INT32_MAX;
    s.positions[4].ChunkId = INT32_MAX - 1;
    ASSERT_TRUE(resume(write("above.jss", writeSample(s))));
    EXPECT_NE(jigsaw.Pieces[3]->ChunkId, jigsaw.Pieces[4]->ChunkId);
    EXPECT_GT(jigsaw.Pieces[3]->ChunkId, jigsaw.Pieces[4]->ChunkId);
    for (const auto& piece : jigsaw.Pieces) {
        EXPECT_LE(piece->ChunkId, maxChunkId) << "piece " << piece->Index;
        EXPECT_GT(JigHeader.NextChunkId, piece->ChunkId) << "piece " << piece->Index;
    }
}

// Version-2 files show a photo credit in place of their description; saving
// the game must not store the credit over the description.
TEST_F(Untrusted, AVersionTwoCreditIsNeverWrittenOverTheDescription)
{
    Sample s = makeSample(false);
    s.header.Version = 2;
    s.header.PictureFormat = pictureFormatBmp;
    const QString jsm = write("credit.jsm", writeSample(s));
    ASSERT_TRUE(newGame(jsm));
    EXPECT_TRUE(JigDescriptionText(JigHeader).contains(QStringLiteral("photographed by")));
    const QString jss = folder.filePath(QStringLiteral("credit.jss"));
    ASSERT_TRUE(bool(jigsaw.SaveGame(jss)));
    const QByteArray saved = read(jss);
    EXPECT_EQ(QByteArray(saved.constData() + offsetof(TJigHeader, Description)),
              QByteArray("Boats and gulls."));

    // Rewriting the header of the version-2 file keeps its own description too.
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(jsm, h));
    h.MysteryMark = mysteryMarkValue;
    ASSERT_TRUE(TJigsaw::WriteHeader(jsm, h));
    EXPECT_EQ(QByteArray(read(jsm).constData() + offsetof(TJigHeader, Description)),
              QByteArray("Boats and gulls."));
}
