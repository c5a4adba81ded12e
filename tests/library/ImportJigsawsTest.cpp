// Finding jigsaws elsewhere on the disk and copying them into the library:
// the destination rule, trees that try to trick the search, and the copy.
#include "library/ImportJigsaws.h"
#include "common/FileSizeLimit.h"
#include "common/SpecialFiles.h"
#include "core/UtilFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct TDestinationCase {
    const char* relative;
    const char* destination;
};

class ImportTree : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/old/"); }
    QString library() const { return dir.path() + QStringLiteral("/library/"); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(root());
        QDir().mkpath(library());
    }
    QStringList destinations() const
    {
        TImportPlan plan;
        SearchImportJigsaws(root(), plan);
        QStringList result;
        for (const TImportCopy& copy : plan)
            result << copy.Source.mid(root().size()) + QStringLiteral(" => ") + copy.Destination;
        return result;
    }
};

} // namespace

// Each jigsaw's place: collections by their folder's name, everything else
// into "Imported jigsaws" with the folder name joined to the file name.
TEST(ImportDestination, FollowsTheFolderNameRule)
{
    const TDestinationCase cases[] = {
        {"Holiday Pics/beach.jsm", "Imported jigsaws/Holiday Picsbeach.jsm"},
        {"beach.jsm", "Imported jigsaws/beach.jsm"},
        {"Garden_05b/rose.jsm", "garden5/Garden_05b_rose.jsm"},
        {"x_1e/a.jsm", "x1/x_1e_a.jsm"},
        {"x_1f/a.jsm", "Imported jigsaws/x_1fa.jsm"},
        {"xmas_0/a.jsm", "xmas/xmas_0_a.jsm"},
        {"Cards Birthday/a.jsm", "cards/Cards Birthday_a.jsm"},
        {"Thanks_Mum/a.jsm", "thanksmum/Thanks_Mum_a.jsm"},
        {"deep/Garden_12c/a.jsm", "garden12/Garden_12c_a.jsm"},
        {"x_123a/a.jsm", "Imported jigsaws/x_123aa.jsm"},
        {"x_a1/a.jsm", "Imported jigsaws/x_a1a.jsm"},
    };
    for (const TDestinationCase& c : cases)
        EXPECT_EQ(ImportDestination(QString::fromUtf8(c.relative)).toStdString(), c.destination)
            << c.relative;
}

// The prefix rows are tried in order, each seeing what the rows before made.
TEST(ImportDestination, TriesThePrefixRowsInOrder)
{
    const TImportPrefixRow gardens[] = {{"garden_5", "Gardens"}};
    EXPECT_EQ(ImportDestination(QStringLiteral("Garden_05b/rose.jsm"), gardens),
              QStringLiteral("Gardens/Garden_05b_rose.jsm"));
    const TImportPrefixRow chained[] = {{"garden", "old"}, {"old_5", "Gardens"}, {"gardens", "never"}};
    EXPECT_EQ(ImportDestination(QStringLiteral("Garden_05b/rose.jsm"), chained),
              QStringLiteral("Gardens/Garden_05b_rose.jsm"));
    const TImportPrefixRow byName[] = {{"cards", "Greeting cards"}};
    EXPECT_EQ(ImportDestination(QStringLiteral("Cards Birthday/a.jsm"), byName),
              QStringLiteral("Greeting cards/Cards Birthday_a.jsm"));
    EXPECT_TRUE(ImportPrefixTable.empty());
}

