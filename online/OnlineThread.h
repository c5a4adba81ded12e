#pragma once

#include "online/HttpClient.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// What the background threads show on the main window: a notice button by
// its name, shown or hidden, with its hint. The main window implements it;
// tests install a recording one. Called on the main thread only.
class TOnlineNotices {
public:
    virtual ~TOnlineNotices() = default;
    virtual void setNotice(const QString& buttonName, bool visible, const QString& hint) = 0;
};

// Today's day number: whole days since 30 December 1899, local time.
int32_t TodayDayNumber();

// A background thread of the online services: created stopped, started once,
// woken for one more pass, stopped and joined at shutdown. Results reach the
// main window only through synchronised calls, which return at once once
// stopping has begun, so stopAndWait never waits for a thread that waits for
// the main thread.
class TOnlineThread : public QThread {
public:
    static constexpr int StackBytes = 4194304;
    // The shortest pass, so that a burst of wake-ups cannot make a thread
    // query a server more than about once a second.
    static constexpr int MinPassMs = 1000;
    // How long shutdown waits for a thread before giving up on it.
    static constexpr int StopWaitMs = 1500;

    TOnlineThread();
    ~TOnlineThread() override;

    // Starts the thread at idle priority with its stack (once).
    void Start();
    // Marks the thread terminated, stops its request in progress and wakes it.
    void Terminate();
    // One more pass.
    void WakeUp();
    bool Terminated() const { return TerminatedFlag; }
    // Terminate, then wait for the body to end while the main thread's events
    // are processed; false when it has not ended within the bound.
    bool StopAndWait(int timeoutMs = StopWaitMs);

    // Where the notices go (not owned; may be null). Set on the main thread.
    void SetNotices(TOnlineNotices* notices) { Notices = notices; }
    // The day-number clock; tests replace it.
    void SetToday(std::function<int32_t()> today) { Today = std::move(today); }

protected:
    virtual void Execute() = 0;
    // Waits for WakeUp or Terminate; the event resets itself.
    void WaitForWake();
    // Sleeps, returning early when the thread is terminated.
    void SleepUnlessTerminated(int ms);
    // Runs fn on the main thread and waits for it; does nothing once terminated.
    void Synchronize(const std::function<void()>& fn);
    int32_t TodayNumber() const { return Today(); }
    // The first-pass flag of a pass by the schedule: mode 0 never, 1 on the
    // first pass and once a day after, 2 when interval days or more have gone
    // by since the last check; another mode leaves the flag.
    static bool IsCheckDue(bool firstPass, int32_t mode, int32_t intervalDays, int32_t daysSinceCheck);
    // What is left of the shortest pass begun at startTicks, in milliseconds.
    static int RemainingOfPass(uint64_t startTicks);
    // The client of the thread's own requests, stopped by Terminate.
    THttpClient& ThreadClient() { return *Client; }
    // Sets the client the thread uses (called once, before Start).
    void SetThreadClient(std::unique_ptr<THttpClient> client) { Client = std::move(client); }

    TOnlineNotices* Notices = nullptr;

private:
    void run() final;

    std::unique_ptr<THttpClient> Client;
    std::function<int32_t()> Today = TodayDayNumber;
    std::atomic<bool> TerminatedFlag{false};
    std::mutex EventLock;
    std::condition_variable EventSignal;
    bool WakeSignalled = false;
};
