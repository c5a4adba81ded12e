// The Choose pop-up menu of the opening screen: the play choices for the
// next jigsaw opened, each kept in the Tag of its submenu.
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MyPanel.h"
#include "core/OptionsStore.h"
#include "library/Library.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// The submenus whose Tags hold the play choices.
constexpr const char* choiceMenus[] = {"PrefDifficulty", "PrefScale", "PrefStyle", "PrefFun"};

} // namespace

void TMainForm::PrefBtnClick()
{
    if (QMenu* popup = Menu(QStringLiteral("PopupPref")))
        popup->popup(QCursor::pos());
}

void TMainForm::PopupPrefPopup()
{
    for (const char* name : choiceMenus) {
        QMenu* submenu = Menu(QString::fromLatin1(name));
        if (!submenu)
            continue;
        const QList<QAction*> items = submenu->actions();
        const int chosen = ControlTag(submenu);
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setChecked(i == chosen);
    }
    if (QAction* custom = Action(QStringLiteral("DifficultyCustomItem")))
        custom->setText(QStringLiteral("%1 (%2 %3)...")
                            .arg(QStringLiteral("Custom"))
                            .arg(OptionsStore.Int(TSetting::CustomNumber))
                            .arg(QStringLiteral("pieces")));
}

void TMainForm::PrefItemClick(QAction* item)
{
    auto* submenu = item ? qobject_cast<QMenu*>(item->parent()) : nullptr;
    if (!submenu)
        return;
    const qsizetype index = submenu->actions().indexOf(item);
    if (index < 0)
        return;
    SetControlTag(submenu, static_cast<int>(index));
    if (submenu->objectName() == QLatin1String("PrefDifficulty")) {
        // The panel shows the piece count the jigsaw will be played with.
        if (JigFolders)
            JigFolders->PanelChanged = true;
        if (CtrlPanel)
            CtrlPanel->update();
    }
}

void TMainForm::ConnectChooseMenu()
{
    if (auto* button = qobject_cast<QAbstractButton*>(Control(QStringLiteral("PrefBtn"))))
        connect(button, &QAbstractButton::clicked, this, &TMainForm::PrefBtnClick);
    if (QMenu* popup = Menu(QStringLiteral("PopupPref")))
        connect(popup, &QMenu::aboutToShow, this, &TMainForm::PopupPrefPopup);
    for (const char* name : choiceMenus)
        if (QMenu* submenu = Menu(QString::fromLatin1(name)))
            for (QAction* item : submenu->actions())
                connect(item, &QAction::triggered, this, [this, item] { PrefItemClick(item); });
}
