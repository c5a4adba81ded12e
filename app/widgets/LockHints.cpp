#include "app/widgets/LockHints.h"

#include "app/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>

namespace {

// Follows the pointer over one menu and sends the status line the reason of a
// locked item, and an empty tip when the pointer leaves it.
class TLockedItemWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The menu's own hover first: it clears the status line when the
            // pointer comes onto a greyed item.
            static_cast<QObject*>(menu)->event(event);
            showReasonOf(menu, menu->actionAt(at));
            return true;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            showReasonOf(menu, nullptr);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void showReasonOf(QMenu* menu, const QAction* item)
    {
        // An item that can be chosen shows its own tip through the menu.
        if (item && item->isEnabled()) {
            showing = false;
            return;
        }
        const QString reason = item ? CommandLockReason(item) : QString();
        if (reason.isEmpty() && !showing)
            return;
        showing = !reason.isEmpty();
        QStatusTipEvent tip(reason);
        QApplication::sendEvent(menu, &tip);
    }

    bool showing = false;
};

} // namespace

void ShowLockReasonsOnHover(QWidget* window)
{
    auto* watcher = new TLockedItemWatcher(window);
    for (QMenu* menu : window->findChildren<QMenu*>())
        menu->installEventFilter(watcher);
}
