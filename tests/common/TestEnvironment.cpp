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
