// Installing the supplied jigsaws from their list into the library.

#include "library/InstallJigsaws.h"
#include "common/FileSizeLimit.h"
#include "common/LyingPictures.h"
#include "common/PeakMemory.h"
#include "common/PictureFixtures.h"
#include "core/Util.h"
#include "engine/JigHeader.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace PictureFixtures;

namespace {

// Drives InstallJigsaws end to end in a temporary folder. Each test writes supplied pictures as
// .jsm files and a list under res/Jigsaws, runs the install through install(), and reads back what
// landed under lib/Jigsaws. The fixture's hooks collect error messages, count the pictures shown
// and turn that count into cancellation, so one test can check messages, cancelling and files
// together. readJigsaw copies the header and play record at the start of a written file so their
// fields can be checked. TRestartJpeg builds a JPEG by hand for the restart-marker case. Tests
// that loop over cases clear the library and the messages themselves before each case.
struct TWritten {
    TJigHeader Header;
    TJigPlayRecord Play;
    QByteArray Bytes;
};

TWritten readJigsaw(const QString& path)
{
    TWritten w;
    QFile file(path);
    // An unreadable file leaves Bytes empty and Header and Play default-built, so the callers'
    // checks fail on values instead of crashing.
    if (!file.open(QIODevice::ReadOnly))
        return w;
    w.Bytes = file.readAll();
    // Header and Play are copied only once the file reaches piecesPosAsWrittenBytes, so memcpy
    // never reads past a short file; the play record sits at jigHeaderSizeBytes, directly after
    // the header.
    if (w.Bytes.size() >= piecesPosAsWrittenBytes) {
        std::memcpy(&w.Header, w.Bytes.constData(), sizeof w.Header);
        std::memcpy(&w.Play, w.Bytes.constData() + jigHeaderSizeBytes, sizeof w.Play);
    }
    return w;
}

// A baseline greyscale JPEG with a restart after every 8 x 8 block, written
// by hand: the toolkit's writer never writes restart markers. Each block is
// one grey (its DC coefficient alone, quantised by 1), so after each restart
// its DC value is coded as it is, followed by the end of the block.
class TRestartJpeg {
public:
    // The bytes are appended in the order given, so word() puts the high byte first, as JPEG
    // lengths and sizes need.
    static QByteArray twoBytes(uint8_t first, uint8_t second)
    {
        QByteArray pair;
        pair.append(char(first));
        pair.append(char(second));
        return pair;
    }
    // A marker is 0xFF followed by its code; the restart test also uses this to look for RST
    // markers in the finished bytes.
    static QByteArray markerBytes(uint8_t code) { return twoBytes(0xFF, code); }
    // blockGrey(column, row) gives each block's grey.
    static QByteArray write(int columns, int rows, const std::function<int(int, int)>& blockGrey)
    {
        // Segments come in the order a baseline decoder reads them: start of image, quantisation
        // table, frame, the DC and AC Huffman tables, restart interval and scan, then the coded
        // blocks and the end of image.
        TRestartJpeg out;
        out.marker(0xD8);
        out.segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // one table of 1s
        QByteArray frame("\x08");
        frame += out.word(rows * 8) + out.word(columns * 8) + QByteArray("\x01\x01\x11\x00", 4);
        out.segment(0xC0, frame);
        // The DC table is written from the same dcCounts and dcSymbols that block() walks to find
        // its codes, so the written table and the coded bits agree.
        out.segment(0xC4, QByteArray(1, '\x00') + dcCounts() + dcSymbols());
        // The AC table codes only the end of a block, with the one-bit code 0.
        QByteArray ac(1, '\x10');
        ac += QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
        out.segment(0xC4, ac);
        out.segment(0xDD, out.word(1)); // a restart interval of one block
        out.segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
        // Blocks go in row-major order: with 20 columns, block i = 25 is column 5 of row 1.
        const int blocks = columns * rows;
        for (int i = 0; i < blocks; ++i) {
            // The DC coefficient is eight times the grey shifted down by 128, so grey 40 gives 8 *
            // (40 - 128) = -704 and grey 200 gives 576; with a quantiser of 1 these are coded
            // unchanged.
            out.block(8 * (blockGrey(i % columns, i / columns) - 128));
            // Restart markers go between blocks but not after the last one, and their codes cycle
            // D0 to D7; with one block per interval each restart also resets the DC prediction.
            if (i + 1 < blocks)
                out.marker(uint8_t(0xD0 + i % 8));
        }
        out.marker(0xD9);
        return out.bytes;
    }

private:
    // The standard luminance DC table: code lengths, then the categories.
    static QByteArray dcCounts() { return QByteArray("\0\1\5\1\1\1\1\1\1\0\0\0\0\0\0\0", 16); }
    static QByteArray dcSymbols() { return QByteArray("\0\1\2\3\4\5\6\7\x08\x09\x0A\x0B", 12); }
    static QByteArray word(int value) { return twoBytes(uint8_t(value >> 8), uint8_t(value & 0xFF)); }
    void marker(uint8_t code) { bytes += markerBytes(code); }
    void segment(uint8_t code, const QByteArray& body)
    {
        marker(code);
        // The length word counts its own two bytes plus the body, so the two-byte restart-interval
        // body gives a length of 4.
        bytes += word(int(body.size()) + 2) + body;
    }
    void bits(uint32_t value, int count)
    {
        // Emits the low count bits of value, most significant first, gathering them in pending
        // until eight are ready.
        for (int i = count - 1; i >= 0; --i) {
            pending = (pending << 1) | ((value >> i) & 1);
            if (++pendingBits == 8)
                flushByte();
        }
    }
    void flushByte()
    {
        bytes += char(pending);
        // Without the stuffed zero, a decoder would read a 0xFF data byte as the start of a
        // marker.
        if (pending == 0xFF)
            bytes += '\0'; // a coded 0xFF byte is followed by a stuffed 0
        pending = 0;
        pendingBits = 0;
    }
    // One block: its DC value's category code and bits, then the end of block;
    // the byte is filled with 1s before the restart marker.
    void block(int dc)
    {
        // The category is the bit length of the magnitude: 704 is at least 512 and below 1024, so
        // its category is 10; a dc of 0 has category 0 and no value bits.
        const int magnitude = std::abs(dc);
        int category = 0;
        while ((magnitude >> category) != 0)
            ++category;
        // Canonical codes of the DC table, category by category.
        uint32_t code = 0;
        int length = 1;
        int index = 0;
        const QByteArray counts = dcCounts();
        // Walks the canonical codes length by length: codes of one length follow on from the last,
        // and the code doubles on moving to the next length. For category 10 the walk reaches code
        // 254 at length 8, giving 11111110; for category 0 it stops at length 2 with code 00.
        for (; length <= 16; ++length, code <<= 1) {
            const int count = uint8_t(counts[length - 1]);
            if (category < index + count) {
                code += uint32_t(category - index);
                break;
            }
            index += count;
            code += uint32_t(count);
        }
        bits(code, length);
        if (category > 0)
            bits(uint32_t(dc >= 0 ? dc : dc + (1 << category) - 1), category);
        bits(0, 1); // end of block
        // Padding with 1s keeps the next restart marker byte-aligned; a grey of 128 codes as 00,
        // then the 0 for the end of the block, and is padded to 00011111.
        while (pendingBits != 0)
            bits(1, 1);
    }

