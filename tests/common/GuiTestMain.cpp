// Test main for the core and engine: a QGuiApplication, no widgets.
#include "common/TestEnvironment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment::prepare();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestEnvironment::cleanUp();
    return result;
}
