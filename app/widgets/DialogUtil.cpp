#include "app/widgets/DialogUtil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>

#include <memory>

namespace {

constexpr char MainFormName[] = "MainForm";
constexpr char SpeedOverFilterName[] = "speedOverFilter";
// The toolkit's own helper buttons (e.g. a tool bar's extension button).
constexpr char ToolkitNamePrefix[] = "qt_";

enum class ButtonKind { None, Ok, Cancel, Help };

bool isKind(const QPushButton* button, const char* kind, const char* name)
{
    return button->property(ButtonKindProperty)
                   .toString()
                   .compare(QLatin1String(kind), Qt::CaseInsensitive) == 0 ||
           button->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A button of a button box has the kind of its role.
QDialogButtonBox::ButtonRole roleInBox(QPushButton* button)
{
    const auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget());
    return box ? box->buttonRole(button) : QDialogButtonBox::InvalidRole;
}

ButtonKind buttonKind(QPushButton* button)
{
    const QDialogButtonBox::ButtonRole role = roleInBox(button);
    if (isKind(button, "Help", "HelpBtn") || role == QDialogButtonBox::HelpRole)
        return ButtonKind::Help;
    if (isKind(button, "Cancel", "CancelBtn") || role == QDialogButtonBox::RejectRole)
        return ButtonKind::Cancel;
    if (isKind(button, "OK", "OkBtn") || role == QDialogButtonBox::AcceptRole)
        return ButtonKind::Ok;
    return ButtonKind::None;
}

// The layout, at any depth below the widget's parent's layout, that holds the widget.
QLayout* layoutHolding(QLayout* layout, const QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layoutHolding(layout->itemAt(i)->layout(), widget))
            return inner;
    return nullptr;
}

QLayout* layoutHolding(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent ? layoutHolding(parent->layout(), widget) : nullptr;
}

// Exchanges the places of two buttons. A button box lays out its buttons in
// its own order again whenever its style or font changes, so there the
// exchange is made by mirroring the box: the buttons at its two ends change
// places, and the one between keeps its place. Buttons in other layouts
// exchange their layout slots; free buttons their positions.
void swapPositions(QWidget* a, QWidget* b)
{
    auto* box = qobject_cast<QDialogButtonBox*>(a->parentWidget());
    if (box && b->parentWidget() == box) {
        box->setLayoutDirection(box->layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                          : Qt::RightToLeft);
        return;
    }
    QLayout* layoutA = layoutHolding(a);
    QLayout* layoutB = layoutHolding(b);
    if (layoutA && layoutB) {
        // Each replacement hands back the layout item it took out.
        const auto replace = [](QLayout* layout, QWidget* from, QWidget* to) {
            const std::unique_ptr<QLayoutItem> taken(
                layout->replaceWidget(from, to, Qt::FindDirectChildrenOnly));
        };
        QWidget stand(nullptr);
        replace(layoutA, a, &stand);
        replace(layoutB, b, a);
        replace(layoutA, &stand, b);
        layoutA->activate();
        layoutB->activate();
        return;
    }
    const QPoint aPos = a->pos();
    a->move(b->pos());
    b->move(aPos);
}

const QWidget* findMainForm()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows)
        if (window->objectName() == QLatin1String(MainFormName))
            return window;
    return nullptr;
}

// Forwards the pointer's entering and leaving a speed button to TSpeedOver.
class SpeedOverFilter final : public QObject {
public:
    explicit SpeedOverFilter(QToolButton* button) : QObject(button)
    {
        setObjectName(QLatin1String(SpeedOverFilterName));
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (button && event->type() == QEvent::Enter)
            TSpeedOver::ButtonMouseEnter(button);
        else if (button && event->type() == QEvent::Leave)
            TSpeedOver::ButtonMouseLeave(button);
        return false;
    }
};

