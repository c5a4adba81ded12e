#include "app/Startup.h"

#include "BuildInfo.h"
#include "core/Util.h"

std::unique_ptr<TStartup> Startup;

TStartup::TStartup() : title(QString::fromUtf8(BuildInfo::Title).left(TitleMaxChars)) {}

QString TStartup::VersionTitle() const
{
    return VersionNumber(QString::fromUtf8(BuildInfo::VersionText));
}
