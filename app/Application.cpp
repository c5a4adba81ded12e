#include "app/Application.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"

#include <QFile>
#include <QKeyEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStatusTipEvent>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The command of a help request for a context number.
constexpr int HelpCommandContext = 1;

void handleException(const QString& message)
{
    // Called from the guard: nothing may escape from here.
    try {
        if (ApplicationHooks().OnException)
            ApplicationHooks().OnException(message);
        else
            ShowException(message);
    } catch (...) {
    }
}

bool endingWithoutQuestions = false;

// What the signal handler may touch: plain values set before it is installed.
constexpr std::array EndSignals{SIGTERM, SIGINT, SIGHUP};
constexpr int WriteEnd = 0;
constexpr int ReadEnd = 1;
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t endSignal = 0;
// The lock file's path, for the end at once; empty when there is none.
constexpr std::size_t MaxLockPathBytes = 4096;
char lockPathBytes[MaxLockPathBytes] = {};

// The dispositions found before the handler went in, put back when it goes.
std::array<struct sigaction, EndSignals.size()> previousActions{};
std::array<bool, EndSignals.size()> handled{};

extern "C" void onEndSignal(int signal)
{
    if (endSignal != 0) {
        // Another signal of the same end (a logout sends SIGTERM and SIGHUP
        // together): the first one's end goes on.
        if (signal != endSignal)
            return;
        // The same signal again: the orderly end takes too long for whoever
        // sent it. The files the game writes are replaced whole, so what the
        // last save wrote stays as it was.
        if (lockPathBytes[0] != 0)
            ::unlink(lockPathBytes);
        ::_exit(TSystemEnd::SignalExitStatus(signal));
    }
    endSignal = signal;
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: a full socket cannot hold the handler; one byte is enough.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[WriteEnd], &number, 1);
    errno = savedErrno;
}

// A signal the game was started to ignore stays ignored (SIGHUP under nohup,
// SIGINT in the background of a shell without job control); SIGTERM is
// always handled, as the system's way to end the game in order.
bool keepsInheritedIgnore(int signal, const struct sigaction& inherited)
{
    return signal != SIGTERM && inherited.sa_handler == SIG_IGN;
}

void installEndSignalHandler()
{
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    // The end signals wait for each other's handler, so two that arrive
    // together are told apart from one sent twice.
    sigemptyset(&action.sa_mask);
    for (const int signal : EndSignals)
        sigaddset(&action.sa_mask, signal);
    // The main thread's calls go on after the handler: it only writes a byte.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < EndSignals.size(); ++i) {
        handled[i] = false;
        if (::sigaction(EndSignals[i], nullptr, &previousActions[i]) != 0 ||
            keepsInheritedIgnore(EndSignals[i], previousActions[i]))
            continue;
        handled[i] = ::sigaction(EndSignals[i], &action, nullptr) == 0;
    }
}

void restoreEndSignalHandlers()
{
    for (std::size_t i = 0; i < EndSignals.size(); ++i)
        if (handled[i])
            ::sigaction(EndSignals[i], &previousActions[i], nullptr);
    handled = {};
}

// The one that lives, for the exit handler and the log watcher.
TSystemEnd* liveSystemEnd = nullptr;
QtMessageHandler toolkitMessageHandler = nullptr;

// What the toolkit's X11 platform logs when its display connection broke,
// just before it ends the process with exit().
constexpr QLatin1StringView DisplayLostNotice("The X11 connection broke");

// How long the end waits for the save once the display has gone.
constexpr std::chrono::seconds DisplayLostSaveLimit(30);

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

TApplicationHooks& ApplicationHooks()
{
    static TApplicationHooks hooks;
    return hooks;
}

