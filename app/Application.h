#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// What the application object tells the main window: an exception that
// reached the event loop, activation and deactivation of the application,
// a change of the hint under the pointer and a request for help.
struct TApplicationHooks {
    std::function<void(const QString& message)> OnException;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // The hint changed; Hint holds its long part.
    std::function<void()> OnHint;
    // Help for a context; callHelp tells whether the default help should run too.
    std::function<bool(int command, int data, bool& callHelp)> OnHelp;
    // The long hint of the control or menu item under the pointer.
    QString Hint;
};

TApplicationHooks& ApplicationHooks();

// The application's own part of dispatching an event, before the toolkit's:
// status tips become the hint, the help key asks for the help context of the
// control that has the focus. True when the event was used here.
bool HandleApplicationEvent(QObject* receiver, QEvent* event);
// Runs one dispatch so that no exception crosses the event loop: one that
// comes out goes to OnException (without a handler its message is shown) and
// the result is false.
bool GuardedDispatch(const std::function<bool()>& dispatch);
// Asks for the help page of a context, as the help key does: OnHelp decides.
bool ApplicationHelpContext(int helpContext);
// The plain exception message box.
void ShowException(const QString& message);

// True once the game is ending without anybody to ask (a signal, the event
// loop quitting before the window closed, the display gone): from then on
// every message box is answered at once with DismissingButton and its text
// goes to the log, and every dialog is cancelled without showing.
bool EndingWithoutQuestions();
void EndWithoutQuestions();
// Asks again (the real message boxes come back): for tests of the end.
void StopEndingWithoutQuestions();
// The answer for a message box nobody reads, the one that changes nothing:
// Cancel, else No, else OK ("Delete these jigsaws? OK/Cancel" is cancelled).
QMessageBox::StandardButton DismissingButton(QMessageBox::StandardButtons buttons);

// The end of the game that the system asks for. While one lives, SIGTERM (a
// shutdown, `kill`, a session manager giving up), SIGINT and SIGHUP (the
// terminal the game was started from) end the game the way closing its
// window does: the handler only writes the signal's number to a socket pair;
// on the main thread, in whatever event loop runs (a dialog's too), the game
// stops asking and leaves every event loop with SignalExitStatus; the
// program then closes its window.
// Signals that come together (a logout sends SIGTERM and SIGHUP at once) are
// one end; the same signal again ends the process at once. A signal the game
// was started to ignore (SIGHUP under nohup) stays ignored.
// The session's end (commitDataRequest) calls SaveNow, which must not ask.
// The display going away (the X server ended, a remote link dropped) is told
// by the toolkit's log just before the toolkit ends the process with exit():
// the game is saved with SaveWithoutDisplay, the data folder let go and the
// process ends with DisplayLostExitStatus, leaving nothing to static
// destruction. Any other exit() on the main thread while one lives frees the
// sounds and the lock and ends the process with its status there: nothing of
// the game is destroyed after the toolkit's parts.
// One lives at a time: the handler's state is the process's.
class TSystemEnd : public QObject {
    Q_OBJECT
public:
    // lockPath: the data folder's lock, removed when a second signal ends the
    // process at once.
    explicit TSystemEnd(const QString& lockPath);
    ~TSystemEnd() override;
    TSystemEnd(const TSystemEnd&) = delete;
    TSystemEnd& operator=(const TSystemEnd&) = delete;

    // The signal that ended the game; 0 while none has.
    static int Signal();
    // The status of a game a signal ended, as a shell reports it: 128 + the signal's number.
    static int SignalExitStatus(int signal);
    // The status of a game whose display went away (sysexits' "service unavailable").
    static constexpr int DisplayLostExitStatus = 69;
    // What the game logs when its display went away, before it ends.
    static QString DisplayLostMessage();

    // Saves the game in play and the settings, asking nothing.
    std::function<void()> SaveNow;
    // Stops the work that runs its own loop on the main thread (an
    // auto-solve), which would otherwise hold the end until it is done.
    std::function<void()> StopWork;
    // Saves the game in play and the settings once the display has gone:
    // no window may be touched. Runs on a thread of its own (no event loop
    // there) while the main thread waits.
    std::function<void()> SaveWithoutDisplay;
    // Frees what the game holds that must not outlive the toolkit (the
    // sounds) and lets go of the data folder; runs before the process ends
    // by exit() or by the display going away.
    std::function<void()> ReleaseBeforeExit;

private:
    // The process's exit handler and the toolkit's log, watched while one lives.
    static void atProcessExit(int status, void*);
    static void watchToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message);
    void watchSignals(const QString& lockPath);
    void readSignal();
    // The display has gone: saves, releases and ends the process.
    [[noreturn]] void loseDisplay();
    void saveOnAThreadOfItsOwn();
    void releaseBeforeExit();
    // Stopped before the socket pair it watches is closed.
    std::unique_ptr<QSocketNotifier> notifier;
};

// The application object: every event goes through GuardedDispatch and
// HandleApplicationEvent, and the application's activation reaches the hooks.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool active = false;
    void stateChanged(Qt::ApplicationState state);
};
