// The edges of the cut: one edge between two corner points in one of the five
// piece styles, a random mixture of them, or the side of a fun-piece template,
// drawn through the board object's rasteriser with the knob values in hand.
#include "engine/Jigsaw.h"

#include "core/Util.h"
#include "engine/CustPiece.h"

#include <array>
#include <cmath>

namespace {

// Side codes 1 (right) and 3 (left) mark an edge that runs along y.
constexpr bool runsAlongY(uint8_t side)
{
    return side == 1 || side == 3;
}

// The mixture's style for one edge from a draw of 0..99: 6 % round, 4 % star,
// 6 % square, 4 % blip, 80 % classic.
int32_t mixtureStyle(int32_t draw)
{
    if (draw < 6)
        return styleRound;
    if (draw < 10)
        return styleStar;
    if (draw < 16)
        return styleSquare;
    if (draw < 20)
        return styleBlip;
    return styleClassic;
}

constexpr int32_t mixtureDrawRange = 100;

// A template point never lies further than this from its edge's start on a
// board that fits 16-bit coordinates at four times the scale.
constexpr float maxTemplateReachPx = 131072.0f;

} // namespace

void TCutBoard::DrawEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo,
                         uint8_t side, bool record)
{
    // The mixture draws also in record mode and also for template edges, so
    // that a recorded cut uses the generator exactly as a drawn one.
    if (style == styleMixture)
        style = mixtureStyle(LcgRandom(mixtureDrawRange));
    if (record) {
        if (!CurrentCorner)
            return;
        if (runsAlongY(side)) {
            CurrentCorner->StyleY = static_cast<uint8_t>(style);
            CurrentCorner->TemplateY = static_cast<uint16_t>(templateNo);
        } else {
            CurrentCorner->StyleX = static_cast<uint8_t>(style);
            CurrentCorner->TemplateX = static_cast<uint16_t>(templateNo);
        }
        return;
    }
    if (templateNo != 0)
        DrawTemplateEdge(x0, y0, x1, y1, templateNo, side);
    else
        DrawStyleEdge(style, x0, y0, x1, y1, side);
}

void TCutBoard::DrawStyleEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    switch (style) {
    case styleClassic:
        DrawClassicEdge(x0, y0, x1, y1, side);
        break;
    case styleBlip:
        DrawBlipEdge(x0, y0, x1, y1, side);
        break;
    case styleSquare:
        DrawSquareEdge(x0, y0, x1, y1, side);
        break;
    case styleStar:
        DrawStarEdge(x0, y0, x1, y1, side);
        break;
    case styleRound:
        DrawRoundEdge(x0, y0, x1, y1, side);
        break;
    default:
        break;
    }
}

// The classic edge's curves: the knob, a cubic from the end of the first
// shoulder to the start of the second, and with shoulders the two quadratic
// shoulders around it. a and b (a third of the edge's extent, truncated
// toward zero) follow the small slope that jittered corners give an edge.
void TCutBoard::DrawClassicCurves(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool alongY, int32_t a,
                                  int32_t b, bool shoulders)
{
    const auto& k = Knobs;
    std::array<TPoint, 3> first;
    std::array<TPoint, 4> knob;
    std::array<TPoint, 3> last;
    if (alongY) {
        first = {{{x0, y0}, {x0 + k[K10] + a, y0 + k[K5]}, {x0 + a, y0 + k[K9]}}};
        knob = {{{x0 + a, y0 + k[K9]},
                 {x0 - k[K10] + a, y0 + k[K7]},
                 {x1 - k[K10] - a, y1 - k[K8]},
                 {x1 - a, y1 - k[K9]}}};
        last = {{{x1 - a, y1 - k[K9]}, {x1 + k[K10] - a, y1 - k[K6]}, {x1, y1}}};
    } else {
        first = {{{x0, y0}, {x0 + k[K0], y0 - k[K11] + b}, {x0 + k[K4], y0 + b}}};
        knob = {{{x0 + k[K4], y0 + b},
                 {x0 + k[K2], y0 + k[K11] + b},
                 {x1 - k[K3], y1 + k[K11] - b},
                 {x1 - k[K4], y1 - b}}};
        last = {{{x1 - k[K4], y1 - b}, {x1 - k[K1], y1 - k[K11] - b}, {x1, y1}}};
    }
    if (shoulders)
        Bezier->DrawCurve(first);
    Bezier->DrawCurve(knob);
    if (shoulders)
        Bezier->DrawCurve(last);
}

void TCutBoard::DrawClassicEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    if (Bezier)
        DrawClassicCurves(x0, y0, x1, y1, runsAlongY(side), (x1 - x0) / 3, (y1 - y0) / 3, true);
}

// The classic knob with straight shoulders.
void TCutBoard::DrawBlipEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    if (!Bezier)
        return;
    const auto& k = Knobs;
    const int32_t a = (x1 - x0) / 3;
    const int32_t b = (y1 - y0) / 3;
    if (runsAlongY(side)) {
        Bezier->DrawLine(x0, y0, x0 + a, y0 + k[K9]);
        DrawClassicCurves(x0, y0, x1, y1, true, a, b, false);
        Bezier->DrawLine(x1 - a, y1 - k[K9], x1, y1);
    } else {
        Bezier->DrawLine(x0, y0, x0 + k[K4], y0 + b);
        DrawClassicCurves(x0, y0, x1, y1, false, a, b, false);
        Bezier->DrawLine(x1 - k[K4], y1 - b, x1, y1);
    }
}

