#include "core/SaveFiles.h"
#include "common/FileSizeLimit.h"
#include "core/UtilFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

// A replaced file keeps its permissions; a disk that holds another count of
// bytes than were written holds no whole file.
TEST(SaveFiles, AReplacementKeepsPermissionsAndChecksTheCount)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Folders.ini"));
    writeBytes(target, "old");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
    const QFileDevice::Permissions kept = QFile::permissions(target);
    ASSERT_TRUE(WriteWholeFile(target, "new"));
    EXPECT_EQ(QFile::permissions(target), kept);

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

} // namespace
