#pragma once

class QWidget;

// The window the player works in, as the play clock sees it.
enum class TActiveForm {
    None,    // no window of the game is active
    Main,    // the main window
    Solve,   // the solve gauge
    Picture, // the floating picture window
    Loupe,   // the floating loupe window
    Other,   // any other window of the game (a dialog)
};

// The kind of the active window: the main window itself, or a floating
// window known by its objectName.
TActiveForm ActiveFormOf(const QWidget* active, const QWidget* mainForm);

// The play clock runs while the player is at the jigsaw: the main window
// (not minimised), the solve gauge, the picture or the loupe window is
// active. Otherwise a jigsaw solving itself while the game is in the
// background keeps it running.
bool PlayClockRuns(TActiveForm active, bool mainMinimised, bool appActive, bool autoSolving);
