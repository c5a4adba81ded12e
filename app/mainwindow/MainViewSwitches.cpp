// The View and Options menus' switches that only the window handles: the
// picture and zoom windows, the ghost picture, the loupe (window or lens),
// the outline style, the status panels, sound and Mystery Mode. Each item
// was checked or unchecked by the toolkit before its command runs; a
// command that is refused puts the mark back.
#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/Zoom.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/Config.h"
#include "core/Sounds.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QActionGroup>
#include <QToolButton>

namespace {

// The ghost picture's check mark when Mystery Mode hid it, given back when
// the player leaves Mystery Mode.
bool ghostBeforeMystery = true;

const QString MysteryLockedMessage =
    QStringLiteral("This jigsaw was set to Mystery Mode by the person who sent it to you and the preview "
                   "pictures have been deliberately hidden!");
const QString LeaveMysteryQuestion =
    QStringLiteral("You are in Mystery Mode and the picture is hidden!\n\nPress Yes to exit Mystery Mode and "
                   "reveal the jigsaw.");

bool playing()
{
    return JigsawObj && JigsawObj->IsPlaying();
}

bool mysteryLocked()
{
    return playing() && TJigsaw::IsMystery(JigHeader);
}

// Asks to leave Mystery Mode while it is on; false when the player says no.
bool leaveMystery(TMainForm& form)
{
    if (!form.isChecked(QStringLiteral("Mystery")))
        return true;
    if (MessageDlg(LeaveMysteryQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return false;
    form.setChecked(QStringLiteral("Mystery"), false);
    form.setChecked(QStringLiteral("PrefMystery"), false);
    return true;
}

// Puts back the check mark the toolkit changed for a refused command.
void undoToggle(QAction& item)
{
    item.setChecked(!item.isChecked());
}

// The board follows the ghost and outline switches here, outside painting:
// remaking the pieces for a new outline reports progress and lets the
// toolkit process events, which must never happen inside a paint event.
void repaintWindow(TMainForm& form)
{
    if (playing())
        JigsawObj->SyncPlaySettings();
    form.update();
    form.PaintBox1->update();
}

// A switch that shows the picture: a mystery-locked jigsaw refuses it with
// its message, and Mystery Mode is left first when the player agrees. A
// refused switch gets its mark back; false then.
bool pictureSwitchAllowed(TMainForm& form, QAction& item)
{
    if (mysteryLocked()) {
        undoToggle(item);
        ShowMessage(MysteryLockedMessage);
        return false;
    }
    if (!leaveMystery(form)) {
        undoToggle(item);
        return false;
    }
    return true;
}

} // namespace

namespace MenuCommands {

void GhostpictureClick(TMainForm& form, QAction& item)
{
    if (pictureSwitchAllowed(form, item))
        repaintWindow(form);
}

void PictureClick(TMainForm& form, QAction& item)
{
    if (pictureSwitchAllowed(form, item) && playing() && OverlayForm)
        OverlayForm->setVisible(item.isChecked());
}

void ZoomPictureClick(TMainForm& form, QAction&)
{
    if (!playing())
        return;
    // A solved jigsaw shows its picture, Mystery Mode or not.
    if (!JigHeader.Completed && mysteryLocked()) {
        ShowMessage(MysteryLockedMessage);
        return;
    }
    if (!leaveMystery(form) || ZoomForm)
        return;
    form.ShowZoomForm();
}

void LoupeClick(TMainForm& form, QAction& item)
{
    if (playing() && form.MagWindowChosen()) {
        if (LoupeForm)
            LoupeForm->setVisible(item.isChecked());
    } else if (playing()) {
        form.LensPanel->setVisible(item.isChecked());
        ApplyBarVisibility(form.LensPanel);
        repaintWindow(form);
    }
    if (form.LensPanel->isVisible())
        form.PlaceLens(TRect::fromQRect(form.LensPanel->geometry()));
}

void OutlinesClick(TMainForm& form, QAction& item)
{
    // The radio group has checked this item and unchecked the others.
    const QList<QAction*> styles = item.actionGroup() ? item.actionGroup()->actions() : QList<QAction*>{};
    form.setTag(QStringLiteral("Outlines"), static_cast<int>(styles.indexOf(&item)));
    item.setChecked(true);
    repaintWindow(form);
}

void ShowTimerClick(TMainForm& form, QAction& item)
{
    if (!playing())
        return;
    if (item.isChecked())
        form.SolvedStatus->hide();
    form.SolvedStatus->move(0, form.SolvedStatus->y());
    form.TimerStatus->setVisible(item.isChecked());
    if (form.isChecked(QStringLiteral("ShowNum")))
        form.SolvedStatus->show();
}

void ShowNumClick(TMainForm& form, QAction& item)
{
    if (playing())
        form.SolvedStatus->setVisible(item.isChecked());
}

void SoundClick(TMainForm& form, QAction& item)
{
    if (item.isChecked() && !(GameSounds && GameSounds->DeviceOK)) {
        ShowMessage(QString::fromLatin1(NoSoundDeviceMessage));
        item.setChecked(false);
    }
    if (auto* button = qobject_cast<QToolButton*>(form.Control(QStringLiteral("SpeedSound"))))
        button->setChecked(item.isChecked());
    if (JigsawObj)
        JigsawObj->SetSound(item.isChecked());
}

void MysteryClick(TMainForm& form, QAction& item)
{
    // Mystery (Options menu) and PrefMystery (the Choose menu) are one switch.
    const bool on = item.isChecked();
    const QString question =
        on ? QStringLiteral("Press Yes to enter Mystery Mode and hide any jigsaw preview "
                            "pictures.")
           : QStringLiteral("Press Yes to exit Mystery Mode.");
    if (MessageDlg(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        undoToggle(item);
        return;
    }
    form.setChecked(QStringLiteral("Mystery"), on);
    form.setChecked(QStringLiteral("PrefMystery"), on);
    if (ChooseDlg)
        ChooseDlg->SetMystery(on);
    if (on) {
        if (OverlayForm)
            OverlayForm->hide();
        ghostBeforeMystery = form.isChecked(QStringLiteral("Ghostpicture"));
        form.setChecked(QStringLiteral("Picture"), false);
        form.setChecked(QStringLiteral("Ghostpicture"), false);
        repaintWindow(form);
    } else if (!(JigsawObj && JigsawObj->IsPlaying() && TJigsaw::IsMystery(JigHeader))) {
        // The ghost comes back as it was, except on a jigsaw its sender locked.
        form.setChecked(QStringLiteral("Ghostpicture"), ghostBeforeMystery);
        if (JigsawObj && JigsawObj->IsPlaying())
            JigsawObj->SyncPlaySettings();
        repaintWindow(form);
    }
    if (JigFolders)
        JigFolders->DropThumbnails();
    if (JigsawObj)
        JigsawObj->RepaintRect(TRect{0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight});
    form.PaintBox1->update();
}

} // namespace MenuCommands
