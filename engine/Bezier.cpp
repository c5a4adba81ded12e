#include "engine/Bezier.h"

#include "core/Util.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

int32_t Factorial(int32_t n)
{
    uint32_t result = 1; // 32-bit wrap-around, as the integers it stands for
    for (int32_t k = 2; k <= n; ++k)
        result *= static_cast<uint32_t>(k);
    return static_cast<int32_t>(result);
}

int32_t Binomial(int32_t k, int32_t n)
{
    const int32_t divisor =
        static_cast<int32_t>(static_cast<uint32_t>(Factorial(k)) * static_cast<uint32_t>(Factorial(n - k)));
    return divisor == 0 ? 0 : Factorial(n) / divisor;
}

double Bernstein(int32_t k, int32_t n, double t)
{
    double power = 1.0;
    for (int32_t i = 0; i < k; ++i)
        power *= t;
    double rest = 1.0;
    for (int32_t i = 0; i < n - k; ++i)
        rest *= 1.0 - t;
    return static_cast<double>(Binomial(k, n)) * power * rest;
}

void TBezier::Init(uint8_t mode, int32_t width, int32_t height, int32_t divisor, uint8_t* mask,
                   QPainter* canvas)
{
    FMode = mode;
    FMask = mask;
    FCanvas = canvas;
    FWidth = width;
    FHeight = height;
    FPointList = nullptr;
    FSteps = std::clamp((width / std::max(divisor, 1)) / 2, 1, MaxSteps);
    for (int32_t n = 1; n <= MaxDegree; ++n)
        for (int32_t k = 0; k <= n; ++k)
            for (int32_t i = 0; i <= MaxSteps; ++i)
                FBasis[k][n][i] = Bernstein(k, n, static_cast<double>(i) / static_cast<double>(FSteps));
}

void TBezier::SetPointList(TSideOutline* outline)
{
    FPointList = outline;
    if (FPointList)
        FPointList->Count = 0;
}

void TBezier::MoveTo(int32_t x, int32_t y)
{
    FPenX = x;
    FPenY = y;
}

// Lines are clipped pixel by pixel: a valid cut keeps every point inside the
// mask, and any other input must not write outside it.
bool TBezier::InMask(int32_t x, int32_t y) const
{
    return x >= 0 && y >= 0 && x < FWidth && y < FHeight;
}

void TBezier::PlotMask(int32_t x, int32_t y)
{
    if (InMask(x, y))
        FMask[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] =
            static_cast<uint8_t>(FPenValue);
}

// A Bresenham walk from the pen; the walk depends on the direction (a line
// drawn the other way round may take other pixels), and piece masks are made
// from these exact pixels. The walk stays within the box of its two ends, so
// a line whose ends lie in the mask needs no test per pixel.
void TBezier::LineTo(int32_t x, int32_t y)
{
    if (FMask) {
        const bool inside = InMask(FPenX, FPenY) && InMask(x, y);
        const int32_t dx = x - FPenX;
        const int32_t dy = y - FPenY;
        const bool yMajor = std::abs(dy) >= std::abs(dx);
        const int32_t major = yMajor ? std::abs(dy) : std::abs(dx);
        const int32_t minor = yMajor ? std::abs(dx) : std::abs(dy);
        const int32_t xStep = dx > 0 ? 1 : -1;
        const int32_t yStep = dy > 0 ? 1 : -1;
        const int32_t majorStep = yMajor ? yStep : xStep;
        const int32_t minorStep = yMajor ? xStep : yStep;
        int32_t px = FPenX;
        int32_t py = FPenY;
        int32_t& along = yMajor ? py : px;
        int32_t& across = yMajor ? px : py;
        const auto value = static_cast<uint8_t>(FPenValue);
        int32_t err = 2 * minor - major;
        for (int32_t k = 0;; ++k) {
            if (inside)
                FMask[static_cast<size_t>(py) * static_cast<size_t>(FWidth) + static_cast<size_t>(px)] =
                    value;
            else
                PlotMask(px, py);
            if (k == major)
                break;
            along += majorStep;
            if (err < 0) {
                err += 2 * minor;
            } else {
                err += 2 * (minor - major);
                across += minorStep;
            }
        }
    }
    FPenX = x;
    FPenY = y;
}

