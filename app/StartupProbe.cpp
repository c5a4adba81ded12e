#include "app/StartupProbe.h"

#include "app/Application.h"
#include "app/widgets/MsgBox.h"
#include "core/UtilFiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr char ProbeVariable[] = "TESSELLORA_STARTUP_PROBE";
constexpr char StayVariable[] = "TESSELLORA_STARTUP_PROBE_STAY_MS";

// Started when the program is loaded, before main; a process that a script
// replaced with exec started earlier than that.
const QElapsedTimer sinceLoad = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

// Milliseconds since the process started, from the kernel's process table; -1 when unknown.
long long msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statLine = stat.readAll();
    // Fields after the command name (which may hold blanks) start after the last ')'.
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = statLine.mid(close + 2).split(' ');
    constexpr qsizetype StartTimeField = 19; // field 22 of the table, counted from field 3
    if (fields.size() <= StartTimeField)
        return -1;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double startSeconds = fields[StartTimeField].toDouble() / ticksPerSecond;
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return static_cast<long long>((upSeconds - startSeconds) * 1000.0);
}

class TStartupProbe : public QObject {
public:
    TStartupProbe(QWidget* window, QString picturePath)
        : QObject(window), window(window), picturePath(picturePath)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::Paint && !reported) {
            reported = true;
            std::fprintf(
                stderr,
                "startup probe: first paint %lld ms after the process started, %lld ms after loading\n",
                msSinceProcessStart(), static_cast<long long>(sinceLoad.elapsed()));
            std::fprintf(stderr, "startup probe: resources folder %s\n", qUtf8Printable(ProgramFolder()));
            // Staying open lets a script watch what the game does once it is shown.
            const int stayMs = std::max(qEnvironmentVariableIntValue(StayVariable), 0);
            QTimer::singleShot(stayMs, this, [this] { finish(); });
        }
        return false;
    }

private:
    QWidget* window;
    QString picturePath;
    bool reported = false;

    void finish()
    {
        if (picturePath.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            window->grab().save(picturePath);
        window->close();
    }
};

} // namespace

void InstallStartupProbe(QWidget* window)
{
    if (!qEnvironmentVariableIsSet(ProbeVariable))
        return;
    new TStartupProbe(window, qEnvironmentVariable(ProbeVariable));
}

void AnswerMessagesForStartupProbe()
{
    if (!qEnvironmentVariableIsSet(ProbeVariable))
        return;
    SetMessageAnswerer([](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons buttons) {
        std::fprintf(stderr, "startup probe: message \"%s\"\n", qUtf8Printable(text));
        return DismissingButton(buttons);
    });
}
