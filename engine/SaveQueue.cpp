/*
 * Runs write callbacks one at a time on a single worker thread and hands their results to finish
 * callbacks on the owner's thread, in the order they were added. The Jobs deque is guarded by Lock
 * and shared by both threads. The worker marks the oldest unstarted job, runs it unlocked, stores
 * its result, and posts a queued Finish to Receiver. Finish takes jobs only while the front one is
 * done.
 */
#include "engine/SaveQueue.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

namespace {

// How often a waiting owner lets its pump run.
constexpr std::chrono::milliseconds pumpInterval{5};

TJigResult runWrite(const TSaveQueue::TWrite& write)
{
    try {
        // An exception from a write becomes a failure result, so it never escapes from either
        // thread.
        return write();
    } catch (const std::exception& e) {
        return TJigResult::failure(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

TSaveQueue::TSaveQueue() : Receiver(std::make_unique<QObject>()) {}

TSaveQueue::~TSaveQueue()
{
    {
        const std::lock_guard guard(Lock);
        // Setting the flag under the lock means run cannot miss it between its check and its wait.
        Stopping = true;
    }
    Changed.notify_all();
    // The thread runs every write still queued before it ends.
    if (Worker.joinable())
        Worker.join();
}

void TSaveQueue::startThread()
{
    if (Worker.joinable())
        return;
    try {
        Worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Written on the owner's thread instead.
    }
}

void TSaveQueue::Add(TWrite write, TFinish finish)
{
    auto job = std::make_shared<TJob>();
    job->Write = std::move(write);
    job->Finish = std::move(finish);
    startThread();
    // With no thread, the write has already run here. The job is still queued, so Finish below
    // keeps the finish calls in order.
    if (!Worker.joinable()) {
        job->Result = runWrite(job->Write);
        job->Done = true;
    }
    {
        const std::lock_guard guard(Lock);
        Jobs.push_back(std::move(job));
    }
    Changed.notify_all();
    if (!Worker.joinable())
        Finish();
}

void TSaveQueue::run()
{
    std::unique_lock lock(Lock);
    for (;;) {
        const auto next =
            std::find_if(Jobs.begin(), Jobs.end(), [](const auto& job) { return !job->Started; });
        if (next == Jobs.end()) {
            // Stopping is honoured only once no unstarted job remains, so the destructor drains
            // the queue first.
            if (Stopping)
                return;
            Changed.wait(lock);
            continue;
        }
        const std::shared_ptr<TJob> job = *next;
        job->Started = true;
        // The lock is released during the write, so Add, Finish and Idle do not wait on the disk.
        lock.unlock();
        TJigResult result = runWrite(job->Write);
        lock.lock();
        job->Result = std::move(result);
        job->Done = true;
        Changed.notify_all();
        QMetaObject::invokeMethod(
            Receiver.get(), [this] { Finish(); }, Qt::QueuedConnection);
    }
}

void TSaveQueue::Finish()
{
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            const std::lock_guard guard(Lock);
            // Finishing stops at the first job not yet done, even if later jobs are done, which
            // keeps the finish calls in add order.
            if (Jobs.empty() || !Jobs.front()->Done)
                return;
            // The job is taken out before its callback runs with the lock released, so a nested
            // Finish or Add neither deadlocks nor finishes it twice.
            job = std::move(Jobs.front());
            Jobs.pop_front();
        }
        // A finish call may show a message whose event loop finishes the next job.
        if (job->Finish)
            job->Finish(job->Result);
    }
}

void TSaveQueue::Wait(const std::function<void()>& pump)
{
    for (;;) {
        Finish();
        {
            std::unique_lock lock(Lock);
            if (Jobs.empty())
                return;
            // The timed wait lets the pump run at least every few milliseconds while the front job
            // is still writing.
            if (!Jobs.front()->Done)
                Changed.wait_for(lock, pumpInterval);
        }
        if (pump)
            pump();
    }
}

bool TSaveQueue::Idle() const
{
    const std::lock_guard guard(Lock);
    return Jobs.empty();
}
