// Paints the pictures of the jigsaws supplied with the game into the
// resources folder of the source tree ("bundle/Jigsaws/<name>.jsm", JPEG
// files despite their extension, as the installer reads them). Every picture
// is drawn from its own seed with a small generator of ours and no fonts, so
// every machine paints the same scene. Build the target make_jigsaw_pictures
// and run it with the resources folder:
//   make_jigsaw_pictures <source>/resources          paints the pictures again
//   make_jigsaw_pictures --check <source>/resources  says which pictures differ
// The check decodes each committed picture and compares it with the painting
// within a small tolerance (JPEG coding and anti-aliasing differ a little).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Paints twenty-two fixed scenes with QPainter and either writes each one as a JPEG into the
// resources folder or compares it with the picture already there. main walks the scenes() list in
// order and hands each TScene to paint() with a seed that counts up from 1. paint() gives the
// scene's painter function a fresh TRandom, so a picture depends only on the scene's place in the
// list and on the exact sequence of random draws its painter makes. The painters share the helpers
// hsv(), skyGradient(), ridge() and tree(). In check mode both pictures are shrunk and passed to
// meanDifference(), and any result above CheckTolerance is printed and makes the exit status 1.
constexpr int Width = 1600;
constexpr int Height = 1200;
constexpr int JpegQuality = 88;
// The check compares both pictures reduced by this factor, where the JPEG
// coding's noise averages out and a changed scene still shows, and allows this
// mean difference per channel (0..255).
constexpr int CheckReduction = 8;
constexpr double CheckTolerance = 2.0;
constexpr double Pi = std::numbers::pi;

// A small generator of our own: the same numbers on every machine.
class TRandom {
public:
    // The seed is spread by a multiplicative hash before the first step, so the small neighbouring
    // seeds 1, 2, 3 used by main start far apart in the state space. All arithmetic is on uint32_t
    // and wraps modulo 2^32 on every platform.
    explicit TRandom(uint32_t seed) : State(seed * 2654435761u + 12345u) {}
    // A linear congruential step modulo 2^32. The low bits of such a generator repeat with short
    // periods, so only the upper 24 bits are returned.
    uint32_t next()
    {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
    // next() already yields 24 bits, so the result lies in [0, 1) in steps of 1/2^24 and never
    // reaches 1.
    double unit() { return double(next() & 0xFFFFFF) / double(0x1000000); }
    // Gives [lo, hi), with hi itself never returned. Every call consumes one draw, so adding,
    // removing or reordering calls in a painter shifts every later shape and the check will report
    // the picture.
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // n must be positive, because zero would be a division by zero. The modulo gives values 0..n-1
    // with a slight bias that is harmless for picking among a few kinds.
    int below(int n) { return int(next() % uint32_t(n)); }

private:
    uint32_t State;
};

// Wraps any hue into [0, 360), so negative or large sums from the painters are valid. For example,
// -30 becomes fmod(-30, 360) = -30, then 330, then 330. Saturation and value are clamped to [0,
// 1], and alpha is given on the 0..255 scale.
QColor hsv(double h, double s, double v, int alpha = 255)
{
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
    return QColor::fromHsvF(float(h / 360.0), float(std::clamp(s, 0.0, 1.0)), float(std::clamp(v, 0.0, 1.0)),
                            float(alpha / 255.0));
}

// Fills rows 0..horizon with a three-stop gradient and then scatters 260 clouds over the upper 80
// percent. Each cloud takes six draws from r.
void skyGradient(QPainter& p, TRandom& r, double hue, int horizon)
{
    QLinearGradient g(0, 0, 0, horizon);
    g.setColorAt(0, hsv(hue, 0.7, 0.55));
    g.setColorAt(0.6, hsv(hue + 30, 0.5, 0.85));
    g.setColorAt(1, hsv(hue + 60, 0.6, 1.0));
    p.fillRect(0, 0, Width, horizon, g);
    // Clouds: many soft ellipses, so the sky has no flat area.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const double x = r.range(-100, Width), y = r.range(0, horizon * 0.8);
        const double w = r.range(40, 220), h = w * r.range(0.2, 0.45);
        // The radial centre is the ellipse's centre and its radius is half the width, so each
        // cloud fades to full transparency at its sides.
        QRadialGradient c(x + w / 2, y + h / 2, w / 2);
        c.setColorAt(0, hsv(hue + r.range(-20, 40), r.range(0, 0.3), 1.0, 120));
        c.setColorAt(1, hsv(hue, 0.2, 1.0, 0));
        p.setBrush(c);
        p.drawEllipse(QRectF(x, y, w, h));
    }
}

