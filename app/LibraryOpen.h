#pragma once

class TMainForm;

// Plays the library's current jigsaw, or resumes its saved game, from the
// opening screen (a double click on its thumbnail). Nothing without one; an
// unreadable file is reported and the opening screen stays.
void OpenLibrarySelection(TMainForm& form);
