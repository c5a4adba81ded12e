/*
 * Tests the file and folder helpers of core/Util.h against real files: unique names, recursive
 * search, copying, emptiness, name rules, the program's folders and screen capture. Most tests
 * derive from FileTree, which gives each test a fresh temporary folder, lays out the files it
 * needs with makeFile and makeFolder, and compares found paths relative to that folder. The folder
 * and capture tests use the data folder that TestEnvironment provides instead, and the capture
 * tests remove what they leave there.
 */
#include "common/TestEnvironment.h"
#include "core/Util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A temporary folder with helpers to lay out files and folders in it.
class FileTree : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, so no test sees another's files.
    QTemporaryDir temp;

    // The trailing slash lets a relative path be appended directly and lets relative() cut the
    // root off by length.
    QString root() const { return temp.path() + u'/'; }

    // Missing parent folders are made first, so a path like "sub/deeper/d.jsm" needs no
    // makeFolder; a failed open ends only this helper, since a gtest fatal assertion returns from
    // the function it is in.
    void makeFile(const QString& relative, const QByteArray& contents = "x")
    {
        const QString path = root() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    void makeFolder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(root() + relative)); }

    // The found paths relative to the root, in the order found.
    QStringList relative(const QStringList& found) const
    {
        QStringList result;
        for (const QString& path : found)
            result << path.mid(root().size());
        return result;
    }
};

} // namespace

using UniqueNames = FileTree;

TEST_F(UniqueNames, FileNameTakesFirstFreeNumberBeforeExtension)
{
    // With "x.jsm" and "x 1.jsm" taken the number goes up to 2; a name nothing uses comes back
    // unchanged.
    makeFile("x.jsm");
    makeFile("x 1.jsm");
    EXPECT_EQ(UniqueFileName(root() + "x.jsm"), root() + "x 2.jsm");
    EXPECT_EQ(UniqueFileName(root() + "free.jsm"), root() + "free.jsm");
}

TEST_F(UniqueNames, ExtensionIsTakenFromTheFileNameOnly)
{
    // The dot in the folder "my.folder" is no extension, and only the last dot of "archive.tar.gz"
    // splits it, so the number lands before ".gz".
    makeFile("my.folder/notes");
    makeFile("archive.tar.gz");
    EXPECT_EQ(UniqueFileName(root() + "my.folder/notes"), root() + "my.folder/notes 1");
    EXPECT_EQ(UniqueFileName(root() + "archive.tar.gz"), root() + "archive.tar 1.gz");
}

TEST_F(UniqueNames, AnyEntryMakesANameTaken)
{
    // A folder blocks a file name and a file blocks a folder name: "untitled folder" and "untitled
    // folder 1" are both taken, leaving 2.
    makeFolder("picture.jpg");
    makeFile("untitled folder");
    makeFolder("untitled folder 1");
    EXPECT_EQ(UniqueFileName(root() + "picture.jpg"), root() + "picture 1.jpg");
    EXPECT_EQ(UniqueFolderName(root() + "untitled folder"), root() + "untitled folder 2");
    EXPECT_EQ(UniqueFolderName(root() + "new"), root() + "new");
}

using FindFiles = FileTree;

TEST_F(FindFiles, ListsEveryMatchFoldersFirstLevelBeforeSubfolders)
{
    // "A.JSM" shows the pattern ignores case, "box.jsm" that a matching folder is both listed and
    // searched, and ".hidden" that hidden folders are not entered.
    makeFile("b.jsm");
    makeFile("A.JSM");
    makeFile("notes.txt");
    makeFolder("box.jsm");
    makeFile("box.jsm/inner.jsm");
    makeFile("sub/c.jsm");
    makeFile("sub/deeper/d.jsm");
    makeFile(".hidden/e.jsm");
    QStringList found;
    EXPECT_TRUE(FindFilesRecursive(root(), "*.jsm", found, false));
    // Names in one folder sort without regard to case (A, b, box), and a folder's own matches come
    // before any match inside its subfolders.
    const QStringList expected{"A.JSM",     "b.jsm",           "box.jsm", "box.jsm/inner.jsm",
                               "sub/c.jsm", "sub/deeper/d.jsm"};
    EXPECT_EQ(relative(found), expected);
}

TEST_F(FindFiles, StopsAfterTheFirstFolderWithAMatch)
{
    makeFile("top.jsm");
    makeFile("second.jsm");
    makeFile("sub/c.jsm");
    QStringList found;
    // With the stop flag set the search ends after the first folder that has a match, returns
    // false and never reaches sub/c.jsm.
    EXPECT_FALSE(FindFilesRecursive(root(), "*.jsm", found, true));
    EXPECT_EQ(relative(found), QStringList({"second.jsm", "top.jsm"}));

    found.clear();
    EXPECT_FALSE(FindFilesRecursive(root() + "sub/", "*.jsm", found, true));
    EXPECT_EQ(found.size(), 1);
}

TEST_F(FindFiles, StopFlagReachesEnclosingFolders)
{
    makeFile("a/one.jsm");
    makeFile("a/deep/two.jsm");
    makeFile("b/three.jsm");
    QStringList found;
    // The root has no match, so the search enters "a", finds one.jsm and then neither enters
    // "a/deep" nor goes on to "b".
    EXPECT_FALSE(FindFilesRecursive(root(), "*.jsm", found, true));
    EXPECT_EQ(relative(found), QStringList({"a/one.jsm"}));
}

