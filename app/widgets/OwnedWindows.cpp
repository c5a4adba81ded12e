#include "app/widgets/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

bool staysOnTop(const QWidget& window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

class TOwnedWindowRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (staysOnTop(*window))
            noteShownOnTop(*window);
        // The game's own showing; its show event comes before the window is
        // mapped, so what is changed here is what the window manager is asked for.
        if (!event->spontaneous()) {
            if (window->parentWidget())
                showUnminimised(*window);
            if (window->isModal() && !staysOnTop(*window))
                keepAboveStayOnTopWindows(*window);
        }
        return false;
    }

private:
    // The stay-on-top windows in the order they were last shown: the window
    // manager puts the one shown last on top of the others.
    std::vector<QPointer<QWidget>> shownOnTop;

    void noteShownOnTop(QWidget& window)
    {
        std::erase_if(shownOnTop, [&](const QPointer<QWidget>& shown) { return !shown || shown == &window; });
        shownOnTop.emplace_back(&window);
    }

    // The stay-on-top window of the game on top of the others: the one shown last.
    QWidget* topStayOnTopWindow(const QWidget& window) const
    {
        const auto last =
            std::find_if(shownOnTop.rbegin(), shownOnTop.rend(), [&](const QPointer<QWidget>& shown) {
                return shown && shown != &window && shown->isVisible() && !shown->isMinimized() &&
                       staysOnTop(*shown) && shown->windowHandle();
            });
        return last != shownOnTop.rend() ? last->data() : nullptr;
    }

    static void showUnminimised(QWidget& window)
    {
        const Qt::WindowStates state = window.windowState();
        if (state.testFlag(Qt::WindowMinimized))
            window.setWindowState(state & ~Qt::WindowMinimized);
    }

    // Transient for the stay-on-top window on top while one shows, else for
    // its own parent's window as usual; decided again at each showing.
    void keepAboveStayOnTopWindows(QWidget& window) const
    {
        QWindow* handle = window.windowHandle();
        if (!handle)
            return;
        QWindow* owner = nullptr;
        if (const QWidget* onTop = topStayOnTopWindow(window))
            owner = onTop->windowHandle();
        else if (const QWidget* parent = window.parentWidget())
            owner = parent->window()->windowHandle();
        if (owner && owner != handle && handle->transientParent() != owner)
            handle->setTransientParent(owner);
    }
};

} // namespace

void InstallOwnedWindowRules(QWidget* mainWindow)
{
    qApp->installEventFilter(new TOwnedWindowRules(mainWindow));
}
