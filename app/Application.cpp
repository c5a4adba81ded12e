#include "app/Application.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"

#include <QFile>
#include <QKeyEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStatusTipEvent>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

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

extern "C" void onEndSignal(int signal)
{
    // A second signal: the first one's orderly end takes too long for whoever sent it.
    if (endSignal != 0) {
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

void setEndSignalHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The main thread's calls go on after the handler: it only writes a byte.
    action.sa_flags = SA_RESTART;
    for (const int signal : EndSignals)
        ::sigaction(signal, &action, nullptr);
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
    for (const QMessageBox::StandardButton dismiss : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No})
        if (buttons.testFlag(dismiss))
            return dismiss;
    return QMessageBox::NoButton;
}

TSystemEnd::TSystemEnd(const QString& lockPath)
{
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
    setEndSignalHandler(onEndSignal);
}

TSystemEnd::~TSystemEnd()
{
    if (!notifier)
        return;
    setEndSignalHandler(SIG_DFL);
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
