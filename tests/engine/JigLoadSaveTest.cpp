// Loading and saving whole jigsaws: new jigsaws in every format, saved games
// resumed piece for piece, the board-scale shapes that files store, saves
// that fail without harming the file saved before, damaged files, and the
// scale of a new game. Small jigsaws are cut, shaped and written for real.
#include "BoardFixture.h"
#include "SaveThreadGate.h"
#include "common/FileSizeLimit.h"
#include "common/PackedField.h"
#include "common/RecordingMainWindow.h"
#include "common/SaveWriteHook.h"
#include "common/SpecialFiles.h"
#include "core/Config.h"
#include "core/SaveFiles.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/CustPiece.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileSample.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/JigPieceRecords.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

constexpr int32_t pictureWidth = 160;
constexpr int32_t pictureHeight = 120;
constexpr int32_t wantedPieces = 12;
constexpr uint32_t madeSeed = 4711;

QImage gradient(int32_t w, int32_t h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
    return image;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a file holds besides its header: the sections other readers use.
struct FileSections {
    TJigHeader header;
    TJigPlayRecord play;
    std::vector<TPieceShapeRec> shapes;
    std::vector<TPiecePosRec> positions;
    QByteArray mask;
    QImage thumbnail;
};

FileSections readSections(const QString& path)
{
    FileSections s;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    TJigFileReader reader(file);
    EXPECT_TRUE(reader.readHeader(s.header));
    EXPECT_TRUE(reader.readPlayRecord(s.header, s.play));
    EXPECT_TRUE(reader.readPieceShapes(s.header, s.shapes));
    if (s.header.PlayPos != 0) {
        EXPECT_TRUE(reader.readPiecePositions(s.header, s.positions));
    }
    EXPECT_TRUE(reader.readMaskSheet(s.header, s.mask));
    EXPECT_TRUE(reader.readPicture(s.header, true, s.thumbnail));
    EXPECT_EQ(reader.fault(), TJigFileFault::None) << reader.errorText().toStdString();
    return s;
}

bool sameRecords(const std::vector<TPieceShapeRec>& a, const std::vector<TPieceShapeRec>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TPieceShapeRec)) == 0;
}

// The live shapes of the board object: every rectangle and the mask sheet.
struct LiveShapes {
    std::vector<TRect> rects;
    std::vector<uint8_t> mask;
    bool operator==(const LiveShapes&) const = default;
};

// A board object with rotation on.
class LoadSave : public BoardFixture {
protected:
    LoadSave()
    {
        JigConfig.Rotation = true;
        window.messages.clear();
    }

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A new jigsaw saved from create mode with the New dialog's filter.
    TJigResult makeJigsaw(const QString& file, int32_t filterIndex = 1, uint32_t style = 2)
    {
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = gradient(pictureWidth, pictureHeight);
        RandSeed = madeSeed;
        jigsaw.NewHeader(wantedPieces, 5, 0, int32_t(style));
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wantedPieces, pictureWidth, pictureHeight);
        jigsaw.FileDialogValues.SaveFilterIndex = filterIndex;
        return jigsaw.SaveNewJigsaw(file, QStringLiteral("Gradient"), QStringLiteral("Ada"),
                                    QStringLiteral("Stripes and squares."));
    }

    // The jigsaw opened for a new game at its own scale.
    TJigResult openNewGame(const QString& file, int32_t pieces = 0, int32_t style = 0)
    {
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.SetMode(jmPlay);
        return jigsaw.Load(file, true, pieces, 0, unscaledPercent, style, -1);
    }

    // A new game of a new jigsaw, played a little.
    bool startGame(const QString& jsm)
    {
        if (!makeJigsaw(jsm) || !openNewGame(jsm))
            return false;
        play();
        return true;
    }

    TJigResult resume(const QString& file)
    {
        jigsaw.SetMode(jmPlay);
        return jigsaw.Load(file, false, 0, 0, 0, 0, -1);
    }

    LiveShapes liveShapes() const
    {
        LiveShapes s;
        for (const auto& piece : jigsaw.Pieces)
            s.rects.push_back(piece->GetShape());
        s.mask = jigsaw.MaskSheetData;
        return s;
    }

    std::vector<TPiecePosRec> positions() const
    {
        std::vector<TPiecePosRec> records;
        for (const auto& piece : jigsaw.Pieces)
            records.push_back(PiecePosRecord(*piece));
        return records;
    }

    // Moves, turns and joins some pieces as play would.
    void play()
    {
        const TRect desk = Bounds(0, 0, deskWidth, deskHeight);
        for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
            TFormPiece& p = *jigsaw.Pieces[k];
            p.SetPosition(int32_t(37 * k % 700), int32_t(53 * k % 500), desk);
            p.ChunkId = uint32_t(k % 3 + 1);
            p.Joined = k < 4;
            p.Dropped = k % 2 == 0;
            p.RandomKey = uint16_t(1000 + k);
        }
        jigsaw.Modified = true;
    }
};

// ---------------------------------------------------------------------------
// New jigsaws

