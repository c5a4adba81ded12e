#pragma once

#include "core/Geometry.h"

#include <cstdint>
#include <span>

class QPainter;

// Most points one side of a piece outline can hold.
constexpr uint32_t SideOutlineCapacity = 81;

struct TSidePoint {
    uint16_t X;
    uint16_t Y;
};

// One side of a piece outline: a point count and up to 81 points of two
// unsigned 16-bit coordinates (328 bytes). A piece outline is four of them,
// side codes 0 top, 1 right, 2 bottom, 3 left.
struct TSideOutline {
    uint32_t Count = 0;
    TSidePoint Points[SideOutlineCapacity] = {};
};
static_assert(sizeof(TSideOutline) == 328, "a side outline is 328 bytes");

// Outputs of the rasteriser.
enum TBezierMode : uint8_t {
    bmMask = 0,   // pixels of pen value into a byte mask
    bmCanvas = 1, // lines on a painter with its current pen
    bmPoints = 2, // points appended to a side outline
};

int32_t Factorial(int32_t n);
int32_t Binomial(int32_t k, int32_t n);
double Bernstein(int32_t k, int32_t n, double t);

// The one small rasteriser of cut lines: straight lines and Bezier curves of
// degree 2 and 3, flattened into at most 20 segments with basis values
// computed once per Init. The exact pixels and points matter: piece shapes
// are made from them, again each time a jigsaw is opened.
class TBezier {
public:
    static constexpr int32_t MaxSteps = 20;
    static constexpr int32_t MaxDegree = 4;

    void Init(uint8_t mode, int32_t width, int32_t height, int32_t divisor, uint8_t* mask, QPainter* canvas);
    void SetMode(uint8_t mode) { FMode = mode; }
    void SetPenValue(int32_t value) { FPenValue = value; }
    void SetPointList(TSideOutline* outline);

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Control points: three (quadratic) or four (cubic); other counts draw nothing.
    void DrawCurve(std::span<const TPoint> points);
    TPoint PointAt(int32_t i, std::span<const TPoint> points) const;

    // Writes value into every non-zero mask pixel of a band of the given
    // thickness along p0..p1 (bevel shading).
    void ThickLine(TPoint p0, TPoint p1, int32_t thickness, uint8_t value);

    uint8_t Mode() const { return FMode; }
    int32_t Steps() const { return FSteps; }
    int32_t PenValue() const { return FPenValue; }
    TPoint Pen() const { return {FPenX, FPenY}; }

private:
    struct TThickLineTerms;

    void AppendPoint(int32_t x, int32_t y);
    bool InMask(int32_t x, int32_t y) const;
    void PlotMask(int32_t x, int32_t y);
    void CanvasMoveTo(int32_t x, int32_t y);
    void CanvasLineTo(int32_t x, int32_t y);
    void ThickLineSpan(int32_t x, int32_t y, int32_t phase, const TThickLineTerms& terms, uint8_t value);

    uint8_t FMode = bmMask;
    uint8_t* FMask = nullptr;
    QPainter* FCanvas = nullptr;
    TSideOutline* FPointList = nullptr;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FPenX = 0;
    int32_t FPenY = 0;
    int32_t FSteps = 1;
    int32_t FPenValue = 0;
    int32_t FCanvasX = 0;
    int32_t FCanvasY = 0;
    // [k][n][i] = Bernstein(k, n, i / steps).
    double FBasis[MaxDegree + 1][MaxDegree + 1][MaxSteps + 1] = {};
};
