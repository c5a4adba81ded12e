// Test main for the windows and dialogs: a QApplication on the offscreen platform.
#include "common/TestEnvironment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return TestEnvironment::runAllTests<QApplication>(argc, argv);
}