TEST(LoadSaveFormats, SaveFilterGivesTheFileVersion)
{
    const struct {
        int32_t filter;
        int16_t version;
    } cases[] = {{0, 5}, {1, 5}, {2, 4}, {3, 3}, {4, 1}, {5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(TJigsaw::SaveFormatVersion(c.filter), c.version) << c.filter;
}

TEST_F(LoadSave, NewHeaderSetsItsFieldsAndKeepsTheRest)
{
    JigHeader.Title.assign(QStringLiteral("Kept"));
    JigHeader.Reserved1200[9] = 0x42;
    JigHeader.Completed = 1;
    JigHeader.CheatCount = 9;
    JigHeader.Reserved4323.assign(QStringLiteral("old"));
    jigsaw.Recut = false;
    RandSeed = 0xABCDEF;
    jigsaw.NewHeader(300, 7, 4, 3);
    const TJigHeader& h = JigHeader;
    EXPECT_EQ(packed(h.RequestedPieces), 300);
    EXPECT_EQ(packed(h.Irregularity), 7);
    EXPECT_EQ(packed(h.FunAmount), 4);
    EXPECT_EQ(packed(h.Style), 3u);
    EXPECT_EQ(packed(h.Seed), 0xABCDEFu);
    EXPECT_EQ(packed(h.Scale), 100);
    EXPECT_EQ(packed(h.Version), 5);
    EXPECT_EQ(h.VersionText.toQString(), QStringLiteral("v7.41"));
    EXPECT_GT(packed(h.Created), 44000.0); // a day after 2020 as days since 30 December 1899
    EXPECT_EQ(packed(h.Completed), 0);
    EXPECT_EQ(packed(h.CheatCount), 0);
    EXPECT_EQ(h.Reserved4323.Length, 0);
    EXPECT_EQ(packed(h.GhostX), 0.5f);
    EXPECT_TRUE(jigsaw.Recut);
    EXPECT_EQ(h.Title.toQString(), QStringLiteral("Kept"));
    EXPECT_EQ(h.Reserved1200[9], 0x42);
}

// Each of the New dialog's formats is written as its version and read back.
TEST_F(LoadSave, NewJigsawInEveryFormatReadsBack)
{
    const struct {
        int32_t filter;
        int16_t version;
        uint32_t pictureFormat;
        uint32_t formatMark;
    } cases[] = {{1, 5, pictureFormatJpeg, formatMarkValue},
                 {2, 4, pictureFormatJpeg, 0},
                 {3, 3, pictureFormatBmp, 0},
                 {4, 1, pictureFormatBmp, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const QString file = path("new.jsm");
        ASSERT_TRUE(makeJigsaw(file, c.filter));
        EXPECT_EQ(packed(JigHeader.Version), 5); // the jigsaw in hand keeps its version
        const FileSections s = readSections(file);
        EXPECT_EQ(packed(s.header.Version), c.version);
        EXPECT_EQ(packed(s.header.PictureFormat), c.pictureFormat);
        EXPECT_EQ(packed(s.header.FormatMark), c.formatMark);
        EXPECT_EQ(packed(s.header.MarkRevision), 2);
        EXPECT_EQ(packed(s.header.PiecesPos), uint32_t(piecesPosAsWrittenBytes));
        EXPECT_EQ(packed(s.header.PlayPos), 0u);
        EXPECT_EQ(s.shapes.size(), size_t(wantedPieces));
        EXPECT_EQ(s.header.Title.toQString(), QStringLiteral("Gradient"));
        EXPECT_EQ(JigDescriptionText(s.header), QStringLiteral("Stripes and squares."));

        TJigHeader fixed = s.header;
        TJigsaw::FixHeader(fixed);
        QImage picture;
        ASSERT_TRUE(TJigsaw::ReadPictureFromFile(file, fixed, picture, false));
        EXPECT_EQ(picture.size(), QSize(pictureWidth, pictureHeight));
        if (c.pictureFormat == pictureFormatBmp) {
            // The picture itself sits at ThumbPos, without loss.
            EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                      gradient(pictureWidth, pictureHeight).convertToFormat(QImage::Format_RGB32));
        } else {
            EXPECT_EQ(s.thumbnail.size(), QSize(240, 180)); // the picture within 240 x 185
        }

        ASSERT_TRUE(openNewGame(file)) << window.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(jigsaw.Pieces.size(), size_t(wantedPieces));
        EXPECT_EQ(jigsaw.Picture.size(), QSize(pictureWidth, pictureHeight));
        EXPECT_EQ(PieceSheet->Width, packed(JigHeader.SheetWidth));
        EXPECT_EQ(packed(JigHeader.Seed), madeSeed);
        EXPECT_EQ(packed(JigHeader.Version), 5);
    }
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(QLatin1Char('\n')).toStdString();
}

// The shapes stored in a new jigsaw are the board-scale cut of its seed,
// every piece's rectangle and the two mask sets at its cell.
TEST_F(LoadSave, NewJigsawStoresTheBoardScaleShapes)
{
    const QString file = path("shapes.jsm");
    ASSERT_TRUE(makeJigsaw(file));
    const FileSections s = readSections(file);
    const TJigHeader& h = s.header;
    EXPECT_EQ(packed(h.MaskSize), 2u * packed(h.SheetHeight) * (packed(h.SheetWidth) / 8u));
    EXPECT_EQ(packed(h.CellWidth) % 8, 0);
    for (size_t k = 0; k < s.shapes.size(); ++k) {
        const TPieceShapeRec& r = s.shapes[k];
        EXPECT_LE(packed(r.SourceX) + packed(r.Width), pictureWidth);
        EXPECT_LE(packed(r.SourceY) + packed(r.Height), pictureHeight);
        EXPECT_LE(packed(r.Width), packed(h.CellWidth));
        EXPECT_LE(packed(r.Height), packed(h.CellHeight));
        EXPECT_LT(packed(r.ColourOrder), uint32_t(wantedPieces)); // the colour chain
    }
    // The middle of each piece belongs to it in the second set (a 0 bit).
    const size_t rowBytes = h.SheetWidth / 8u;
    const size_t setBytes = rowBytes * h.SheetHeight;
    for (size_t k = 0; k < s.shapes.size(); ++k) {
        const size_t x = k % h.Cols * h.CellWidth + s.shapes[k].Width / 2u;
        const size_t y = k / h.Cols * h.CellHeight + s.shapes[k].Height / 2u;
        const auto byte = uint8_t(s.mask[qsizetype(setBytes + y * rowBytes + x / 8)]);
        EXPECT_EQ(byte & (0x80 >> (x % 8)), 0) << k;
    }
}

// ---------------------------------------------------------------------------
// Loading for play

TEST_F(LoadSave, NewGameKeepsTheCutOrCutsAgainForAPieceCount)
{
    const QString file = path("cut.jsm");
    ASSERT_TRUE(makeJigsaw(file));
    ASSERT_TRUE(openNewGame(file));
    EXPECT_EQ(packed(JigHeader.Seed), madeSeed);
    EXPECT_EQ(packed(JigHeader.PieceCount), wantedPieces);
    const uint32_t generatorAfter = RandSeed;
    EXPECT_NE(generatorAfter, madeSeed);

    ASSERT_TRUE(openNewGame(file, 30));
    EXPECT_NE(packed(JigHeader.Seed), madeSeed);
    EXPECT_NEAR(packed(JigHeader.PieceCount), 30, 6);
    EXPECT_EQ(jigsaw.Pieces.size(), size_t(packed(JigHeader.PieceCount)));
}

TEST_F(LoadSave, SurpriseStyleBecomesOneOfTheSixAndIsStored)
{
    const QString file = path("style.jsm");
    ASSERT_TRUE(makeJigsaw(file));
    for (int32_t round = 0; round < 5; ++round) {
        ASSERT_TRUE(openNewGame(file, 0, 7));
        EXPECT_GE(packed(JigHeader.Style), 1u);
        EXPECT_LE(packed(JigHeader.Style), 6u);
    }
    const uint32_t style = JigHeader.Style;
    ASSERT_TRUE(jigsaw.SaveGame(path("style.jss")));
    EXPECT_EQ(readSections(path("style.jss")).header.Style, style);
    ASSERT_TRUE(openNewGame(file, 0, 4));
    EXPECT_EQ(packed(JigHeader.Style), 4u);
}

TEST_F(LoadSave, AScaleOfZeroInAnOlderFileReadsAsOneHundred)
{
    const QString file = path("old.jsm");
    ASSERT_TRUE(makeJigsaw(file, 4));
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(file, h));
    h.Scale = 0;
    ASSERT_TRUE(TJigsaw::WriteHeader(file, h));
    ASSERT_TRUE(resume(file));
    EXPECT_EQ(packed(JigHeader.Scale), 100);
    EXPECT_EQ(packed(JigHeader.BoardWidth), pictureWidth);
}

TEST_F(LoadSave, ANewGameAtAnotherScaleStretchesThePicture)
{
    const QString file = path("scaled.jsm");
    ASSERT_TRUE(makeJigsaw(file));
    jigsaw.FileDialogValues.ScaleOrig = true;
    jigsaw.SetMode(jmPlay);
    ASSERT_TRUE(jigsaw.Load(file, true, 0, 2, 150, 0, -1));
    EXPECT_EQ(packed(JigHeader.Scale), 150);
    EXPECT_EQ(packed(JigHeader.Difficulty), 2);
    EXPECT_EQ(jigsaw.Picture.size(), QSize(240, 180));
    EXPECT_EQ(jigsaw.Pieces.back()->SourceX + jigsaw.Pieces.back()->Width, 240);
}

// ---------------------------------------------------------------------------
// Saved games

TEST_F(LoadSave, ASavedGameResumesWithEveryPieceInPlace)
{
    const QString jsm = path("game.jsm");
    const QString jss = path("game.jss");
    ASSERT_TRUE(startGame(jsm));
    const std::vector<TPiecePosRec> before = positions();
    const LiveShapes shapes = liveShapes();
    std::vector<uint32_t> colours;
    for (const auto& piece : jigsaw.Pieces)
        colours.push_back(piece->ColourOrder);
    bool turned = false;
    for (const auto& piece : jigsaw.Pieces)
        turned = turned || piece->Angle != North;
    ASSERT_TRUE(turned) << "rotation is on: a new game turns pieces";

    ASSERT_TRUE(jigsaw.SaveGame(jss));
    EXPECT_FALSE(jigsaw.Modified);
    // The live shapes are back in hand after the save.
    EXPECT_EQ(liveShapes(), shapes);

    ASSERT_TRUE(resume(jss)) << window.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(jigsaw.Pieces.size(), before.size());
    const std::vector<TPiecePosRec> after = positions();
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TPiecePosRec)), 0);
    for (size_t k = 0; k < jigsaw.Pieces.size(); ++k)
        EXPECT_EQ(jigsaw.Pieces[k]->ColourOrder, colours[k]) << k;
    // Cut again from the seed, at the same angles: the same shapes.
    EXPECT_EQ(liveShapes(), shapes);
    EXPECT_FALSE(jigsaw.Modified);
    // And the resumed game saves from its own file.
    ASSERT_TRUE(jigsaw.SaveGame(jss));
    ASSERT_TRUE(resume(jss));
    EXPECT_EQ(liveShapes(), shapes);
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(QLatin1Char('\n')).toStdString();
}

