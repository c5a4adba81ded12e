#pragma once

// Helpers of the window tests that run under a real window manager: the
// script tests/scripts/WindowManagerTest.sh starts Xvfb and openbox and runs
// the suites "UnderWindowManager*" (tests named DISABLED_*, so the offscreen
// runs leave them out) on the xcb platform. The window manager's view of a
// window is read with xprop, and windows are minimised and restored with
// xdotool, as a task bar does.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace WindowManager {

// How long the window manager may take to answer a request: far above what
// it takes, so a busy machine never reaches it.
inline constexpr int AnswerMs = 10000;

// Runs an X tool and returns what it printed; a tool that fails fails the test.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(AnswerMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << tool.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

inline QString idOf(WId window)
{
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

// Fails the test unless it runs on the xcb platform with a window manager
// that has taken the screen (so the tests never pass without one).
inline void expectWindowManager()
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "run by tests/scripts/WindowManagerTest.sh";
    ASSERT_TRUE(runTool(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id")))
        << "no window manager has taken the screen";
}

// Processes events until the condition holds or the time is up; the
// condition's last answer.
inline bool waitUntil(const std::function<bool()>& condition, int ms = AnswerMs)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Processes events for the whole time while the condition holds; false as
// soon as it does not.
inline bool holdsFor(const std::function<bool()>& condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (!condition())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return condition();
}

// The ICCCM state the window manager gives a window (WM_STATE).
enum class TWmState { Withdrawn, Normal, Iconic };

inline const char* name(TWmState state)
{
    switch (state) {
    case TWmState::Normal:
        return "Normal";
    case TWmState::Iconic:
        return "Iconic";
    default:
        return "Withdrawn";
    }
}

inline TWmState wmState(WId window)
{
    const QString out =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), idOf(window), QStringLiteral("WM_STATE")});
    if (out.contains(QStringLiteral("window state: Normal")))
        return TWmState::Normal;
    if (out.contains(QStringLiteral("window state: Iconic")))
        return TWmState::Iconic;
    return TWmState::Withdrawn;
}

inline TWmState wmState(const QWidget& window)
{
    return wmState(window.winId());
}

// The atoms of the window's _NET_WM_STATE, e.g. "_NET_WM_STATE_ABOVE".
inline QStringList netWmState(const QWidget& window)
{
    const QString out = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), idOf(window.winId()),
                                                          QStringLiteral("_NET_WM_STATE")});
    const qsizetype at = out.indexOf(QLatin1Char('='));
    if (at < 0)
        return {};
    QStringList atoms = out.mid(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& atom : atoms)
        atom = atom.trimmed();
    return atoms;
}

inline QList<WId> windowIdsOf(const QString& xpropOutput)
{
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : hex.globalMatch(xpropOutput))
        ids << WId(match.captured().toULongLong(nullptr, 16));
    return ids;
}

// The managed windows from the bottom of the stack to the top.
inline QList<WId> stacking()
{
    return windowIdsOf(runTool(QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

// The window the window manager has made active (0 for none).
inline WId activeWindow()
{
    const QList<WId> ids = windowIdsOf(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return ids.isEmpty() ? 0 : ids.front();
}

// True when upper lies above lower in the window manager's stack.
inline bool stackedAbove(const QWidget& upper, const QWidget& lower)
{
    const QList<WId> order = stacking();
    const qsizetype up = order.indexOf(upper.winId());
    const qsizetype down = order.indexOf(lower.winId());
    return up >= 0 && down >= 0 && up > down;
}

// The window it is transient for (WM_TRANSIENT_FOR; 0 for none).
inline WId transientFor(const QWidget& window)
{
    const QString out = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), idOf(window.winId()),
                                                          QStringLiteral("WM_TRANSIENT_FOR")});
    const QList<WId> ids = windowIdsOf(out.mid(out.indexOf(QLatin1Char('#')) + 1));
    return ids.isEmpty() ? 0 : ids.front();
}

// Where the X server has the window's client area, in screen coordinates.
inline QPoint placeOnScreen(const QWidget& window)
{
    const QString out = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), idOf(window.winId())});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)"));
    return {x.match(out).captured(1).toInt(), y.match(out).captured(1).toInt()};
}

// Where the window stays once the window manager has placed it.
inline QPoint settledPlace(const QWidget& window)
{
    constexpr int SettledMs = 300;
    QPoint place;
    waitUntil([&] {
        place = placeOnScreen(window);
        return holdsFor([&] { return placeOnScreen(window) == place; }, SettledMs);
    });
    return place;
}

// Presses a key as the player does: it goes to the window that has the input.
inline void pressKey(const QString& key)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

// Minimises the window as a task bar does (ICCCM WM_CHANGE_STATE).
inline void minimise(const QWidget& window)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), idOf(window.winId())});
}

// Restores it as a click on its task-bar entry does (_NET_ACTIVE_WINDOW).
inline void restore(const QWidget& window)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), idOf(window.winId())});
}

// The window has reached the state, as the window manager keeps it.
inline ::testing::AssertionResult reaches(const QWidget& window, TWmState state, int ms = AnswerMs)
{
    TWmState last = TWmState::Withdrawn;
    if (waitUntil([&] { return (last = wmState(window)) == state; }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << window.objectName().toStdString() << " stays " << name(last) << ", never " << name(state);
}

} // namespace WindowManager