void TBezier::CanvasMoveTo(int32_t x, int32_t y)
{
    FCanvasX = x;
    FCanvasY = y;
}

void TBezier::CanvasLineTo(int32_t x, int32_t y)
{
    if (FCanvas)
        FCanvas->drawLine(FCanvasX, FCanvasY, x, y);
    FCanvasX = x;
    FCanvasY = y;
}

// Coordinates are kept in 16 bits; a side never takes more than it can hold.
void TBezier::AppendPoint(int32_t x, int32_t y)
{
    if (!FPointList || FPointList->Count >= SideOutlineCapacity)
        return;
    FPointList->Points[FPointList->Count] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    ++FPointList->Count;
}

void TBezier::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    switch (FMode) {
    case bmMask:
        MoveTo(x0, y0);
        LineTo(x1, y1);
        break;
    case bmCanvas:
        CanvasMoveTo(x0, y0);
        CanvasLineTo(x1, y1);
        break;
    case bmPoints:
        if (FPointList && FPointList->Count == 0)
            AppendPoint(x0, y0);
        AppendPoint(x1, y1);
        break;
    default:
        break;
    }
}

TPoint TBezier::PointAt(int32_t i, std::span<const TPoint> points) const
{
    if (points.size() < 2 || points.size() > MaxDegree + 1 || i < 0 || i > MaxSteps)
        return {};
    const size_t n = points.size() - 1;
    double x = 0.0;
    double y = 0.0;
    for (size_t j = 0; j <= n; ++j) {
        x += static_cast<double>(points[j].X) * FBasis[j][n][i];
        y += static_cast<double>(points[j].Y) * FBasis[j][n][i];
    }
    // Ties to even, never away from zero.
    return {static_cast<int32_t>(std::lrint(x)), static_cast<int32_t>(std::lrint(y))};
}

void TBezier::DrawCurve(std::span<const TPoint> points)
{
    if (points.size() != 3 && points.size() != 4)
        return;
    for (int32_t i = 0; i <= FSteps; ++i) {
        const TPoint p = PointAt(i, points);
        switch (FMode) {
        case bmMask:
            if (i == 0)
                MoveTo(p.X, p.Y);
            else
                LineTo(p.X, p.Y);
            break;
        case bmCanvas:
            if (i == 0)
                CanvasMoveTo(p.X, p.Y);
            else
                CanvasLineTo(p.X, p.Y);
            break;
        case bmPoints:
            AppendPoint(p.X, p.Y);
            break;
        default:
            break;
        }
    }
}

struct TBezier::TThickLineTerms {
    bool xMajor;
    int32_t xStep;
    int32_t yStep;
    int32_t length; // along the major axis
    int32_t minor;  // across it
    int32_t inc;
    int32_t diag;
    int32_t limit;
};

