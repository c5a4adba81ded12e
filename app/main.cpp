// Tessellora's entry point: the application object, the start-up object, the
// main window and the event loop.
#include "app/Main.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "app/StartupProbe.h"
#include "core/MyBitmaps.h"

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    AllowCachedLargeGlyphs();
    TApplication app(argc, argv);
    int result = 0;
    std::unique_ptr<TMainForm> mainForm;
    try {
        Startup = std::make_unique<TStartup>();
        mainForm = std::make_unique<TMainForm>();
        InstallStartupProbe(mainForm.get());
        mainForm->show();
        result = TApplication::exec();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        result = 1;
    }
    // The application frees its forms when the event loop has ended.
    mainForm.reset();
    Startup.reset();
    return result;
}
