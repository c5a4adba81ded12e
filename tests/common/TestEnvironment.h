#pragma once

#include <QString>

namespace TestEnvironment {

// Prepares the process for a headless test run before the application object
// exists: offscreen platform, silent sound, user data in a temporary folder.
void prepare();

// The temporary folder standing in for the per-user data folder.
QString dataFolder();

// Removes the temporary data folder; called when the tests have finished.
void cleanUp();

} // namespace TestEnvironment
