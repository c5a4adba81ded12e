#pragma once

// Whether a window is painted on the screen: what the X server holds in the
// window's place is what the window draws, never the black of a window
// mapped and left unpainted. The screen is read from the X server, so a
// window that paints only into its own pixmap is caught.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace WindowManager {

// Far above the moment a window takes to be painted after it shows, so a
// busy machine never reaches it; a window left unpainted stays black.
inline constexpr int PaintedWithinMs = 8000;
// Two colours closer than this in every channel are the same pixel.
inline constexpr int SameColourTolerance = 24;
// The share of a window's pixels on the screen that match its own drawing
// for it to count as painted.
inline constexpr double PaintedShare = 0.9;

// What the X server shows in the window's client area.
inline QImage onScreen(const QWidget& window)
{
    QScreen* screen = window.screen();
    const QPoint at = window.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= SameColourTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= SameColourTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= SameColourTolerance;
}

// The share of the screen's pixels that match what the window draws.
inline double paintedShare(QWidget& window)
{
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = onScreen(window);
    if (drawn.size() != shown.size() || drawn.isNull())
        return 0.0;
    qint64 same = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            same += sameColour(a[x], b[x]) ? 1 : 0;
    }
    return double(same) / double(qint64(drawn.width()) * drawn.height());
}

// Keeps the event loop running until every window is painted on the screen
// or the time is up; the windows still unpainted then, with their shares.
inline std::string unpaintedAfterShowing(const std::vector<QWidget*>& windows)
{
    const QDeadlineTimer deadline(PaintedWithinMs);
    std::string unpainted;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        unpainted.clear();
        for (QWidget* window : windows)
            if (const double share = paintedShare(*window); share < PaintedShare)
                unpainted +=
                    window->objectName().toStdString() + " " + std::to_string(int(share * 100)) + "% ";
    } while (!unpainted.empty() && !deadline.hasExpired());
    return unpainted;
}

} // namespace WindowManager
