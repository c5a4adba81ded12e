#include "core/SaveFiles.h"
#include "common/FileSizeLimit.h"
#include "common/SpecialFiles.h"
#include "core/UtilFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every whole-file writer of the game, given something larger than the disk
// allows, fails and leaves the old file as it was; without the limit it
// writes the new contents.
TEST(SaveFiles, AWriteCutShortByAFullDiskLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString source = dir.filePath(QStringLiteral("source"));
    const QByteArray big(64 * 1024, 'n');
    writeBytes(source, big);
    QImage picture(200, 200, QImage::Format_RGB32);
    // Noise, so that the compressed picture stays larger than the limit.
    uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, seed >> 8);
        }

    struct Case {
        const char* writer;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"WriteWholeFile", [&] { return WriteWholeFile(target, big); }},
        {"WriteWholeFile by a writer",
         [&] {
             return WriteWholeFile(target,
                                   [&](QIODevice& device) { return device.write(big) == big.size(); });
         }},
        {"WriteTextLines", [&] { return WriteTextLines(target, QStringList(1000, QString(64, u'l'))); }},
        {"SaveImageFile", [&] { return SaveImageFile(picture, target, "PNG"); }},
        {"CopyFile",
         [&] {
             try {
                 return CopyFile(source, target);
             } catch (const std::exception&) {
                 return false;
             }
         }},
    };
    const QByteArray old = "the old contents";
    for (const Case& c : cases) {
        writeBytes(target, old);
        {
            const FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(c.write()) << c.writer;
        }
        EXPECT_EQ(fileBytes(target), old) << c.writer;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2)
            << c.writer << ": no temporary file is left";

        EXPECT_TRUE(c.write()) << c.writer;
        EXPECT_GT(fileBytes(target).size(), 4096) << c.writer;
    }
}