bool HandleApplicationEvent(QObject* receiver, QEvent* event)
{
    TApplicationHooks& hooks = ApplicationHooks();
    switch (event->type()) {
    case QEvent::StatusTip:
        hooks.Hint = static_cast<QStatusTipEvent*>(event)->tip();
        if (hooks.OnHint)
            hooks.OnHint();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(receiver);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
            return false;
        const int context = HelpContextOf(widget);
        if (context == 0)
            return false;
        ApplicationHelpContext(context);
        return true;
    }
    default:
        return false;
    }
}

bool GuardedDispatch(const std::function<bool()>& dispatch)
{
    try {
        return dispatch();
    } catch (const std::exception& e) {
        handleException(QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(QStringLiteral("Unknown exception"));
    }
    return false;
}

bool ApplicationHelpContext(int helpContext)
{
    bool callHelp = true;
    const TApplicationHooks& hooks = ApplicationHooks();
    return hooks.OnHelp ? hooks.OnHelp(HelpCommandContext, helpContext, callHelp) : false;
}

void ShowException(const QString& message)
{
    MessageDlg(message, QMessageBox::Critical, QMessageBox::Ok);
}

bool EndingWithoutQuestions()
{
    return endingWithoutQuestions;
}

void EndWithoutQuestions()
{
    if (endingWithoutQuestions)
        return;
    endingWithoutQuestions = true;
    SetMessageAnswerer([](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons buttons) {
        qWarning("%s", qUtf8Printable(text));
        return DismissingButton(buttons);
    });
}

void StopEndingWithoutQuestions()
{
    endingWithoutQuestions = false;
    SetMessageAnswerer({});
}

QMessageBox::StandardButton DismissingButton(QMessageBox::StandardButtons buttons)
{
    for (const QMessageBox::StandardButton dismiss : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(dismiss))
            return dismiss;
    return QMessageBox::NoButton;
}

TSystemEnd::TSystemEnd(const QString& lockPath)
{
    liveSystemEnd = this;
    toolkitMessageHandler = qInstallMessageHandler(watchToolkitMessage);
    // Registered after the toolkit and the game's globals are made, so it
    // runs before their destruction (on_exit: the handler sees the status).
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { ::on_exit(atProcessExit, nullptr); });
    watchSignals(lockPath);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The session is ending: the game is saved now, while it may still go on
    // (another program can cancel the logout).
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (SaveNow)
            SaveNow();
    });
    // The event loop ends before the window has closed (the session's end, a
    // quit from elsewhere): the window closes after it, and asks nothing.
    connect(app, &QCoreApplication::aboutToQuit, this, [] { EndWithoutQuestions(); });
}

void TSystemEnd::watchSignals(const QString& lockPath)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0 ||
        ::fcntl(signalPipe[WriteEnd], F_SETFL, O_NONBLOCK) != 0) {
        qWarning("No socket pair for the end signals: they end the game without saving (%s)",
                 std::strerror(errno));
        return;
    }
    const QByteArray path = QFile::encodeName(lockPath);
    if (static_cast<std::size_t>(path.size()) < MaxLockPathBytes)
        std::copy_n(path.constData(), path.size() + 1, lockPathBytes);
    notifier = std::make_unique<QSocketNotifier>(signalPipe[ReadEnd], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &TSystemEnd::readSignal);
    installEndSignalHandler();
}

TSystemEnd::~TSystemEnd()
{
    qInstallMessageHandler(toolkitMessageHandler);
    toolkitMessageHandler = nullptr;
    liveSystemEnd = nullptr;
    // The next one starts with no signal.
    endSignal = 0;
    if (!notifier)
        return;
    restoreEndSignalHandlers();
    notifier.reset();
    ::close(signalPipe[WriteEnd]);
    ::close(signalPipe[ReadEnd]);
    signalPipe[WriteEnd] = signalPipe[ReadEnd] = -1;
    lockPathBytes[0] = 0;
}

int TSystemEnd::Signal()
{
    return endSignal;
}

int TSystemEnd::SignalExitStatus(int signal)
{
    constexpr int SignalStatusBase = 128;
    return SignalStatusBase + signal;
}

