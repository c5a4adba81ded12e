#include "app/widgets/SkinnedWindow.h"

#include "core/Skin.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

// Paints the skin under the window's own painting; the window then draws its
// content over it as usual.
class TSkinBackground : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && Skin && Skin->SkinEnabled()) {
            auto* window = static_cast<QWidget*>(watched);
            QPainter canvas(window);
            canvas.setClipRegion(static_cast<QPaintEvent*>(event)->region());
            Skin->PaintBackground(canvas, 0, 0);
        }
        return false;
    }
};

} // namespace

void InstallSkinBackground(QWidget* window)
{
    window->installEventFilter(new TSkinBackground(window));
}
