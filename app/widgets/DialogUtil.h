#pragma once

#include <QString>

class QObject;
class QToolButton;
class QWidget;

// The common layout helpers of the dialogs and bars, working on widgets.
//
// Conventions:
// - "Bitmap buttons" are QPushButtons. A button's kind (OK, Cancel, Help) is
//   its dynamic property "kind" ("OK", "Cancel" or "Help", any letter case) or
//   its objectName "OkBtn", "CancelBtn" or "HelpBtn" (any letter case).
// - "Flat speed buttons" are QToolButtons with autoRaise set.
// - A control's Tag is its dynamic property "Tag" (int, 0 when unset).

inline constexpr char TagProperty[] = "Tag";
inline constexpr char ButtonKindProperty[] = "kind";
// The tallest the OK, Cancel and Help buttons of a dialog may be.
inline constexpr int MaxDialogButtonHeightPixels = 32;

int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);

// The form's font takes the name and size of the main window's font (the
// top-level widget named "MainForm", else the application font), and its text
// colour the main window's.
void ApplyDialogFont(QWidget* form);
// Exchanges the positions of the OK and Help buttons (OK and Cancel when there
// is no Help button) and limits the three buttons' heights. Works on forms
// laid out in Qt Designer as well as on buttons at fixed positions: a button
// box's Ok, Cancel and Help buttons are found by their roles, buttons in a
// layout exchange their places in it, and a button box is mirrored.
void ArrangeDialogButtons(QWidget* form);
// A button taller than MaxDialogButtonHeightPixels is made that high, keeping
// its centre; in a layout it may grow no taller, and the layout centres it.
void LimitButtonHeight(QWidget* button);

// Hover handlers of the flat speed buttons: raised while the pointer is over them.
class TSpeedOver {
public:
    TSpeedOver() = delete;
    static void ButtonMouseEnter(QToolButton* button);
    static void ButtonMouseLeave(QToolButton* button);
    // Gives every speed button of the form that is flat now the two handlers (once).
    static void Install(QWidget* form);
};

void InstallSpeedOver(QWidget* form);

// A bar that is switched off is moved above the form (its top kept in its Tag)
// rather than hidden; unparking puts it back at the kept top.
void ParkControl(QWidget* control);
void UnparkControl(QWidget* control);
// Unparks a visible control and parks a hidden one.
void ApplyBarVisibility(QWidget* control);
// The folder itself when it exists, else its nearest existing parent, else
// the home folder: a file dialog given a missing folder would take its last
// name for a file name.
QString NearestExistingFolder(const QString& folder);