TEST_F(FindFiles, LinkedFoldersAreNotFollowed)
{
    makeFile("sub/c.jsm");
    // The link leads back to the root, so following it would find sub/c.jsm again through sub/loop
    // without end; the expected list holds it once.
    ASSERT_TRUE(QFile::link(root(), root() + "sub/loop"));
    QStringList found;
    EXPECT_TRUE(FindFilesRecursive(root(), "*.jsm", found, false));
    EXPECT_EQ(relative(found), QStringList({"sub/c.jsm"}));
}

TEST_F(FindFiles, MissingFolderFindsNothing)
{
    QStringList found;
    // A missing folder is no error: the search reports it was not stopped and adds nothing.
    EXPECT_TRUE(FindFilesRecursive(root() + "missing/", "*.jsm", found, false));
    EXPECT_TRUE(found.isEmpty());
}

using CopyFiles = FileTree;

TEST_F(CopyFiles, CopiesTheWholeFile)
{
    // 300000 bytes of changing values, so a copy that is short, padded or reordered differs from
    // the source.
    QByteArray contents(300000, '\0');
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7);
    makeFile("source.jsm", contents);
    EXPECT_TRUE(CopyFile(root() + "source.jsm", root() + "copy.jsm"));
    QFile copy(root() + "copy.jsm");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), contents);
}

TEST_F(CopyFiles, ReadAndWriteFailuresRaiseNamingTheFile)
{
    makeFile("source.jsm");
    try {
        CopyFile(root() + "missing.jsm", root() + "copy.jsm");
        FAIL() << "no error for a missing source";
    } catch (const EFileError& e) {
        EXPECT_NE(QString::fromStdString(e.what()).indexOf("missing.jsm"), -1);
    }
    // Neither failed copy may leave copy.jsm in the root.
    EXPECT_THROW(CopyFile(root() + "source.jsm", root() + "no/such/folder/copy.jsm"), EFileError);
    EXPECT_FALSE(QFileInfo::exists(root() + "copy.jsm"));
}

using EmptyFolders = FileTree;

TEST_F(EmptyFolders, OnlyAnExistingFolderWithoutEntriesIsEmpty)
{
    makeFolder("empty");
    makeFile("hidden/.DS_Store");
    makeFolder("withFolder/inner");
    makeFile("aFile");
    EXPECT_TRUE(IsFolderEmpty(root() + "empty"));
    EXPECT_TRUE(IsFolderEmpty(root() + "empty/"));
    // A hidden file alone makes a folder non-empty; a trailing slash changes nothing, and a
    // missing path or a plain file is never empty.
    EXPECT_FALSE(IsFolderEmpty(root() + "hidden"));
    EXPECT_FALSE(IsFolderEmpty(root() + "withFolder"));
    EXPECT_FALSE(IsFolderEmpty(root() + "missing"));
    EXPECT_FALSE(IsFolderEmpty(root() + "aFile"));
}

TEST(IsValidName, RefusesEmptySeparatorsAndDotNames)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"", false},       {"a/b", false}, {"a:b", false},    {".", false},  {"..", false},
                 {"Holiday", true}, {"...", true},  {".hidden", true}, {"a b", true}, {"Ä-Ö", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(Folders, DataFolderIsTheTestFolder)
{
    const QString data = UserDataFolder();
    // The data folder is the one TestEnvironment set up, with a trailing slash, and the jigsaw
    // folder lies directly inside it.
    EXPECT_EQ(data, TestEnvironment::dataFolder() + u'/');
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(JigsawsFolder(), data + "Jigsaws/");
}

TEST(Folders, ProgramFolderHoldsTheResources)
{
    const QString folder = ProgramFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(folder + "Pieces").isDir());
}

TEST(CaptureScreen, ReplacesAnEarlierCapture)
{
    const QString path = UserDataFolder() + "Capture.png";
    QImage earlier(4, 4, QImage::Format_ARGB32);
    earlier.fill(Qt::red);
    // An older, smaller picture sits where the capture goes, so the size of the saved file shows
    // it was replaced.
    ASSERT_TRUE(earlier.save(path));
    QImage bitmap;
    ASSERT_TRUE(CaptureScreen(bitmap));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The capture is in device pixels: the primary screen's geometry times its device pixel ratio.
    EXPECT_EQ(bitmap.size(), screen->geometry().size() * screen->devicePixelRatio());
    EXPECT_EQ(QImage(path).size(), bitmap.size());
    QFile::remove(path);
}

TEST(CaptureScreen, FailedCaptureLoadsNothing)
{
    // A folder in the capture's place can be neither removed nor written.
    const QString path = UserDataFolder() + "Capture.png";
    ASSERT_TRUE(QDir().mkpath(path + "/blocker"));
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    EXPECT_FALSE(CaptureScreen(bitmap));
    // On failure the bitmap passed in keeps its earlier 2 x 2 contents.
    EXPECT_EQ(bitmap.size(), QSize(2, 2));
    // Removing the folder with its blocker frees the capture path for later tests.
    QDir(path).removeRecursively();
}