void TCutBoard::DrawSquareEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t /*side*/)
{
    if (Bezier)
        Bezier->DrawLine(x0, y0, x1, y1);
}

// Four lines through a tip at the middle of the edge.
void TCutBoard::DrawStarEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    if (!Bezier)
        return;
    const auto& k = Knobs;
    const int32_t a = (x1 - x0) / 3;
    const int32_t b = (y1 - y0) / 3;
    const int32_t mx = (x0 + x1) / 2;
    const int32_t my = (y0 + y1) / 2;
    std::array<TPoint, 5> path;
    if (runsAlongY(side))
        path = {{{x0, y0}, {x0 + a, y0 + k[K9]}, {mx - k[K10], my}, {x1 - a, y1 - k[K9]}, {x1, y1}}};
    else
        path = {{{x0, y0}, {x0 + k[K4], y0 + b}, {mx, my + k[K11]}, {x1 - k[K4], y1 - b}, {x1, y1}}};
    for (size_t n = 1; n < path.size(); ++n)
        Bezier->DrawLine(path[n - 1].X, path[n - 1].Y, path[n].X, path[n].Y);
}

// One quadratic bulge.
void TCutBoard::DrawRoundEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    if (!Bezier)
        return;
    const auto& k = Knobs;
    std::array<TPoint, 3> bulge;
    if (runsAlongY(side))
        bulge = {{{x0, y0}, {x0 + k[K10] * 3 / 2, y1 - k[K5]}, {x1, y1}}};
    else
        bulge = {{{x0, y0}, {x0 + k[K0], y0 + k[K11] * 3 / 2}, {x1, y1}}};
    Bezier->DrawCurve(bulge);
}

// The classic edge without the slope correction of jittered corners; only
// side code 1 counts as an edge along y.
void TCutBoard::DrawLegacyEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    if (Bezier)
        DrawClassicCurves(x0, y0, x1, y1, side == 1, 0, 0, true);
}

// The template's side scaled uniformly by the ratio of the along-edge lengths,
// the mismatch across the edge spread linearly over its points so that the
// last point lands on (x1, y1). Single precision throughout, in this order of
// operations: the pieces of every saved jigsaw with fun pieces depend on it.
// A side that cannot be scaled (fewer than two points, more than an outline
// side holds, both ends at the same place along the edge, or points that
// would land far off the board) draws nothing.
void TCutBoard::DrawTemplateEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo,
                                 uint8_t side)
{
    if (!Bezier || templateNo < 1 || templateNo > TemplateCount())
        return;
    const TTemplateSide& outline = TemplateSide(templateNo, side);
    const int32_t n = outline.Count();
    if (n < 2 || n > MaxTemplateSideNodes)
        return;
    const TTemplatePoint first = outline.First();
    const TTemplatePoint last = outline.Last();
    const float dxT = last.X - first.X;
    const float dyT = last.Y - first.Y;
    const bool alongY = runsAlongY(side);
    if ((alongY && dyT == 0.0f) || (!alongY && dxT == 0.0f))
        return;
    const float spanX = static_cast<float>(x1 - x0);
    const float spanY = static_cast<float>(y1 - y0);
    const float intervals = static_cast<float>(n - 1);
    float scale = 0.0f;
    float residual = 0.0f;
    if (alongY) {
        scale = spanY / dyT;
        residual = (spanX - spanY / dyT * dxT) / intervals;
    } else {
        scale = spanX / dxT;
        residual = (spanY - spanX / dxT * dyT) / intervals;
    }
    std::array<TPoint, SideOutlineCapacity> points;
    for (int32_t j = 1; j < n; ++j) {
        const TTemplatePoint& p = outline.Points[static_cast<size_t>(j)];
        const float spread = static_cast<float>(j) * residual;
        float dx = 0.0f;
        float dy = 0.0f;
        if (alongY) {
            dx = spread + (p.X - first.X) * scale;
            dy = (p.Y - first.Y) * scale;
        } else {
            dx = (p.X - first.X) * scale;
            dy = spread + (p.Y - first.Y) * scale;
        }
        // A template whose side nearly closes on itself along the edge would
        // scale to points far off the board (or to no number at all).
        if (!(std::fabs(dx) <= maxTemplateReachPx && std::fabs(dy) <= maxTemplateReachPx))
            return;
        // Ties to even.
        points[static_cast<size_t>(j)] = {x0 + static_cast<int32_t>(std::lrint(dx)),
                                          y0 + static_cast<int32_t>(std::lrint(dy))};
    }
    points[0] = {x0, y0};
    for (int32_t j = 1; j < n; ++j) {
        const TPoint& from = points[static_cast<size_t>(j - 1)];
        const TPoint& to = points[static_cast<size_t>(j)];
        Bezier->DrawLine(from.X, from.Y, to.X, to.Y);
    }
}

int32_t TCutBoard::TemplateCount() const
{
    return OwnTemplates ? static_cast<int32_t>(OwnTemplates->size()) : Templates.Count();
}

const TTemplateSide& TCutBoard::TemplateSide(int32_t templateNo, int32_t side) const
{
    const auto index = static_cast<size_t>(templateNo - 1);
    if (!OwnTemplates)
        return Templates.List[index]->Side(side);
    static const TTemplateSide noSide;
    return side >= 0 && side < TemplateSideCount ? (*OwnTemplates)[index][static_cast<size_t>(side)] : noSide;
}