    // bytes holds the finished stream; pending and pendingBits hold the byte still being filled,
    // which always has fewer than eight bits between calls.
    QByteArray bytes;
    uint32_t pending = 0;
    int pendingBits = 0;
};

// SetUp creates only the supplied folder; the library folder is left for the installer, or for a
// test, to make.
class InstallTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList errors;
    // shown counts the Showing calls; a cancelAfter of -1 means the install is never cancelled.
    int32_t shown = 0;
    int32_t cancelAfter = -1;
    TInstallHooks hooks;
    // The one JPEG that every addPicture writes; tests also compare it byte for byte with the
    // installed copy.
    QByteArray jpeg;

    QString supplied() const { return dir.path() + QStringLiteral("/res/Jigsaws/"); }
    QString library() const { return dir.path() + QStringLiteral("/lib/Jigsaws/"); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(supplied());
        // A 160 x 120 picture in two colour halves; the golden test expects these sizes in the
        // written header.
        jpeg = written(twoHalves(160, 120, Qt::red, Qt::blue, QImage::Format_RGB32), "JPG", 90);
        hooks.Error = [this](const QString& text) { errors << text; };
        hooks.Showing = [this](const QImage&, const QString&, int32_t, int32_t) { ++shown; };
        // Cancelled turns true once shown reaches cancelAfter, so with cancelAfter 3 the install
        // is cancelled after the third picture is shown.
        hooks.Cancelled = [this] { return cancelAfter >= 0 && shown >= cancelAfter; };
    }
    void addPicture(const QString& name) const
    {
        // The picture is stored as its name plus .jsm, so "Cats/Tabby" becomes Cats/Tabby.jsm,
        // with its subfolder made first.
        QDir().mkpath(QFileInfo(supplied() + name).absolutePath());
        ASSERT_TRUE(writeFile(supplied() + name + QStringLiteral(".jsm"), jpeg));
    }
    TInstallResult install(const QByteArray& list)
    {
        // The list is always written as jigListName in the supplied folder and replaces the one a
        // previous call wrote.
        writeFile(supplied() + jigListName, list);
        return InstallJigsaws(supplied() + jigListName, library(), hooks);
    }
    QStringList installed() const
    {
        QStringList files;
        // Paths are cut to be relative to the library root and then sorted, so comparisons don't
        // depend on the order of the directory walk.
        QDirIterator it(library(), {QStringLiteral("*.jsm")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(library().size());
        files.sort();
        return files;
    }
};

} // namespace

TEST_F(InstallTest, WritesTheGoldenJigsawFromACleanHeader)
{
    addPicture(QStringLiteral("Cats/Tabby"));
    // A stale global header, marked as a Mystery jigsaw with seven solves, must neither leak into
    // the written file nor be overwritten by the install.
    JigHeader = TJigHeader{};
    JigHeader.MysteryMark = mysteryMarkValue; // a Mystery jigsaw was in hand
    JigHeader.SolvedCount = 7;
    // SubFolder=Animals puts the entry under Animals and turns the slash in Cats/Tabby into an
    // underscore; $0000002A is the seed in hex, 42.
    const TInstallResult result =
        install("SubFolder=Animals\r\nCats/Tabby\r\n250 5 $0000002A 1 Tabby the cat\r\nA tabby cat.#\r\n");
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Count, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(installed(), QStringList{QStringLiteral("Animals/Cats_Tabby.jsm")});
    EXPECT_EQ(JigHeader.MysteryMark, mysteryMarkValue); // the header in hand stays

    const TWritten w = readJigsaw(library() + QStringLiteral("Animals/Cats_Tabby.jsm"));
    const TJigHeader& h = w.Header;
    EXPECT_EQ(h.Version, currentJigVersion);
    EXPECT_EQ(h.VersionText.toQString(), QStringLiteral("v7.41"));
    EXPECT_EQ(h.Title.toQString(), QStringLiteral("Tabby the cat"));
    EXPECT_EQ(h.Creator.toQString(), QStringLiteral("Velmont"));
    EXPECT_STREQ(h.Description, "A tabby cat.");
    // The terminator comes right after the 12 characters of "A tabby cat.", so no "#" is kept.
    EXPECT_EQ(h.Description[12], '\0');
    EXPECT_EQ(h.RequestedPieces, 250);
    EXPECT_EQ(h.Irregularity, 5);
    EXPECT_EQ(h.Seed, 42u);
    EXPECT_EQ(h.Style, 1u);
    EXPECT_EQ(h.FunAmount, 1);
    EXPECT_EQ(h.MysteryMark, 0u);
    EXPECT_EQ(h.SolvedCount, 0);
    EXPECT_GT(h.PieceCount, 0);
    EXPECT_EQ(h.PicWidth, 160);
    EXPECT_EQ(h.PicHeight, 120);
    // The pieces, mask and thumbnail positions are all 4484, so none of them takes room in a fresh
    // file; the bytes at that offset begin with BM, and the picture starts later.
    EXPECT_EQ(h.PiecesPos, 4484u);
    EXPECT_EQ(h.MaskPos, 4484u);
    EXPECT_EQ(h.ThumbPos, 4484u);
    EXPECT_EQ(h.PlayPos, 0u);
    EXPECT_EQ(h.PictureFormat, pictureFormatJpeg);
    EXPECT_GT(h.Created, fileDateOffsetDays);
    EXPECT_EQ(w.Play.TrayCount, 0);
    EXPECT_EQ(w.Play.TraysPos, 0u);
    EXPECT_EQ(w.Play.FirstTrayButton, 1);
    EXPECT_EQ(w.Play.AlarmTime, 600u);
    EXPECT_EQ(w.Play.AlarmOn, 0);
    EXPECT_NE(w.Play.BoardColour, 0u);
    ASSERT_GT(h.PicturePos, 4484u);
    EXPECT_EQ(w.Bytes.mid(h.PicturePos), jpeg); // the JPEG to the end, unchanged
    EXPECT_EQ(w.Bytes.mid(4484, 2), QByteArray("BM"));
}

namespace {
// One list text and what the installer must make of it; when Error is set, Title, Desc and Seed
// are not checked.
struct TListCase {
    const char* Name;
    const char* List;
    QStringList Files; // installed, relative to the library root
    const char* Title; // of the first file
    const char* Desc;  // of the first file
    uint32_t Seed;     // of the first file
    const char* Error; // the start of the only message, or none
};
} // namespace

TEST_F(InstallTest, ReadsTheListAsTheGameWritesIt)
{
    const QString title70 = QString(70, u'T');
    // 1100 characters, more than the 1024 a description may keep.
    const QByteArray longDescription = QByteArray(1100, 'd') + "#\n";
    // Among the cases, only a line ending at "#" closes an entry, an overlong title is cut, the
    // last SubFolder line wins, a name reaching outside the supplied folder fails, and an empty
    // SubFolder or one of just "/" installs at the library root, keeping b/c as a path.
    const TListCase cases[] = {
        {"hex seed", "a\n250 5 $0000002A 1 Hex\nOne.#\n", {"a.jsm"}, "Hex", "One.", 42, nullptr},
        {"decimal seed", "a\r\n250 5 42 1 Dec\r\nOne.#\r\n", {"a.jsm"}, "Dec", "One.", 42, nullptr},
        {"long title",
         "a\n50 1 1 2 TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\nx#\n",
         {"a.jsm"},
         "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT",
         "x",
         1,
         nullptr},
        {"hash in title", "a\n50 1 1 2 No #1\nLine two.#\n", {}, "", "", 0, "File "},
        {"blank line at end", "a\n50 1 1 2 T\nD.#\n\n", {}, "", "", 0, "File "},
        {"no hash", "a\n50 1 7 3 T\nRuns to the end.\n", {"a.jsm"}, "T", "Runs to the end.", 7, nullptr},
        {"two lines, last char dropped",
         "a\n50 1 7 3 T\nTwo\nlines#tail\n",
         {"a.jsm"},
         "T",
         "Two\nlines",
         7,
         nullptr},
        {"two subfolders",
         "SubFolder=One\nSubFolder=Two\na\n50 1 1 4 T\nD#\nb/c\n60 2 2 5 U\nE#\n",
         {"Two/a.jsm", "Two/b_c.jsm"},
         "T",
         "D",
         1,
         nullptr},
        {"outside the folder", "../a\n50 1 1 1 T\nD#\n", {}, "", "", 0, "File "},
        {"empty subfolder: the root",
         "SubFolder=\na\n50 1 1 4 T\nD#\nb/c\n60 2 2 5 U\nE#\n",
         {"a.jsm", "b/c.jsm"},
         "T",
         "D",
         1,
         nullptr},
        {"subfolder named by its slash alone",
         "SubFolder=/\na\n50 1 1 4 T\nD#\n",
         {"a.jsm"},
         "T",
         "D",
         1,
         nullptr},
    };
    addPicture(QStringLiteral("a"));
    addPicture(QStringLiteral("b/c"));
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty library and no messages, so installed() shows only this
        // case's files.
        QDir(library()).removeRecursively();
        errors.clear();
        const TInstallResult result = install(c.List);
        QStringList expected;
        for (const QString& f : c.Files)
            expected << f;
        EXPECT_EQ(installed(), expected);
        EXPECT_EQ(result.Failed, c.Error != nullptr);
        // A failing case must give exactly one message that starts with Error; no header is read
        // for it.
        if (c.Error) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QLatin1String(c.Error))) << errors[0].toStdString();
            continue;
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // The first expected file carries the title, description and seed that are checked.
        const TWritten w = readJigsaw(library() + expected.first());
        EXPECT_EQ(w.Header.Title.toQString(), QString::fromLatin1(c.Title));
        EXPECT_STREQ(w.Header.Description, c.Desc);
        EXPECT_EQ(w.Header.Seed, c.Seed);
    }
    // A blank line at the end names the list's folder + ".jsm".
    QDir(library()).removeRecursively();
    errors.clear();
    // The last entry's name is empty, so its path is the supplied folder itself plus .jsm.
    install("a\n50 1 1 2 T\nD.#\n\n");
    EXPECT_EQ(errors, QStringList{QStringLiteral("File %1.jsm could not be found.").arg(supplied())});
    // A description beyond 1024 characters is cut with its message.
    errors.clear();
    // The entry after the overlong description still installs, so the install goes on after
    // cutting the description.
    install("a\n50 1 1 2 T\n" + longDescription + "b/c\n50 1 1 2 U\nE#\n");
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Jigsaw %1a.jsm has a description that is too long. It has been "
                                         "truncated to 1024 characters.")
                              .arg(supplied())});
    EXPECT_EQ(installed(), (QStringList{QStringLiteral("a.jsm"), QStringLiteral("b/c.jsm")}));
    const TWritten w = readJigsaw(library() + QStringLiteral("a.jsm"));
    // 1023 characters plus the terminator fill the 1024 that the message gives.
    EXPECT_EQ(std::strlen(w.Header.Description), 1023u);
    EXPECT_EQ(readJigsaw(library() + QStringLiteral("b/c.jsm")).Header.Title.toQString(),
              QStringLiteral("U"));
}

