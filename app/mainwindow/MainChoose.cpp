// The Choose pop-up menu of the opening screen: the play choices for the
// next jigsaw opened, each kept in the Tag of its submenu.
#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/CustomDlg.h"
#include "app/dialogs/CustomScaleDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ModalRun.h"
#include "app/widgets/MyPanel.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QRadioButton>

namespace {

// The submenus whose Tags hold the play choices.
constexpr const char* choiceMenus[] = {"PrefDifficulty", "PrefScale", "PrefStyle", "PrefFun"};
// The "Custom..." items of the number of pieces and of the picture size.
constexpr int customItem = 4;

} // namespace

void TMainForm::PrefBtnClick()
{
    // The preferences choose between the chooser window and the pop-up menu.
    if (ChooseDlg && OptionsStore.Bool(TSetting::ChooseBar)) {
        ChooseDlg->move(QCursor::pos());
        if (!ChooseDlg->isVisible())
            ChooseDlg->show();
        return;
    }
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
    if (submenu->objectName() == QLatin1String("PrefDifficulty") && index == customItem) {
        // A fresh dialog for this choice; the start-up one stays as it is.
        TCustomDlg dialog(this);
        if (RunModal(dialog) != QDialog::Accepted)
            SetControlTag(submenu, 0);
        else if (ChooseDlg)
            ChooseDlg->UpdateCustomCaption();
    }
    if (submenu->objectName() == QLatin1String("PrefScale") && CustomScaleDlg) {
        if (index != customItem)
            CustomScaleDlg->SetScaleOrig(false);
        else if (RunModal(*CustomScaleDlg) != QDialog::Accepted)
            SetControlTag(submenu, 0);
    }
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

void TMainForm::ReadChooseSettings()
{
    using S = TSetting;
    if (CustomScaleDlg) {
        CustomScaleDlg->OrigScale = OptionsStore.Int(S::CustomSize);
        CustomScaleDlg->AreaScale = OptionsStore.Int(S::CustomSizeArea);
        CustomScaleDlg->SetScaleOrig(OptionsStore.Bool(S::CustomOriginalScaling));
        CustomScaleDlg->UpdateControls();
    }
    if (ChooseDlg)
        ChooseDlg->move(OptionsStore.Int(S::ChooseToolbarX), OptionsStore.Int(S::ChooseToolbarY));
}

void TMainForm::StoreChooseSettings()
{
    using S = TSetting;
    if (CustomScaleDlg) {
        OptionsStore.SetInt(S::CustomSize, CustomScaleDlg->OrigScale);
        OptionsStore.SetInt(S::CustomSizeArea, CustomScaleDlg->AreaScale);
        OptionsStore.SetBool(S::CustomOriginalScaling, CustomScaleDlg->ScaleOrig()->isChecked());
    }
    if (ChooseDlg) {
        OptionsStore.SetInt(S::ChooseToolbarX, ChooseDlg->x());
        OptionsStore.SetInt(S::ChooseToolbarY, ChooseDlg->y());
    }
}

int32_t TMainForm::CustomScale()
{
    if (!CustomScaleDlg)
        return OptionsStore.Int(TSetting::CustomSize);
    // The settings are read before the board exists: it takes the reference now.
    if (JigsawObj)
        JigsawObj->FileDialogValues.ScaleOrig = CustomScaleDlg->ScaleOrig()->isChecked();
    return CustomScaleDlg->GetScale();
}
