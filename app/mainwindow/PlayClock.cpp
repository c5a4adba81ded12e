/*
 * Decides whether the play clock runs from which window is active. ActiveFormOf sorts the
 * toolkit's active window into the main window, three known floating windows matched by
 * objectName, another window of the game, or none. PlayClockRuns turns that kind, together with
 * the minimised, application-active and auto-solving states, into a yes or no. playClockRunning
 * gathers those inputs from the toolkit and the jigsaw.
 */
#include "app/mainwindow/PlayClock.h"

#include "app/mainwindow/Main.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QWidget>

TActiveForm ActiveFormOf(const QWidget* active, const QWidget* mainForm)
{
    if (!active)
        return TActiveForm::None;
    if (active == mainForm)
        return TActiveForm::Main;
    const QString name = active->objectName();
    if (name == QLatin1String("SolveDlg"))
        return TActiveForm::Solve;
    if (name == QLatin1String("OverlayForm"))
        return TActiveForm::Picture;
    if (name == QLatin1String("LoupeForm"))
        return TActiveForm::Loupe;
    return TActiveForm::Other;
}

bool PlayClockRuns(TActiveForm active, bool mainMinimised, bool appActive, bool autoSolving)
{
    switch (active) {
    case TActiveForm::Main:
        if (!mainMinimised)
            return true;
        break;
    case TActiveForm::Solve:
    case TActiveForm::Picture:
    case TActiveForm::Loupe:
        return true;
    default:
        break;
    }
    // Reached for None, Other and a minimised main window. For example, a dialog that is active
    // during an auto-solve gives false, because the application is then active.
    return autoSolving && !appActive;
}

bool TMainForm::playClockRunning() const
{
    const QWidget* active = QApplication::activeWindow();
    return PlayClockRuns(ActiveFormOf(active, this), isMinimized(),
                         QGuiApplication::applicationState() == Qt::ApplicationActive,
                         JigsawObj && JigsawObj->IsAutoSolving());
}
