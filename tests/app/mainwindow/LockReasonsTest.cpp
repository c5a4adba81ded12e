// A greyed item or button says why it is greyed where the player looks: the
// status line while the pointer is over a greyed menu item, the tool-tip of a
// greyed tool-bar button.
#include "MainFormFixture.h"

#include "app/Application.h"
#include "app/widgets/Controls.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

QMenu* menuOf(const QAction* item)
{
    for (QObject* object : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu;
    return nullptr;
}

// The first shown, locked item of a menu that also has an enabled item.
QAction* lockedItemBesideAnEnabledOne(TMainForm& form, QAction*& enabled)
{
    for (const QString& name : TMainForm::MenuItemNames()) {
        QAction* item = form.Action(name);
        QMenu* menu = item ? menuOf(item) : nullptr;
        if (!menu || !item->isVisible() || CommandLockReason(item).isEmpty())
            continue;
        for (QAction* other : menu->actions())
            if (other->isEnabled() && other->isVisible() && !other->isSeparator() && !other->menu()) {
                enabled = other;
                return item;
            }
    }
    return nullptr;
}

// The game's application passes status tips to the window's status line; the
// test program's plain application does the same through this filter.
class StatusTipsToTheWindow : public QObject {
public:
    StatusTipsToTheWindow() { qApp->installEventFilter(this); }
    ~StatusTipsToTheWindow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return event->type() == QEvent::StatusTip && HandleApplicationEvent(receiver, event);
    }
};

} // namespace

TEST_F(MainFormTest, GreyedMenuItemShowsItsReasonInTheStatusLineWhileHovered)
{
    const StatusTipsToTheWindow tips;
    showForm();
    QAction* enabled = nullptr;
    QAction* locked = lockedItemBesideAnEnabledOne(*form, enabled);
    ASSERT_NE(locked, nullptr);
    QMenu* menu = menuOf(locked);
    menu->popup(form->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString reason = CommandLockReason(locked);

    QTest::mouseMove(menu, menu->actionGeometry(locked).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusLine->Caption(), reason);

    // Moving on to an item that can be chosen takes the reason away.
    QTest::mouseMove(menu, menu->actionGeometry(enabled).center());
    QCoreApplication::processEvents();
    EXPECT_NE(form->StatusLine->Caption(), reason);

    QTest::mouseMove(menu, menu->actionGeometry(locked).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusLine->Caption(), reason);
    menu->hide();
    QCoreApplication::processEvents();
    EXPECT_NE(form->StatusLine->Caption(), reason);
}

TEST_F(MainFormTest, GreyedToolBarButtonShowsItsReasonAsItsToolTip)
{
    showForm();
    // This window is made without the start-up forms: settling its commands
    // locks the items whose commands those forms connect (the piece size),
    // and with them the tool-bar buttons that run them.
    form->SettleMenuCommands();
    int locked = 0;
    for (QToolButton* button : form->SpeedBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        const QString reason = CommandLockReason(button);
        if (reason.isEmpty())
            continue;
        SCOPED_TRACE(button->objectName().toStdString());
        ++locked;
        EXPECT_EQ(button->toolTip(), reason);
        // A hint set later (a key name put in) does not hide the reason.
        form->setHint(button->objectName(), QStringLiteral("Hint|Long hint"));
        EXPECT_EQ(button->toolTip(), reason);
    }
    EXPECT_GT(locked, 0) << "no tool-bar button took the lock of its item";
}
