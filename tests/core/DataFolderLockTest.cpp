// One copy of the game per data folder, what an ended write leaves behind,
// and a file-size limit met during a save.
#include "core/DataFolderLock.h"
#include "core/SaveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

QString folderOf(const QTemporaryDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(DataFolderLock, ASecondCopyIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir dir;
    TDataFolderLock first(folderOf(dir));
    ASSERT_TRUE(first.Take());
    EXPECT_TRUE(first.Take()); // taking it again changes nothing
    TDataFolderLock second(folderOf(dir));
    EXPECT_FALSE(second.Take());
}

TEST(DataFolderLock, ALockLeftByACopyThatEndedIsTakenOver)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // A copy that takes the lock and is killed before it lets go.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(folder + QString::fromLatin1(TDataFolderLock::LockFileName));
        ::_exit(lock.tryLock(0) ? 0 : 1); // no destructor runs: the lock file stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(folder + QString::fromLatin1(TDataFolderLock::LockFileName)));
    TDataFolderLock next(folder);
    EXPECT_TRUE(next.Take());
}

// Only files that carry the game's temporary mark are its own: files the
// player named like a temporary copy stay.
TEST(DataFolderLock, StaleTemporaryCopiesOfTheGamesOwnFilesAreRemoved)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    const QString mark = QLatin1String(TemporaryFileMark);
    const QStringList stale{"Config.ini" + mark + "aB3xYz", "Jigsaws/Birds/gull.jsm" + mark + "Qw12Er",
                            "Jigsaws/gull.jss" + mark + "000000", "Version.txt" + mark + "zZzZzZ",
                            "Jigsaws/photo.jpg" + mark + "aB3xYz"};
    const QStringList kept{"Config.ini",
                           "Jigsaws/Birds/gull.jsm",
                           "Jigsaws/gull.jss",
                           "Config.ini.backup",
                           "Jigsaws/small.jsm.backup",
                           "notes.txt.before",
                           "Jigsaws/Garden.jsm.2024v1",
                           "Jigsaws/gull.jsm" + mark + "toolong7",
                           "Jigsaws/gull.jsm" + mark,
                           "Config.ini.too-large"};
    for (const QString& name : stale + kept)
        touch(folder + name);
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), stale.size());
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
}

// Without the signal ignored, a write past the limit ends the process with
// SIGXFSZ and no message; with it ignored, the write fails and is reported.
TEST(FileSizeSignal, AWritePastTheLimitFailsInsteadOfEndingTheGame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Game.jss"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        IgnoreFileSizeSignal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = WriteWholeFile(path, QByteArray(5000, 'g'));
        ::_exit(written ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}