TEST_F(InstallTest, CancelAfterTheThirdKeepsThreeAndReadsToTheEnd)
{
    QByteArray list;
    for (int i = 0; i < 6; ++i) {
        addPicture(QStringLiteral("p%1").arg(i));
        // Each entry's seed and title use its own index, 0 to 5.
        list += QStringLiteral("p%1\n50 1 %1 2 P%1\nD%1.#\n").arg(i).toUtf8();
    }
    cancelAfter = 3;
    const TInstallResult result = install(list);
    // Count is 6 although only three were written, so the list is still read to its end after
    // cancelling.
    EXPECT_EQ(result.Count, 6);
    EXPECT_EQ(result.Installed, 3);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Failed); // the install-pending flag is cleared
    EXPECT_EQ(installed(), (QStringList{"p0.jsm", "p1.jsm", "p2.jsm"}));
    EXPECT_EQ(InstallClosingMessage(result), QString::fromLatin1(someNotInstalledText));
}

TEST_F(InstallTest, AFailedWriteLeavesNoPartialFileAndFails)
{
    addPicture(QStringLiteral("a"));
    addPicture(QStringLiteral("b/c"));
    QDir().mkpath(library());
    // result is declared outside the block, so the FileSizeLimit ends before the checks run.
    TInstallResult result;
    {
        FileSizeLimit full(2000); // smaller than any jigsaw file
        ASSERT_TRUE(full.active());
        result = install("a\n50 1 1 2 T\nD#\nb/c\n50 1 1 2 U\nE#\n");
    }
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Installed, 0);
    EXPECT_TRUE(InstallClosingMessage(result).isEmpty());
    // Exactly one message, for a.jsm, although the list has two entries.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("File %1a.jsm could not be installed. (").arg(library())))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(") The jigsaw installation has failed.")));
    // Hidden files are counted too, so no partial or temporary file may survive the failed write.
    EXPECT_TRUE(QDir(library()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(InstallTest, AMissingListOrPictureInstallsNothing)
{
    // No list has been written yet, so the missing file the message names is the list itself.
    InstallJigsaws(supplied() + jigListName, library(), hooks);
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("File %1 could not be found.").arg(supplied() + jigListName)});
    errors.clear();
    addPicture(QStringLiteral("a"));
    const TInstallResult result = install("a\n50 1 1 2 T\nD#\nmissing\n50 1 1 2 U\nE#\n");
    EXPECT_TRUE(result.Failed);
    EXPECT_TRUE(installed().isEmpty()); // checked before anything is written
    // Only the missing picture is named, though a.jsm was found.
    EXPECT_EQ(errors, QStringList{QStringLiteral("File %1missing.jsm could not be found.").arg(supplied())});
}

