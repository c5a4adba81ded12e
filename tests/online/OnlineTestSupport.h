#pragma once

#include "online/MailBox.h"
#include "online/OnlineThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <functional>

// Records the notices the threads show, on the main thread.
class RecordingNotices : public TOnlineNotices {
public:
    struct Notice {
        QString Name;
        bool Visible = false;
        QString Hint;
    };
    void setNotice(const QString& buttonName, bool visible, const QString& hint) override
    {
        Shown.append({buttonName, visible, hint});
    }
    QList<Notice> Shown;
};

// Records what SetIdent stores.
class RecordingIdentityStore : public TMailBoxIdentityStore {
public:
    void StoreIdent(const TMailBoxIdentity& identity) override { Stored.append(identity); }
    QList<TMailBoxIdentity> Stored;
};

// How long a test waits for a thread's pass at the most: only a failing test
// waits this long, and a loaded machine may be slow.
inline constexpr int PassDeadlineMs = 30000;

// Processes the main thread's events until the condition holds or the time is
// up. Between looks it sleeps: the threads run at idle priority, and a main
// thread that never sleeps would starve them on a loaded machine.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = PassDeadlineMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets the main thread's events run for a while.
inline void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A fixed day number for the schedule tests.
inline constexpr int32_t TestToday = 46000;
