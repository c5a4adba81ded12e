#pragma once

class QWidget;
class TMainForm;

// Routes the board paint box's mouse presses, moves, releases and wheel turns
// to the board object, as plain values, and shows the pointer it asks for.
void InstallBoardMouse(TMainForm& form, QWidget& paintBox);
