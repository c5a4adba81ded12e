#pragma once

// Entries that are no regular files where the game expects one (a named
// pipe, a device, a folder), and a watch on a pipe that such code must never open.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stop_token>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Opens the writing end of a named pipe without waiting and closes it:
// whether a reader had the pipe open (it then finds the pipe empty).
inline bool TouchPipeReader(const QByteArray& pipe)
{
    const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Frees the reader of a named pipe, waiting up to `wait` for one to open it:
// whether one did. Never blocks for longer, so code that never opens the
// pipe leaves no test hanging.
inline bool FreePipeReader(const QByteArray& pipe, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (TouchPipeReader(pipe))
            return true;
        if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Notices a reader that opens a named pipe while the watch runs: opening the
// pipe's writing end succeeds only while a reader has it open, and it frees a
// reader that would otherwise wait in its open for ever (the reader then
// finds the pipe empty). So a test of code that must never open the pipe
// fails instead of hanging.
class PipeReaderWatch {
public:
    explicit PipeReaderWatch(const QString& pipe)
        : watcher([this, path = QFile::encodeName(pipe)](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  if (TouchPipeReader(path))
                      opened = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    PipeReaderWatch(const PipeReaderWatch&) = delete;
    PipeReaderWatch& operator=(const PipeReaderWatch&) = delete;

    // Stops watching; whether a reader had the pipe open meanwhile.
    bool readerOpened()
    {
        watcher.request_stop();
        if (watcher.joinable())
            watcher.join();
        return opened;
    }

private:
    std::atomic<bool> opened{false};
    std::jthread watcher;
};

// Makes a zero device (as /dev/zero) at the path: a node of its own where
// the process may make one (as root), else a link to /dev/zero where the
// process cannot replace what is in /dev. False when neither is safe: code
// that wrongly replaced the device must never damage the system's.
inline bool MakeZeroDevice(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0600, ::makedev(1, 5)) == 0)
        return true;
    return ::access("/dev", W_OK) != 0 && QFile::link(QStringLiteral("/dev/zero"), path);
}

// Entries that are no files under the name of a file the game reads: a
// named pipe (the first), a device (a link to /dev/zero where none can be
// made) and a folder, each in a folder of its own below `root`.
struct TNotAFile {
    const char* kind;
    QString path;
};

inline std::vector<TNotAFile> MakeNotAFiles(const QString& root, const QString& name)
{
    const auto place = [&](const char* kind) {
        const QString folder = root + QStringLiteral("/") + QString::fromLatin1(kind);
        EXPECT_TRUE(QDir().mkpath(folder)) << kind;
        return folder + QStringLiteral("/") + name;
    };
    const QString pipe = place("pipe");
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = place("device");
    EXPECT_TRUE(MakeZeroDevice(device) || QFile::link(QStringLiteral("/dev/zero"), device));
    const QString folder = place("folder");
    EXPECT_TRUE(QDir().mkpath(folder));
    return {{"a named pipe", pipe}, {"a device", device}, {"a folder", folder}};
}

// Names a file writer must refuse, each with words of the reason its refusal
// gives: what MakeNotAFiles makes, and a name in a folder that was removed.
struct TRefusedName {
    const char* kind;
    QString path;
    QString reason;
};

inline std::vector<TRefusedName> MakeRefusedNames(const QString& root, const QString& name)
{
    std::vector<TRefusedName> names;
    for (const TNotAFile& entry : MakeNotAFiles(root, name))
        names.push_back(
            {entry.kind, entry.path,
             QStringLiteral("is %1, not a file; it is left as it was.").arg(QLatin1String(entry.kind))});
    const QString removed = root + QStringLiteral("/removed");
    EXPECT_TRUE(QDir().mkpath(removed) && QDir().rmdir(removed));
    names.push_back({"a name in a removed folder", removed + QStringLiteral("/") + name,
                     QStringLiteral("is not there (it was removed or renamed)")});
    return names;
}

// What stands at the path, a link not followed: its type and inode (zeros
// when nothing does), to tell that it was left as it was.
inline std::pair<mode_t, ino_t> EntryAt(const QString& path)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return {0, 0};
    return {entry.st_mode, entry.st_ino};
}
