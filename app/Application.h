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
// loop quitting before the window closed): from then on every message box
// is answered at once (OK, else Cancel, else No) and its text goes to the log.
bool EndingWithoutQuestions();
void EndWithoutQuestions();
// Asks again (the real message boxes come back): for tests of the end.
void StopEndingWithoutQuestions();
// The button that dismisses a message box nobody reads: OK, else Cancel, else No.
QMessageBox::StandardButton DismissingButton(QMessageBox::StandardButtons buttons);

// The end of the game that the system asks for. While one lives, SIGTERM (a
// shutdown, `kill`, a session manager giving up), SIGINT and SIGHUP (the
// terminal the game was started from) end the game the way closing its
// window does: the handler only writes the signal's number to a socket pair;
// on the main thread, in whatever event loop runs (a dialog's too), the game
// stops asking and leaves every event loop with SignalExitStatus; the
// program then closes its window. A second signal ends the process at once.
// The session's end (commitDataRequest) calls SaveNow, which must not ask.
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

    // Saves the game in play and the settings, asking nothing.
    std::function<void()> SaveNow;
    // Stops the work that runs its own loop on the main thread (an
    // auto-solve), which would otherwise hold the end until it is done.
    std::function<void()> StopWork;

private:
    void watchSignals(const QString& lockPath);
    void readSignal();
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