// The control's own Visible flag, whether or not its window is shown yet.
bool visibleFlag(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    return parent ? control->isVisibleTo(parent) : control->isVisible();
}

} // namespace

int ControlTag(const QObject* control)
{
    return control ? control->property(TagProperty).toInt() : 0;
}

void SetControlTag(QObject* control, int tag)
{
    if (control)
        control->setProperty(TagProperty, tag);
}

void ApplyDialogFont(QWidget* form)
{
    if (!form)
        return;
    const QWidget* mainForm = findMainForm();
    const QFont source = mainForm ? mainForm->font() : QApplication::font();
    const QColor textColor =
        (mainForm ? mainForm->palette() : QApplication::palette()).color(QPalette::WindowText);
    QFont font = form->font();
    font.setFamilies(source.families());
    if (source.pointSizeF() > 0)
        font.setPointSizeF(source.pointSizeF());
    else
        font.setPixelSize(source.pixelSize());
    form->setFont(font);
    QPalette palette = form->palette();
    palette.setColor(QPalette::WindowText, textColor);
    form->setPalette(palette);
}

void ArrangeDialogButtons(QWidget* form)
{
    if (!form)
        return;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        switch (buttonKind(button)) {
        case ButtonKind::Help:
            help = button;
            break;
        case ButtonKind::Cancel:
            cancel = button;
            break;
        case ButtonKind::Ok:
            ok = button;
            break;
        case ButtonKind::None:
            break;
        }
    }
    if (ok && help)
        swapPositions(ok, help);
    else if (ok && cancel)
        swapPositions(ok, cancel);
    for (QPushButton* button : {ok, help, cancel})
        if (button)
            LimitButtonHeight(button);
}

void LimitButtonHeight(QWidget* button)
{
    if (!button)
        return;
    // A layout sizes its buttons again at every change and centres a button
    // that may not fill its row; a button box is a layout too.
    if (layoutHolding(button)) {
        if (button->maximumHeight() > MaxDialogButtonHeightPixels)
            button->setMaximumHeight(MaxDialogButtonHeightPixels);
        return;
    }
    if (button->height() <= MaxDialogButtonHeightPixels)
        return;
    const QRect old = button->geometry();
    button->setGeometry(old.x(), old.y() + (old.height() - MaxDialogButtonHeightPixels) / 2, old.width(),
                        MaxDialogButtonHeightPixels);
}

void TSpeedOver::ButtonMouseEnter(QToolButton* button)
{
    if (button)
        button->setAutoRaise(false);
}

void TSpeedOver::ButtonMouseLeave(QToolButton* button)
{
    if (button)
        button->setAutoRaise(true);
}

void TSpeedOver::Install(QWidget* form)
{
    if (!form)
        return;
    const QList<QToolButton*> buttons = form->findChildren<QToolButton*>();
    for (QToolButton* button : buttons) {
        const bool installed = button->findChild<QObject*>(QLatin1String(SpeedOverFilterName),
                                                           Qt::FindDirectChildrenOnly) != nullptr;
        if (button->autoRaise() && !installed &&
            !button->objectName().startsWith(QLatin1String(ToolkitNamePrefix)))
            new SpeedOverFilter(button); // owned by the button
    }
}

void InstallSpeedOver(QWidget* form)
{
    TSpeedOver::Install(form);
}

void ParkControl(QWidget* control)
{
    if (!control || control->y() < 0)
        return;
    SetControlTag(control, control->y());
    control->move(control->x(), -control->height());
}

void UnparkControl(QWidget* control)
{
    if (!control || ControlTag(control) < 0)
        return;
    control->move(control->x(), ControlTag(control));
}

void ApplyBarVisibility(QWidget* control)
{
    if (!control)
        return;
    if (visibleFlag(control))
        UnparkControl(control);
    else
        ParkControl(control);
}

QString NearestExistingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return QDir::homePath();
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        if (QFileInfo(path).isDir())
            return path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return QDir::homePath();
        path = parent;
    }
}
