#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace TestEnvironment {

// Prepares the process for a headless test run before the application object
// exists: offscreen platform, silent sound, user data in a temporary folder.
void prepare();

// The temporary folder standing in for the per-user data folder.
QString dataFolder();

// Removes the temporary data folder; called when the tests have finished.
void cleanUp();

// A test program's main: prepares the process, then runs every test inside an
// application object of the given kind.
template <typename Application> int runAllTests(int argc, char** argv)
{
    prepare();
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    cleanUp();
    return result;
}

} // namespace TestEnvironment
