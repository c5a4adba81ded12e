// The queue that writes saves on a thread of its own: writes in the order
// added, finish calls back on the owner's thread in that order, and nothing
// added is lost when the queue goes.
#include "engine/SaveQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Holds writes until opened.
class Latch {
public:
    void open()
    {
        {
            const std::lock_guard guard(lock);
            isOpen = true;
        }
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return isOpen; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool isOpen = false;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(SaveQueue, WritesAndFinishesInTheOrderAddedOnTheOwnersThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("game.jss"));
    Latch first;
    std::vector<int> finished;
    const std::thread::id owner = std::this_thread::get_id();
    bool finishedOnOwner = true;
    TSaveQueue queue;
    // The first write is slow and the second quick: the file ends with the second.
    queue.Add(
        [&] {
            first.wait();
            return writeFile(path, "first") ? TJigResult::success() : TJigResult::failure("first");
        },
        [&](const TJigResult&) {
            finished.push_back(1);
            finishedOnOwner = finishedOnOwner && std::this_thread::get_id() == owner;
        });
    queue.Add(
        [&] { return writeFile(path, "second") ? TJigResult::success() : TJigResult::failure("second"); },
        [&](const TJigResult&) {
            finished.push_back(2);
            finishedOnOwner = finishedOnOwner && std::this_thread::get_id() == owner;
        });
    EXPECT_FALSE(queue.Idle());
    queue.Finish();
    EXPECT_TRUE(finished.empty()) << "finished before its write ran";
    // Waiting pumps the owner's events while the first write is held, and
    // nothing finishes until it is let go.
    int pumps = 0;
    bool finishedWhileHeld = false;
    queue.Wait([&] {
        if (pumps < 3)
            finishedWhileHeld = finishedWhileHeld || !finished.empty();
        if (++pumps == 3)
            first.open();
    });
    EXPECT_GE(pumps, 3);
    EXPECT_FALSE(finishedWhileHeld) << "finished while the first write was held";
    EXPECT_EQ(finished, (std::vector<int>{1, 2}));
    EXPECT_TRUE(finishedOnOwner);
    EXPECT_TRUE(queue.Idle());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
}

// The game's event loop runs the finish calls once the writes are done, without a wait.
TEST(SaveQueue, TheEventLoopRunsTheFinishCalls)
{
    TSaveQueue queue;
    TJigResult seen = TJigResult::success();
    bool called = false;
    queue.Add([] { return TJigResult::failure(QStringLiteral("disk full")); },
              [&](const TJigResult& result) {
                  called = true;
                  seen = result;
              });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!called && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(called);
    EXPECT_FALSE(seen);
    EXPECT_EQ(seen.message(), QStringLiteral("disk full"));
}

// Closing the game while a save is written waits for it: the file is whole.
TEST(SaveQueue, GoingAwayWaitsForEveryWriteAdded)
{
    QTemporaryDir folder;
    const QByteArray contents(1 << 20, 'j');
    std::vector<QString> paths;
    for (int k = 0; k < 3; ++k)
        paths.push_back(folder.filePath(QStringLiteral("game%1.jss").arg(k)));
    {
        TSaveQueue queue;
        for (const QString& path : paths)
            queue.Add(
                [path, &contents] {
                    std::this_thread::sleep_for(30ms);
                    return writeFile(path, contents) ? TJigResult::success() : TJigResult::failure(path);
                },
                {});
    }
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(file.readAll() == contents) << path.toStdString();
    }
}
