/*
 * Tests reading and writing jigsaw and saved-game files against byte layouts built by writeSample.
 * Helpers read and patch fields in raw bytes, and readWholeFile runs every section reader in
 * loader order and returns the reader's first fault. The JigFileTest fixture gives each test a
 * temporary folder and a RecordingMainWindow whose messages and developer flag the tests inspect.
 * The groups cover fixed offsets and number formats, header reading and validity, round trips of
 * sections and pictures, and a table of damaged files that must each fail with a given fault and
 * message. They also cover grid, board and sheet size limits.
 */
#include "common/PackedField.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileSample.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/JigPieceRecords.h"
#include "engine/Jigsaw.h"
#include "engine/Piece.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace JigFileSample;

namespace {

// Assembles four bytes as a little-endian value, starting from the highest byte; the bytes 78 56
// 34 12 give 0x12345678.
uint32_t getU32(const QByteArray& bytes, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// Reads two bytes at at as a little-endian value.
uint16_t getU16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// put and get copy sizeof(T) bytes in host byte order, so the caller must keep at + sizeof(T)
// within the buffer.
template <class T> void put(QByteArray& bytes, qsizetype at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <class T> T get(const QByteArray& bytes, qsizetype at)
{
    T value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Puts bytes in buffer and opens it read-only. It is a void helper because gtest's ASSERT forms
// need a void function.
void openForReading(QBuffer& buffer, const QByteArray& bytes)
{
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
}

// Every section a saved game is loaded from, read in the order the loader
// reads them; the reader keeps the first failure.
TJigFileFault readWholeFile(QIODevice& device, QString* error = nullptr)
{
    TJigFileReader reader(device);
    Sample s; // receives every section
    // Each && stops at the first failing read. A section whose position field is 0 is skipped
    // rather than read, so a jigsaw file without play sections still passes. The picture is read
    // before the thumbnail.
    const bool ok = reader.readHeader(s.header) && TJigsaw::ReadPlayRecord(reader, s.header, s.play) &&
                    reader.readPieceShapes(s.header, s.shapes) &&
                    (s.header.PlayPos == 0 || reader.readPiecePositions(s.header, s.positions)) &&
                    (s.play.BoxNumbersPos == 0 || reader.readBoxNumbers(s.header, s.play, s.boxes)) &&
                    (s.play.TraysPos == 0 || reader.readTrays(s.header, s.play, s.trays)) &&
                    reader.readMaskSheet(s.header, s.mask) &&
                    reader.readPicture(s.header, false, s.picture) &&
                    reader.readPicture(s.header, true, s.thumbnail);
    if (error)
        *error = reader.errorText();
    // The combined result must agree with the reader's state: false exactly when a fault was
    // recorded.
    EXPECT_EQ(ok, reader.fault() == TJigFileFault::None);
    return reader.fault();
}

// Does the same as readWholeFile for an in-memory copy of bytes.
TJigFileFault readWholeBytes(const QByteArray& bytes, QString* error = nullptr)
{
    QBuffer buffer;
    openForReading(buffer, bytes);
    return readWholeFile(buffer, error);
}

// Each test gets a fresh temporary folder, deleted when the test ends, and a window whose messages
// list records what the code under test shows.
class JigFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingMainWindow window;

    // Writes bytes to name inside the temporary folder and returns the full path. The QFile closes
    // on return, so the bytes are on disk before the next open.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(JigFileLayout, SectionsSitWhereOtherReadersExpectThem)
{
    const Sample s = makeSample();
    const QByteArray bytes = writeSample(s);

    // Offsets count from the start of the file. The header takes 4457 bytes and the 27-byte play
    // record follows it, so the first section starts at 4484.
    EXPECT_EQ(getU16(bytes, 0), 5);                // Version
    EXPECT_EQ(getU32(bytes, 6), 4484u);            // PiecesPos
    EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 5); // VersionText length
    EXPECT_EQ(bytes.mid(23, 5), QByteArray("v7.41"));
    // Created was written with fileDateOffsetDays added, which here is 693594.0.
    EXPECT_EQ(get<double>(bytes, 38), sampleCreated + 693594.0); // Created with the file's offset
    EXPECT_EQ(bytes.mid(47, 15), QByteArray("Harbour at dusk"));
    EXPECT_EQ(bytes.mid(176, 16), QByteArray("Boats and gulls."));
    EXPECT_EQ(getU32(bytes, 4246), 0xC0D1F1EDu); // FormatMark
    EXPECT_EQ(getU16(bytes, 4250), 2);           // MarkRevision
    EXPECT_EQ(get<float>(bytes, 4256), 0.25f);   // GhostX
    EXPECT_EQ(getU32(bytes, 4268), 0x12340001u); // PictureFormat
    EXPECT_EQ(getU16(bytes, 4278), 12);          // PieceCount
    EXPECT_EQ(getU16(bytes, 4280), 4);           // Cols
    EXPECT_EQ(getU32(bytes, 4288), 0x12345678u); // Seed
    EXPECT_EQ(getU16(bytes, 4453), 100);         // Scale
    EXPECT_EQ(getU16(bytes, 4455), 2);           // Difficulty

    // The play record follows the header; the pieces follow the play record.
    const uint32_t playPos = getU32(bytes, 10);
    // Twelve shape records of 12 bytes each put the positions 144 bytes after 4484.
    EXPECT_EQ(playPos, 4484u + 12 * 12);
    // The play record starts at 4457, with TraysPos at +0, BoxNumbersPos at +4, TrayCount at +8
    // and AlarmTime at +15.
    const uint32_t boxesPos = getU32(bytes, 4457 + 4);
    // Box numbers take 2 bytes per piece.
    EXPECT_EQ(getU32(bytes, 4457), boxesPos + 2 * 12);            // TraysPos after the box numbers
    EXPECT_EQ(getU16(bytes, 4457 + 8), 3);                        // TrayCount: board + 2 trays
    EXPECT_EQ(getU32(bytes, 4457 + 15), 600u);                    // AlarmTime
    // The second 12-byte shape record begins at 4496, and its SourceX is 1 % 4 * 16 = 16.
    EXPECT_EQ(getU16(bytes, 4484 + 12), 16);                      // second piece's SourceX
    EXPECT_EQ(getU32(bytes, 4484 + 8), 100u);                     // first piece's ColourOrder
    // Position records are 22 bytes with Angle at +18; piece 1 gets 1 % 4 = 1.
    EXPECT_EQ(static_cast<uint8_t>(bytes[playPos + 22 + 18]), 1); // second piece's Angle
    EXPECT_EQ(getU16(bytes, boxesPos + 2), 1);                    // second piece's box

    const uint32_t traysPos = getU32(bytes, 4457);
    EXPECT_EQ(static_cast<int16_t>(getU16(bytes, traysPos + 2)), -150); // first tray's Left
    // Tray records are 148 bytes, and the mask follows the second one.
    EXPECT_EQ(getU32(bytes, 14), traysPos + 2 * 148);                   // MaskPos after the trays
    // The size is 2 * SheetHeight 72 * (SheetWidth 96 / 8 = 12).
    EXPECT_EQ(getU32(bytes, 18), 2u * 72 * 12);                         // MaskSize
    // ThumbPos, at offset 2, points at a BMP, whose data starts with "BM".
    EXPECT_EQ(bytes.mid(static_cast<qsizetype>(getU32(bytes, 2)), 2), QByteArray("BM"));
    // PicturePos sits at 4272. A JPEG begins FF D8, which reads as 0xD8FF in little-endian order.
    EXPECT_EQ(getU16(bytes, getU32(bytes, 4272)), 0xD8FF); // the JPEG's start marker
}

TEST(JigFileLayout, Real48MatchesTheSixByteFormat)
{
    // Traced from these cases, the first byte acts as an exponent: 0x81 with an empty mantissa is
    // 1.0, and 0x80 with 0x40 in the last byte is 0.75. Setting the top bit of the last byte
    // negates the value, and an exponent byte of 0 gives 0.0 whatever the other bytes hold.
    EXPECT_EQ(Real48ToDouble(TReal48{0x81, 0, 0, 0, 0, 0}), 1.0);
    EXPECT_EQ(Real48ToDouble(TReal48{0x82, 0, 0, 0, 0, 0x80}), -2.0);
    EXPECT_EQ(Real48ToDouble(TReal48{0x80, 0, 0, 0, 0, 0x40}), 0.75);
    EXPECT_EQ(Real48ToDouble(TReal48{0, 1, 2, 3, 4, 5}), 0.0);
    // Round trips must agree to a relative 1e-11, which is looser than a double's precision
    // because six bytes hold fewer significant bits.
    for (const double v : {0.0, 1.0, -150.0, 123.25, 1e-3, 65535.5, -1234567.875})
        EXPECT_NEAR(Real48ToDouble(DoubleToReal48(v)), v, std::fabs(v) * 1e-11) << v;
    // The largest the format holds is still finite.
    EXPECT_TRUE(std::isfinite(Real48ToDouble(TReal48{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
}

TEST(JigFileLayout, ShortStringsCutAtTheirCapacityWithoutSplittingCharacters)
{
    // The capacity is 15 bytes of UTF-8, so 26 letters are cut to 15.
    TShortString<15> s;
    s.assign(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(packed(s.Length), 15);
    EXPECT_EQ(s.toQString(), QStringLiteral("abcdefghijklmno"));
    s.assign(QStringLiteral("abcdefghijklmn\u00e9")); // é takes bytes 15 and 16
    // Half of é cannot be kept, so the character is dropped whole and 14 characters remain.
    EXPECT_EQ(s.toQString(), QStringLiteral("abcdefghijklmn"));
    s.Length = 200; // as a damaged file may hold: only the capacity is read
    EXPECT_FALSE(s.isValid());
    // Reading follows the capacity, not the stored length, so at most 15 bytes come back.
    EXPECT_EQ(s.toQString().toUtf8().size(), 15);

    TJigHeader h;
    // Description keeps at most 1023 bytes of text, even for a 2000-character input, and keeps
    // byte 1023 as a terminator.
    SetJigDescriptionText(h, QString(2000, QLatin1Char('x')));
    EXPECT_EQ(JigDescriptionText(h).size(), 1023);
    EXPECT_EQ(h.Description[1023], '\0');
}

// ---------------------------------------------------------------------------
// Reading and fixing the header

TEST_F(JigFileTest, HeaderReadsBackAsWritten)
{
    const Sample s = makeSample();
    const QString path = writeFile("a.jss", writeSample(s));
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    // ReadHeader removes the date offset that writeSample added, so Created reads back as
    // sampleCreated.
    EXPECT_EQ(packed(h.Created), sampleCreated);
    EXPECT_EQ(h.Title.toQString(), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(JigDescriptionText(h), QStringLiteral("Boats and gulls."));
    EXPECT_EQ(packed(h.GhostX), 0.25f); // a version-5 file of this program keeps its centre
    // Reserved bytes survive the read unchanged.
    EXPECT_EQ(h.Reserved1200[7], 0x5A);
    EXPECT_EQ(packed(h.Seed), 0x12345678u);
    // A good file produces no message.
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(JigFileTest, FixHeaderBoundsStyleAndDistrustsUnmarkedGhostCentres)
{
    struct Case {
        int16_t version;
        uint32_t formatMark;
        uint16_t markRevision;
        uint32_t style;
        uint32_t wantStyle;
        float wantGhostX;
    };
    // Traced from the cases: Style 0 becomes 1 and 9 becomes 6, while 3 and 6 are kept. Ghost
    // centres of 0.25 survive for a marked version 5 with MarkRevision 1 or 2 and for version 6.
    // They are reset to 0.5 for an unmarked version 4 and for a marked version 5 with revision 0.
    // Every case also has 693594 subtracted from Created.
    const Case cases[] = {
        {5, formatMarkValue, 2, 0, 1, 0.25f},
        {5, formatMarkValue, 1, 9, 6, 0.25f},
        {4, 0, 2, 3, 3, 0.5f},
        {5, formatMarkValue, 0, 6, 6, 0.5f},
        {6, 0, 0, 1, 1, 0.25f},
    };
    for (const Case& c : cases) {
        TJigHeader h;
        h.Version = c.version;
        h.FormatMark = c.formatMark;
        h.MarkRevision = c.markRevision;
        h.Style = c.style;
        h.GhostX = h.GhostY = 0.25f;
        h.Created = 700000.0;
        TJigsaw::FixHeader(h);
        EXPECT_EQ(packed(h.Style), c.wantStyle) << c.version << " " << c.style;
        EXPECT_EQ(packed(h.GhostX), c.wantGhostX) << c.version << " " << c.markRevision;
        // GhostY follows the same rule as GhostX, so it is compared with the same expected value.
        EXPECT_EQ(packed(h.GhostY), c.wantGhostX);
        EXPECT_EQ(packed(h.Created), 700000.0 - 693594.0);
    }
}

TEST_F(JigFileTest, VersionTwoCarriesAPhotoCreditOutsideTheDeveloperMode)
{
    Sample s = makeSample(false);
    // This is a version-2 jigsaw file with a BMP picture, so it has no play sections.
    s.header.Version = 2;
    s.header.PictureFormat = pictureFormatBmp;
    const QString path = writeFile("credit.jsm", writeSample(s));
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    // Outside developer mode, the description is built from the title and a credit line instead of
    // the stored text.
    EXPECT_TRUE(JigDescriptionText(h).startsWith(QStringLiteral("Harbour at dusk, photographed by ")));
    // In developer mode the stored description is read unchanged.
    window.developer = true;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    EXPECT_EQ(JigDescriptionText(h), QStringLiteral("Boats and gulls."));
}

TEST_F(JigFileTest, ValidityFollowsTheVersion)
{
    // A missing file is not a valid jigsaw.
    EXPECT_FALSE(TJigsaw::IsValidJigsaw(dir.filePath("missing.jsm")));
    struct Case {
        int16_t version;
        bool valid;
        bool validForDeveloper;
    };
    // Versions 1 to 6 are valid for everyone, 7 to 20 only in developer mode, and 0, 21 and
    // negative versions for no one.
    for (const Case c :
         {Case{0, false, false}, Case{1, true, true}, Case{6, true, true}, Case{7, false, true},
          Case{20, false, true}, Case{21, false, false}, Case{-1, false, false}}) {
        Sample s = makeSample(false);
        s.header.Version = c.version;
        // Each version is written to its own file name.
        const QString path = writeFile(QStringLiteral("v%1.jsm").arg(c.version), writeSample(s));
        window.developer = false;
        EXPECT_EQ(TJigsaw::IsValidJigsaw(path), c.valid) << c.version;
        window.developer = true;
        EXPECT_EQ(TJigsaw::IsValidJigsaw(path), c.validForDeveloper) << c.version;
    }
}

TEST_F(JigFileTest, AMissingFileLeavesTheHeaderAlone)
{
    TJigHeader h;
    h.Seed = 77;
    // ReadHeader fails quietly when the file is absent: no message is shown and h keeps its Seed.
    EXPECT_FALSE(TJigsaw::ReadHeader(dir.filePath("missing.jsm"), h));
    EXPECT_EQ(packed(h.Seed), 77u);
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(JigFileTest, AnUnreadableFileIsReportedAndLeavesTheHeaderAlone)
{
    // A folder exists but cannot be opened as a file.
    const QString path = dir.filePath("folder.jsm");
    ASSERT_TRUE(QDir().mkpath(path));
    TJigHeader h;
    h.Seed = 77;
    EXPECT_FALSE(TJigsaw::ReadHeader(path, h));
    EXPECT_EQ(packed(h.Seed), 77u);
    // Unlike a missing file, a path that exists but can't be opened as a file shows exactly one
    // message naming it.
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_TRUE(window.messages[0].startsWith(QStringLiteral("File %1 could not be read. ").arg(path)));
}

TEST_F(JigFileTest, WriteHeaderRewritesOnlyTheHeader)
{
    const QByteArray before = writeSample(makeSample());
    const QString path = writeFile("game.jss", before);
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    h.Title.assign(QStringLiteral("Renamed"));
    h.MysteryMark = mysteryMarkValue;
    // The MysteryMark set before writing lands at offset 4240.
    ASSERT_TRUE(TJigsaw::WriteHeader(path, h));

    const QByteArray after = readFile(path);
    // The size and every byte after the header must be unchanged.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.mid(jigHeaderSizeBytes), before.mid(jigHeaderSizeBytes));
    // ReadHeader removed the date offset and WriteHeader adds it back, so these bytes match what
    // writeSample produced.
    EXPECT_EQ(get<double>(after, 38), sampleCreated + 693594.0);
    EXPECT_EQ(getU32(after, 4240), mysteryMarkValue);
    TJigHeader again;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, again));
    EXPECT_EQ(again.Title.toQString(), QStringLiteral("Renamed"));

    // WriteHeader does not create a missing file.
    EXPECT_FALSE(TJigsaw::WriteHeader(dir.filePath("missing.jsm"), h));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.jsm")));
    const QString tiny = writeFile("tiny.jsm", QByteArray(100, 'x'));
    // A file shorter than a header is refused and left untouched.
    EXPECT_FALSE(TJigsaw::WriteHeader(tiny, h));
    EXPECT_EQ(readFile(tiny), QByteArray(100, 'x'));
}

// ---------------------------------------------------------------------------
// Sections, play record and pictures

TEST_F(JigFileTest, SectionsReadBackAsWritten)
{
    const Sample s = makeSample();
    QBuffer buffer;
    openForReading(buffer, writeSample(s));
    // One reader takes every section in turn from the same buffer.
    TJigFileReader reader(buffer);
    TJigHeader h;
    TJigPlayRecord play;
    ASSERT_TRUE(reader.readHeader(h));
    ASSERT_TRUE(TJigsaw::ReadPlayRecord(reader, h, play));
    EXPECT_EQ(packed(play.TrayCount), 3);
    EXPECT_EQ(packed(play.BoardColour), 0x00336699u);
    EXPECT_EQ(packed(play.BoxZCounter), 9u);

    std::vector<TPiecePosRec> positions;
    std::vector<uint16_t> boxes;
    std::vector<TTrayRecord> trays;
    ASSERT_TRUE(reader.readPiecePositions(h, positions));
    ASSERT_TRUE(reader.readBoxNumbers(h, play, boxes));
    ASSERT_TRUE(reader.readTrays(h, play, trays));
    ASSERT_EQ(positions.size(), 12u);
    // Piece 3 was written with StoredY -3.25 * 3 = -9.75, which is exactly representable, so
    // equality is tested.
    EXPECT_EQ(Real48ToDouble(packed(positions[3].StoredY)), -9.75);
    // ChunkId is k + 1, so piece 5 holds 6.
    EXPECT_EQ(packed(positions[5].ChunkId), 6);
    EXPECT_EQ(boxes, s.boxes);
    ASSERT_EQ(trays.size(), 2u);
    EXPECT_EQ(packed(trays[0].Left), -150);
    EXPECT_EQ(trays[1].Name.toQString(), QStringLiteral("Tray 2"));
    // The stored JPEG comes back byte for byte, to be written again without recompression.
    QByteArray jpeg;
    const char* format = nullptr;
    ASSERT_TRUE(reader.readPictureSection(h, false, jpeg, &format));
    EXPECT_STREQ(format, "jpeg");
    // readPictureSection returns the bytes from PicturePos to the end of the file, and format
    // names their encoding.
    EXPECT_EQ(jpeg, buffer.data().mid(packed(h.PicturePos)));
    EXPECT_EQ(reader.fault(), TJigFileFault::None);
}

TEST_F(JigFileTest, OldFilesGetTheDefaultPlayRecord)
{
    // Sets the global background colour that a defaulted play record takes as its BoardColour.
    JigConfig.BackColor = 0x00112233;
    Sample s = makeSample(false);
    s.header.Version = 2;
    s.header.PictureFormat = pictureFormatBmp;
    s.play.AlarmTime = 5; // written, but older files have none to read
    QBuffer buffer;
    openForReading(buffer, writeSample(s));
    TJigFileReader reader(buffer);
    TJigHeader h;
    TJigPlayRecord play;
    play.CountDown = 1;
    // TrayCount is preset to 9 so the test shows that the defaulting overwrites it with 0.
    play.TrayCount = 9;
    ASSERT_TRUE(reader.readHeader(h));
    ASSERT_TRUE(TJigsaw::ReadPlayRecord(reader, h, play));
    // The written AlarmTime of 5 is not read, and the default of 600 applies instead.
    EXPECT_EQ(packed(play.AlarmTime), 600u);
    EXPECT_EQ(packed(play.TrayCount), 0);
    EXPECT_EQ(packed(play.FirstTrayButton), 1);
    EXPECT_EQ(packed(play.CountDown), 1);
    EXPECT_EQ(packed(play.BoardColour), 0x00112233u);
}

TEST_F(JigFileTest, PicturesComeFromTheirSections)
{
    struct Case {
        int16_t version;
        uint32_t format;
        bool thumbnail;
        QSize want;
    };
    const QSize picture(samplePicWidth, samplePicHeight);
    const QSize thumb(sampleThumbWidth, sampleThumbHeight);
    // Traced: a version-5 JPEG file gives the 20 x 15 thumbnail when one is asked for. BMP files
    // of versions 3 and 1 have no separate thumbnail, so asking for one yields the 64 x 48
    // picture.
    for (const Case& c : {Case{5, pictureFormatJpeg, false, picture}, Case{5, pictureFormatJpeg, true, thumb},
                          Case{3, pictureFormatBmp, false, picture}, Case{3, pictureFormatBmp, true, picture},
                          Case{1, pictureFormatBmp, true, picture}}) {
        Sample s = makeSample(false);
        s.header.Version = c.version;
        s.header.PictureFormat = c.format;
        // Every case writes to the same name, replacing the previous case's file.
        const QString path = writeFile("p.jsm", writeSample(s));
        TJigHeader h;
        ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
        QImage image;
        ASSERT_TRUE(TJigsaw::ReadPictureFromFile(path, h, image, c.thumbnail)) << c.version << c.thumbnail;
        EXPECT_EQ(image.size(), c.want) << c.version << c.thumbnail;
    }
}

TEST_F(JigFileTest, PiecesRoundTripThroughTheirSections)
{
    // Builds 12 empty pieces indexed 0 to 11, matching the sample grid's count.
    auto makePieces = [] {
        TPieceOwners pieces;
        for (int k = 0; k < sampleCols * sampleRows; ++k) {
            auto p = std::make_unique<TFormPiece>();
            p->Index = k;
            pieces.push_back(std::move(p));
        }
        return pieces;
    };
    TPieceOwners out = makePieces();
    for (int k = 0; k < 12; ++k) {
        TFormPiece& p = *out[static_cast<std::size_t>(k)];
        p.SetShape(k * 5, k * 3, 20, 30);
        p.ColourOrder = static_cast<uint32_t>(k * 7);
        p.StoredX = 100.5 + k;
        p.StoredY = -150.25;
        p.ChunkId = static_cast<uint32_t>(k);
        p.RandomKey = 65534;
        p.Angle = static_cast<TAngle>(k % 4);
        p.Enclosed = k == 3;
        p.Box = k % 2;
    }
    // The sample's own records are replaced by ones built from the pieces, so the record builders
    // and the Load functions are tested against each other.
    Sample s = makeSample();
    s.shapes.clear();
    s.positions.clear();
    s.boxes.clear();
    for (const auto& p : out) {
        s.shapes.push_back(PieceShapeRecord(*p));
        s.positions.push_back(PiecePosRecord(*p));
        s.boxes.push_back(static_cast<uint16_t>(p->Box));
    }
    QBuffer buffer;
    openForReading(buffer, writeSample(s));
    TJigFileReader reader(buffer);
    TJigHeader h;
    TJigPlayRecord play;
    // The header and play record must be read first, because the piece loaders take h and play.
    ASSERT_TRUE(reader.readHeader(h) && TJigsaw::ReadPlayRecord(reader, h, play));
    TPieceOwners in = makePieces();
    ASSERT_TRUE(LoadPieceShapes(reader, h, in));
    ASSERT_TRUE(LoadPiecePositions(reader, h, in));
    ASSERT_TRUE(LoadPieceBoxNumbers(reader, h, play, in));
    for (std::size_t k = 0; k < in.size(); ++k) {
        const TFormPiece& a = *out[k];
        const TFormPiece& b = *in[k];
        EXPECT_EQ(packed(b.SourceX), packed(a.SourceX));
        EXPECT_EQ(packed(b.ColourOrder), packed(a.ColourOrder));
        EXPECT_EQ(packed(b.StoredX), packed(a.StoredX));
        EXPECT_EQ(packed(b.StoredY), packed(a.StoredY));
        EXPECT_EQ(packed(b.ChunkId), packed(a.ChunkId));
        EXPECT_EQ(packed(b.RandomKey), packed(a.RandomKey));
        EXPECT_EQ(packed(b.Angle), packed(a.Angle));
        EXPECT_EQ(packed(b.Enclosed), packed(a.Enclosed));
        EXPECT_EQ(packed(b.Box), packed(a.Box));
        // Turned East or West, the stored upright size is exchanged.
        const bool turned = a.Angle == East || a.Angle == West;
        EXPECT_EQ(packed(b.Width), turned ? packed(a.Height) : packed(a.Width)) << k;
    }
    // Pieces of another grid are not filled.
    TPieceOwners tooFew;
    // One piece against a file of 12: the loader refuses rather than filling part of the list.
    tooFew.push_back(std::make_unique<TFormPiece>());
    // A new reader on the same buffer starts with no fault, so the fault checked comes from this
    // load.
    TJigFileReader second(buffer);
    EXPECT_FALSE(LoadPiecePositions(second, h, tooFew));
    EXPECT_EQ(second.fault(), TJigFileFault::Damaged);
}

TEST(JigFileWriters, ReportADeviceThatRefusesTheBytes)
{
    // A read-only buffer refuses writes, so each writer must return false.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WriteJigRecord(readOnly, TJigHeader{}));
    EXPECT_FALSE(WriteJigJpeg(readOnly, gradient(8, 8)));
    TPieceOwners pieces;
    pieces.push_back(std::make_unique<TFormPiece>());
    EXPECT_FALSE(SavePieceShapes(readOnly, pieces));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteJigRecord(out, TJigPlayRecord{}));
    // The play record is written as 27 bytes, which puts the sample's shapes at 4457 + 27 = 4484.
    EXPECT_EQ(out.size(), 27);
}

// ---------------------------------------------------------------------------
// Damaged files: every one fails with a message and nothing else.

namespace {

// Describes one row of the damaged-file table: a patch applied to a good sample, the fault the
// full read must report, and whether ReadHeader alone already refuses the file.
struct Damage {
    const char* name;
    std::function<void(QByteArray&)> apply;
    TJigFileFault want;
    bool headerRefused;        // ReadHeader alone refuses it
    qint64 sparseTailBytes{0}; // zero bytes the file ends with, never held in memory
};

// Patches the 16-bit width and height of a JPEG's frame header.
void growJpegFrame(QByteArray& b)
{
    // The search starts at PicturePos, offset 4272, so bytes in the thumbnail are not matched.
    const qsizetype start = getU32(b, 4272);
    const qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2), start);
    ASSERT_GT(sof, 0);
    // Height and width both become 0xEA60, which is 60000, stored big-endian, while the image data
    // stays 64 x 48.
    b[sof + 5] = '\xEA';
    b[sof + 6] = '\x60';
    b[sof + 7] = '\xEA';
    b[sof + 8] = '\x60';
}

const std::vector<Damage>& damages()
{
    using F = TJigFileFault;
    // The table is built once and shared by every call. Offsets follow the layout test: the header
    // covers bytes 0 to 4456, and 4278, 4280 and 4282 hold PieceCount, Cols and Rows. "position
    // beyond any desk" sets the first byte of the third position record, the exponent byte by the
    // Real48 cases, to 0xFF. "thumbnail of huge size" writes 100000 into the BMP width field 18
    // bytes into the thumbnail. The sparse row adds maxPictureSectionBytes of zeros on disk.
    static const std::vector<Damage> table = {
        {"cut inside the header", [](QByteArray& b) { b.truncate(100); }, F::Truncated, true},
        {"cut one byte short of the header", [](QByteArray& b) { b.truncate(4456); }, F::Truncated, true},
        {"cut inside the play record", [](QByteArray& b) { b.truncate(4470); }, F::Damaged, true},
        {"cut inside the shapes", [](QByteArray& b) { b.truncate(4484 + 50); }, F::Damaged, true},
        {"cut inside the picture", [](QByteArray& b) { b.truncate(getU32(b, 4272) + 40); }, F::BadPicture,
         false},
        {"no columns", [](QByteArray& b) { put<uint16_t>(b, 4280, 0); }, F::Damaged, true},
        {"grid differs from the count", [](QByteArray& b) { put<uint16_t>(b, 4282, 4); }, F::Damaged, true},
        {"grid product wraps to the count",
         [](QByteArray& b) {
             // 256 * 256 = 65536 wraps to 0 in 16 bits, equal to the PieceCount of 0 written here,
             // and the read must still fail.
             put<uint16_t>(b, 4280, 256);
             put<uint16_t>(b, 4282, 256);
             put<uint16_t>(b, 4278, 0);
         },
         F::Damaged, true},
        {"irregularity 11", [](QByteArray& b) { put<uint16_t>(b, 4286, 11); }, F::Damaged, true},
        {"zero picture width", [](QByteArray& b) { put<uint16_t>(b, 4296, 0); }, F::Damaged, true},
        {"board too wide to shape", [](QByteArray& b) { put<uint16_t>(b, 4300, 20000); }, F::Damaged, true},
        {"picture beyond the pixel budget",
         [](QByteArray& b) {
             // 16000 * 16000 is 256 million pixels.
             put<uint16_t>(b, 4296, 16000);
             put<uint16_t>(b, 4298, 16000);
         },
         F::Damaged, true},
        {"more columns than pixels",
         [](QByteArray& b) {
             // Twelve columns across a board 8 pixels wide would make cells less than one pixel
             // wide.
             put<uint16_t>(b, 4280, 12);
             put<uint16_t>(b, 4282, 1);
             put<uint16_t>(b, 4300, 8);
         },
         F::Damaged, true},
        {"scale 400", [](QByteArray& b) { put<uint16_t>(b, 4453, 400); }, F::Damaged, true},
        {"scale 5", [](QByteArray& b) { put<uint16_t>(b, 4453, 5); }, F::Damaged, true},
        {"date not a number",
         [](QByteArray& b) { put<double>(b, 38, std::numeric_limits<double>::quiet_NaN()); }, F::Damaged,
         true},
        {"shapes beyond the end", [](QByteArray& b) { put<uint32_t>(b, 6, 0xFFFFFFF0); }, F::Damaged, true},
        {"shapes inside the header", [](QByteArray& b) { put<uint32_t>(b, 6, 100); }, F::Damaged, true},
        {"positions beyond the end",
         [](QByteArray& b) { put<uint32_t>(b, 10, static_cast<uint32_t>(b.size() - 20)); }, F::Damaged, true},
        {"mask beyond the end", [](QByteArray& b) { put<uint32_t>(b, 18, 0x7FFFFFFF); }, F::Damaged, true},
        {"no thumbnail position", [](QByteArray& b) { put<uint32_t>(b, 2, 0); }, F::Damaged, true},
        {"picture beyond the end", [](QByteArray& b) { put<uint32_t>(b, 4272, 0xFFFFFFFF); }, F::Damaged,
         true},
        {"trays without a count", [](QByteArray& b) { put<uint16_t>(b, 4457 + 8, 0); }, F::Damaged, false},
        {"too many trays", [](QByteArray& b) { put<uint16_t>(b, 4457 + 8, 60000); }, F::Damaged, false},
        {"box numbers beyond the end",
         [](QByteArray& b) { put<uint32_t>(b, 4457 + 4, static_cast<uint32_t>(b.size() - 4)); }, F::Damaged,
         false},
        {"position beyond any desk", [](QByteArray& b) { b[getU32(b, 10) + 22 * 2] = char(0xFF); },
         F::Damaged, false},
        {"angle 7", [](QByteArray& b) { b[getU32(b, 10) + 18] = 7; }, F::Damaged, false},
        {"tray name too long", [](QByteArray& b) { b[getU32(b, 4457) + 19] = char(129); }, F::Damaged, false},
        {"tray numbered as the board", [](QByteArray& b) { put<uint16_t>(b, getU32(b, 4457), 0); },
         F::Damaged, false},
        {"mask size unlike the sheet", [](QByteArray& b) { put<uint32_t>(b, 18, 16); }, F::Damaged, false},
        {"picture of huge size", growJpegFrame, F::BadPicture, false},
        {"thumbnail of huge size", [](QByteArray& b) { put<int32_t>(b, getU32(b, 2) + 18, 100000); },
         F::BadPicture, false},
        {"picture not an image", [](QByteArray& b) { std::memset(b.data() + getU32(b, 4272), 'j', 16); },
         F::BadPicture, false},

        // ---- grid, tray and picture-size limits
        {"more rows than pixels",
         [](QByteArray& b) {
             // One column of twelve rows over a board 8 pixels tall mirrors the column case above.
             put<uint16_t>(b, 4280, 1);
             put<uint16_t>(b, 4282, 12);
             put<uint16_t>(b, 4302, 8);
         },
         F::Damaged, true},
        {"tray wider than any board",
         [](QByteArray& b) { put<uint16_t>(b, getU32(b, 4457) + 6, maxTraySidePixels + 1); }, F::Damaged,
         false},
        {"picture section past its size cap", [](QByteArray&) {}, F::BadPicture, false,
         maxPictureSectionBytes},
    };
    return table;
}

} // namespace

TEST_F(JigFileTest, DamagedFilesFailWithTheirReason)
{
    const QByteArray good = writeSample(makeSample());
    // The unpatched sample must read cleanly, so each failure below comes from its own patch.
    ASSERT_EQ(readWholeBytes(good), TJigFileFault::None);
    for (const Damage& d : damages()) {
        // Each case patches its own copy of the good bytes.
        QByteArray bytes = good;
        d.apply(bytes);
        const QString path = writeFile("damaged.jss", bytes);
        QString error;
        // Sparse cases grow the file on disk with resize, which pads with zero bytes. The
        // oversized tail is then read through the QFile and never held in memory.
        if (d.sparseTailBytes > 0) {
            QFile file(path);
            ASSERT_TRUE(file.resize(bytes.size() + d.sparseTailBytes)) << d.name;
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << d.name;
            EXPECT_EQ(readWholeFile(file, &error), d.want) << d.name;
        } else {
            EXPECT_EQ(readWholeBytes(bytes, &error), d.want) << d.name;
        }
        EXPECT_FALSE(error.isEmpty()) << d.name;

        TJigHeader h;
        h.Seed = 77;
        QString reason;
        // ReadHeader must succeed exactly when the damage lies beyond what the header checks
        // cover.
        EXPECT_EQ(TJigsaw::ReadHeader(path, h, &reason), !d.headerRefused) << d.name;
        if (d.headerRefused) {
            // A refused header must leave h as it was passed in, not partly overwritten from the
            // damaged file.
            EXPECT_EQ(packed(h.Seed), 77u) << d.name << ": no header mixing two files";
            EXPECT_FALSE(reason.isEmpty()) << d.name;
            EXPECT_FALSE(TJigsaw::IsValidJigsaw(path)) << d.name;
        }
    }
    // Damage is no failure of the system: nothing is shown, the caller reports it.
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(JigFileTest, ScaleZeroReadsAsOneHundred)
{
    QByteArray bytes = writeSample(makeSample());
    // Scale at 4453 is set to 0, which both ReadHeader and the full read accept, unlike the values
    // 5 and 400 in the damage table.
    put<uint16_t>(bytes, 4453, 0);
    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(writeFile("old.jss", bytes), h));
    EXPECT_EQ(readWholeBytes(bytes), TJigFileFault::None);
}

// Every grid the game's piece-count table offers passes the header check,
// down to the smallest cells on the largest boards; a grid whose sheet would
// overflow even with one-cell pieces does not.
TEST(JigFileLimits, GridsTheGameMakesPassTheHeaderCheck)
{
    const struct {
        int32_t width;
        int32_t height;
        int32_t wanted;
    } cases[] = {{16000, 250, 62000}, {250, 16000, 62000}, {16383, 4096, 65535}, {8000, 8000, 65535},
                 {16383, 18, 4096},   {5400, 250, 20000},  {767, 767, 4},        {100, 80, 1}};
    for (const auto& c : cases) {
        TJigHeader h;
        // The grid that GridForCount settles in h, with its returned count stored as PieceCount,
        // must raise no damage reason.
        h.PieceCount = TJigsaw::GridForCount(h, c.wanted, c.width, c.height);
        EXPECT_EQ(JigGridDamage(h), QString()) << c.width << " x " << c.height;
        // The same grid at the largest scale, where the board is one the engine cuts.
        if (!JigBoardSizeFits(3 * c.width, 3 * c.height))
            continue;
        h.Scale = 300;
        h.BoardWidth = static_cast<uint16_t>(3 * c.width);
        h.BoardHeight = static_cast<uint16_t>(3 * c.height);
        EXPECT_EQ(JigGridDamage(h), QString()) << c.width << " x " << c.height << " at 300 %";
    }
    TJigHeader h;
    h.PicWidth = h.BoardWidth = 16383;
    h.PicHeight = h.BoardHeight = 64;
    h.Cols = 16383; // one-pixel cells: even eight-pixel sheet cells need 131064 pixels
    h.Rows = 4;
    h.PieceCount = 65532;
    // JigGridDamage names the failing check as text, and an empty string means no damage.
    EXPECT_EQ(JigGridDamage(h), QStringLiteral("piece size"));

    // Cells 3 pixels wide and 3000 tall: the sheet's square cells are at
    // least as large as the taller side, so no cut of this grid fits.
    h.PicWidth = h.BoardWidth = 16383;
    h.PicHeight = h.BoardHeight = 3000;
    h.Cols = 4096;
    h.Rows = 1;
    h.PieceCount = 4096;
    EXPECT_EQ(JigGridDamage(h), QStringLiteral("piece size"));
}

TEST(JigFileLimits, BoardAndSheetLimits)
{
    // 16383 x 4096 is about 67 million pixels and fits, while 10000 x 10000 is 100 million and
    // exceeds the budget. Widths of 16384 and 0 fail on their own.
    EXPECT_TRUE(JigBoardSizeFits(16383, 4096));
    EXPECT_FALSE(JigBoardSizeFits(16384, 10));
    EXPECT_FALSE(JigBoardSizeFits(0, 10));
    EXPECT_FALSE(JigBoardSizeFits(10000, 10000)); // beyond the pixel budget
    // 8 * 8190 = 65520 fits and 8 * 8191 = 65528 does not; by the same product, 16 * 4096 = 65536
    // in the other direction also fails.
    EXPECT_TRUE(JigSheetSizeFits(8, 8, 8190, 1)); // 65520 wide
    EXPECT_FALSE(JigSheetSizeFits(8, 8, 8191, 1));
    EXPECT_FALSE(JigSheetSizeFits(16, 16, 1, 4096));
}
