// Pointer move to repainted pixels, as an X client sees it: presses the
// left button at a point of a window, then moves the pointer in small steps
// and times each step from the fake motion to the first damage the window
// reports near the pointer (other drawing, such as the clock, is left
// out). The cursor is hidden so that only the window's own drawing counts.
// Prints each step's milliseconds, then the median and 90th percentile.
//
//   DragLatencyProbe WINDOW X Y [STEPS [hold]]
//
// With "hold" the button stays down at the end, for a screenshot.
// WINDOW is the X window id (xdotool search); X Y the press point in it.
// Built by bench/measure_drag.sh against the system's X libraries.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Damage this near the pointer counts as the step's repaint, in pixels.
constexpr int nearPx = 200;

// A step is over once the window has been quiet this long.
constexpr double quietMs = 30;
constexpr double giveUpMs = 500;

using probeClock = std::chrono::steady_clock;

double msSince(probeClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(probeClock::now() - t).count();
}

// Waits up to `limit` ms for a damage event (near (nearX, nearY) when
// given); true when one came.
bool waitDamage(Display* dpy, Damage damage, int damageBase, double limit, int nearX = -1, int nearY = -1)
{
    const auto start = probeClock::now();
    const int fd = ConnectionNumber(dpy);
    while (msSince(start) < limit) {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != damageBase + XDamageNotify)
                continue;
            const XRectangle& a = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            const bool near = nearX < 0 || (a.x < nearX + nearPx && nearX - nearPx < a.x + a.width &&
                                            a.y < nearY + nearPx && nearY - nearPx < a.y + a.height);
            if (near)
                return true;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 200};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    return false;
}

void drain(Display* dpy, Damage damage, int damageBase)
{
    while (waitDamage(dpy, damage, damageBase, quietMs)) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: DragLatencyProbe WINDOW X Y [STEPS]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const int steps = argc > 4 ? std::atoi(argv[4]) : 200;
    const bool hold = argc > 5 && std::string_view(argv[5]) == "hold";
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 1;
    int damageBase = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageBase, &damageError)) {
        std::fprintf(stderr, "no damage extension\n");
        return 1;
    }
    XFixesHideCursor(dpy, DefaultRootWindow(dpy));
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    const Damage damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
    XFlush(dpy);
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, 0);
    XFlush(dpy);
    drain(dpy, damage, damageBase);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XFlush(dpy);
    drain(dpy, damage, damageBase);
    std::vector<double> times;
    int missed = 0;
    for (int k = 0; k < steps; ++k) {
        // Back and forth along a diagonal, 3 to 9 pixels a step.
        const int phase = k % 40;
        const int along = phase < 20 ? phase : 40 - phase;
        const int px = rootX + along * 6 + k % 3;
        const int py = rootY + along * 4;
        const auto start = probeClock::now();
        XTestFakeMotionEvent(dpy, -1, px, py, 0);
        XFlush(dpy);
        if (waitDamage(dpy, damage, damageBase, giveUpMs, x + (px - rootX), y + (py - rootY)))
            times.push_back(msSince(start));
        else
            ++missed;
        drain(dpy, damage, damageBase);
    }
    if (!hold) {
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XFlush(dpy);
        drain(dpy, damage, damageBase);
    }
    XCloseDisplay(dpy);
    if (times.empty()) {
        std::fprintf(stderr, "no damage seen\n");
        return 1;
    }
    for (const double t : times)
        std::printf("%.3f\n", t);
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, size_t(q * double(times.size())))];
    };
    std::printf("steps %zu missed %d median %.3f ms p90 %.3f ms\n", times.size(), missed, at(0.5), at(0.9));
    return 0;
}
