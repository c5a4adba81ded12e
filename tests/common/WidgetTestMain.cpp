// Test main for the windows and dialogs: a QApplication on the offscreen
// platform, with three monitors: the main one at (0, 0), one to its left and
// one above it, so that placement is tested at negative coordinates too.
#include "common/TestEnvironment.h"

#include "app/mainwindow/Main.h"

#include <QApplication>
#include <QTemporaryFile>

namespace {

// The offscreen platform takes the first monitor by name as the main one. Its
// window frames are off: with them, it pushes a window whose left or top is
// below the frame's width (every window on the monitor to the left or above)
// in by that width, which no desktop does.
constexpr char monitorsJson[] = R"({ "windowFrameMargins": false, "screens": [
  { "name": "Monitor 1", "x": 0, "y": 0, "width": 800, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
  { "name": "Monitor 2", "x": -1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
  { "name": "Monitor 3", "x": 0, "y": -600, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 }
] })";

} // namespace

int main(int argc, char** argv)
{
    QTemporaryFile monitors;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && monitors.open()) {
        monitors.write(monitorsJson);
        monitors.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + monitors.fileName().toLocal8Bit());
    }
    // A window still open at its first play tick (a slow machine) would
    // install the supplied jigsaws and wait on the closing message: only the
    // tests of the installation turn it on.
    TMainForm::InstallOnFirstTick = false;
    return TestEnvironment::runAllTests<QApplication>(argc, argv);
}
