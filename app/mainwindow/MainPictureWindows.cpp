// The picture window, the loupe window and the zoom window seen from the
// main window: their places in the settings, their showing with play and
// with the main window's state, and the zoom's one modal showing.
#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/Zoom.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"

#include <QApplication>

#include <memory>

namespace {

using S = TSetting;

bool playing()
{
    return JigsawObj && JigsawObj->IsPlaying();
}

// A floating window's place (its frame's top-left) and client size.
void placeForm(TMainForm& mainForm, QWidget* form, TSetting x, TSetting y, TSetting width, TSetting height)
{
    if (!form)
        return;
    form->move(OptionsStore.Int(x), OptionsStore.Int(y));
    form->resize(OptionsStore.Int(width), OptionsStore.Int(height));
    mainForm.KeepFormOnScreen(form);
}

void storeForm(const QWidget* form, TSetting x, TSetting y, TSetting width, TSetting height)
{
    if (!form)
        return;
    OptionsStore.SetInt(x, form->x());
    OptionsStore.SetInt(y, form->y());
    OptionsStore.SetInt(width, form->width());
    OptionsStore.SetInt(height, form->height());
}

// Shows or hides a floating window for the game's state; one shown here is
// in normal use, so a hiding by the inactive application is forgotten.
void showFloating(QWidget* form, bool visible)
{
    if (!form)
        return;
    SetControlTag(form, 0);
    form->setVisible(visible);
}

} // namespace

bool TMainForm::MagWindowChosen() const
{
    return !OptionsStore.Bool(S::MagLens);
}

bool TMainForm::PictureWindowActive() const
{
    const QWidget* active = QApplication::activeWindow();
    return active && (active == OverlayForm || active == LoupeForm);
}

void TMainForm::ReadPictureWindowSettings()
{
    placeForm(*this, OverlayForm, S::OverlayX, S::OverlayY, S::OverlayWidth, S::OverlayHeight);
    placeForm(*this, LoupeForm, S::LoupeX, S::LoupeY, S::LoupeWidth, S::LoupeHeight);
    // Another ratio than the four of the preferences keeps the caption it had.
    if (const QString caption = TLoupeForm::CaptionFor(LoupeRatio); LoupeForm && !caption.isEmpty())
        LoupeForm->setWindowTitle(caption);
}

void TMainForm::StorePictureWindowSettings()
{
    storeForm(OverlayForm, S::OverlayX, S::OverlayY, S::OverlayWidth, S::OverlayHeight);
    storeForm(LoupeForm, S::LoupeX, S::LoupeY, S::LoupeWidth, S::LoupeHeight);
}

void TMainForm::ShowPictureWindowsForPlay()
{
    const bool picture = isChecked(QStringLiteral("Picture"));
    showFloating(OverlayForm, picture);
    if (picture && OverlayForm)
        OverlayForm->update();
    if (isChecked(QStringLiteral("Loupe"))) {
        if (MagWindowChosen()) {
            showFloating(LoupeForm, true);
        } else {
            UnparkControl(LensPanel);
            LensPanel->show();
            PlaceLens(TRect::fromQRect(LensPanel->geometry()));
        }
    }
    if (picture || isChecked(QStringLiteral("Loupe")))
        activateWindow();
}

void TMainForm::HidePictureWindows()
{
    showFloating(OverlayForm, false);
    showFloating(LoupeForm, false);
}

void TMainForm::RestorePictureWindows()
{
    showFloating(OverlayForm, playing() && isChecked(QStringLiteral("Picture")));
    showFloating(LoupeForm, playing() && MagWindowChosen() && isChecked(QStringLiteral("Loupe")));
}

void TMainForm::ShowZoomForm()
{
    // One zoom at a time: a key held down or a completion under an open zoom asks again.
    if (ZoomForm || !JigsawObj)
        return;
    auto zoom = std::make_unique<TZoomForm>(this);
    ZoomForm = zoom.get();
    zoom->exec();
    const QString failure = zoom->FailureMessage();
    ZoomForm = nullptr;
    zoom.reset();
    // The board takes the keys again, also where no window manager gives
    // the focus back.
    activateWindow();
    if (!failure.isEmpty())
        MessageDlg(failure, QMessageBox::Critical, QMessageBox::Ok);
}
