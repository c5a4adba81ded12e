#pragma once

#include <QApplication>
#include <QString>

#include <functional>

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
