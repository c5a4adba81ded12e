#include "common/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& tempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setIfUnset(const char* name, const char* value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}
} // namespace

namespace TestEnvironment {

void prepare()
{
    setIfUnset("QT_QPA_PLATFORM", "offscreen");
    setIfUnset("ALSOFT_DRIVERS", "null");
    tempDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tessellora-test-XXXXXX");
    qputenv("TESSELLORA_DATA", tempDir()->path().toUtf8());
    // The online services of a window under test reach nothing: nothing
    // listens on this port of the machine's own address.
    setIfUnset("TESSELLORA_MAILBOX_URL", "http://127.0.0.1:9");
    setIfUnset("TESSELLORA_NEWS_URL", "http://127.0.0.1:9");
}

QString dataFolder()
{
    return tempDir() ? tempDir()->path() : QString();
}

void cleanUp()
{
    tempDir().reset();
}

} // namespace TestEnvironment