// Only destinations that stay inside the library are given a path.
TEST(ImportDestination, KeepsTargetsInsideTheLibrary)
{
    const QString root = QStringLiteral("/data/Jigsaws/");
    EXPECT_EQ(ImportTargetPath(root, QStringLiteral("Imported jigsaws/a.jsm")),
              QStringLiteral("/data/Jigsaws/Imported jigsaws/a.jsm"));
    // "a/../b.jsm" stays inside, yet no ".." is taken at all.
    for (const char* bad :
         {"../a.jsm", "/etc/a.jsm", "a/../../b.jsm", "a/../b.jsm", "./a.jsm", "a//b.jsm", "", "a/.."})
        EXPECT_TRUE(ImportTargetPath(root, QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST_F(ImportTree, FindsNothingInAnEmptyTree)
{
    writeFile(root() + QStringLiteral("notes.txt"), "text");
    writeFile(root() + QStringLiteral("a/picture.jsm.bak"), "x");
    EXPECT_TRUE(destinations().isEmpty());
}

// Trees that could mislead the search: each case's tree gives exactly the
// plan shown, and the search ends.
TEST_F(ImportTree, PassesOverWhatCouldMisleadIt)
{
    writeFile(root() + QStringLiteral("top.jsm"), "j");
    // A folder named with the plan's separator keeps source and destination apart.
    writeFile(root() + QStringLiteral("x --> y/beach.jsm"), "j");
    // Dot-folders are not searched.
    writeFile(root() + QStringLiteral(".cache/hidden.jsm"), "j");
    // A link back up the tree, and a link to a folder outside, are not followed.
    writeFile(dir.path() + QStringLiteral("/outside/far.jsm"), "j");
    QDir().mkpath(root() + QStringLiteral("loop"));
    ASSERT_EQ(
        ::symlink(root().toUtf8().constData(), (root() + QStringLiteral("loop/back")).toUtf8().constData()),
        0);
    ASSERT_EQ(::symlink((dir.path() + QStringLiteral("/outside")).toUtf8().constData(),
                        (root() + QStringLiteral("elsewhere")).toUtf8().constData()),
              0);
    // A pipe named like a jigsaw is no file to copy.
    ASSERT_EQ(::mkfifo((root() + QStringLiteral("pipe.jsm")).toUtf8().constData(), 0600), 0);
    // A folder the search may not read is skipped; the rest goes on.
    writeFile(root() + QStringLiteral("locked/secret.jsm"), "j");
    ASSERT_EQ(::chmod((root() + QStringLiteral("locked")).toUtf8().constData(), 0), 0);
    // A collection name that would leave the destination without a folder.
    writeFile(root() + QStringLiteral("_0a/odd.jsm"), "j");
    // A folder name that is a jigsaw's name.
    writeFile(root() + QStringLiteral("folder.jsm/in.jsm"), "j");

    const QStringList found = destinations();
    ::chmod((root() + QStringLiteral("locked")).toUtf8().constData(), 0700);
    QStringList expected = {
        QStringLiteral("top.jsm => Imported jigsaws/top.jsm"),
        QStringLiteral("folder.jsm/in.jsm => Imported jigsaws/folder.jsmin.jsm"),
        QStringLiteral("x --> y/beach.jsm => Imported jigsaws/x --> ybeach.jsm"),
    };
    if (::geteuid() == 0) // the super-user reads every folder
        expected.insert(2, QStringLiteral("locked/secret.jsm => Imported jigsaws/lockedsecret.jsm"));
    EXPECT_EQ(found, expected);

    TImportPlan plan;
    SearchImportJigsaws(root(), plan);
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(plan.back().Source, root() + QStringLiteral("x --> y/beach.jsm"));
    EXPECT_TRUE(ImportPlanText(plan).endsWith(
        root() + QStringLiteral("x --> y/beach.jsm --> Imported jigsaws/x --> ybeach.jsm")));
}

// A jigsaw comes with its saved game when it has one; an old saved game of
// a replaced jigsaw never stays beside the new file.
TEST_F(ImportTree, CopiesJigsawsWithTheirSavedGames)
{
    writeFile(root() + QStringLiteral("a.jsm"), "jigsaw a");
    writeFile(root() + QStringLiteral("a.jss"), "game a");
    writeFile(root() + QStringLiteral("b.jsm"), "jigsaw b");
    const QString target = library() + QStringLiteral("Imported jigsaws/");
    QDir().mkpath(target);

    ImportJigsawFile(root() + QStringLiteral("a.jsm"), target + QStringLiteral("a.jsm"));
    EXPECT_EQ(readFile(target + QStringLiteral("a.jsm")), "jigsaw a");
    EXPECT_EQ(readFile(target + QStringLiteral("a.jss")), "game a");

    ImportJigsawFile(root() + QStringLiteral("b.jsm"), target + QStringLiteral("b.jsm"));
    EXPECT_EQ(readFile(target + QStringLiteral("b.jsm")), "jigsaw b");
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("b.jss")));

    // Replacing: the source's game replaces the old one, or the old one goes.
    writeFile(target + QStringLiteral("b.jss"), "old game b");
    writeFile(root() + QStringLiteral("a.jss"), "new game a");
    ImportJigsawFile(root() + QStringLiteral("a.jsm"), target + QStringLiteral("a.jsm"));
    EXPECT_EQ(readFile(target + QStringLiteral("a.jss")), "new game a");
    writeFile(root() + QStringLiteral("b.jsm"), "jigsaw b2");
    ImportJigsawFile(root() + QStringLiteral("b.jsm"), target + QStringLiteral("b.jsm"));
    EXPECT_EQ(readFile(target + QStringLiteral("b.jsm")), "jigsaw b2");
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("b.jss")));
    // Nothing but the jigsaws and games is left in the folder.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A saved game that cannot be read fails the import, and the replaced