// A jigsaw and its saved game reached through symbolic links open as their
// files do: the header is read, a new game starts and the game resumes with
// every piece in place.
TEST_F(LoadSave, AJigsawReachedThroughALinkOpensAsItsFileDoes)
{
    ASSERT_TRUE(QDir().mkpath(path("real")));
    ASSERT_TRUE(startGame(path("real/game.jsm")));
    ASSERT_TRUE(jigsaw.SaveGame(path("real/game.jss")));
    const std::vector<TPiecePosRec> placed = positions();
    ASSERT_TRUE(QDir().mkpath(path("names")));
    const auto link = [](const QString& target, const QString& name) {
        EXPECT_TRUE(QFile::link(target, name)) << name.toStdString();
    };
    const struct {
        const char* name;
        // The name that reaches the file of the extension ("jsm" or "jss").
        std::function<QString(const QString& extension)> make;
    } cases[] = {
        {"the file itself", [&](const QString& ext) { return path("real/game.") + ext; }},
        {"a link beside it",
         [&](const QString& ext) {
             link("game." + ext, path("real/beside.") + ext);
             return path("real/beside.") + ext;
         }},
        {"a link from another folder",
         [&](const QString& ext) {
             link(path("real/game.") + ext, path("names/far.") + ext);
             return path("names/far.") + ext;
         }},
        {"a chain of two links",
         [&](const QString& ext) {
             link("far." + ext, path("names/chain.") + ext);
             return path("names/chain.") + ext;
         }},
        {"a file in a linked folder",
         [&](const QString& ext) {
             if (!QFileInfo::exists(path("linked")))
                 link(path("real"), path("linked"));
             return path("linked/game.") + ext;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jsm = c.make(QStringLiteral("jsm"));
        const QString jss = c.make(QStringLiteral("jss"));
        window.messages.clear();
        TJigHeader header;
        EXPECT_TRUE(TJigsaw::ReadHeader(jsm, header));
        EXPECT_TRUE(TJigsaw::IsValidJigsaw(jss));
        const TJigResult opened = openNewGame(jsm);
        EXPECT_TRUE(opened) << opened.message().toStdString();
        EXPECT_EQ(jigsaw.Pieces.size(), size_t(wantedPieces));
        const TJigResult resumed = resume(jss);
        EXPECT_TRUE(resumed) << resumed.message().toStdString();
        const std::vector<TPiecePosRec> after = positions();
        EXPECT_TRUE(after.size() == placed.size() &&
                    std::memcmp(after.data(), placed.data(), placed.size() * sizeof(TPiecePosRec)) == 0)
            << "the pieces are not where they were saved";
        EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(u'\n').toStdString();
    }
}

// Pieces locked home on the ghost picture stay home and locked when the game
// is resumed on a desk of another size: they follow the ghost picture there.
TEST_F(LoadSave, PiecesHomeStayHomeOnADeskOfAnotherSize)
{
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {{"wider and taller", 1100, 750}, {"smaller", 640, 480}, {"the same", deskWidth, deskHeight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JigConfig.DeskWidth = deskWidth;
        JigConfig.DeskHeight = deskHeight;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskWidth, deskHeight);
        const QString jsm = path("home.jsm");
        const QString jss = path("home.jss");
        ASSERT_TRUE(startGame(jsm));
        // Pieces 0 and 1, upright and joined, laid home and locked there.
        const TRect ghost = jigsaw.Mural->PictureRect();
        ASSERT_EQ((TPoint{ghost.Left, ghost.Top}),
                  (TPoint{deskWidth / 2 - pictureWidth / 2, deskHeight / 2 - pictureHeight / 2}));
        for (const int k : {0, 1}) {
            TFormPiece& p = *jigsaw.Pieces[size_t(k)];
            p.Angle = North;
            p.SetPosition(ghost.Left + p.SourceX, ghost.Top + p.SourceY, Bounds(0, 0, deskWidth, deskHeight));
            p.ChunkId = 999;
            p.Joined = true;
            p.AtHome = true;
        }
        jigsaw.LockChunkAtHome(*jigsaw.Pieces[0]);
        ASSERT_TRUE(jigsaw.SaveGame(jss));

        JigConfig.DeskWidth = c.width;
        JigConfig.DeskHeight = c.height;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(c.width, c.height);
        ASSERT_TRUE(resume(jss)) << window.messages.join(QLatin1Char('\n')).toStdString();
        const TRect moved = jigsaw.Mural->PictureRect();
        EXPECT_EQ((TPoint{moved.Left, moved.Top}),
                  (TPoint{c.width / 2 - pictureWidth / 2, c.height / 2 - pictureHeight / 2}));
        for (const int k : {0, 1}) {
            const TFormPiece& p = *jigsaw.Pieces[size_t(k)];
            EXPECT_TRUE(p.AtHome) << k;
            EXPECT_EQ(p.ChunkId, 0u) << k << " locked";
            EXPECT_EQ((TPoint{p.X, p.Y}), (TPoint{moved.Left + p.SourceX, moved.Top + p.SourceY})) << k;
        }
        for (size_t k = 2; k < jigsaw.Pieces.size(); ++k)
            EXPECT_FALSE(jigsaw.Pieces[k]->AtHome) << k;
    }
}

TEST_F(LoadSave, SavingTwiceWritesTheSameShapesWithOneCut)
{
    const QString jsm = path("twice.jsm");
    ASSERT_TRUE(startGame(jsm));
    ASSERT_TRUE(jigsaw.SaveGame(path("first.jss")));
    EXPECT_FALSE(jigsaw.NeedFileShapes);
    RandSeed = 0x5EED;
    window.statusText = QStringLiteral("Time: 0:01:05");
    ASSERT_TRUE(jigsaw.SaveGame(path("second.jss"))) << window.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RandSeed, 0x5EEDu) << "the second save cut again";
    // The play tick's automatic save leaves its status line alone.
    EXPECT_EQ(window.statusText, QStringLiteral("Time: 0:01:05"));

    const FileSections first = readSections(path("first.jss"));
    const FileSections second = readSections(path("second.jss"));
    EXPECT_TRUE(sameRecords(first.shapes, second.shapes));
    EXPECT_EQ(first.mask, second.mask);
    EXPECT_EQ(packed(first.header.MaskSize), uint32_t(first.mask.size()));
    // The file stores the same shapes as a new jigsaw of that seed, turned
    // pieces with their width and height exchanged.
    const FileSections made = readSections(jsm);
    EXPECT_EQ(first.mask, made.mask);
    for (size_t k = 0; k < first.shapes.size(); ++k) {
        const TPieceShapeRec& r = first.shapes[k];
        const TPieceShapeRec& m = made.shapes[k];
        const bool sideways = jigsaw.Pieces[k]->Angle == East || jigsaw.Pieces[k]->Angle == West;
        EXPECT_EQ(packed(r.SourceX), packed(m.SourceX));
        EXPECT_EQ(packed(r.Width), sideways ? packed(m.Height) : packed(m.Width)) << k;
        EXPECT_EQ(packed(r.Height), sideways ? packed(m.Width) : packed(m.Height)) << k;
    }
}

// Whatever the save reports while it works (its progress), the pieces in play
// keep their shapes and the header in hand its sizes: a repaint or a timer
// at that moment sees the game as it is.
TEST_F(LoadSave, SavingNeverChangesThePiecesInPlay)
{
    const QString jsm = path("live.jsm");
    ASSERT_TRUE(startGame(jsm));
    const LiveShapes shapes = liveShapes();
    const TJigHeader header = JigHeader;
    struct WatchingWindow : RecordingMainWindow {
        std::function<void()> watch;
        void setProgressPosition(int percent) override
        {
            RecordingMainWindow::setProgressPosition(percent);
            watch();
        }
    } watcher;
    int32_t looks = 0;
    watcher.watch = [&] {
        ++looks;
        EXPECT_EQ(liveShapes(), shapes);
        EXPECT_EQ(JigHeader.CellWidth, header.CellWidth);
        EXPECT_EQ(JigHeader.SheetWidth, header.SheetWidth);
        EXPECT_EQ(JigHeader.MaskSize, header.MaskSize);
    };
    // A save after the pieces were shaped anew cuts the file shapes.
    jigsaw.ForgetFileShapes();
    const TJigResult saved = jigsaw.SaveGame(path("live.jss"));
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_GT(looks, 0) << "the save reported no progress to look at";
    EXPECT_EQ(liveShapes(), shapes);
}

// A picture larger than a jigsaw file may hold is scaled down to fit before
// the jigsaw is cut and written, so that it opens again; one that cannot fit
// is refused with the reason before anything is written.
TEST_F(LoadSave, APictureBeyondTheLimitsIsScaledDownAndTheJigsawReopens)
{
    const struct {
        const char* name;
        QSize picture;
        QSize written; // empty: refused
    } cases[] = {
        {"one pixel wider than a board side", {maxBoardSidePixels + 1, 40}, {maxBoardSidePixels, 39}},
        {"too thin to fit at all", {100000, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("large.jsm");
        QFile::remove(file);
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = gradient(c.picture.width(), c.picture.height());
        RandSeed = madeSeed;
        jigsaw.NewHeader(wantedPieces, 5, 0, 2);
        JigHeader.PieceCount =
            TJigsaw::GridForCount(JigHeader, wantedPieces, c.picture.width(), c.picture.height());
        const TJigResult saved = jigsaw.SaveNewJigsaw(file, QStringLiteral("Large"), QString(), QString());
        EXPECT_TRUE(window.messages.isEmpty());
        if (c.written.isEmpty()) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(saved.message().contains(QStringLiteral("cannot be made into a jigsaw")))
                << saved.message().toStdString();
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        ASSERT_TRUE(saved) << saved.message().toStdString();
        const TJigResult opened = openNewGame(file);
        ASSERT_TRUE(opened) << opened.message().toStdString();
        EXPECT_EQ(QSize(JigHeader.PicWidth, JigHeader.PicHeight), c.written);
        EXPECT_EQ(jigsaw.Picture.size(), c.written);
    }
}

// The file shapes kept between saves follow a piece turned in between.
TEST_F(LoadSave, APieceTurnedBetweenSavesIsStoredWithItsNewAngle)
{
    const QString jsm = path("turn.jsm");
    ASSERT_TRUE(makeJigsaw(jsm));
    jigsaw.FileDialogValues.ScaleOrig = true;
    JigConfig.Rotation = false;
    jigsaw.SetMode(jmPlay);
    ASSERT_TRUE(jigsaw.Load(jsm, true, 0, 0, 100, 0, -1));
    ASSERT_TRUE(jigsaw.SaveGame(path("a.jss")));
    TFormPiece& piece = *jigsaw.Pieces[5];
    piece.Angle = East; // as turning does: the image's size follows the angle
    piece.SetShape(piece.SourceX, piece.SourceY, piece.Height, piece.Width);
    ASSERT_TRUE(jigsaw.SaveGame(path("b.jss")));
    const TPieceShapeRec a = readSections(path("a.jss")).shapes[5];
    const TPieceShapeRec b = readSections(path("b.jss")).shapes[5];
    EXPECT_EQ(packed(b.Width), packed(a.Height));
    EXPECT_EQ(packed(b.Height), packed(a.Width));
}

TEST_F(LoadSave, ThumbnailsShowTheBoardUntilTheJigsawIsDone)
{
    const QString jsm = path("thumb.jsm");
    ASSERT_TRUE(makeJigsaw(jsm));
    ASSERT_TRUE(openNewGame(jsm));
    BoardBitmap->SetSize(deskWidth, deskHeight);
    BoardBitmap->Clear();
    ASSERT_TRUE(jigsaw.SaveGame(path("open.jss")));
    EXPECT_EQ(readSections(path("open.jss")).thumbnail.size(), QSize(259, 185));
    JigHeader.Completed = 1;
    ASSERT_TRUE(jigsaw.SaveGame(path("done.jss")));
    EXPECT_EQ(readSections(path("done.jss")).thumbnail.size(), QSize(240, 180));

    // The board's middle at 1.4 : 1, whatever the board's shape.
    for (const QSize board : {QSize(1000, 300), QSize(300, 1000)}) {
        BoardBitmap->SetSize(board.width(), board.height());
        QBuffer stream;
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        ASSERT_TRUE(TJigsaw::WriteThumbnail(QImage(), stream, true));
        EXPECT_EQ(QImage::fromData(stream.data(), "BMP").size(), QSize(259, 185));
    }
}

// The longest board the engine cuts with the 8-pixel cells at the end of the
// piece-count table: the game makes such a jigsaw, so it must open again.
TEST_F(LoadSave, APanoramaWithTheSmallestPiecesOpens)
{
    constexpr int32_t panoramaWidth = 16000;
    constexpr int32_t panoramaHeight = 18;
    constexpr int32_t panoramaPieces = 4000;
    const QString file = path("panorama.jsm");
    jigsaw.SetMode(jmCreate);
    jigsaw.Picture = gradient(panoramaWidth, panoramaHeight);
    RandSeed = madeSeed;
    jigsaw.NewHeader(panoramaPieces, 5, 0, 2);
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, panoramaPieces, panoramaWidth, panoramaHeight);
    ASSERT_EQ(packed(JigHeader.Cols), 2000);
    ASSERT_EQ(packed(JigHeader.Rows), 2);
    ASSERT_TRUE(jigsaw.SaveNewJigsaw(file, QStringLiteral("Pano"), QString(), QString()));
    EXPECT_TRUE(TJigsaw::IsValidJigsaw(file));
    ASSERT_TRUE(openNewGame(file)) << window.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(jigsaw.Pieces.size(), size_t(panoramaPieces));
    EXPECT_EQ(PieceSheet->Width, packed(JigHeader.SheetWidth));
}

// The trays of a saved game are written back as read; without a trays
// section the game has the board only.
TEST_F(LoadSave, TraysTravelWithTheSavedGameAndTraysPosZeroMeansTheBoardOnly)
{
    const QString jss = path("sample.jss");
    const auto writeBytes = [&](const QByteArray& bytes) {
        QFile out(jss);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    QByteArray bytes = JigFileSample::writeSample(JigFileSample::makeSample(true));
    writeBytes(bytes);
    ASSERT_TRUE(resume(jss)) << window.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(jigsaw.SaveGame(path("again.jss")));
    const FileSections again = readSections(path("again.jss"));
    EXPECT_EQ(packed(again.play.TrayCount), 3);
    const auto traysPos = qFromLittleEndian<uint32_t>(bytes.constData() + playRecordPosBytes);
    EXPECT_EQ(fileBytes(path("again.jss")).mid(packed(again.play.TraysPos), 2 * trayRecordSizeBytes),
              bytes.mid(traysPos, 2 * trayRecordSizeBytes));

    qToLittleEndian<uint32_t>(0, bytes.data() + playRecordPosBytes); // TraysPos
    writeBytes(bytes);
    ASSERT_TRUE(resume(jss)) << window.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(jigsaw.SaveGame(path("board.jss")));
    EXPECT_EQ(packed(readSections(path("board.jss")).play.TrayCount), 1);
}

// ---------------------------------------------------------------------------
// Saves written while play goes on

namespace {

// The file's bytes with the header's save date blanked: two saves of one game differ only there.
QByteArray undated(QByteArray bytes)
{
    constexpr qsizetype dateBytes = sizeof(TJigHeader::Created);
    if (bytes.size() >= qsizetype(offsetof(TJigHeader, Created)) + dateBytes)
        bytes.replace(qsizetype(offsetof(TJigHeader, Created)), dateBytes, QByteArray(dateBytes, '\0'));
    return bytes;
}

} // namespace

TEST_F(LoadSave, ASaveWrittenWhilePlayGoesOnHoldsTheSameBytesAsASave)
{
    const QString jsm = path("same.jsm");
    ASSERT_TRUE(startGame(jsm));
    BoardBitmap->SetSize(deskWidth, deskHeight);
    BoardBitmap->Clear();
    for (const uint16_t completed : {0, 1}) {
        SCOPED_TRACE(completed ? "completed: the thumbnail from the picture" : "the board's thumbnail");
        JigHeader.Completed = completed;
        jigsaw.Modified = true;
        ASSERT_TRUE(jigsaw.SaveGame(path("now.jss")));
        jigsaw.Modified = true;
        std::vector<TJigResult> results;
        ASSERT_TRUE(jigsaw.StartSaveGame(path("later.jss"),
                                         [&](const TJigResult& result) { results.push_back(result); }));
        jigsaw.WaitForSaves();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0]) << results[0].message().toStdString();
        EXPECT_FALSE(jigsaw.Modified);
        const QByteArray now = fileBytes(path("now.jss"));
        ASSERT_FALSE(now.isEmpty());
        EXPECT_TRUE(undated(fileBytes(path("later.jss"))) == undated(now));
    }
}

// The file holds the game as it was when the save started; what the player
// does while it is written marks the game modified again. Saves finish in
// the order they were started, a failed one included.
TEST_F(LoadSave, PlayAfterASaveStartedStaysOutOfItsFile)
{
    const QString jsm = path("snap.jsm");
    const QString jss = path("snap.jss");
    ASSERT_TRUE(startGame(jsm));
    QStringList finished;
    const auto note = [&](const char* name) {
        return [&finished, name](const TJigResult& result) {
            finished << QString::fromLatin1(name) +
                            (result ? QStringLiteral(" saved") : QStringLiteral(" failed"));
        };
    };
    // The save thread held at the gate: the save waits behind it.
    jigsaw.MarkSaved();
    SaveGate gate(jigsaw, note("held"));
    jigsaw.Modified = true;
    JigHeader.SecondsPlayed = 100;
    const std::vector<TPiecePosRec> atStart = positions();
    ASSERT_TRUE(jigsaw.StartSaveGame(jss, note("game")));
    EXPECT_FALSE(jigsaw.HasUnsavedPlay());

    // The player goes on while both wait.
    const TRect desk = Bounds(0, 0, deskWidth, deskHeight);
    for (const auto& piece : jigsaw.Pieces)
        piece->SetPosition(piece->X + 11, piece->Y + 7, desk);
    jigsaw.Modified = true;
    JigHeader.SecondsPlayed = 160;
    gate.release();
    jigsaw.WaitForSaves();

    EXPECT_EQ(finished, QStringList({"held failed", "game saved"}));
    const FileSections file = readSections(jss);
    ASSERT_EQ(file.positions.size(), atStart.size());
    EXPECT_EQ(std::memcmp(file.positions.data(), atStart.data(), atStart.size() * sizeof(TPiecePosRec)), 0)
        << "moves made after the save started are in its file";
    EXPECT_EQ(packed(file.header.SecondsPlayed), 100u);
    // Saved up to the clock at the start; the moves since are not.
    EXPECT_EQ(jigsaw.SecondsAtSave, 100u);
    EXPECT_TRUE(jigsaw.Modified);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(LoadSave, AFailedSaveKeepsTheOldFileAndTheGameUnsaved)
{
    const QString jsm = path("keep.jsm");
    const QString jss = path("keep.jss");
    ASSERT_TRUE(startGame(jsm));
    ASSERT_TRUE(jigsaw.SaveGame(jss));
    const QByteArray oldFile = fileBytes(jss);
    const QByteArray oldJigsaw = fileBytes(jsm);
    const LiveShapes shapes = liveShapes();
    {
        QFile blocker(path("not-a-folder"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QString cannotExist = path("not-a-folder/game.jss");
    // Saved games by name that lead to what is no file: refused, and left so.
    ASSERT_TRUE(QDir().mkpath(path("odd/folder")));
    const QString pipe = path("odd/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString toPipe = path("odd/to-pipe.jss");
    const QString toFolder = path("odd/to-folder.jss");
    ASSERT_TRUE(QFile::link(pipe, toPipe) && QFile::link(path("odd/folder"), toFolder));

    play(); // modified again
    const uint32_t secondsAtSave = jigsaw.SecondsAtSave;
    JigHeader.SecondsPlayed = secondsAtSave + 30;
    const TJigHeader header = JigHeader;
    const struct {
        const char* name;
        QString target;
        rlim_t limitBytes;    // 0: none
        bool whilePlayGoesOn; // written on the save thread
        bool outOfMemory;     // the write throws as an allocation that fails
        QString reason;       // after "could not be written."
    } cases[] = {
        {"disk full while writing", jss, 20000, false, false, DiskFaultText()},
        {"no folder to write in", cannotExist, 0, false, false, SystemErrorText(ENOTDIR)},
        {"out of memory while writing", jss, 0, false, true, DiskFaultText()},
        {"disk full while written on the save thread", jss, 20000, true, false, DiskFaultText()},
        {"no folder while written on the save thread", cannotExist, 0, true, false, SystemErrorText(ENOTDIR)},
        {"out of memory while written on the save thread", jss, 0, true, true, DiskFaultText()},
        {"a link to a named pipe", toPipe, 0, false, false,
         QStringLiteral("\"%1\" is a named pipe, not a file; it is left as it was.").arg(pipe)},
        {"a link to a folder on the save thread", toFolder, 0, true, false,
         QStringLiteral("\"%1\" is a folder, not a file; it is left as it was.").arg(path("odd/folder"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.messages.clear();
        int32_t writes = 0;
        const SaveWriteHook hook([&writes, outOfMemory = c.outOfMemory] {
            ++writes;
            if (outOfMemory)
                throw std::bad_alloc();
        });
        TJigResult saved = TJigResult::success();
        const auto save = [&] {
            if (!c.whilePlayGoesOn) {
                EXPECT_NO_THROW(saved = jigsaw.SaveGame(c.target));
                return;
            }
            int32_t finished = 0;
            EXPECT_TRUE(jigsaw.StartSaveGame(c.target, [&](const TJigResult& result) {
                saved = result;
                ++finished;
            }));
            jigsaw.WaitForSaves();
            EXPECT_EQ(finished, 1);
        };
        if (c.limitBytes != 0) {
            const FileSizeLimit limit(c.limitBytes);
            ASSERT_TRUE(limit.active());
            save();
        } else {
            save();
        }
        EXPECT_EQ(writes, 1) << "the save was not written where saves are";
        EXPECT_FALSE(saved);
        EXPECT_TRUE(jigsaw.Modified);
        EXPECT_TRUE(jigsaw.HasUnsavedPlay());
        EXPECT_EQ(jigsaw.SecondsAtSave, secondsAtSave);
        // Nothing is shown inside the work: the caller shows the result's message.
        EXPECT_TRUE(window.messages.isEmpty());
        EXPECT_EQ(saved.message(),
                  QStringLiteral("File %1 could not be written. %2").arg(c.target, c.reason));
        EXPECT_EQ(fileBytes(jss), oldFile);
        EXPECT_EQ(fileBytes(jsm), oldJigsaw);
        EXPECT_EQ(std::memcmp(&JigHeader, &header, sizeof header), 0) << "the header in hand changed";
        EXPECT_EQ(liveShapes(), shapes);
    }
    // Nothing but the one file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QFileInfo(toPipe).symLinkTarget(), pipe);
    EXPECT_EQ(QFileInfo(toFolder).symLinkTarget(), path("odd/folder"));
    EXPECT_EQ(
        QDir(path("odd")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"folder", "pipe", "to-folder.jss", "to-pipe.jss"}));
    EXPECT_TRUE(QDir(path("odd/folder")).isEmpty());
    struct stat pipeEntry {};
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &pipeEntry) == 0 && S_ISFIFO(pipeEntry.st_mode));
    // The next save from the old file works.
    window.messages.clear();
    ASSERT_TRUE(jigsaw.SaveGame(jss));
    EXPECT_FALSE(jigsaw.Modified);
    ASSERT_TRUE(resume(jss));
}

TEST_F(LoadSave, AFailedNewJigsawShowsTheMessage)
{
    {
        QFile blocker(path("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const TJigResult made = makeJigsaw(path("file/new.jsm"));
    EXPECT_FALSE(made);
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_TRUE(made.message().contains(QStringLiteral("could not be written")));
}

// Each damage is reported with the file's name; the board is emptied, the
// header in hand put back and the opening screen shown.
TEST_F(LoadSave, DamagedFilesAreReportedAndLeaveTheBoardSane)
{
    const QString jsm = path("sound.jsm");
    ASSERT_TRUE(makeJigsaw(jsm));
    const QByteArray sound = fileBytes(jsm);
    TJigHeader soundHeader;
    std::memcpy(&soundHeader, sound.constData(), sizeof soundHeader);

    auto withHeader = [&](auto change) {
        TJigHeader h = soundHeader;
        change(h);
        QByteArray bytes = sound;
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    };
    QByteArray badPicture = sound;
    for (qsizetype i = qsizetype(soundHeader.PicturePos); i < badPicture.size(); ++i)
        badPicture[i] = char(i * 31);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
        bool newGame;
    } cases[] = {
        {"short", sound.left(4000), "ends too soon", true},
        {"grid", withHeader([](TJigHeader& h) { h.Cols = 7; }), "(grid)", true},
        {"board far too large", withHeader([](TJigHeader& h) {
             h.PicWidth = h.BoardWidth = 16000;
             h.PicHeight = h.BoardHeight = 16000;
         }),
         "(picture size)", true},
        {"cells beyond any grid's", withHeader([](TJigHeader& h) {
             h.PicWidth = h.BoardWidth = 8000;
             h.PicHeight = h.BoardHeight = 8000;
             h.Cols = h.Rows = h.PieceCount = 1;
         }),
         "(piece size)", true},
        {"unknown version", withHeader([](TJigHeader& h) { h.Version = 40; }), "(version)", true},
        {"sections beyond the end", withHeader([](TJigHeader& h) { h.PiecesPos = 1u << 30; }),
         "(piece shapes)", false},
        {"picture", badPicture, "picture cannot be read", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.jsm");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        ASSERT_TRUE(openNewGame(jsm)); // a jigsaw in hand to start from
        const TJigHeader before = JigHeader;
        window.messages.clear();
        jigsaw.SetMode(jmPlay);
        const TJigResult loaded = jigsaw.Load(file, c.newGame, 0, 0, 0, 0, -1);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(window.messages.isEmpty());
        EXPECT_TRUE(loaded.message().startsWith(QStringLiteral("File %1 could not be loaded. ").arg(file)));
        EXPECT_TRUE(loaded.message().contains(QLatin1String(c.reason))) << loaded.message().toStdString();
        EXPECT_EQ(jigsaw.Mode, jmChoose);
        EXPECT_TRUE(jigsaw.Pieces.empty());
        EXPECT_TRUE(jigsaw.MaskSheetData.empty());
        EXPECT_TRUE(jigsaw.Picture.isNull());
        EXPECT_EQ(std::memcmp(&JigHeader, &before, sizeof before), 0);
    }
    jigsaw.SetMode(jmPlay);
    const TJigResult missing = jigsaw.Load(path("missing.jsm"), true, 0, 0, 0, 0, -1);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_TRUE(
        missing.message().startsWith(QStringLiteral("File %1 could not be read. ").arg(path("missing.jsm"))));
    // The board takes the next jigsaw as if nothing had happened.
    ASSERT_TRUE(openNewGame(jsm));
    EXPECT_EQ(jigsaw.Pieces.size(), size_t(wantedPieces));
}

// A scale the player may choose that makes the board larger than the engine cuts.
TEST_F(LoadSave, AScaleBeyondTheBoardLimitIsRefused)
{
    const QString jsm = path("large.jsm");
    ASSERT_TRUE(makeJigsaw(jsm));
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(jsm, h));
    h.PicWidth = 9000; // as a large picture would give
    h.PicHeight = 100;
    ASSERT_TRUE(TJigsaw::WriteHeader(jsm, h));
    jigsaw.FileDialogValues.ScaleOrig = true;
    jigsaw.SetMode(jmPlay);
    const TJigResult loaded = jigsaw.Load(jsm, true, 0, 0, 200, 0, -1);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(jigsaw.Mode, jmChoose);
    EXPECT_TRUE(loaded.message().contains(QStringLiteral("could not be loaded")));
}

// ---------------------------------------------------------------------------
// The scale of a new game

TEST_F(LoadSave, DefaultScaleFitsThePictureToTheBoard)
{
    const struct {
        const char* name;
        int32_t picWidth;
        int32_t picHeight;
        int32_t cols;
        int32_t share;
        int32_t step;
        int32_t scale;
    } cases[] = {
        {"half the area", 1600, 1200, 4, 50, 5, 35},
        {"the whole area", 1600, 1200, 4, 100, 5, 50},
        {"twice the area", 1600, 1200, 4, 200, 5, 70},
        {"wide: the width limits", 3200, 800, 4, 100, 5, 25},
        {"tall: the height limits", 800, 3200, 4, 100, 5, 20},
        {"ties go to the even step", 3200, 800, 4, 100, 10, 20},
        {"small pieces need a larger scale", 1600, 1200, 45, 10, 5, 30},
        {"never above 300 %", 160, 120, 4, 50, 5, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JigHeader.PicWidth = uint16_t(c.picWidth);
        JigHeader.PicHeight = uint16_t(c.picHeight);
        JigHeader.Cols = uint16_t(c.cols);
        jigsaw.FileDialogValues.ScaleStepPercent = c.step;
        EXPECT_EQ(jigsaw.DefaultScale(c.share), c.scale);
    }
    jigsaw.FileDialogValues.ScaleOrig = true;
    EXPECT_EQ(jigsaw.DefaultScale(150), 150);
}

} // namespace

// ---------------------------------------------------------------------------
// The first save after opening

namespace {

// The templates of the resources folder while a test runs.
class ScannedTemplates {
public:
    ScannedTemplates() { Templates.ScanFolder(ProgramFolder() + QStringLiteral("Pieces/")); }
    ~ScannedTemplates() { Templates.ClearList(); }
    ScannedTemplates(const ScannedTemplates&) = delete;
    ScannedTemplates& operator=(const ScannedTemplates&) = delete;
};

// One save's bytes, undated, and the generator's seed the save left.
struct SaveOutcome {
    QByteArray bytes;
    uint32_t seed = 0;
};

} // namespace

class FirstSave : public LoadSave {
protected:
    // A new jigsaw of the fixture's picture in a style, with fun pieces when asked.
    void makeStyled(const QString& file, uint32_t style, uint16_t funAmount)
    {
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = gradient(pictureWidth, pictureHeight);
        RandSeed = madeSeed;
        jigsaw.NewHeader(wantedPieces * 3, 7, funAmount, int32_t(style));
        JigHeader.PieceCount =
            TJigsaw::GridForCount(JigHeader, wantedPieces * 3, pictureWidth, pictureHeight);
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(file, QStringLiteral("Styled"), QString(), QString()));
    }

    SaveOutcome save(const char* name)
    {
        jigsaw.Modified = true;
        std::vector<TJigResult> results;
        EXPECT_TRUE(
            jigsaw.StartSaveGame(path(name), [&](const TJigResult& result) { results.push_back(result); }));
        jigsaw.WaitForSaves();
        EXPECT_EQ(results.size(), 1u);
        EXPECT_TRUE(!results.empty() && results[0]) << window.messages.join(QLatin1Char('\n')).toStdString();
        return {undated(fileBytes(path(name))), RandSeed};
    }

    // The first save of the game just opened, then a save that cuts the file
    // shapes at the save from the same generator's seed: both write the same
    // bytes and leave the generator alike.
    void expectFirstSaveAsACutAtTheSave()
    {
        EXPECT_FALSE(jigsaw.NeedFileShapes) << "opening left the file shapes to the first save";
        const uint32_t opened = RandSeed;
        const SaveOutcome first = save("first.jss");
        jigsaw.ForgetFileShapes();
        RandSeed = opened;
        const SaveOutcome cutting = save("cutting.jss");
        ASSERT_FALSE(first.bytes.isEmpty());
        EXPECT_TRUE(first.bytes == cutting.bytes);
        EXPECT_EQ(first.seed, cutting.seed);
        EXPECT_NE(first.seed, opened) << "the first save left the generator where opening put it";
    }
};

TEST_F(FirstSave, WritesWhatACutAtTheSaveWritesAndMovesTheGeneratorAlike)
{
    const ScannedTemplates templates;
    ASSERT_GT(Templates.Count(), 1);
    const struct {
        const char* name;
        uint32_t style;
        uint16_t funAmount;
        bool resumed;
        int32_t pieces;
    } cases[] = {
        {"blip, a new game", 2, 0, false, 0},
        {"mixture with fun pieces, a new game", 6, 5, false, 0},
        {"round with fun pieces, resumed", 5, 3, true, 0},
        {"classic, a new game cut for a piece count", 1, 2, false, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jsm = path("styled.jsm");
        makeStyled(jsm, c.style, c.funAmount);
        ASSERT_TRUE(openNewGame(jsm, c.pieces));
        if (c.resumed) {
            play();
            ASSERT_TRUE(jigsaw.SaveGame(path("played.jss")));
            ASSERT_TRUE(resume(path("played.jss")));
        }
        expectFirstSaveAsACutAtTheSave();
    }
    // Jigsaws of supplied pictures cut as their list cuts them, at their own
    // scale and at another.
    const struct {
        const char* picture;
        int32_t pieces;
        int32_t oddness;
        uint32_t seed;
        int32_t style;
    } supplied[] = {
        {"Evening_hills.jsm", 250, 7, 0x9e377d82, 2},
        {"Fruit_on_blue.jsm", 350, 9, 0x17156446, 6},
    };
    for (const auto& c : supplied) {
        SCOPED_TRACE(c.picture);
        QImage picture(ProgramFolder() + QStringLiteral("Jigsaws/") + QString::fromLatin1(c.picture));
        ASSERT_FALSE(picture.isNull());
        const QString jsm = path("supplied.jsm");
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        RandSeed = c.seed;
        jigsaw.NewHeader(c.pieces, c.oddness, 3, c.style);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, c.pieces, picture.width(), picture.height());
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(jsm, QStringLiteral("Supplied"), QString(), QString()));
        ASSERT_TRUE(openNewGame(jsm));
        expectFirstSaveAsACutAtTheSave();
        jigsaw.FileDialogValues.ScaleOrig = false;
        ASSERT_TRUE(jigsaw.Load(jsm, true, 0, 0, 70, 0, -1));
        EXPECT_NE(JigHeader.Scale, unscaledPercent);
        expectFirstSaveAsACutAtTheSave();
    }
}

// Fun-piece templates switched off, or the header's cut changed, between
// opening and the first save: the save cuts from what is in hand, as it did
// before the opening cut ahead.
TEST_F(FirstSave, CutsAgainWhenTheTemplatesOrTheHeaderChangedSinceOpening)
{
    const ScannedTemplates templates;
    ASSERT_GT(Templates.Count(), 1);
    const QString jsm = path("fun.jsm");
    makeStyled(jsm, 1, 10);
    ASSERT_TRUE(openNewGame(jsm));
    EXPECT_FALSE(jigsaw.NeedFileShapes);
    const SaveOutcome unchanged = save("unchanged.jss");
    const QByteArray unchangedMask = readSections(path("unchanged.jss")).mask;
    ASSERT_FALSE(unchangedMask.isEmpty());
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"all templates but the first switched off",
         [] {
             for (size_t k = 1; k < Templates.List.size(); ++k)
                 Templates.List[k]->Enabled = 0;
             Templates.RemoveDisabled();
         }},
        {"another irregularity", [] { JigHeader.Irregularity = 2; }},
        {"another seed", [] { JigHeader.Seed ^= 0x5A5A; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScannedTemplates again;
        ASSERT_TRUE(openNewGame(jsm));
        const uint32_t opened = RandSeed;
        c.change();
        const SaveOutcome first = save("first.jss");
        EXPECT_FALSE(first.bytes == unchanged.bytes) << "the change does not change the cut";
        EXPECT_FALSE(readSections(path("first.jss")).mask == unchangedMask)
            << "the change does not change the cut";
        jigsaw.ForgetFileShapes();
        RandSeed = opened;
        const SaveOutcome cutting = save("cutting.jss");
        EXPECT_TRUE(first.bytes == cutting.bytes);
        EXPECT_EQ(first.seed, cutting.seed);
    }
}

namespace {

// The make-a-jigsaw window's label that every draw-mode cut sets.
const QString cutSizeLabel = QStringLiteral("GenStats");

} // namespace

// Pieces shaped anew at the same cut (another outline) or at a new piece
// size (cut ahead while the picture is scaled): the next save does not cut,
// and writes and moves the generator as a save that cuts.
TEST_F(FirstSave, ASaveAfterShapingAnewWritesWhatACutWritesWithoutCutting)
{
    const ScannedTemplates templates;
    const QString jsm = path("shaped.jsm");
    makeStyled(jsm, 6, 5);
    ASSERT_TRUE(openNewGame(jsm));
    save("opened.jss");
    // The generator anywhere but where a cut leaves it.
    constexpr uint32_t shapedSeed = 0x5EED;
    // The picture is read from the game saved last, as the game's own file.
    const auto rescaled = [this](int32_t scale, const QString& file) {
        const TJigResult result = jigsaw.Rescale(scale, file);
        EXPECT_TRUE(result) << result.message().toStdString();
        return result.ok();
    };
    const auto sameCut = [this] {
        JigConfig.OutlineMode = JigConfig.OutlineMode == TJigConfig::OutlineFoil ? TJigConfig::OutlineNone
                                                                                 : TJigConfig::OutlineFoil;
        const uint32_t seed = RandSeed;
        RandSeed = JigHeader.Seed;
        const bool made = jigsaw.MakePieces();
        RandSeed = seed;
        return made;
    };
    const struct {
        const char* name;
        std::function<bool()> shape;
    } cases[] = {
        {"another outline", sameCut},
        {"a new piece size", [&] { return rescaled(80, path("cutting.jss")); }},
        {"another outline at that size", sameCut},
        {"the piece size back", [&] { return rescaled(unscaledPercent, path("cutting.jss")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.shape());
        RandSeed = shapedSeed;
        window.controls.remove(cutSizeLabel);
        const SaveOutcome after = save("after.jss");
        EXPECT_FALSE(window.controls.contains(cutSizeLabel)) << "the save cut the file shapes";
        jigsaw.ForgetFileShapes();
        RandSeed = shapedSeed;
        const SaveOutcome cutting = save("cutting.jss");
        EXPECT_TRUE(window.controls.contains(cutSizeLabel)) << "the reference save did not cut";
        ASSERT_FALSE(after.bytes.isEmpty());
        EXPECT_TRUE(after.bytes == cutting.bytes);
        EXPECT_EQ(after.seed, cutting.seed);
        EXPECT_NE(after.seed, shapedSeed) << "the generator stayed where the shaping left it";
    }
}

// The first save reads the mask sheet from the file the game was opened
// from, which stored the cut's own: a file changed since is not trusted, and
// the save cuts it again.
TEST_F(FirstSave, AMaskSheetChangedInTheOpenedFileIsNeverWritten)
{
    const struct {
        const char* name;
        int32_t secondsLater; // the file's new time; 0: its time kept
    } cases[] = {
        {"changed, with a new time", 10},
        {"changed in place, its time kept", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jsm = path("kept.jsm");
        QFile::remove(jsm);
        ASSERT_TRUE(makeJigsaw(jsm));
        ASSERT_TRUE(openNewGame(jsm));
        const uint32_t opened = RandSeed;
        {
            const uint32_t maskPos = packed(readSections(jsm).header.MaskPos);
            const QDateTime time = QFileInfo(jsm).lastModified();
            QFile file(jsm);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(maskPos + 5));
            char byte = 0;
            ASSERT_TRUE(file.getChar(&byte));
            ASSERT_TRUE(file.seek(maskPos + 5));
            ASSERT_TRUE(file.putChar(char(~byte)));
            ASSERT_TRUE(file.flush());
            ASSERT_TRUE(file.setFileTime(time.addSecs(c.secondsLater), QFileDevice::FileModificationTime));
        }
        jigsaw.Modified = true;
        std::vector<TJigResult> results;
        ASSERT_TRUE(jigsaw.StartSaveGame(path("first.jss"),
                                         [&](const TJigResult& result) { results.push_back(result); }));
        jigsaw.WaitForSaves();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0]) << results[0].message().toStdString();
        const SaveOutcome first{undated(fileBytes(path("first.jss"))), RandSeed};
        jigsaw.ForgetFileShapes();
        RandSeed = opened;
        const SaveOutcome cutting = save("cutting.jss");
        EXPECT_TRUE(first.bytes == cutting.bytes);
        EXPECT_EQ(first.seed, cutting.seed);
    }
}

// A resumed game saved over its own file twice, the second save started
// before the first was written: both read the mask sheet the file holds.
TEST_F(FirstSave, SavesQueuedOverTheOpenedFileKeepItsMaskSheet)
{
    const QString jsm = path("queued.jsm");
    const QString game = path("queued.jss");
    ASSERT_TRUE(startGame(jsm));
    ASSERT_TRUE(jigsaw.SaveGame(game));
    ASSERT_TRUE(resume(game));
    std::vector<TJigResult> results;
    for (int32_t k = 0; k < 2; ++k) {
        jigsaw.Modified = true;
        ASSERT_TRUE(jigsaw.StartSaveGame(game, [&](const TJigResult& result) { results.push_back(result); }));
    }
    jigsaw.WaitForSaves();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0] && results[1]) << window.messages.join(QLatin1Char('\n')).toStdString();
    jigsaw.ForgetFileShapes();
    save("cutting.jss");
    EXPECT_EQ(readSections(game).mask, readSections(path("cutting.jss")).mask);
}

// A game saved after a new piece size resumes at that size.
TEST_F(FirstSave, AGameSavedAfterANewPieceSizeResumesAtIt)
{
    const QString jsm = path("resized.jsm");
    const QString game = path("resized.jss");
    ASSERT_TRUE(startGame(jsm));
    ASSERT_TRUE(jigsaw.SaveGame(game));
    const TJigResult rescaled = jigsaw.Rescale(150, game);
    ASSERT_TRUE(rescaled) << rescaled.message().toStdString();
    const TJigHeader resized = JigHeader;
    ASSERT_EQ(packed(resized.Scale), 150);
    save("resized.jss");
    const TJigResult resumed = resume(game);
    ASSERT_TRUE(resumed) << resumed.message().toStdString();
    EXPECT_EQ(packed(JigHeader.Scale), packed(resized.Scale));
    EXPECT_EQ(packed(JigHeader.BoardWidth), packed(resized.BoardWidth));
}
