#pragma once

class QWidget;

// How the windows that belong to the main window (the floating windows
// around the board, the dialogs) meet the window manager, whoever shows them:
// - a window the game shows is never shown minimised. The window manager
//   minimises these windows with the main window, and the toolkit still holds
//   that state after the game has hidden them; a window shown so asks to be
//   minimised, and the window manager takes the main window down with it.
// Installed once on the application; it lasts as long as mainWindow.
void InstallOwnedWindowRules(QWidget* mainWindow);