QString TSystemEnd::DisplayLostMessage()
{
    return QStringLiteral("The display has gone: the game in play and the settings are saved; the game "
                          "ends with status %1.")
        .arg(DisplayLostExitStatus);
}

void TSystemEnd::watchToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message)
{
    if (toolkitMessageHandler)
        toolkitMessageHandler(type, context, message);
    if (liveSystemEnd && type == QtWarningMsg && message.startsWith(DisplayLostNotice) && onMainThread())
        liveSystemEnd->loseDisplay();
}

void TSystemEnd::loseDisplay()
{
    // The connection is dead: no window may be painted and nobody asked.
    EndWithoutQuestions();
    if (StopWork)
        StopWork();
    saveOnAThreadOfItsOwn();
    releaseBeforeExit();
    std::fprintf(stderr, "%s\n", qUtf8Printable(DisplayLostMessage()));
    std::fflush(nullptr);
    // Ends here rather than in the toolkit's exit(): nothing is left for the
    // exit handlers and the static destructors.
    std::_Exit(DisplayLostExitStatus);
}

void TSystemEnd::saveOnAThreadOfItsOwn()
{
    if (!SaveWithoutDisplay)
        return;
    // An event loop run on the main thread now (a wait for a save pumps
    // one) would find the dead connection, and the toolkit would end the
    // process in the middle of the save. A thread of its own has no loop
    // to run; the main thread waits for it, within a bound: a save that
    // waits for the main thread must not hold the end for ever (the files
    // are replaced whole, so one cut short leaves the last save as it was).
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> saved = finished->get_future();
    try {
        std::thread saver([this, finished] {
            try {
                SaveWithoutDisplay();
            } catch (...) {
            }
            finished->set_value();
        });
        if (saved.wait_for(DisplayLostSaveLimit) == std::future_status::ready)
            saver.join();
        else
            saver.detach();
    } catch (const std::system_error&) {
        // No thread to be had: saved here, come what may.
        SaveWithoutDisplay();
    }
}

void TSystemEnd::atProcessExit(int status, void*)
{
    if (!onMainThread() || !liveSystemEnd)
        return;
    // A library ended the process from inside the game (the toolkit does
    // when its display goes away): the game's objects still refer to each
    // other and to the toolkit's, so none is left to static destruction.
    liveSystemEnd->releaseBeforeExit();
    std::fflush(nullptr);
    std::_Exit(status);
}

void TSystemEnd::releaseBeforeExit()
{
    if (const std::function<void()> release = std::exchange(ReleaseBeforeExit, {}))
        release();
}

void TSystemEnd::readSignal()
{
    unsigned char number = 0;
    if (::read(signalPipe[ReadEnd], &number, 1) != 1)
        return;
    notifier->setEnabled(false);
    // Nobody is there to answer, and whatever runs now (a dialog, the
    // installer, a wait for a save) returns to the program's end, where the
    // window closes.
    EndWithoutQuestions();
    if (StopWork)
        StopWork();
    QCoreApplication::exit(SignalExitStatus(number));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    connect(this, &QGuiApplication::applicationStateChanged, this, &TApplication::stateChanged);
    setWindowIcon(ProgramIcon());
    // Ties the windows to the installed desktop entry (its name without ".desktop").
    setDesktopFileName(QStringLiteral("tessellora"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return GuardedDispatch(
        [&] { return HandleApplicationEvent(receiver, event) || QApplication::notify(receiver, event); });
}

void TApplication::stateChanged(Qt::ApplicationState state)
{
    const bool nowActive = state == Qt::ApplicationActive;
    if (nowActive == active)
        return;
    active = nowActive;
    const TApplicationHooks& hooks = ApplicationHooks();
    if (active && hooks.OnActivate)
        hooks.OnActivate();
    else if (!active && hooks.OnDeactivate)
        hooks.OnDeactivate();
}