// Builds a closed shape from the bottom-left corner along a wavy top edge to the bottom-right
// corner and fills it down to the bottom of the picture. Later ridges drawn over it hide its lower
// part.
void ridge(QPainter& p, TRandom& r, double base, double amplitude, const QColor& top, const QColor& bottom)
{
    QPainterPath path;
    path.moveTo(0, Height);
    double y = base;
    // One phase and one frequency per ridge, then one extra draw per sample for jitter. With a
    // step of 8 the loop takes 201 samples across 1600 pixels.
    const double phase = r.range(0, 6.28), freq = r.range(0.004, 0.01);
    for (int x = 0; x <= Width; x += 8) {
        // The sum of a main wave, a third-of-amplitude-scale noise term and a faster harmonic at
        // half amplitude. The edge can therefore stray up to about 1.65 × amplitude from base.
        y = base + amplitude * std::sin(x * freq + phase) + r.range(-amplitude, amplitude) * 0.15 +
            amplitude * 0.5 * std::sin(x * freq * 3.1 + phase * 2);
        path.lineTo(x, y);
    }
    path.lineTo(Width, Height);
    path.closeSubpath();
    // The gradient starts at the highest point the main wave reaches, so the top colour sits on
    // the crests.
    QLinearGradient g(0, base - amplitude, 0, Height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
}

// (x, y) is the foot of the trunk and h the full height. The function sets the pen to none, which
// later flower and fruit drawing relies on.
void tree(QPainter& p, double x, double y, double h, const QColor& leaf)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(QRectF(x - h * 0.04, y - h * 0.3, h * 0.08, h * 0.3));
    for (int i = 0; i < 3; ++i) {
        QPolygonF cone;
        // Three stacked cones, each narrower and higher than the last. With h = 100, the lowest
        // cone has its apex at y-80, its base at y-35 and a half width of 35.
        const double top = y - h * (0.55 + i * 0.17), w = h * (0.35 - i * 0.08);
        cone << QPointF(x, top - h * 0.25) << QPointF(x - w, top + h * 0.2) << QPointF(x + w, top + h * 0.2);
        // darker(100), darker(112) and darker(124), so the upper cones are progressively darker.
        p.setBrush(leaf.darker(100 + i * 12));
        p.drawPolygon(cone);
    }
}

void landscape(QPainter& p, TRandom& r, double hue)
{
    // The sky is painted 200 pixels below the horizon, so no white shows under the wavy tops of
    // the first ridge.
    const int horizon = Height / 2;
    skyGradient(p, r, hue, horizon + 200);
    // Ridges go from back to front: base 480, 590 and so on up to 920, with amplitude 90 down to
    // 42. Each ridge's trees are drawn before the next ridge, so nearer hills overlap farther
    // trees.
    for (int i = 0; i < 5; ++i) {
        const double base = horizon - 120 + i * 110;
        ridge(p, r, base, 90 - i * 12, hsv(hue + 140 + i * 15, 0.35 + i * 0.1, 0.75 - i * 0.08),
              hsv(hue + 110 + i * 10, 0.6, 0.35 + i * 0.05));
        // Tree counts grow from 25 to 73 and tree heights grow with i. This gives depth, with more
        // and bigger trees in front.
        for (int t = 0; t < 25 + i * 12; ++t)
            tree(p, r.range(0, Width), base + r.range(30, 140), 40 + i * 25 + r.range(0, 30),
                 hsv(r.range(80, 150), 0.6, r.range(0.3, 0.6)));
    }
    // Flowers in the foreground.
    for (int i = 0; i < 900; ++i) {
        // The pen is still none from tree(), so the flowers are plain dots.
        p.setBrush(hsv(r.range(0, 360), 0.7, 1.0));
        p.drawEllipse(QPointF(r.range(0, Width), r.range(Height - 220, Height)), 4, 4);
    }
}

