// Test main for the core and engine: a QGuiApplication, no widgets.
#include "common/TestEnvironment.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return TestEnvironment::runAllTests<QGuiApplication>(argc, argv);
}
