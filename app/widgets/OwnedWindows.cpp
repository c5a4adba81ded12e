#include "app/widgets/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool staysOnTop(const QWidget& window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Asks the window manager to keep the window on top of the others or not
// (_NET_WM_STATE_ABOVE). Sent to the X server directly: the toolkit makes a
// window again, under a new id, when its stay-on-top flag changes. False
// without an X server (no window manager to ask).
bool requestKeptAbove(WId window, bool above)
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t keptAbove = atom("_NET_WM_STATE_ABOVE");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (state == XCB_ATOM_NONE || keptAbove == XCB_ATOM_NONE || !screen)
        return false;
    constexpr uint32_t Remove = 0;
    constexpr uint32_t Add = 1;
    constexpr uint32_t FromAnApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = state;
    message.data.data32[0] = above ? Add : Remove;
    message.data.data32[1] = keptAbove;
    message.data.data32[3] = FromAnApplication;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

// A question, a message or a dialog of the game that waits for an answer.
bool isModalWindow(const QWidget& window)
{
    return window.isWindow() && window.isModal() && !staysOnTop(window);
}

class TOwnedWindowRules : public QObject {
public:
    explicit TOwnedWindowRules(QWidget* mainWindow) : QObject(mainWindow), mainWindow(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        // Mapped or unmapped once this event is handled: the open questions
        // follow after it.
        if (staysOnTop(*window))
            scheduleKeepModalWindowsAbove();
        // The game's own showing; its show event comes before the window is
        // mapped, so what is changed here is what the window manager is asked for.
        if (type == QEvent::Show && !event->spontaneous()) {
            if (window->parentWidget())
                showUnminimised(*window);
            if (isModalWindow(*window))
                ownByMainWindow(*window);
        }
        return false;
    }

private:
    QPointer<QWidget> mainWindow;
    bool pendingAbove = false;

    static void showUnminimised(QWidget& window)
    {
        const Qt::WindowStates state = window.windowState();
        if (state.testFlag(Qt::WindowMinimized))
            window.setWindowState(state & ~Qt::WindowMinimized);
    }

    // A stay-on-top window of the game is shown and not minimised.
    static bool stayOnTopWindowShows()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            return staysOnTop(*window) && window->isVisible() && !window->isMinimized();
        });
    }

    // Transient for the main window, whichever window opened it: the window
    // manager minimises and restores a window's own transients with it, not
    // the transients of a transient. While a stay-on-top window of the game
    // shows, the question stays on top too, above it, so it is seen and
    // takes the input.
    void ownByMainWindow(QWidget& window)
    {
        QWindow* handle = window.windowHandle();
        if (!handle || !mainWindow || &window == mainWindow.data())
            return;
        if (QWindow* owner = mainWindow->windowHandle(); owner && handle->transientParent() != owner)
            handle->setTransientParent(owner);
        // Opened while the game is minimised (a window manager may take the
        // main window down with the tip, its transient): the game comes back
        // with it. Left showing over a minimised main window, the question is
        // all the window manager brings back when the player restores the
        // game, and the main window stays down under it.
        showUnminimised(*mainWindow);
        // Asked for once the window manager has it: after this showing.
        scheduleKeepModalWindowsAbove();
    }

    void scheduleKeepModalWindowsAbove()
    {
        if (!pendingAbove) {
            pendingAbove = true;
            QTimer::singleShot(0, this, [this] { keepModalWindowsAbove(); });
        }
    }

    // The open questions stay on top while a stay-on-top window of the game
    // shows, raised above the one shown last; with none they leave the top
    // layer, so they never cover another program while the game is in the
    // background.
    void keepModalWindowsAbove()
    {
        pendingAbove = false;
        const bool above = stayOnTopWindowShows();
        QWidget* answered = QApplication::activeModalWidget();
        bool asked = false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->windowHandle() || !window->isVisible() || !isModalWindow(*window))
                continue;
            asked = requestKeptAbove(window->winId(), above);
            if (asked && above && window != answered)
                window->raise();
        }
        // The question answered now on top of those it came from.
        if (asked && above && answered && answered->isVisible() && isModalWindow(*answered))
            answered->raise();
    }
};

} // namespace

void InstallOwnedWindowRules(QWidget* mainWindow)
{
    qApp->installEventFilter(new TOwnedWindowRules(mainWindow));
}