// Fills the picture with a grout colour and then lays 26-pixel tiles whose corners are pulled in
// by 1 to 3 pixels, so grout shows between them. 1600 is not a multiple of 26, so the last
// column's tiles are cut off at the edge.
void mosaic(QPainter& p, TRandom& r, double hue)
{
    const int tile = 26;
    p.fillRect(0, 0, Width, Height, QColor(60, 55, 50));
    const QPointF c1(r.range(300, 700), r.range(300, 900)), c2(r.range(900, 1300), r.range(300, 900));
    for (int y = 0; y < Height; y += tile)
        for (int x = 0; x < Width; x += tile) {
            const double d1 = std::hypot(x - c1.x(), y - c1.y()), d2 = std::hypot(x - c2.x(), y - c2.y());
            // Each sine is in [-1, 1], so band is in [-2, 2]. It forms rings around two random
            // centres that shift the hue by up to ±120 degrees.
            const double band = std::sin(d1 / 40.0) + std::sin(d2 / 55.0);
            const double h = hue + band * 60 + r.range(-12, 12);
            QPolygonF quad;
            const double j = 3;
            quad << QPointF(x + r.range(1, j), y + r.range(1, j))
                 << QPointF(x + tile - r.range(1, j), y + r.range(1, j))
                 << QPointF(x + tile - r.range(1, j), y + tile - r.range(1, j))
                 << QPointF(x + r.range(1, j), y + tile - r.range(1, j));
            QLinearGradient g(x, y, x + tile, y + tile);
            // Value can fall outside [0, 1]. For example, band = -2 gives 0.15 to 0.35, and band =
            // 2 gives up to 1.15, which hsv clamps to 1.
            const QColor c = hsv(h, r.range(0.5, 0.9), 0.55 + 0.2 * band + r.range(0, 0.2));
            g.setColorAt(0, c.lighter(125));
            g.setColorAt(1, c.darker(120));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawPolygon(quad);
        }
}

void fruit(QPainter& p, TRandom& r, double hue)
{
    // A checked cloth under a heap of fruit.
    const int check = 40;
    // x and y are multiples of 40, so (x + y) / check is column plus row, and its parity gives a
    // checkerboard of saturated and pale squares.
    for (int y = 0; y < Height; y += check)
        for (int x = 0; x < Width; x += check)
            p.fillRect(x, y, check, check, ((x + y) / check) % 2 ? hsv(hue, 0.6, 0.8) : hsv(hue, 0.1, 0.95));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 170; ++i) {
        const double x = r.range(50, Width - 50), y = r.range(80, Height - 50);
        const double rad = r.range(35, 95);
        // Six base hues, one per kind of fruit. Each fruit picks one and jitters it by ±8 degrees.
        const double kinds[] = {28, 5, 50, 290, 100, 15};
        const double h = kinds[r.below(6)] + r.range(-8, 8);
        // The gradient centre is offset up and to the left and its radius exceeds the fruit's, so
        // there is a pale highlight on one side and a dark rim on the other.
        QRadialGradient g(x - rad * 0.35, y - rad * 0.35, rad * 1.3);
        g.setColorAt(0, hsv(h, 0.25, 1.0));
        g.setColorAt(0.3, hsv(h, 0.85, 0.95));
        g.setColorAt(1, hsv(h, 0.9, 0.35));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), rad, rad * r.range(0.85, 1.0));
        p.setBrush(QColor(80, 50, 20));
        // A brown stem and a green leaf at the top of each fruit, drawn after the body so they sit
        // on it.
        p.drawRect(QRectF(x - 2, y - rad * 0.95, 4, rad * 0.25));
        p.setBrush(hsv(110, 0.7, 0.5));
        p.drawEllipse(QRectF(x + 2, y - rad * 0.95, rad * 0.35, rad * 0.15));
    }
}

