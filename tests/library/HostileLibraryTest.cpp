// The library under files it never wrote: windows and trays as large as a
// file says, and odd entries in the library folder (a FIFO named like a
// jigsaw, a link to a folder elsewhere, names that break the layout lines).
#include "LibraryFixture.h"

#include "common/LyingPictures.h"
#include "common/PeakMemory.h"

#include "core/Gui.h"
#include "core/MyBitmaps.h"
#include "engine/BoxLimits.h"
#include "engine/Boxes.h"
#include "library/LibraryEntries.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const QString bar = QString(QChar(layoutSeparator));

QString foldersIni()
{
    return UserDataFolder() + QLatin1String(foldersLayoutName);
}

QString nodesIni()
{
    return UserDataFolder() + QLatin1String(nodesLayoutName);
}

// A folder line of "Folders.ini" with the window's stored size.
QByteArray folderLine(const QString& name, int width, int height)
{
    return QStringList{
        name + '/', "1", "0.1", "0.1",    "0.05", "0.05", QString::number(width), QString::number(height),
        "3",        "4", "0",   QString()}
        .join(bar)
        .toUtf8();
}

class HostileLibrary : public LibraryDeskTest {
public:
    TJigFolder* folder(const QString& name) const { return JigFolders->FindFolderByName(name + '/'); }
    // The library read again from the disk (the old one writes its layout first).
    static void ReloadLibraryForTest()
    {
        FreeLibrary();
        JigFolders = std::make_unique<TJigFolders>();
    }
};

} // namespace

