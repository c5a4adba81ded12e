#include "app/widgets/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class TOwnedWindowRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the window is mapped: what is changed
        // here is what the window manager is asked for.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->parentWidget())
                showUnminimised(*window);
        }
        return false;
    }

private:
    static void showUnminimised(QWidget& window)
    {
        const Qt::WindowStates state = window.windowState();
        if (state.testFlag(Qt::WindowMinimized))
            window.setWindowState(state & ~Qt::WindowMinimized);
    }
};

} // namespace

void InstallOwnedWindowRules(QWidget* mainWindow)
{
    qApp->installEventFilter(new TOwnedWindowRules(mainWindow));
}