// Twenty-six flowers on a diagonal gradient. Each flower is eight rings drawn from the outermost
// inward, so the smaller rings lie on top.
void rosettes(QPainter& p, TRandom& r, double hue)
{
    QLinearGradient bg(0, 0, Width, Height);
    bg.setColorAt(0, hsv(hue, 0.8, 0.3));
    bg.setColorAt(1, hsv(hue + 90, 0.8, 0.4));
    p.fillRect(0, 0, Width, Height, bg);
    for (int k = 0; k < 26; ++k) {
        const QPointF c(r.range(0, Width), r.range(0, Height));
        const double size = r.range(90, 260);
        // 6 to 17 petals per flower.
        const int petals = 6 + r.below(12);
        for (int ring = 8; ring > 0; --ring) {
            const double rad = size * ring / 8.0;
            p.setPen(QPen(hsv(hue + ring * 25 + k * 13, 0.9, 0.3), 1.5));
            p.setBrush(hsv(hue + ring * 25 + k * 13, 0.7, 0.5 + ring * 0.06));
            QPainterPath petal;
            // Eight samples per petal. The loop runs to petals * 8 inclusive, so the last point
            // lands on the first and the outline closes.
            for (int i = 0; i <= petals * 8; ++i) {
                const double a = 2 * Pi * i / (petals * 8);
                // The radius swings between 0.5 × rad and rad, with one bulge per petal.
                const double rr = rad * (0.75 + 0.25 * std::cos(a * petals));
                const QPointF q(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
                i == 0 ? petal.moveTo(q) : petal.lineTo(q);
            }
            p.drawPath(petal);
        }
    }
}

void sunset(QPainter& p, TRandom& r, double hue)
{
    // The horizon is at 800, so the sky takes the upper two thirds and the sea the rest.
    const int horizon = Height * 2 / 3;
    skyGradient(p, r, hue, horizon);
    const QPointF sun(r.range(400, 1200), horizon - 60);
    QRadialGradient glow(sun, 300);
    glow.setColorAt(0, QColor(255, 250, 200));
    glow.setColorAt(0.2, QColor(255, 200, 80, 200));
    glow.setColorAt(1, QColor(255, 120, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 300, 300);
    // The sea with its ripples catching the light.
    QLinearGradient sea(0, horizon, 0, Height);
    sea.setColorAt(0, hsv(hue + 200, 0.6, 0.55));
    sea.setColorAt(1, hsv(hue + 220, 0.8, 0.2));
    p.fillRect(0, horizon, Width, Height - horizon, sea);
    for (int i = 0; i < 2500; ++i) {
        const double y = r.range(horizon, Height);
        // near runs from 0 at the horizon to 1 at the bottom edge. It widens and thickens the
        // ripples and widens the lit band below the sun.
        const double near = (y - horizon) / (Height - horizon);
        const double x = r.range(0, Width);
        // A bell-shaped falloff with horizontal distance from the sun. At the horizon, a ripple
        // 150 pixels off the sun gets exp(-1) ≈ 0.37. At the bottom the half width grows to 450.
        const double lit = std::exp(-std::pow((x - sun.x()) / (150 + 300 * near), 2));
        p.setPen(QPen(hsv(hue + 20, 0.6 - 0.4 * lit, 0.4 + 0.6 * lit, 200), 1 + 3 * near));
        p.drawLine(QPointF(x, y), QPointF(x + 10 + 50 * near, y));
    }
    // Birds.
    p.setPen(QPen(QColor(30, 20, 30), 3));
    for (int i = 0; i < 30; ++i) {
        // Birds stay between y = 60 and 600, above the sun's glow near the horizon.
        const QPointF b(r.range(100, Width - 100), r.range(60, horizon - 200));
        const double s = r.range(8, 22);
        p.drawLine(b, b + QPointF(-s, -s * 0.5));
        p.drawLine(b, b + QPointF(s, -s * 0.5));
    }
}

// The sky ends at 380 and the grass starts at 300, so the grass covers the sky's lower edge.
void meadow(QPainter& p, TRandom& r, double hue)
{
    skyGradient(p, r, hue, 380);
    QLinearGradient grass(0, 300, 0, Height);
    grass.setColorAt(0, hsv(100, 0.5, 0.6));
    grass.setColorAt(1, hsv(120, 0.8, 0.3));
    p.fillRect(0, 300, Width, Height - 300, grass);
    for (int i = 0; i < 5000; ++i) {
        const double y = r.range(300, Height);
        // Blade size grows with depth, from 2 at y = 300 to 17 at the bottom, so nearer grass is
        // larger.
        const double s = 2 + (y - 300) / 60.0;
        const double x = r.range(0, Width);
        p.setPen(QPen(hsv(r.range(80, 140), 0.7, r.range(0.3, 0.7)), 1 + s / 6));
        p.drawLine(QPointF(x, y), QPointF(x + r.range(-s, s), y - s * 3));
        // Every blade spends a draw here. About one in three carries a flower on its tip.
        if (r.below(3) == 0) {
            p.setPen(Qt::NoPen);
            // below(2) adds either 0 or 180 degrees, so flowers come in the base hue or its
            // complement.
            p.setBrush(hsv(hue + r.range(-60, 60) + 180 * r.below(2), 0.75, 1.0));
            for (int k = 0; k < 5; ++k) {
                const double a = 2 * Pi * k / 5;
                p.drawEllipse(QPointF(x + s * 0.8 * std::cos(a), y - s * 3 + s * 0.8 * std::sin(a)), s * 0.6,
                              s * 0.6);
            }
            p.setBrush(QColor(250, 210, 40));
            p.drawEllipse(QPointF(x, y - s * 3), s * 0.45, s * 0.45);
        }
    }
}

void balloons(QPainter& p, TRandom& r, double hue)
{
    // The sky covers the whole picture, since the balloons fly over it before the hills are drawn.
    skyGradient(p, r, hue, Height);
    for (int i = 0; i < 3; ++i)
        ridge(p, r, Height - 300 + i * 90, 60, hsv(100 + i * 20, 0.5, 0.6), hsv(130, 0.7, 0.3));
    for (int i = 0; i < 18; ++i) {
        // Balloons stay above y = 750, clear of the ridges at 900 and lower.
        const double x = r.range(80, Width - 80), y = r.range(80, Height - 450);
        const double s = r.range(45, 120);
        const int stripes = 6 + r.below(6);
        const double h0 = r.range(0, 360);
        for (int k = 0; k < stripes; ++k) {
            QPainterPath path;
            const double a0 = -Pi / 2 + Pi * k / stripes, a1 = -Pi / 2 + Pi * (k + 1) / stripes;
            path.moveTo(x, y + s * 1.4);
            path.lineTo(x + s * std::sin(a0), y);
            path.arcTo(QRectF(x - s, y - s, 2 * s, 2 * s), 90 - (a0 + Pi / 2) * 180 / Pi * 0 - 0, 0);
            path.lineTo(x + s * std::sin(a1), y);
            path.closeSubpath();
            QPainterPath top;
            top.moveTo(x, y);
            // A pie slice from the balloon's centre. Qt measures positive angles
            // counter-clockwise, so slice k runs clockwise from 180 - k·180/stripes. Together the
            // slices cover the upper half, and with 6 stripes slice 0 spans 180 to 150 degrees.
            top.arcTo(QRectF(x - s, y - s, 2 * s, 2 * s), 180 - (k)*180.0 / stripes, -180.0 / stripes);
            top.closeSubpath();
            // The stripes step evenly around the whole colour wheel from a random start hue.
            const QColor c = hsv(h0 + k * 360.0 / stripes, 0.8, 0.95);
            p.fillPath(path, c.darker(110));
            p.fillPath(top, c);
        }
        p.setPen(QPen(QColor(60, 40, 20), 2));
        // Two ropes from the balloon's lower point to a basket 0.44 s wide and 0.3 s tall.
        p.drawLine(QPointF(x - s * 0.3, y + s * 1.4), QPointF(x - s * 0.2, y + s * 1.7));
        p.drawLine(QPointF(x + s * 0.3, y + s * 1.4), QPointF(x + s * 0.2, y + s * 1.7));
        p.fillRect(QRectF(x - s * 0.22, y + s * 1.7, s * 0.44, s * 0.3), QColor(130, 90, 50));
    }
}

void city(QPainter& p, TRandom& r, double hue)
{
    QLinearGradient night(0, 0, 0, Height);
    night.setColorAt(0, hsv(hue + 230, 0.8, 0.15));
    night.setColorAt(1, hsv(hue + 280, 0.6, 0.45));
    p.fillRect(0, 0, Width, Height, night);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 700; ++i) {
        // Star alpha ranges from 80 to 249, so some stars are faint.
        p.setBrush(QColor(255, 255, 230, 80 + r.below(170)));
        const double s = r.range(0.8, 2.5);
        p.drawEllipse(QPointF(r.range(0, Width), r.range(0, Height * 0.6)), s, s);
    }
    // Three rows of buildings from back to front. Each row is 120 pixels lower and lighter than
    // the one behind it.
    for (int layer = 0; layer < 3; ++layer) {
        double x = -20;
        while (x < Width) {
            // In the front row h can drop to 10, and then the window loop below is empty.
            const double w = r.range(60, 160), h = r.range(250, 800) - layer * 120;
            const QColor wall = hsv(hue + 220 + r.range(-30, 30), 0.4, 0.15 + layer * 0.1);
            p.fillRect(QRectF(x, Height - h, w, h), wall);
            // Windows sit on an 18 by 22 grid inside the wall. Each window spends one draw and,
            // when lit (two chances in three), three more.
            for (double wy = Height - h + 12; wy < Height - 20; wy += 22)
                for (double wx = x + 8; wx < x + w - 14; wx += 18)
                    if (r.below(3) != 0)
                        p.fillRect(QRectF(wx, wy, 10, 13),
                                   hsv(r.range(35, 60), r.range(0.3, 0.8), r.range(0.6, 1.0)));
            // The next building starts up to 10 pixels inside this one or up to 15 pixels after
            // it, so the skyline has overlaps and narrow gaps.
            x += w + r.range(-10, 15);
        }
    }
}

void reef(QPainter& p, TRandom& r, double hue)
{
    // The water runs from a light top to a dark bottom. Light rays, coral, fish and bubbles are
    // then drawn in that order, each layer over the last.
    QLinearGradient water(0, 0, 0, Height);
    water.setColorAt(0, hsv(hue + 185, 0.6, 0.9));
    water.setColorAt(1, hsv(hue + 215, 0.9, 0.3));
    p.fillRect(0, 0, Width, Height, water);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        QLinearGradient ray(0, 0, 0, Height);
        ray.setColorAt(0, QColor(255, 255, 255, 40));
        ray.setColorAt(1, QColor(255, 255, 255, 0));
        const double x = r.range(0, Width);
        QPolygonF beam;
        // Each beam is 20 pixels wide at the top and 80 at the bottom and slants to the right,
        // fading out as it goes down.
        beam << QPointF(x, 0) << QPointF(x + 20, 0) << QPointF(x + 200, Height) << QPointF(x + 120, Height);
        p.setBrush(ray);
        p.drawPolygon(beam);
    }
    for (int i = 0; i < 120; ++i) {
        const double x = r.range(0, Width), y = Height - r.range(0, 250);
        // Hues 330..400 wrap through red in hsv, giving pinks, reds and oranges. Round caps hide
        // the joints between the six segments of each branch.
        p.setPen(QPen(hsv(r.range(330, 400), 0.7, 0.9), r.range(4, 10), Qt::SolidLine, Qt::RoundCap));
        QPointF a(x, y);
        for (int k = 0; k < 6; ++k) {
            const QPointF b = a + QPointF(r.range(-30, 30), -r.range(20, 50));
            p.drawLine(a, b);
            a = b;
        }
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const double x = r.range(0, Width), y = r.range(50, Height - 200), s = r.range(20, 60);
        // left means the fish faces left: its tail is on the right (d = 1) and its eye on the
        // left.
        const bool left = r.below(2);
        const QColor c = hsv(r.range(0, 360), 0.85, 1.0);
        QPainterPath fish;
        fish.addEllipse(QPointF(x, y), s, s * 0.45);
        QPolygonF tail;
        const double tx = left ? x + s : x - s, d = left ? 1 : -1;
        tail << QPointF(tx, y) << QPointF(tx + d * s * 0.6, y - s * 0.4)
             << QPointF(tx + d * s * 0.6, y + s * 0.4);
        fish.addPolygon(tail);
        QLinearGradient g(x, y - s * 0.45, x, y + s * 0.45);
        g.setColorAt(0, c.lighter(130));
        g.setColorAt(1, c.darker(150));
        p.fillPath(fish, g);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(left ? x - s * 0.6 : x + s * 0.6, y - s * 0.1), s * 0.08, s * 0.08);
    }
    for (int i = 0; i < 300; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 140), 1.5));
        p.setBrush(QColor(255, 255, 255, 40));
        const double s = r.range(2, 9);
        // Bubbles get an outline and a faint fill, so they read as transparent spheres.
        p.drawEllipse(QPointF(r.range(0, Width), r.range(0, Height)), s, s);
    }
}