// jigsaw's old game does not stay beside the new jigsaw.
TEST_F(ImportTree, DropsTheOldGameWhenTheNewOneCannotBeCopied)
{
    writeFile(root() + QStringLiteral("a.jsm"), "jigsaw a");
    // A file that opens but cannot be read from its start.
    ASSERT_EQ(::symlink("/proc/self/mem", (root() + QStringLiteral("a.jss")).toUtf8().constData()), 0);
    writeFile(library() + QStringLiteral("a.jsm"), "old jigsaw a");
    writeFile(library() + QStringLiteral("a.jss"), "old game a");
    EXPECT_THROW(ImportJigsawFile(root() + QStringLiteral("a.jsm"), library() + QStringLiteral("a.jsm")),
                 EFileError);
    EXPECT_EQ(readFile(library() + QStringLiteral("a.jsm")), "jigsaw a");
    EXPECT_FALSE(QFileInfo::exists(library() + QStringLiteral("a.jss")));
}

// A larger file than one piece of the stream arrives whole.
TEST_F(ImportTree, StreamsLargeFilesWhole)
{
    QByteArray big(1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    writeFile(root() + QStringLiteral("big.jsm"), big);
    CopyJigsawFile(root() + QStringLiteral("big.jsm"), library() + QStringLiteral("big.jsm"));
    EXPECT_EQ(readFile(library() + QStringLiteral("big.jsm")), big);
}

// Read and write errors reach the caller, and an existing jigsaw is never
// left half written or removed by a failed copy.
TEST_F(ImportTree, ReportsCopyErrors)
{
    const QString existing = library() + QStringLiteral("keep.jsm");
    writeFile(existing, "kept");
    EXPECT_THROW(CopyJigsawFile(root() + QStringLiteral("missing.jsm"), existing), EFileError);
    ASSERT_EQ(::mkfifo((root() + QStringLiteral("pipe.jsm")).toUtf8().constData(), 0600), 0);
    EXPECT_THROW(CopyJigsawFile(root() + QStringLiteral("pipe.jsm"), existing), EFileError);
    EXPECT_EQ(readFile(existing), "kept");

    writeFile(root() + QStringLiteral("a.jsm"), "a");
    EXPECT_THROW(
        CopyJigsawFile(root() + QStringLiteral("a.jsm"), library() + QStringLiteral("no folder/a.jsm")),
        EFileError);
    EXPECT_FALSE(QFileInfo::exists(library() + QStringLiteral("no folder")));
    try {
        CopyJigsawFile(root() + QStringLiteral("missing.jsm"), existing);
    } catch (const EFileError& error) {
        EXPECT_NE(QString::fromStdString(error.what()).indexOf(QStringLiteral("missing.jsm")), -1);
    }
}

// A source that reads on past the size it had when the copy began (one that
// grows, here a system file that says 0 bytes) is refused as unreadable at
// once: with room for a single byte on the disk, no write is even tried.
TEST_F(ImportTree, ASourceReadingPastItsSizeIsRefusedBeforeItIsWritten)
{
    const QString growing = QStringLiteral("/proc/self/status");
    const QFileInfo info(growing);
    if (!info.isFile() || info.size() != 0)
        GTEST_SKIP() << "no regular file that reads past its size";
    const QString target = library() + QStringLiteral("grown.jsm");
    QString error;
    {
        const FileSizeLimit full(1);
        ASSERT_TRUE(full.active());
        try {
            CopyJigsawFile(growing, target);
        } catch (const EFileError& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    EXPECT_EQ(error.toStdString(), QStringLiteral("Unable to read file \"%1\"").arg(growing).toStdString());
    EXPECT_TRUE(QDir(library()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A source that reads fewer bytes than the size it had when the copy began
// (one that shrank, here a system file that says 4096 bytes and holds a few)
// is no whole copy: "Unable to read file", and no file is left behind.
TEST_F(ImportTree, ASourceThatShrinksWhileCopiedIsRefusedAsUnreadable)
{
    const QString shrinking = QStringLiteral("/sys/devices/system/cpu/online");
    const QFileInfo info(shrinking);
    QFile probe(shrinking);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= info.size())
        GTEST_SKIP() << "no regular file that reads short of its size";
    const QString existing = library() + QStringLiteral("keep.jsm");
    writeFile(existing, "the player's own jigsaw");
    for (const QString& target : {existing, library() + QStringLiteral("fresh.jsm")}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        try {
            CopyJigsawFile(shrinking, target);
        } catch (const EFileError& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("Unable to read file \"%1\"").arg(shrinking).toStdString());
        EXPECT_EQ(QDir(library()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.jsm"});
        EXPECT_EQ(readFile(existing), "the player's own jigsaw");
    }
}

// A copy the disk cannot hold whole says "Unable to write file", leaves the
// jigsaw it would replace as it was and no file where there was none. The
// sizes are those of a jigsaw that arrived cut to whole 4 KB blocks.
TEST_F(ImportTree, ACopyTheDiskCannotHoldLeavesNoCutFile)
{
    constexpr qint64 jigsawBytes = 270336;
    constexpr rlim_t roomBytes = 266240;
    QByteArray jigsaw(jigsawBytes, '\0');
    for (qsizetype i = 0; i < jigsaw.size(); ++i)
        jigsaw[i] = char(i * 13 % 247);
    writeFile(root() + QStringLiteral("big.jsm"), jigsaw);
    const QString existing = library() + QStringLiteral("big.jsm");
    const QString fresh = library() + QStringLiteral("fresh.jsm");
    writeFile(existing, "the player's own jigsaw");
    for (const QString& target : {existing, fresh}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        {
            const FileSizeLimit full(roomBytes);
            ASSERT_TRUE(full.active());
            try {
                CopyJigsawFile(root() + QStringLiteral("big.jsm"), target);
            } catch (const EFileError& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write file"))) << error.toStdString();
        EXPECT_EQ(QDir(library()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.jsm"});
        EXPECT_EQ(readFile(existing), "the player's own jigsaw");
    }
    CopyJigsawFile(root() + QStringLiteral("big.jsm"), fresh);
    EXPECT_EQ(readFile(fresh), jigsaw);
}

// A copy into the library (a jigsaw moved to another folder) or an import
// that the writer refuses names the file with the writer's reason, and
// leaves what took its name as it was.
TEST_F(ImportTree, ACopyTheWriterRefusesSaysWhy)
{
    const QString source = root() + QStringLiteral("big.jsm");
    writeFile(source, "a jigsaw");
    const struct {
        const char* name;
        std::function<void(const QString& destination)> copy;
    } copies[] = {
        {"a copy in the library", [&](const QString& destination) { CopyFile(source, destination); }},
        {"an import", [&](const QString& destination) { CopyJigsawFile(source, destination); }},
    };
    const std::vector<TRefusedName> names = MakeRefusedNames(library() + QStringLiteral("taken"), "big.jsm");
    for (const auto& copy : copies) {
        for (const TRefusedName& name : names) {
            SCOPED_TRACE(std::string(copy.name) + ", " + name.kind);
            const auto before = EntryAt(name.path);
            QString error;
            try {
                copy.copy(name.path);
            } catch (const EFileError& e) {
                error = QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write file \"%1\". ").arg(name.path)))
                << error.toStdString();
            EXPECT_TRUE(error.contains(name.reason)) << error.toStdString();
            EXPECT_EQ(EntryAt(name.path), before);
        }
    }
}
