#pragma once

class QWidget;

// A developer's probe of the start-up: when TESSELLORA_STARTUP_PROBE is set,
// the first paint of the window is reported on standard error with the time
// since the process started, the window is saved as a picture when the
// variable names a ".png" file, and the window is then closed the normal way.
void InstallStartupProbe(QWidget* window);