TEST(SaveFiles, AFailingWriterOrAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    writeBytes(target, "old");
    QString error;
    EXPECT_FALSE(WriteWholeFile(
        target, [](QIODevice& device) { return device.write("half") < 0; }, TFileAccess::Default, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(target), "old");

    ASSERT_TRUE(WriteWholeFile(target, "secret", TFileAccess::OwnerOnly));
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(fileBytes(target), "secret");
}

// The temporary file of a replacement carries the game's mark, even beside
// a file whose name leaves no room for it, and goes when the replacement
// ends without its commit.
TEST(SaveFiles, TheTemporaryFileCarriesTheMarkAndGoesWithoutACommit)
{
    QTemporaryDir dir;
    const QString longName = QString(250, u'\u00e9').left(120) + QStringLiteral(".jsm"); // 244 bytes
    for (const QString& name : {QStringLiteral("Config.ini"), longName}) {
        const QString target = dir.filePath(name);
        writeBytes(target, "old");
        {
            TFileReplacement file(target);
            ASSERT_TRUE(file.open()) << name.toStdString();
            ASSERT_TRUE(file.write("new", 3));
            const QStringList temporary = QDir(dir.path())
                                              .entryList(QDir::Files | QDir::Hidden)
                                              .filter(QLatin1String(TemporaryFileMark));
            ASSERT_EQ(temporary.size(), 1) << name.toStdString();
            EXPECT_TRUE(IsTemporaryFileName(temporary[0])) << temporary[0].toStdString();
            EXPECT_LE(temporary[0].toUtf8().size(), 255);
        }
        EXPECT_EQ(fileBytes(target), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << name.toStdString();

        TFileReplacement file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("ne", 2) && file.write("w", 1));
        EXPECT_FALSE(TFileReplacement(target).commit()) << "never opened";
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(fileBytes(target), "new");
        QFile::remove(target);
    }
}

// A replaced file keeps its permissions, but its owner can always read and
// write it (the game reads back what it saved); a disk that holds another
// count of bytes than were written holds no whole file.
TEST(SaveFiles, AReplacementKeepsPermissionsAndChecksTheCount)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Folders.ini"));
    const struct {
        mode_t before;
        mode_t after;
    } modes[] = {{0640, 0640}, {0000, 0600}, {0444, 0644}, {0207, 0607}, {0600, 0600}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::to_string(m.before));
        writeBytes(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), m.before), 0);
        ASSERT_TRUE(WriteWholeFile(target, "new"));
        struct stat written {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &written), 0);
        EXPECT_EQ(written.st_mode & 07777, m.after);
        EXPECT_EQ(fileBytes(target), "new");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    }

    TFileReplacement file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("newer", 5));
    const QStringList temporary =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QLatin1String(TemporaryFileMark));
    ASSERT_EQ(temporary.size(), 1);
    QFile behindItsBack(dir.filePath(temporary[0]));
    ASSERT_TRUE(behindItsBack.open(QIODevice::Append));
    ASSERT_EQ(behindItsBack.write("r", 1), 1);
    behindItsBack.close();
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The links the system follows from a name (Linux's limit): a chain of
// more is taken for a loop.
constexpr int systemLinkHops = 40;

// link1 -> link2 -> ... -> link<count> -> the file, all in the folder.
void makeLinkChain(const QDir& folder, int count, const QString& file)
{
    for (int i = 1; i <= count; ++i) {
        const QString next = i == count ? file : QStringLiteral("link%1").arg(i + 1);
        EXPECT_TRUE(QFile::link(next, folder.filePath(QStringLiteral("link%1").arg(i))));
    }
}

// What a folder holds, below its subfolders too (not below linked ones):
// what each entry is, where a link points, what a file holds.
std::map<std::string, std::string> folderEntries(const QString& folder)
{
    std::map<std::string, std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = QFile::encodeName(path);
        struct stat entry {};
        EXPECT_EQ(::lstat(name.constData(), &entry), 0) << name.constData();
        std::string& what = entries[QDir(folder).relativeFilePath(path).toStdString()];
        if (S_ISLNK(entry.st_mode)) {
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            target.truncate(std::max<ssize_t>(::readlink(name.constData(), target.data(), PATH_MAX), 0));
            what = "link to " + target.toStdString();
        } else if (S_ISREG(entry.st_mode)) {
            what = "file holding " + fileBytes(path).toStdString();
        } else {
            what = S_ISDIR(entry.st_mode)    ? "folder"
                   : S_ISFIFO(entry.st_mode) ? "pipe"
                   : S_ISCHR(entry.st_mode)  ? "device"
                                             : "other";
        }
    }
    return entries;
}