// One span parallel to the segment, L + 1 pixels long. Only pixels inside the
// mask (by column and row, so a span never wraps into the next row) that are
// already non-zero take the value.
//
// The walk keeps its phase within [-L, L), so a span's error stays within
// (-L, L] and its last pixel lies exactly m minor steps from its first: the
// box of the span is known before it is drawn. A span whose box lies inside
// the mask (nearly every span of a bevel) is drawn without a test per pixel;
// any other span tests each pixel.
void TBezier::ThickLineSpan(int32_t x, int32_t y, int32_t phase, const TThickLineTerms& terms, uint8_t value)
{
    const int32_t majorEnd = terms.length;
    const int32_t minorEnd = terms.minor;
    const int32_t lastX = x + terms.xStep * (terms.xMajor ? majorEnd : minorEnd);
    const int32_t lastY = y + terms.yStep * (terms.xMajor ? minorEnd : majorEnd);
    const bool phaseInRange = phase >= -terms.length && phase < terms.length;
    int32_t f = -phase;
    if (phaseInRange && InMask(x, y) && InMask(lastX, lastY)) {
        // Locals, so that the writes through the mask pointer do not make the
        // compiler read the terms again for every pixel.
        uint8_t* const mask = FMask;
        const ptrdiff_t rowStep = static_cast<ptrdiff_t>(terms.yStep) * FWidth;
        const ptrdiff_t majorStep = terms.xMajor ? terms.xStep : rowStep;
        const ptrdiff_t diagonalStep = majorStep + (terms.xMajor ? rowStep : terms.xStep);
        const int32_t length = terms.length;
        const int32_t limit = terms.limit;
        const int32_t inc = terms.inc;
        const int32_t diag = terms.diag;
        ptrdiff_t index = static_cast<ptrdiff_t>(y) * FWidth + x;
        for (int32_t k = 0; k <= length; ++k) {
            const uint8_t pixel = mask[index];
            mask[index] = pixel != 0 ? value : pixel;
            const bool acrossToo = f > limit;
            index += acrossToo ? diagonalStep : majorStep;
            f += acrossToo ? diag : inc;
        }
        return;
    }
    for (int32_t k = 0; k <= terms.length; ++k) {
        if (InMask(x, y)) {
            uint8_t& pixel =
                FMask[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)];
            if (pixel != 0)
                pixel = value;
        }
        if (terms.xMajor)
            x += terms.xStep;
        else
            y += terms.yStep;
        if (f > terms.limit) {
            if (terms.xMajor)
                y += terms.yStep;
            else
                x += terms.xStep;
            f += terms.diag;
        } else {
            f += terms.inc;
        }
    }
}

// Walks at right angles to the segment and draws a span parallel to it at
// each step. When a step back along the major axis needs an extra span, the
// walk first tests whether the band is complete and draws that span only if
// it is not.
void TBezier::ThickLine(TPoint p0, TPoint p1, int32_t thickness, uint8_t value)
{
    if (!FMask)
        return;
    const int32_t dx = p1.X - p0.X;
    const int32_t dy = p1.Y - p0.Y;
    TThickLineTerms terms{};
    terms.xStep = (dx < 0 || (dx == 0 && dy < 0)) ? -1 : 1;
    terms.yStep = (dy < 0 || (dy == 0 && dx < 0)) ? -1 : 1;
    terms.xMajor = std::abs(dy) <= std::abs(dx);
    terms.minor = terms.xMajor ? std::abs(dy) : std::abs(dx);
    terms.length = terms.xMajor ? std::abs(dx) : std::abs(dy);
    const int32_t minor = terms.minor;
    const int32_t twoL = 2 * terms.length;
    terms.inc = 2 * minor;
    terms.diag = 2 * (minor - terms.length);
    terms.limit = terms.length - 2 * minor;
    const int64_t total = int64_t{thickness} * 2 * ApproxDistance(terms.length, minor);

    int32_t x = p0.X;
    int32_t y = p0.Y;
    int64_t ep = 0;
    int32_t e = 0;
    int32_t ph = 0;
    while (total > ep) {
        ThickLineSpan(x, y, ph, terms, value);
        if (e >= terms.limit) {
            ep += terms.inc;
            e -= twoL;
            if (terms.xMajor)
                x -= terms.xStep;
            else
                y -= terms.yStep;
            if (ph >= terms.limit) {
                ph += terms.diag;
                if (total < ep)
                    break;
                ThickLineSpan(x, y, ph, terms, value);
            } else {
                ph += terms.inc;
            }
        }
        if (terms.xMajor)
            y += terms.yStep;
        else
            x += terms.xStep;
        ep += twoL;
        e += terms.inc;
    }
}
