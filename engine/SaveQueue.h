#pragma once

#include "engine/JigResult.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Files written on a thread of their own, one after another in the order
// they were added, so that two writes of one file never race and the player
// goes on while the disk works. Each write's finish call runs afterwards on
// the thread that owns the queue, in the same order: from a queued call of
// its event loop, or from Finish() and Wait(). The destructor waits for
// every write added: nothing is lost when the game closes.
class TSaveQueue {
public:
    // Runs on the queue's thread; it must touch nothing the owner changes.
    using TWrite = std::function<TJigResult()>;
    // Runs on the owner's thread with the write's result.
    using TFinish = std::function<void(const TJigResult&)>;

    TSaveQueue();
    ~TSaveQueue();
    TSaveQueue(const TSaveQueue&) = delete;
    TSaveQueue& operator=(const TSaveQueue&) = delete;

    // Queues the write; the write runs on this thread instead when no
    // thread can be started.
    void Add(TWrite write, TFinish finish);
    // Runs the finish calls of the writes done so far, in order.
    void Finish();
    // Waits for every write added and runs their finish calls; pump, when
    // given, runs every few milliseconds meanwhile.
    void Wait(const std::function<void()>& pump = {});
    // No write is waiting to run or to be finished.
    bool Idle() const;

private:
    struct TJob {
        TWrite Write;
        TFinish Finish;
        TJigResult Result = TJigResult::success();
        bool Started = false;
        bool Done = false;
    };
    void run();
    void startThread();

    mutable std::mutex Lock;
    std::condition_variable Changed;
    // Every job not yet finished, oldest first; the thread runs them in turn.
    std::deque<std::shared_ptr<TJob>> Jobs;
    bool Stopping = false;
    std::thread Worker;
    // Lives on the owner's thread: the queued calls that run finish calls go to it.
    std::unique_ptr<QObject> Receiver;
};