TEST_F(InstallTest, AReinstallOnAFullDiskKeepsTheJigsawItReplaces)
{
    addPicture(QStringLiteral("a"));
    const QByteArray list = "a\n50 1 1 2 T\nD#\n";
    ASSERT_FALSE(install(list).Failed);
    const QString target = library() + QStringLiteral("a.jsm");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_GT(before.size(), 100);
    TInstallResult result;
    {
        // One byte less than the old file, so the new copy cannot be written in full.
        FileSizeLimit full(before.size() - 1);
        ASSERT_TRUE(full.active());
        result = install(list);
    }
    EXPECT_TRUE(result.Failed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Hidden files included, only a.jsm remains: nothing is left behind by the failed replacement.
    EXPECT_EQ(QDir(library()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jsm")});
}

// A supplied picture that does not run to its end is refused with the
// installer's message, though the toolkit would decode it with grey rows;
// bytes after a whole picture's end change nothing.
TEST_F(InstallTest, APictureCutShortIsRefused)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool installs;
    } cases[] = {
        {"cut in the middle", jpeg.left(jpeg.size() * 2 / 3), false},
        {"its end marker missing", jpeg.left(jpeg.size() - 2), false},
        {"whole", jpeg, true},
        {"whole with bytes after it", jpeg + QByteArray(300, '\0'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(library()).removeRecursively();
        errors.clear();
        ASSERT_TRUE(writeFile(supplied() + QStringLiteral("a.jsm"), c.bytes));
        const TInstallResult result = install("a\n50 1 1 2 T\nD#\n");
        EXPECT_EQ(result.Failed, !c.installs);
        EXPECT_EQ(installed(), c.installs ? QStringList{QStringLiteral("a.jsm")} : QStringList());
        if (c.installs)
            continue;
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(
            errors[0].startsWith(QStringLiteral("File %1a.jsm could not be installed. (").arg(supplied())))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral(") The jigsaw installation has failed.")));
    }
}

// A supplied picture that is a GIF of a few dozen bytes, whose thin frame lies
// on a far larger screen, is refused at the size of its screen before it is
// decoded: at once and at little cost, with the installer's message.
TEST_F(InstallTest, AGifOnAScreenFarLargerThanItsFrameIsRefusedAtOnce)
{
    constexpr int64_t memoryBound = 64LL << 20; // decoding one costs 475 MB and more
    constexpr qint64 refusalBoundMs = 5000;     // and many seconds
    for (const LyingPictures::TLargeScreenGif& gif : LyingPictures::largeScreenGifs()) {
        SCOPED_TRACE(gif.name);
        QDir(library()).removeRecursively();
        errors.clear();
        ASSERT_TRUE(writeFile(supplied() + QStringLiteral("a.jsm"), gif.bytes));
        // Peak memory is reset just before the rise is measured, so earlier cases and setup don't
        // count toward memoryBound.
        ResetPeakMemory();
        const PeakMemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        const TInstallResult result = install("a\n50 1 1 2 T\nD#\n");
        EXPECT_LT(clock.elapsed(), refusalBoundMs);
        EXPECT_LT(memory.bytes(), memoryBound);
        EXPECT_TRUE(result.Failed);
        EXPECT_TRUE(installed().isEmpty());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(
            QStringLiteral("File %1a.jsm could not be installed. (The picture ").arg(supplied())))
            << errors[0].toStdString();
        // The message gives the screen size from the GIF's header, which shows the refusal came
        // from that size.
        EXPECT_TRUE(errors[0].contains(
            QStringLiteral("%1 x %2 pixels").arg(gif.screen.width()).arg(gif.screen.height())))
            << errors[0].toStdString();
    }
}

