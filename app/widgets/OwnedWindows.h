#pragma once

class QWidget;

// How the game's windows meet the window manager, whoever shows them:
// - a window that belongs to the main window (a floating window, a dialog)
//   is never shown minimised. The window manager minimises these windows
//   with the main window, and the toolkit still holds that state after the
//   game has hidden them; a window shown so asks to be minimised, and the
//   window manager takes the main window down with it;
// - a modal window (a question, a message, a dialog) is transient for the
//   main window, whichever window opened it: the window manager minimises
//   and restores it with the main window (not so a transient of the tip);
//   one opened while the main window is minimised brings the game back with it;
// - while a stay-on-top window of the game (the tip, the picture) shows, an
//   open modal window stays on top too, raised above it, so it is seen and
//   takes the input instead of waiting under the tip; with none showing (the
//   game in the background) it is an ordinary window again.
// Installed once on the application; it lasts as long as mainWindow.
void InstallOwnedWindowRules(QWidget* mainWindow);
