#pragma once

class QWidget;

// How the game's windows meet the window manager, whoever shows them:
// - a window that belongs to the main window (a floating window, a dialog)
//   is never shown minimised. The window manager minimises these windows
//   with the main window, and the toolkit still holds that state after the
//   game has hidden them; a window shown so asks to be minimised, and the
//   window manager takes the main window down with it;
// - a modal window (a question, a message, a dialog) opened while a
//   stay-on-top window of the game shows is made transient for that window:
//   the window manager keeps it above it, in its layer, so it is seen and
//   takes the input instead of waiting under the tip or the picture.
// Installed once on the application; it lasts as long as mainWindow.
void InstallOwnedWindowRules(QWidget* mainWindow);
