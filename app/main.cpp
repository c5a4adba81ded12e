// Tessellora's entry point: the application object, the start-up (start-up
// object, resources folder, main window) and the event loop.
#include "app/Application.h"
#include "app/KeychainStore.h"
#include "app/Startup.h"
#include "core/PictureDecoder.h"
#include "core/SecretStore.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // Before any thread decodes a picture: the limit is the whole process's.
    SetPictureReaderLimit();
    // The mailbox password goes to the desktop's keyring.
    TKeychainSecretStore keychain;
    setSecretStore(&keychain);
    const int result = RunGame();
    setSecretStore(nullptr);
    return result;
}
