#include "core/MainWindowLink.h"

#include <QtGlobal>

namespace {

// Stands in while no main window exists (before start-up, in tools).
class NullMainWindow final : public MainWindowLink {
public:
    void setEnabled(const QString&, bool) override {}
    void setVisible(const QString&, bool) override {}
    void setChecked(const QString&, bool) override {}
    bool isEnabled(const QString&) const override { return false; }
    bool isVisible(const QString&) const override { return false; }
    bool isChecked(const QString&) const override { return false; }
    int tag(const QString&) const override { return 0; }
    void setTag(const QString&, int) override {}
    QSize controlSize(const QString&) const override { return {}; }
    void parkControl(const QString&) override {}
    void unparkControl(const QString&) override {}
    void setStatusText(const QString&) override {}
    void repaintStatus() override {}
    void setProgressVisible(bool) override {}
    void setProgressPosition(int) override {}
    void updateBoardNow() override {}
    void processMessages() override {}
    void updateGhostButtons() override {}
    void showMessage(const QString&) override {}
};

NullMainWindow nullMainWindow;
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
