#include "app/Application.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"

#include <QKeyEvent>
#include <QStatusTipEvent>

#include <exception>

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
