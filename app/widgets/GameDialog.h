#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QDialog;
class QIcon;
class QLabel;
class QPixmap;
class QWidget;

// What every small dialog of the game does when it is made: it takes the main
// window's font, lays out its OK, Cancel and Help buttons the game's way,
// paints the skin behind itself and, with a help context, opens that page
// from the help key and from its Help button (when it has one).
void PrepareGameDialog(QDialog* dialog, int helpContext = 0);
// Connects a Help button to the page of the context.
void ConnectHelpButton(QAbstractButton* button, int helpContext);

// Runs a dialog modally and returns its result; while the game ends without
// questions (EndingWithoutQuestions) it is Rejected and nothing shows. Tests
// answer in place of the player with a runner, which sees the dialog made
// and ready to show.
int ExecDialog(QDialog& dialog);
using TDialogRunner = std::function<int(QDialog& dialog)>;
// Installs a runner; an empty one brings the real modal loop back.
void SetDialogRunner(TDialogRunner runner);

// Text from a jigsaw file or another player is shown as written, never as
// rich text: a title written in HTML loads nothing.
void SetPlainText(QLabel* label, const QString& text);

// The game's icon at the size nearest above pixels (16 to 512).
QPixmap ProgramIconPixmap(int pixels);
// The game's icon at every size it is drawn at, for the windows.
QIcon ProgramIcon();