// A name written through links: the links stay as they were and the file at
// the end of the chain gets the bytes; what is no regular file at the end is
// refused and left as it was, with nothing else in its folder changed.
TEST(SaveFiles, LinksAreFollowedToARegularFileOrRefused)
{
    QTemporaryDir dir;
    const auto link = [](const QString& target, const QString& path) {
        EXPECT_TRUE(QFile::link(target, path)) << path.toStdString();
    };
    struct Case {
        const char* name;
        TFileAccess access;
        QString written;  // the name written, in the case's folder
        QString receiver; // the file that gets the bytes; empty when refused
        QString reason;   // in the refusal's message
        // Makes the entries; false when they cannot be made safely here.
        std::function<bool(const QDir&)> make;
    };
    const std::vector<Case> cases = {
        {"a linked Config.ini",
         TFileAccess::OwnerOnly,
         "data/Config.ini",
         "dotfiles/Config.ini",
         {},
         [&](const QDir& d) {
             EXPECT_TRUE(d.mkpath("data") && d.mkpath("dotfiles"));
             writeBytes(d.filePath("dotfiles/Config.ini"), "[Old]");
             link("../dotfiles/Config.ini", d.filePath("data/Config.ini"));
             return true;
         }},
        {"a linked saved game",
         TFileAccess::Default,
         "games/Sunset.jss",
         "elsewhere/Sunset.jss",
         {},
         [&](const QDir& d) {
             EXPECT_TRUE(d.mkpath("games") && d.mkpath("elsewhere"));
             writeBytes(d.filePath("elsewhere/Sunset.jss"), "old game");
             link(d.filePath("elsewhere/Sunset.jss"), d.filePath("games/Sunset.jss"));
             return true;
         }},
        {"a chain of two links",
         TFileAccess::Default,
         "first.jss",
         "real/game.jss",
         {},
         [&](const QDir& d) {
             EXPECT_TRUE(d.mkpath("real"));
             writeBytes(d.filePath("real/game.jss"), "old game");
             link("middle.jss", d.filePath("first.jss"));
             link(d.filePath("real/game.jss"), d.filePath("middle.jss"));
             return true;
         }},
        {"a new file", TFileAccess::Default, "new.jss", "new.jss", {}, [](const QDir&) { return true; }},
        {"a link to a named pipe",
         TFileAccess::Default,
         "game.jss",
         {},
         "a named pipe",
         [&](const QDir& d) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(d.filePath("pipe")).constData(), 0600), 0);
             link("pipe", d.filePath("game.jss"));
             return true;
         }},
        {"a link to a device",
         TFileAccess::OwnerOnly,
         "Config.ini",
         {},
         "a device",
         [&](const QDir& d) {
             if (!MakeZeroDevice(d.filePath("zero")))
                 return false;
             link("zero", d.filePath("Config.ini"));
             return true;
         }},
        {"a link to a folder",
         TFileAccess::Default,
         "game.jss",
         {},
         "a folder",
         [&](const QDir& d) {
             EXPECT_TRUE(d.mkpath("folder"));
             writeBytes(d.filePath("folder/kept"), "kept");
             link("folder", d.filePath("game.jss"));
             return true;
         }},
        {"a named pipe",
         TFileAccess::Default,
         "game.jss",
         {},
         "a named pipe",
         [&](const QDir& d) {
             return ::mkfifo(QFile::encodeName(d.filePath("game.jss")).constData(), 0600) == 0;
         }},
        // The file it named may be on a disk that is gone: the bytes would land on another.
        {"a link to nothing",
         TFileAccess::Default,
         "game.jss",
         {},
         "no file",
         [&](const QDir& d) {
             link(d.filePath("unplugged/game.jss"), d.filePath("game.jss"));
             return true;
         }},
        {"a loop of links",
         TFileAccess::Default,
         "a.jss",
         {},
         "never end",
         [&](const QDir& d) {
             link("b.jss", d.filePath("a.jss"));
             link("a.jss", d.filePath("b.jss"));
             return true;
         }},
        // As far as the system follows links, and no further.
        {"a chain of as many links as the system follows",
         TFileAccess::Default,
         "link1",
         "game.jss",
         {},
         [&](const QDir& d) {
             makeLinkChain(d, systemLinkHops, "game.jss");
             writeBytes(d.filePath("game.jss"), "old game");
             EXPECT_TRUE(QFile(d.filePath("link1")).open(QIODevice::ReadOnly)) << "the system follows them";
             return true;
         }},
        {"a chain of one link more than the system follows",
         TFileAccess::Default,
         "link1",
         {},
         "never end",
         [&](const QDir& d) {
             makeLinkChain(d, systemLinkHops + 1, "game.jss");
             writeBytes(d.filePath("game.jss"), "old game");
             EXPECT_EQ(::open(QFile::encodeName(d.filePath("link1")).constData(), O_RDONLY), -1);
             EXPECT_EQ(errno, ELOOP) << "the system refuses them";
             return true;
         }},
        {"a folder that was removed",
         TFileAccess::Default,
         "removed/game.jss",
         {},
         "is not there",
         [&](const QDir& d) { return d.mkpath("removed") && d.rmdir("removed"); }},
    };
    int folderNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(dir.filePath(QString::number(++folderNumber)));
        ASSERT_TRUE(folder.mkpath("."));
        if (!c.make(folder)) {
            // No device can be made here that a fault could not damage.
            RecordProperty(c.name, "not run: no device node could be made");
            continue;
        }
        std::map<std::string, std::string> expected = folderEntries(folder.path());
        QString error;
        const bool written = WriteWholeFile(folder.filePath(c.written), "new", c.access, &error);
        if (c.receiver.isEmpty()) {
            EXPECT_FALSE(written) << "refused";
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
            EXPECT_FALSE(error.contains(DiskFaultText())) << "the refusal blames the disk";
        } else {
            EXPECT_TRUE(written) << "written: " << error.toStdString();
            expected[c.receiver.toStdString()] = "file holding new";
        }
        EXPECT_EQ(folderEntries(folder.path()), expected) << "nothing else changed, no temporary file left";
        if (written && c.access == TFileAccess::OwnerOnly) {
            EXPECT_EQ(QFile::permissions(folder.filePath(c.receiver)),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                          QFileDevice::WriteUser);
        }
    }
}

