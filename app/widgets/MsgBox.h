#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// The game's message boxes. Everything that asks the player goes through
// MessageDlg, so a test can answer instead of a person (SetMessageAnswerer).
QMessageBox::StandardButton MessageDlg(const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons);
// A message box with an OK button.
void ShowMessage(const QString& text);

// Answers a message box in place of the player; it sees what the box would show.
using TMessageAnswerer = std::function<QMessageBox::StandardButton(
    const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)>;
// Installs an answerer; an empty one brings the real message boxes back.
void SetMessageAnswerer(TMessageAnswerer answerer);
