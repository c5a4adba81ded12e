#pragma once

#include <functional>

class QDialog;

// Runs a dialog modally. Every modal dialog of the play options goes through
// RunModal, so a test can play the player's part (SetModalRunner): the
// runner gets the dialog and returns its result.
int RunModal(QDialog& dialog);

using TModalRunner = std::function<int(QDialog& dialog)>;
// Installs a runner; an empty one brings the real modal loop back.
void SetModalRunner(TModalRunner runner);