// Each case draws through a small clip that cuts the box, so the clipped
// drawing path runs; the peak memory it adds stays far below what the box's
// stored size would cost (16383 x 16383 x 4 bytes is 1 GB).
TEST_F(HostileLibrary, OversizedBoxesAndWindowsCostOnlyWhatTheyShow)
{
    const TRect clip = Bounds(120, 90, 300, 200);
    const int32_t mostWidth = deskWidth * storedBoxDesks;
    const int32_t mostHeight = deskHeight * storedBoxDesks;
    // A folder whose window "Folders.ini" makes side x side, read and drawn.
    const auto fromFoldersIni = [&](const QString& name, int side) {
        QDir().mkpath(root() + name);
        writeText(foldersIni(), folderLine(name, side, side));
        JigFolders = std::make_unique<TJigFolders>();
        library().LoadLayout();
        EXPECT_LE(folder(name)->Width, mostWidth);
        EXPECT_LE(folder(name)->Height, mostHeight);
        library().Paint(desk, clip);
    };
    struct TCase {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<TCase> cases{
        {"tray of 16383 x 16383 drawn through a clip",
         [&] {
             TBox tray(1, nullptr);
             tray.SetBoundsRect(Bounds(-40, -30, 16383, 16383));
             ASSERT_EQ(tray.Width, 16383);
             tray.Open = true;
             tray.Draw(desk, &clip, bmCopy);
         }},
        {"folder window of 20000 x 20000 read from Folders.ini", [&] { fromFoldersIni("Big", 20000); }},
        {"folder window of 65535 x 65535 read from Folders.ini", [&] { fromFoldersIni("Huge", 65535); }},
        {"folder window of 65535 x 65535 in memory drawn through a clip",
         [&] {
             QDir().mkpath(root() + "Wide");
             JigFolders = std::make_unique<TJigFolders>();
             TJigFolder* wide = folder("Wide");
             wide->OpenFolder(false);
             wide->SetBoundsRect(Bounds(-50, -50, 65535, 65535));
             library().Paint(desk, clip);
         }},
    };
    for (const TCase& c : cases) {
        const PeakMemoryRise memory;
        c.run();
        FreeLibrary();
        EXPECT_LT(memory.bytes(), HostileInputMemoryBytes) << c.name;
        RecordProperty(c.name, QStringLiteral("%1 MB").arg(memory.bytes() >> 20).toStdString());
    }
}

// A jigsaw whose stored thumbnail is a GIF of a few dozen bytes, its thin
// frame on a far larger screen: the thumbnail is refused at the size of the
// screen before it is decoded, at once and at little cost, and the box shows
// an unreadable jigsaw.
TEST_F(HostileLibrary, AThumbnailGifOnAScreenFarLargerThanItsFrameIsRefusedAtOnce)
{
    constexpr int64_t memoryBound = 64LL << 20; // decoding one costs 475 MB and more
    constexpr qint64 refusalBoundMs = 5000;     // and many seconds
    for (const LyingPictures::TLargeScreenGif& gif : LyingPictures::largeScreenGifs()) {
        SCOPED_TRACE(gif.name);
        FreeLibrary();
        JigFileSample::Sample sample = JigFileSample::makeSample(false);
        sample.header.Title.assign(QStringLiteral("Strip"));
        QByteArray bytes = JigFileSample::writeSample(sample);
        TJigHeader written{};
        std::memcpy(&written, bytes.constData(), sizeof written);
        // The GIF at the start of the thumbnail's section, the old thumbnail's bytes after it.
        ASSERT_LT(written.ThumbPos + gif.bytes.size(), written.PicturePos);
        bytes.replace(qsizetype{written.ThumbPos}, gif.bytes.size(), gif.bytes);
        writeBytes(QStringLiteral("strip.jsm"), bytes);
        JigFolders = std::make_unique<TJigFolders>();
        TJigNode* node = library().Root()->FindNodeByFileName(QStringLiteral("strip.jsm"));
        ASSERT_NE(node, nullptr);
        const int64_t readBefore = TJigNode::ThumbnailsRead;
        ResetPeakMemory();
        const PeakMemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        node->EnsureThumbnail();
        EXPECT_LT(clock.elapsed(), refusalBoundMs);
        EXPECT_LT(memory.bytes(), memoryBound);
        EXPECT_EQ(TJigNode::ThumbnailsRead, readBefore + 1);
        EXPECT_EQ(node->Title, QStringLiteral("strip.jsm")) << "the title of an unreadable jigsaw";
    }
}

TEST_F(HostileLibrary, StoredSidesAreClampedToAFewDesks)
{
    EXPECT_EQ(StoredBoxSide(300, boxMinWidthPixels, 1000), 300);
    EXPECT_EQ(StoredBoxSide(20, boxMinWidthPixels, 1000), boxMinWidthPixels);
    EXPECT_EQ(StoredBoxSide(65535, boxMinWidthPixels, 1000), 1000 * storedBoxDesks);
    // Before the desk is known a small one is assumed.
    EXPECT_EQ(StoredBoxSide(65535, boxMinWidthPixels, 0), smallestDeskSidePixels * storedBoxDesks);
}

// Entries of the library folder the game did not make: each is left out or
// kept harmless, and the library's own jigsaws and folders still come.
TEST_F(HostileLibrary, OddLibraryEntries)
{
    QTemporaryDir outside;
    struct TCase {
        const char* name;
        std::function<void()> make;
        std::function<void()> check;
    };
    const std::vector<TCase> cases{
        {"a FIFO named like a jigsaw is not listed (reading it would never end)",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "pipe.jsm").constData(), 0600), 0);
             ASSERT_TRUE(QFile::link(root() + "real.jsm", root() + "link to real.jsm"));
         },
         [&] {
             const TJigFolder* rootFolder = library().Root();
             EXPECT_EQ(rootFolder->FindNodeByFileName("pipe.jsm"), nullptr);
             EXPECT_NE(rootFolder->FindNodeByFileName("real.jsm"), nullptr);
             // A link to a jigsaw file is a jigsaw.
             EXPECT_NE(rootFolder->FindNodeByFileName("link to real.jsm"), nullptr);
             library().Paint(desk, desk.GetClientRect());
         }},
        {"a link to a folder outside the library is no library folder",
         [&] {
             QDir().mkpath(outside.filePath("Elsewhere"));
             ASSERT_TRUE(QFile::link(outside.filePath("Elsewhere"), root() + "Linked"));
             QDir().mkpath(root() + "Inner");
             ASSERT_TRUE(QFile::link(root() + "Inner", root() + "Alias"));
         },
         [&] {
             EXPECT_EQ(folder("Linked"), nullptr);
             EXPECT_NE(folder("Inner"), nullptr);
             EXPECT_NE(folder("Alias"), nullptr); // a link that stays inside is followed
             EXPECT_FALSE(IsInsideLibrary(QFileInfo(root() + "Linked")));
         }},
        {"a folder whose name begins with a dot is neither listed nor made by a rename",
         [&] { QDir().mkpath(root() + ".hidden"); },
         [&] {
             EXPECT_EQ(folder(".hidden"), nullptr);
             QDir().mkpath(root() + "Plain");
             ReloadLibraryForTest();
             EXPECT_FALSE(library().RenameFolder(folder("Plain"), ".Plain"));
             EXPECT_NE(folder("Plain"), nullptr);
             EXPECT_TRUE(QFileInfo::exists(root() + "Plain"));
         }},
        {"names with the layout separator or a line break keep no layout line and are never misread",
         [&] {
             QDir().mkpath(root() + "Birds");
             QDir().mkpath(root() + "x\nBirds");
             QDir().mkpath(root() + "a" + bar + "b");
         },
         [&] {
             ASSERT_NE(folder("x\nBirds"), nullptr);
             folder("x\nBirds")->SetBoundsRect(Bounds(10, 10, 777, 555));
             folder("a" + bar + "b")->SetBoundsRect(Bounds(10, 10, 777, 555));
             ASSERT_TRUE(library().SaveLayout());
             const QStringList lines =
                 QString::fromUtf8(readFile(foldersIni())).split('\n', Qt::SkipEmptyParts);
             EXPECT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
             EXPECT_TRUE(lines.value(0).startsWith("Birds/" + bar));
             EXPECT_FALSE(IsLayoutSafeName("x\nBirds"));
             EXPECT_FALSE(IsLayoutSafeName("a" + bar + "b"));
             EXPECT_FALSE(library().RenameFolder(folder("Birds"), "Bi" + bar + "rds"));
             EXPECT_FALSE(library().RenameFolder(folder("Birds"), "Bi\nrds"));
             // A line of the wrong shape is skipped, never read as another folder's.
             FreeLibrary();
             writeText(foldersIni(),
                       folderLine("Birds", 444, 333) + bar.toUtf8() + "extra\n" +
                           folderLine("Birds", 555, 444).replace("Birds/", "Birds/" + bar.toUtf8()));
             JigFolders = std::make_unique<TJigFolders>();
             library().LoadLayout();
             EXPECT_NE(folder("Birds")->Width, 444);
             EXPECT_NE(folder("Birds")->Width, 555);
         }},
        {"a jigsaw whose file name has a line break cannot take over another jigsaw's place",
         [&] { writeJigsaw("x\nreal.jsm", "Intruder"); },
         [&] {
             const auto node = [](const QString& name) {
                 return JigFolders->Root()->FindNodeByFileName(name);
             };
             ASSERT_NE(node("x\nreal.jsm"), nullptr);
             ASSERT_NE(node("real.jsm"), nullptr);
             node("real.jsm")->SetPosition(100, 120);
             node("x\nreal.jsm")->SetPosition(400, 300);
             ASSERT_TRUE(library().SaveLayout());
             const QStringList lines =
                 QString::fromUtf8(readFile(nodesIni())).split('\n', Qt::SkipEmptyParts);
             const auto own = std::count_if(lines.cbegin(), lines.cend(), [](const QString& line) {
                 return line.startsWith("real.jsm" + bar);
             });
             EXPECT_EQ(own, 1) << lines.join(" | ").toStdString();
             ReloadLibraryForTest();
             library().LoadLayout();
             ASSERT_NE(node("real.jsm"), nullptr);
             EXPECT_EQ(node("real.jsm")->Left, 100);
             EXPECT_EQ(node("real.jsm")->Top, 120);
         }},
    };
    for (const TCase& c : cases) {
        FreeLibrary();
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder());
        QFile::remove(foldersIni());
        QFile::remove(nodesIni());
        writeJigsaw(QStringLiteral("real.jsm"), QStringLiteral("Real"));
        c.make();
        const PeakMemoryRise memory;
        ReloadLibraryForTest();
        c.check();
        EXPECT_LT(memory.bytes(), HostileInputMemoryBytes) << c.name;
    }
}
