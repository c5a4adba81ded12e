// The floating windows around the board when the main window is minimised
// and restored: the game in play is saved on the way down, and each window
// that was showing and the game's state calls for comes back where it was;
// a window the player closed stays closed.
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ShowSetUp.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QApplication>
#include <QWidget>

#include <array>

namespace {

// A floating window by its objectName and when the game's state shows it.
struct TFloatingForm {
    const char* name;
    bool (*wanted)(const TMainForm& form);
};

const std::array<TFloatingForm, 6> floatingForms{{
    {"ChooseDlg", [](const TMainForm& form) { return JigsawObj->IsChoosing() && form.ChooseWanted; }},
    {"GenerateDlg", [](const TMainForm&) { return JigsawObj->IsCreating(); }},
    {"LoupeForm",
     [](const TMainForm& form) {
         return JigsawObj->IsPlaying() && !OptionsStore.Bool(TSetting::MagLens) &&
                form.isChecked(QStringLiteral("Loupe"));
     }},
    {"OverlayForm",
     [](const TMainForm& form) {
         return JigsawObj->IsPlaying() && form.isChecked(QStringLiteral("Picture"));
     }},
    {"SolveDlg", [](const TMainForm& form) { return JigsawObj->IsAutoSolving() || form.DemoRunning; }},
    {"TipDlg",
     [](const TMainForm& form) {
         return JigsawObj->IsPlaying() && OptionsStore.Bool(TSetting::TipDisplay) && !form.DemoRunning;
     }},
}};

QWidget* floatingWindow(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name))
            return window;
    return nullptr;
}

// Showing, or hidden only while the game was in the background.
bool isShowing(const QWidget& window)
{
    return window.isVisible() || ControlTag(&window) == HiddenByDeactivationTag;
}

} // namespace

void TMainForm::HideFloatingForms()
{
    // The game is written while the window goes down; a failure is shown when it is known.
    if (JigFolders)
        ReportJigsawResult(JigFolders->StartSaveCurrentGame(
            [this](const TJigResult& saved) { ReportBackgroundSave(saved); }));
    for (const TFloatingForm& floating : floatingForms)
        if (QWidget* window = floatingWindow(floating.name)) {
            // A window the player closed is not put away: it stays closed.
            // Told twice of the minimising, a window put away stays so.
            MarkPutAway(*window, IsPutAway(*window) || isShowing(*window));
            if (window->isVisible())
                RememberPlace(*window);
            SetControlTag(window, 0);
            window->hide();
        }
}

void TMainForm::RestoreFloatingForms()
{
    for (const TFloatingForm& floating : floatingForms)
        if (QWidget* window = floatingWindow(floating.name)) {
            const bool showing = IsPutAway(*window) || isShowing(*window);
            SetControlTag(window, 0);
            // Brought back as it was, where it was; a later showing sets it up again.
            const bool shown = showing && floating.wanted(*this);
            if (shown && !window->isVisible())
                BackInPlace(*window);
            window->setVisible(shown);
            MarkPutAway(*window, false);
        }
}
