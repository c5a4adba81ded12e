/*
 * Carries the thread life cycle shared by the online services. Terminate and WakeUp set flags
 * under EventLock and notify EventSignal, on which WaitForWake and SleepUnlessTerminated wait.
 * Synchronize runs work on the main thread and blocks until it is done. StopAndWait keeps
 * processing the main thread's events while it waits, so a pass blocked in Synchronize can finish
 * and the thread can end.
 */
#include "online/OnlineThread.h"

#include "core/Mmtimer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>

#include <chrono>

namespace {
// Milliseconds one bounded wait at shutdown blocks before events are processed again.
constexpr int StopPollMs = 10;
// Day 0 of TodayDayNumber, so 31 December 1899 is day 1.
const QDate DayZero(1899, 12, 30);
} // namespace

int32_t TodayDayNumber()
{
    return static_cast<int32_t>(DayZero.daysTo(QDate::currentDate()));
}

TOnlineThread::TOnlineThread() = default;

TOnlineThread::~TOnlineThread()
{
    if (isRunning() && !StopAndWait())
        wait(); // never free a running thread
}

void TOnlineThread::Start()
{
    // A finished thread is never started again.
    if (isRunning() || isFinished())
        return;
    setStackSize(StackBytes);
    start(QThread::IdlePriority);
}

void TOnlineThread::Terminate()
{
    TerminatedFlag = true;
    if (Client)
        Client->abort();
    {
        std::lock_guard lock(EventLock);
        // Set under the lock, so a waiter cannot miss it between testing the flag and starting to
        // wait.
        WakeSignalled = true;
    }
    EventSignal.notify_all();
}

void TOnlineThread::WakeUp()
{
    {
        std::lock_guard lock(EventLock);
        WakeSignalled = true;
    }
    EventSignal.notify_all();
}

bool TOnlineThread::StopAndWait(int timeoutMs)
{
    Terminate();
    if (!isRunning())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    while (!wait(StopPollMs)) {
        // A pass may be waiting in a synchronised call: let it through.
        QCoreApplication::processEvents();
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

void TOnlineThread::WaitForWake()
{
    std::unique_lock lock(EventLock);
    EventSignal.wait(lock, [this] { return WakeSignalled || TerminatedFlag; });
    // Cleared here, so wake-ups that came before this pass count as one and the next wait blocks.
    WakeSignalled = false;
}

void TOnlineThread::SleepUnlessTerminated(int ms)
{
    if (ms <= 0)
        return;
    std::unique_lock lock(EventLock);
    // Only termination ends the sleep early; a WakeUp leaves its flag for the next WaitForWake.
    EventSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return TerminatedFlag.load(); });
}

void TOnlineThread::Synchronize(const std::function<void()>& fn)
{
    if (TerminatedFlag)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &fn] {
            // Tested again on the main thread, because Terminate may come while the call is
            // queued; when StopAndWait runs it through processEvents, fn is then skipped.
            if (!TerminatedFlag)
                fn();
        },
        Qt::BlockingQueuedConnection);
}

bool TOnlineThread::IsCheckDue(bool firstPass, int32_t mode, int32_t intervalDays, int32_t daysSinceCheck)
{
    switch (mode) {
    case 0:
        return false;
    case 1:
        return firstPass || daysSinceCheck >= 1;
    case 2:
        return intervalDays <= daysSinceCheck;
    default:
        return firstPass;
    }
}

int TOnlineThread::RemainingOfPass(uint64_t startTicks)
{
    const uint64_t elapsed = THRTimer::GetTicks() - startTicks;
    // With 300 ms gone this gives 700; after a second or more it gives 0.
    return elapsed >= static_cast<uint64_t>(MinPassMs) ? 0 : MinPassMs - static_cast<int>(elapsed);
}

void TOnlineThread::run()
{
    Execute();
}
