/*
 * Checks TIniFile against real files in a temporary folder owned by the fixture: reading a BOM and
 * CRLF file with case-insensitive names, rewriting it with order and foreign lines kept, parsing
 * numbers and booleans, flattening line breaks, deleting, restricting permissions, surviving
 * failed writes, batching writes, and setting oversized files aside. The fixture's helpers all
 * work on paths inside that folder, Config.ini by default.
 */
#include "core/IniFile.h"
#include "common/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Config.ini")) const { return dir.filePath(name); }

    void writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("Config.ini")) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray fileBytes(const QString& name = QStringLiteral("Config.ini")) const
    {
        QFile file(path(name));
        // A missing file reads as empty bytes, so comparisons fail instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    unsigned mode() const
    {
        struct stat info {};
        // Returns only the permission bits, or 0 if stat fails.
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(IniFileTest, KeepsTheOrderOfSectionsKeysAndForeignLines)
{
    // A BOM, CRLF endings, a blank line, a comment and a value with surrounding spaces.
    writeFile("\xEF\xBB\xBF[History]\r\nFile1=/a/b.jsm\r\n\r\n[Options]\r\n; a note\r\nSound=1\r\n"
              "Creator name= Ann \r\n[CustomColors]\r\nColorA=000000\r\n");
    TIniFile ini(path());
    // Section and key names match regardless of case.
    EXPECT_EQ(ini.ReadString("history", "FILE1", "x"), "/a/b.jsm");
    EXPECT_EQ(ini.ReadString("Options", "Creator name", "x"), " Ann ");
    EXPECT_EQ(ini.ReadString("Options", "Missing", "x"), "x");
    // Raw lines in file order, the comment included, although the comment is not a key.
    EXPECT_EQ(ini.ReadSectionValues("Options"), QStringList({"; a note", "Sound=1", "Creator name= Ann "}));
    EXPECT_FALSE(ini.ValueExists("Options", "; a note"));

    ASSERT_TRUE(ini.WriteString("options", "sound", "0"));
    ASSERT_TRUE(ini.WriteString("Picture Folders", "PicFolder1", "/p"));
    ASSERT_TRUE(ini.WriteString("History", "Title1", "Cat"));
    // Rewritten without the BOM and with LF endings, a blank line between sections, names keeping
    // the case they already had, a new key after its section's last line, and a new section at the
    // end.
    EXPECT_EQ(fileBytes(),
              QByteArray("[History]\nFile1=/a/b.jsm\nTitle1=Cat\n\n[Options]\n; a note\nSound=0\n"
                         "Creator name= Ann \n\n[CustomColors]\nColorA=000000\n\n"
                         "[Picture Folders]\nPicFolder1=/p\n"));
    EXPECT_EQ(TIniFile(path()).ReadSectionValues("History"), QStringList({"File1=/a/b.jsm", "Title1=Cat"}));
}

TEST_F(IniFileTest, NumbersAndBooleansReadAsTheRuntimeReadsThem)
{
    writeFile("[S]\nDec=-12\nHex=$1F\nBlank= 7 \nWord=abc\nHuge=99999999999\nEmpty=\n"
              "Zero=0\nZeroText=0abc\nOne=1\nYes=yes\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("S", "Dec", 5), -12);
    // "$1F" reads as hex 31. Spaces around 7 are ignored, while a word, an out-of-range number, an
    // empty value or a missing key each give the default.
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 5), 31);
    EXPECT_EQ(ini.ReadInteger("S", "Blank", 5), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Word", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "Huge", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "Empty", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 5), 5);
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    // "0abc" reads as false, and "yes" as true. An empty value gives the default.
    EXPECT_FALSE(ini.ReadBool("S", "ZeroText", true));
    EXPECT_TRUE(ini.ReadBool("S", "One", false));
    EXPECT_TRUE(ini.ReadBool("S", "Yes", false));
    EXPECT_TRUE(ini.ReadBool("S", "Empty", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

// A title from another player's jigsaw could otherwise write its own keys.
TEST_F(IniFileTest, ALineBreakInAValueCannotStartALine)
{
    TIniFile ini(path());
    ASSERT_TRUE(ini.WriteString("History", "Title1", "Cat\n[Options]\r\nBDOption=ZQwerlint"));
    const TIniFile back(path());
    // Each line break character becomes a space, so "\r\n" turns into two spaces.
    EXPECT_EQ(back.ReadString("History", "Title1", ""), "Cat [Options]  BDOption=ZQwerlint");
    EXPECT_FALSE(back.ValueExists("Options", "BDOption"));
}

TEST_F(IniFileTest, DeletingKeysAndSections)
{
    writeFile("[A]\nx=1\ny=2\n[B]\nz=3\n");
    TIniFile ini(path());
    ASSERT_TRUE(ini.DeleteKey("a", "X"));
    ASSERT_TRUE(ini.EraseSection("b"));
    EXPECT_EQ(fileBytes(), QByteArray("[A]\ny=2\n"));
}

TEST_F(IniFileTest, TheFileIsTheOwnersOnly)
{
    // Created by the first write.
    TIniFile ini(path());
    // Constructing the object does not create the file.
    EXPECT_FALSE(QFileInfo::exists(path()));
    ASSERT_TRUE(ini.WriteString("Options", "MBoxIdent", "00"));
    EXPECT_EQ(mode(), 0600u);

    // An existing file readable by others is narrowed at the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    ASSERT_TRUE(TIniFile(path()).WriteString("Options", "Sound", "1"));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFile)
{
    writeFile("[Options]\nSound=1\n");
    const QByteArray old = fileBytes();
    TIniFile ini(path());
    {
        // For this scope the write is expected to fail on the file size limit, leaving the old
        // file byte for byte.
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(ini.WriteString("Options", "Creator name", QString(200, QLatin1Char('x'))));
    }
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_EQ(fileBytes(), old);

    // A path that cannot be a file: nothing is written and the write says so.
    writeFile("not a folder", QStringLiteral("blocker"));
    // Its parent is a regular file, so Config.ini cannot be created there.
    TIniFile nowhere(path("blocker/Config.ini"));
    EXPECT_FALSE(nowhere.WriteBool("Options", "Sound", true));
    EXPECT_EQ(fileBytes(QStringLiteral("blocker")), QByteArray("not a folder"));

    // The next successful write takes everything held in memory.
    EXPECT_TRUE(ini.WriteString("Options", "Sound", "0"));
    EXPECT_TRUE(ini.LastError().isEmpty());
    // The rejected 200-character value stayed in memory and reaches the file with this write.
    EXPECT_EQ(TIniFile(path()).ReadString("Options", "Creator name", "").size(), 200);
}

TEST_F(IniFileTest, ABatchWritesTheFileOnceAtItsEnd)
{
    TIniFile ini(path());
    {
        TIniFile::TBatch batch(ini);
        ini.WriteInteger("Options", "Left", 10);
        {
            TIniFile::TBatch inner(ini);
            ini.WriteInteger("Options", "Top", 20);
        }
        // Neither the outer batch's writes nor the end of the inner batch has created the file.
        EXPECT_FALSE(QFileInfo::exists(path()));
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(fileBytes(), QByteArray("[Options]\nLeft=10\nTop=20\n"));
}

TEST_F(IniFileTest, AFileTooLargeToReadIsKeptAsideWholeAndNeverRewrittenFromAPart)
{
    QByteArray big = "[Options]\nSound=0\n[History]\nIdsRead=";
    big += QByteArray(TIniFile::MaxIniFileBytes, '7');
    big += "\n[Creator]\nCreator name=Ann\n";
    writeFile(big);
    {
        TIniFile ini(path());
        // The oversized file is renamed aside unread, so even its small first section gives
        // defaults.
        EXPECT_EQ(ini.KeptAsideAs(), path("Config.ini.too-large"));
        EXPECT_EQ(ini.ReadString("Options", "Sound", "default"), "default");
        ASSERT_TRUE(ini.WriteString("Options", "Sound", "1"));
    }
    // Every byte of the old file is kept, the new file holds only new settings.
    EXPECT_EQ(fileBytes("Config.ini.too-large"), big);
    EXPECT_EQ(fileBytes(), QByteArray("[Options]\nSound=1\n"));
    // The next start reads the new file and has nothing to tell.
    EXPECT_TRUE(TIniFile(path()).KeptAsideAs().isEmpty());

    // A second oversized file does not replace the first one kept aside.
    writeFile(big);
    // An existing .too-large file is kept, and the new one gets the -2 suffix.
    EXPECT_EQ(TIniFile(path()).KeptAsideAs(), path("Config.ini.too-large-2"));
    EXPECT_EQ(fileBytes("Config.ini.too-large").size(), big.size());
}