// Colours each pixel by its nearest seed point. Pixels whose nearest and second-nearest seeds are
// almost equally far away become dark lead lines. The result is drawn as one image.
void stainedGlass(QPainter& p, TRandom& r, double hue)
{
    // Cells of the nearest of scattered points, each in its own colour.
    std::vector<QPointF> seeds;
    std::vector<QColor> colours;
    for (int i = 0; i < 420; ++i) {
        seeds.emplace_back(r.range(0, Width), r.range(0, Height));
        // below(2) adds 0 or 180 degrees, so panes come in the base hue or its complement.
        colours.push_back(
            hsv(hue + r.range(-70, 70) + 180 * r.below(2), r.range(0.5, 0.95), r.range(0.5, 1.0)));
    }
    QImage cells(Width, Height, QImage::Format_RGB32);
    std::vector<int> owner(size_t(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int best = 0;
            double bestD = 1e18, second = 1e18;
            // A brute-force scan over all 420 seeds for each of 1,920,000 pixels, about 806
            // million checks. Seeds more than 200 pixels away on either axis are skipped.
            for (int i = 0; i < int(seeds.size()); ++i) {
                const double dx = seeds[size_t(i)].x() - x, dy = seeds[size_t(i)].y() - y;
                if (std::abs(dx) > 200 || std::abs(dy) > 200)
                    continue;
                const double d = dx * dx + dy * dy;
                if (d < bestD) {
                    second = bestD;
                    bestD = d;
                    best = i;
                } else if (d < second) {
                    second = d;
                }
            }
            // The gap between the two nearest distances is small near a cell border, and lines are
            // drawn where it is under 4 pixels. If no seed is inside the 200-pixel window, both
            // stay 1e18, the gap is 0 and the pixel is dark. If only one seed is inside, the gap
            // is huge and the pixel takes that cell's colour.
            const double edge = std::sqrt(second) - std::sqrt(bestD);
            const QColor c = colours[size_t(best)];
            // A gentle ripple of brightness between 0.5 and 1.0 whose phase differs per cell, so
            // neighbouring panes of similar colour still differ.
            const double shade = 0.75 + 0.25 * std::sin(x * 0.05 + y * 0.03 + best);
            cells.setPixel(x, y,
                           edge < 4
                               ? qRgb(30, 28, 26)
                               : qRgb(int(c.red() * shade), int(c.green() * shade), int(c.blue() * shade)));
        }
    p.drawImage(0, 0, cells);
}

void quilt(QPainter& p, TRandom& r, double hue)
{
    // Sixteen by twelve blocks of 100 pixels. Each block gets its hue, plus one of three
    // 120-degree offsets, and one of four patterns.
    const int block = 100;
    p.setPen(Qt::NoPen);
    for (int by = 0; by < Height; by += block)
        for (int bx = 0; bx < Width; bx += block) {
            const double h = hue + r.range(-50, 50) + 120 * r.below(3);
            const QColor a = hsv(h, 0.7, 0.9), b = hsv(h + 40, 0.5, 0.6), c = hsv(h - 30, 0.2, 0.97);
            p.fillRect(bx, by, block, block, c);
            switch (r.below(4)) {
            case 0:
                // Four triangles from the block's centre to each side, alternating between a and
                // b.
                for (int k = 0; k < 4; ++k) {
                    QPolygonF t;
                    t << QPointF(bx + block / 2, by + block / 2);
                    const QPointF corners[] = {
                        {0, 0}, {double(block), 0}, {double(block), double(block)}, {0, double(block)}};
                    t << QPointF(bx, by) + corners[k] << QPointF(bx, by) + corners[(k + 1) % 4];
                    p.setBrush(k % 2 ? a : b);
                    p.drawPolygon(t);
                }
                break;
            case 1:
                // Five 10-pixel stripes every 20 pixels. The gaps show the base colour c.
                for (int k = 0; k < 5; ++k)
                    p.fillRect(bx + k * 20, by, 10, block, k % 2 ? a : b);
                break;
            case 2:
                // Circles of radius 48, 36, 24 and 12, largest first, so each smaller circle stays
                // visible on the larger.
                for (int k = 4; k > 0; --k) {
                    p.setBrush(k % 2 ? a : b);
                    p.drawEllipse(QPointF(bx + block / 2, by + block / 2), k * 12, k * 12);
                }
                break;
            default:
                for (int yy = 0; yy < block; yy += 20)
                    for (int xx = 0; xx < block; xx += 20)
                        p.fillRect(bx + xx, by + yy, 20, 20, ((xx + yy) / 20) % 2 ? a : b);
            }
            // Stitches round the block.
            p.setPen(QPen(QColor(250, 245, 230), 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bx + 4, by + 4, block - 8, block - 8);
            // The pen goes back to none because the triangles and circles of the next block use
            // the current pen and would otherwise get dashed outlines.
            p.setPen(Qt::NoPen);
        }
}

// One picture to paint. Name is both the file's base name and its order in scenes(), which decides
// its seed.
struct TScene {
    const char* Name;
    // The painter receives the random source and the scene's base hue and draws over the whole
    // image.
    std::function<void(QPainter&, TRandom&, double)> Paint;
    double Hue;
};

// Built once on first use. The order matters: main gives the first entry seed 1, the next seed 2,
// and so on. Inserting, removing or reordering an entry changes the seeds, and so the pictures, of
// all later entries.
const std::vector<TScene>& scenes()
{
    static const std::vector<TScene> list{
        {"Green_valley", landscape, 200},
        {"Evening_hills", landscape, 330},
        {"Blue_mosaic", mosaic, 210},
        {"Sunny_mosaic", mosaic, 30},
        {"Fruit_heap", fruit, 0},
        {"Fruit_on_blue", fruit, 220},
        {"Rosettes", rosettes, 260},
        {"Golden_rosettes", rosettes, 30},
        {"Sunset_sea", sunset, 10},
        {"Violet_dusk", sunset, 290},
        {"Flower_meadow", meadow, 200},
        {"Spring_meadow", meadow, 20},
        {"Balloon_festival", balloons, 195},
        {"Balloons_at_dawn", balloons, 20},
        {"City_lights", city, 0},
        {"Harbour_town_night", city, 320},
        {"Coral_reef", reef, 0},
        {"Deep_reef", reef, 30},
        {"Stained_glass", stainedGlass, 200},
        {"Autumn_window", stainedGlass, 20},
        {"Patchwork_quilt", quilt, 0},
        {"Summer_quilt", quilt, 180},
    };
    return list;
}

QImage paint(const TScene& scene, uint32_t seed)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // The white fill comes first because a Format_RGB32 image starts with undefined contents.
    image.fill(Qt::white);
    QPainter p(&image);
    // Anti-aliasing differs slightly between machines. This is one reason the check uses a
    // tolerance rather than exact equality.
    p.setRenderHint(QPainter::Antialiasing);
    TRandom random(seed);
    scene.Paint(p, random, scene.Hue);
    return image;
}

QString pathOf(const QString& root, const TScene& scene)
{
    // For example, root "/src/resources" and Name "Rosettes" give
    // "/src/resources/bundle/Jigsaws/Rosettes.jsm".
    return root + QStringLiteral("/bundle/Jigsaws/") + QString::fromLatin1(scene.Name) +
           QStringLiteral(".jsm");
}

double meanDifference(const QImage& a, const QImage& b)
{
    // A size mismatch returns a value far above any tolerance, so the picture is reported.
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    // The mean absolute difference per channel on the 0..255 scale. If one channel is off by 8 on
    // every pixel, the result is 8/3 ≈ 2.67, which is above the 2.0 tolerance.
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any painting or image coding, since Qt's gui and image classes below rely on
    // an application object existing.
    QGuiApplication app(argc, argv);
    // Two accepted forms: a single argument paints, and "--check" followed by the folder checks.
    // Any other argument count prints the usage and exits with 2.
    const bool checking = argc == 3 && QByteArray(argv[1]) == "--check";
    if (argc != 2 && !checking) {
        std::fprintf(stderr, "usage: make_jigsaw_pictures [--check] <resources folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[argc - 1]);
    // The folder is created in both modes, so a fresh tree can be painted into directly.
    QDir().mkpath(root + QStringLiteral("/bundle/Jigsaws"));
    int differing = 0;
    uint32_t seed = 1;
    for (const TScene& scene : scenes()) {
        // The seed advances for every scene in both modes. Check mode therefore paints exactly the
        // picture that paint mode would write.
        const QImage image = paint(scene, seed++);
        const QString path = pathOf(root, scene);
        if (checking) {
            // The format is named because the .jsm suffix is not an image suffix.
            const QImage committed = QImage(path, "JPG").convertToFormat(QImage::Format_RGB32);
            // The pictures are compared at 200 by 150 after smooth scaling, which averages each 8
            // by 8 block.
            const QSize reduced(Width / CheckReduction, Height / CheckReduction);
            const double difference =
                meanDifference(image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                               committed.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            if (difference > CheckTolerance) {
                std::printf("%s differs from its painting (%.2f)\n", qPrintable(path), difference);
                ++differing;
            }
            // Check mode never writes. It goes on through all scenes, so every differing picture
            // is listed.
            continue;
        }
        QFile file(path);
        QImageWriter writer(&file, "JPG");
        writer.setQuality(JpegQuality);
        writer.setOptimizedWrite(true);
        // The || evaluates left to right, so the file is open before the writer uses it. On
        // failure the program stops at once and later pictures are not written.
        if (!file.open(QIODevice::WriteOnly) || !writer.write(image)) {
            std::fprintf(stderr, "make_jigsaw_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // In paint mode differing stays 0, so success is 0. In check mode any differing picture gives
    // 1.
    return differing == 0 ? 0 : 1;
}
