#include "core/MainWindowLink.h"

#include <QtGlobal>

namespace {

NullMainWindowLink nullMainWindow;
MainWindowLink* installed = nullptr;
// A mistyped name repeats on every call; keeping a bounded few is enough to say so.
constexpr qsizetype MaxRememberedNames = 256;
QStringList reportedNames;

} // namespace

MainWindowLink& mainWindow()
{
    return installed ? *installed : nullMainWindow;
}

void setMainWindow(MainWindowLink* link)
{
    installed = link;
}

void reportUnknownName(const QString& name)
{
    if (reportedNames.contains(name))
        return;
#ifndef NDEBUG
    qWarning("The main window has no component named \"%s\"", qPrintable(name));
#endif
    if (reportedNames.size() < MaxRememberedNames)
        reportedNames << name;
}

QStringList unknownNames()
{
    return reportedNames;
}

void clearUnknownNames()
{
    reportedNames.clear();
}
