#pragma once

class QWidget;

// A developer's probe of the start-up: when TESSELLORA_STARTUP_PROBE is set,
// the first paint of the window is reported on standard error with the time
// since the process started, the window is saved as a picture when the
// variable names a ".png" file, and the window is then closed the normal way,
// at once or TESSELLORA_STARTUP_PROBE_STAY_MS milliseconds after that paint.
// The resources folder in use is reported with the first paint.
void InstallStartupProbe(QWidget* window);
// Under the probe nobody is there to close a message box: its text goes to
// standard error and it is dismissed (DismissingButton), so a start
// that ends with a message ends the process too.
void AnswerMessagesForStartupProbe();