// Restart markers inside a scan belong to its coded data: a JPEG written
// with a restart after every block installs, and is the picture it shows.
TEST_F(InstallTest, AJpegWithRestartMarkersInstalls)
{
    constexpr int columns = 20;
    constexpr int rows = 15;
    // The left ten block columns are grey 40 and the right ten grey 200.
    const auto grey = [](int column, int) { return column < columns / 2 ? 40 : 200; };
    const QByteArray restarts = TRestartJpeg::write(columns, rows, grey);
    // There are 300 blocks and so 299 restarts, enough for every code from D0 to D7 to appear.
    for (int n = 0; n < 8; ++n)
        ASSERT_TRUE(restarts.contains(TRestartJpeg::markerBytes(uint8_t(0xD0 + n)))) << "RST" << n;
    // The toolkit decodes it to the blocks' greys.
    const QImage decoded = QImage::fromData(restarts, "JPG");
    ASSERT_EQ(decoded.size(), QSize(columns * 8, rows * 8));
    // Pixel (4, 60) lies in block column 0 and pixel (155, 60) in column 19, one in each half.
    EXPECT_EQ(qGray(decoded.pixel(4, 60)), 40);
    EXPECT_EQ(qGray(decoded.pixel(155, 60)), 200);

    ASSERT_TRUE(writeFile(supplied() + QStringLiteral("a.jsm"), restarts));
    const TInstallResult result = install("a\n50 1 1 2 T\nD#\n");
    EXPECT_FALSE(result.Failed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(installed(), QStringList{QStringLiteral("a.jsm")});
    const TWritten w = readJigsaw(library() + QStringLiteral("a.jsm"));
    EXPECT_EQ(w.Header.PicWidth, columns * 8);
    EXPECT_EQ(w.Header.PicHeight, rows * 8);
    // The installed picture is the hand-written stream unchanged, restart markers included.
    EXPECT_EQ(w.Bytes.mid(w.Header.PicturePos), restarts);
}
