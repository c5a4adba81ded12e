// Tessellora's entry point: the application object, the start-up (start-up
// object, resources folder, main window) and the event loop.
#include "app/mainwindow/Main.h"
#include "app/Application.h"
#include "app/KeychainStore.h"
#include "app/Startup.h"
#include "core/MyBitmaps.h"
#include "core/PictureDecoder.h"

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // Before any thread decodes a picture: the limit is the whole process's.
    SetPictureReaderLimit();
    // The mailbox password goes to the desktop's keyring.
    TKeychainSecretStore keychain;
    setSecretStore(&keychain);
    std::unique_ptr<TMainForm> mainForm = StartProgram();
    if (!mainForm)
        return 1;
    int result = 0;
    try {
        result = TApplication::exec();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        result = 1;
    }
    // The application frees its forms when the event loop has ended.
    mainForm.reset();
    Startup.reset();
    setSecretStore(nullptr);
    return result;
}