// The temporary file's bytes are on the disk before it takes the file's
// name: a crash between the two never leaves the name with lost bytes. A
// sync that fails with an I/O error leaves the old file.
TEST(SaveFiles, TheTemporaryFileIsSyncedBeforeItsRename)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("game.jss"));
    writeBytes(target, "old");
    const auto openInode = [](int handle) {
        struct stat entry {};
        EXPECT_EQ(::fstat(handle, &entry), 0);
        return entry.st_ino;
    };
    const auto namedInode = [](const char* path) {
        struct stat entry {};
        EXPECT_EQ(::lstat(path, &entry), 0);
        return entry.st_ino;
    };
    std::vector<std::pair<std::string, ino_t>> steps;
    int syncError = 0;
    const TCommitCalls system = SystemCommitCalls();
    const TCommitCalls watched{[&](int handle) {
                                   steps.emplace_back("sync", openInode(handle));
                                   if (syncError == 0)
                                       return system.sync(handle);
                                   errno = syncError;
                                   return -1;
                               },
                               [&](const char* from, const char* to) {
                                   steps.emplace_back("rename", namedInode(from));
                                   return system.rename(from, to);
                               }};
    {
        TFileReplacement file(target, TFileAccess::Default, watched);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.commit());
    }
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].first, "sync");
    EXPECT_EQ(steps[1].first, "rename");
    EXPECT_EQ(steps[0].second, steps[1].second) << "the file synced is the file renamed";
    EXPECT_EQ(steps[1].second, namedInode(QFile::encodeName(target).constData()));
    EXPECT_EQ(fileBytes(target), "new");

    steps.clear();
    syncError = EIO;
    TFileReplacement file(target, TFileAccess::Default, watched);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("newer", 5));
    EXPECT_FALSE(file.commit());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].first, "sync");
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// What took the file's name while it was written, seen by the check just
// before the rename (the sync comes just before it): refused with the reason
// and left as it was; the temporary file goes.
TEST(SaveFiles, WhatTookTheNameAtTheSyncIsLeftAsItWas)
{
    struct Case {
        const char* name;
        const char* reason;
        std::function<void(const QByteArray& target)> swapIn;
        const char* left; // what is at the name after the save
    };
    const Case cases[] = {
        {"a named pipe", "a named pipe",
         [](const QByteArray& target) {
             EXPECT_EQ(::unlink(target.constData()), 0);
             EXPECT_EQ(::mkfifo(target.constData(), 0600), 0);
         },
         "pipe"},
        {"a link to another file", "a link",
         [](const QByteArray& target) {
             EXPECT_EQ(::unlink(target.constData()), 0);
             EXPECT_EQ(::symlink("other.jss", target.constData()), 0);
         },
         "link to other.jss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("game.jss"));
        writeBytes(target, "old");
        writeBytes(dir.filePath(QStringLiteral("other.jss")), "other");
        const TCommitCalls system = SystemCommitCalls();
        const TCommitCalls swapping{[&](int handle) {
                                        c.swapIn(QFile::encodeName(target));
                                        return system.sync(handle);
                                    },
                                    system.rename};
        TFileReplacement file(target, TFileAccess::Default, swapping);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
        QString error;
        EXPECT_FALSE(file.commit(&error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        const std::map<std::string, std::string> expected{{"game.jss", c.left},
                                                          {"other.jss", "file holding other"}};
        EXPECT_EQ(folderEntries(dir.path()), expected);
    }
}

// A replacement whose folder is renamed while it writes is refused, and its
// temporary file goes from the folder under its new name, both when the
// commit finds the folder gone and when the replacement ends without one.
TEST(SaveFiles, AFolderRenamedWhileItWritesKeepsNoTemporaryFile)
{
    const struct {
        const char* name;
        bool commit;
    } cases[] = {{"renamed at the sync", true}, {"renamed, then no commit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("games"));
        const QString renamed = dir.filePath(QStringLiteral("renamed"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/game.jss"), "old");
        const auto renameFolder = [&] { EXPECT_TRUE(QDir().rename(folder, renamed)); };
        const TCommitCalls system = SystemCommitCalls();
        const TCommitCalls renaming{[&](int handle) {
                                        renameFolder();
                                        return system.sync(handle);
                                    },
                                    system.rename};
        QString error;
        {
            TFileReplacement file(folder + QStringLiteral("/game.jss"), TFileAccess::Default, renaming);
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(file.write("new", 3));
            if (c.commit) {
                EXPECT_FALSE(file.commit(&error));
                EXPECT_TRUE(error.contains(QStringLiteral("is not there"))) << error.toStdString();
            } else {
                renameFolder();
            }
        }
        const std::map<std::string, std::string> expected{{"renamed", "folder"},
                                                          {"renamed/game.jss", "file holding old"}};
        EXPECT_EQ(folderEntries(dir.path()), expected);
    }
}

// A writable folder on another file system than the folder, or empty.
QString folderOnAnotherFileSystem(const QString& folder)
{
    struct stat here {};
    if (::stat(QFile::encodeName(folder).constData(), &here) != 0)
        return {};
    const QStringList candidates{QStringLiteral("/dev/shm"),
                                 QDir::tempPath(),
                                 QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp"),
                                 qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                 QDir::homePath()};
    for (const QString& candidate : candidates) {
        struct stat there {};
        if (!candidate.isEmpty() && ::stat(QFile::encodeName(candidate).constData(), &there) == 0 &&
            there.st_dev != here.st_dev && ::access(QFile::encodeName(candidate).constData(), W_OK) == 0)
            return candidate;
    }
    return {};
}

// A link to a file on another file system: the temporary file is made
// beside the file, where the rename can replace it; the link stays.
TEST(SaveFiles, ALinkToAFileOnAnotherFileSystemIsWritten)
{
    QTemporaryDir dir;
    const QString elsewhere = folderOnAnotherFileSystem(dir.path());
    if (elsewhere.isEmpty())
        GTEST_SKIP() << "no second writable file system here";
    QTemporaryDir other(elsewhere + QStringLiteral("/tessellora-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString file = other.filePath(QStringLiteral("game.jss"));
    writeBytes(file, "old game");
    const QString link = dir.filePath(QStringLiteral("game.jss"));
    ASSERT_TRUE(QFile::link(file, link));
    QString error;
    ASSERT_TRUE(WriteWholeFile(link, "new", TFileAccess::Default, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(file), "new");
    EXPECT_EQ(folderEntries(dir.path()),
              (std::map<std::string, std::string>{{"game.jss", "link to " + file.toStdString()}}));
    EXPECT_EQ(folderEntries(other.path()),
              (std::map<std::string, std::string>{{"game.jss", "file holding new"}}));
}

} // namespace
