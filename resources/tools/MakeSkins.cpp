// Draws the skin pictures and the skinned user interface's pictures into the
// resources folder of the source tree: "Skins/misty.jpg" (light skin),
// "Skins/milky (dark).jpg" (dark skin), "Skins/Textures/cloth001.jpg" (board
// texture) and the "Gui" pictures (tray, scroll-bar strip, button strips,
// symbols, loupe, watermark, thumbnails, close button, folder icon). Every
// picture is procedural; the output depends only on this file and the DejaVu
// fonts. Build the target make_skins and run it with the resources folder:
//   make_skins <source>/resources
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Layout rules the game's drawing code relies on.
constexpr int TraySide = 64; // nine-patch halves of 32; title rows 0..22, 7-pixel border
constexpr int TrayBorder = 7;
constexpr int TrayTitle = 23;
constexpr int ScrollCell = 24;  // the scroll-bar strip's square cells
constexpr int ScrollCells = 19; // 0, 1 grooves; 10..13 arrow backgrounds; 14 grip; 15..18 arrows
constexpr int ButtonCell = 48;  // button strips: normal, disabled, hot, pressed
constexpr int SymbolCell = 32;  // 0 solved / tidy, 1 news, 2 mailbox
constexpr int LoupeSide = 208;  // the lens panel's size
constexpr int CloseSide = 16;   // one of the four close-button frames
constexpr int FolderWidth = 96; // one of the three folder-icon frames
constexpr int FolderHeight = 80;
constexpr int SkinSide = 512;
constexpr int TextureSide = 256;
constexpr int JpegQuality = 92;

// Alpha codes of the lens picture.
constexpr int LoupeOutside = 1;
constexpr int LoupeGlass = 2;
constexpr int LoupeFrameMin = 3;

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise on a lattice of `period` cells that wraps around, so pictures
// made from it tile without seams; 0..1.
double tileNoise(double x, double y, int period, uint32_t seed)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    auto lattice = [&](int ix, int iy) {
        const uint32_t wx = uint32_t(((ix % period) + period) % period);
        const uint32_t wy = uint32_t(((iy % period) + period) % period);
        return (hash(wx, wy, seed) & 0xFFFF) / 65535.0;
    };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double sx = smooth(fx);
    const double sy = smooth(fy);
    const double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * sx;
    const double bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Fractal tileable noise over a side x side picture, 0..1.
double clouds(int px, int py, int side, int basePeriod, int octaves, uint32_t seed)
{
    double sum = 0;
    double weight = 1;
    double total = 0;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        const double scale = double(period) / side;
        sum += weight * tileNoise(px * scale, py * scale, period, seed + uint32_t(o));
        total += weight;
        weight *= 0.5;
        period *= 2;
    }
    return sum / total;
}

int clampByte(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// A soft, cloudy light skin: pale blue-grey with drifting mist.
QImage mistySkin()
{
    QImage image(SkinSide, SkinSide, QImage::Format_RGB32);
    for (int y = 0; y < SkinSide; ++y)
        for (int x = 0; x < SkinSide; ++x) {
            const double c = clouds(x, y, SkinSide, 4, 5, 11);
            const double wisp = clouds(x, y, SkinSide, 8, 3, 29);
            const double m = (c - 0.5) * 34 + (wisp - 0.5) * 10;
            image.setPixel(x, y, qRgb(clampByte(210 + m), clampByte(219 + m), clampByte(229 + m * 0.8)));
        }
    return image;
}

// A dark slate skin with milky swirls.
QImage milkySkin()
{
    QImage image(SkinSide, SkinSide, QImage::Format_RGB32);
    for (int y = 0; y < SkinSide; ++y)
        for (int x = 0; x < SkinSide; ++x) {
            const double c = clouds(x, y, SkinSide, 4, 5, 53);
            // Ridged noise gives thin bright veins, like milk stirred into tea.
            const double ridge = 1.0 - std::abs(clouds(x, y, SkinSide, 4, 4, 71) - 0.5) * 2;
            const double milk = std::pow(ridge, 6) * 34 + (c - 0.5) * 18;
            image.setPixel(x, y,
                           qRgb(clampByte(44 + milk), clampByte(48 + milk), clampByte(57 + milk * 1.1)));
        }
    return image;
}

// A woven cloth: alternating warp and weft threads with fibre noise; neutral
// in colour, since the board blends it with its own colour.
QImage clothTexture()
{
    constexpr int thread = 4;
    QImage image(TextureSide, TextureSide, QImage::Format_RGB32);
    for (int y = 0; y < TextureSide; ++y)
        for (int x = 0; x < TextureSide; ++x) {
            const int cx = x / thread;
            const int cy = y / thread;
            const bool warpOnTop = ((cx + cy) & 1) == 0;
            // Position across the thread that lies on top: rounded shading.
            const double across = ((warpOnTop ? x : y) % thread + 0.5) / thread;
            const double along = ((warpOnTop ? y : x) % (2 * thread) + 0.5) / (2 * thread);
            const double roundness = std::sin(across * M_PI);
            const double dip = 0.85 + 0.15 * std::sin(along * M_PI);
            const double fibre = (hash(uint32_t(x), uint32_t(y), 7) & 0xFF) / 255.0 - 0.5;
            const double blotch = clouds(x, y, TextureSide, 8, 3, 91) - 0.5;
            const double v = 150 + 60 * roundness * dip + fibre * 14 + blotch * 20 - (warpOnTop ? 0 : 6);
            image.setPixel(x, y, qRgb(clampByte(v * 1.02), clampByte(v), clampByte(v * 0.96)));
        }
    return image;
}

// The tray: a rounded panel with a glossy 23-pixel title band and a 7-pixel
// border. Light grey, since the game tints it with the skin colour.
QImage trayPicture()
{
    QImage image = transparentImage(TraySide, TraySide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0.5, 0.5, TraySide - 1, TraySide - 1);
    QLinearGradient body(0, 0, 0, TraySide);
    body.setColorAt(0.0, QColor(252, 252, 252));
    body.setColorAt(double(TrayTitle - 6) / TraySide, QColor(232, 232, 232));
    body.setColorAt(double(TrayTitle + 3) / TraySide, QColor(214, 214, 214));
    body.setColorAt(1.0, QColor(206, 206, 206));
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(body);
    p.drawRoundedRect(outer, 9, 9);
    // Gloss over the upper half of the title band.
    QLinearGradient gloss(0, 1, 0, TrayTitle / 2 + 1);
    gloss.setColorAt(0, QColor(255, 255, 255, 190));
    gloss.setColorAt(1, QColor(255, 255, 255, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(1.5, 1.5, TraySide - 3, TrayTitle / 2.0), 8, 8);
    // A faint inner rim along the border.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawRoundedRect(QRectF(1.5, 1.5, TraySide - 3, TraySide - 3), 8, 8);
    p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    p.drawRoundedRect(QRectF(TrayBorder - 0.5, TrayTitle + 0.5, TraySide - 2 * TrayBorder + 1,
                             TraySide - TrayTitle - TrayBorder),
                      2, 2);
    return image;
}

void drawArrow(QPainter& p, const QRectF& cell, double angleDegrees)
{
    p.save();
    p.translate(cell.center());
    p.rotate(angleDegrees);
    QPainterPath tri;
    tri.moveTo(0, -4.5);
    tri.lineTo(5, 3);
    tri.lineTo(-5, 3);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawPath(tri.translated(0, 1));
    p.setBrush(QColor(52, 60, 66));
    p.drawPath(tri);
    p.restore();
}

// The scroll-bar strip: 24-pixel cells; grooves (0 vertical, 1 horizontal),
// arrow backgrounds (10 normal, 11 disabled, 12 hot, 13 pressed), the grip
// (14) and the arrows (15 up, 16 down, 17 left, 18 right).
QImage scrollbarStrip()
{
    QImage image = transparentImage(ScrollCell * ScrollCells, ScrollCell);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    auto cell = [](int i) { return QRectF(i * ScrollCell, 0, ScrollCell, ScrollCell); };
    auto groove = [&](const QRectF& r, bool vertical) {
        // The groove's ends are the cell's halves; row or column 11 repeats.
        const QRectF channel = vertical ? QRectF(r.left() + 7, r.top() + 2, 10, ScrollCell - 4)
                                        : QRectF(r.left() + 2, r.top() + 7, ScrollCell - 4, 10);
        QLinearGradient shade(channel.topLeft(), vertical ? channel.topRight() : channel.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 80));
        shade.setColorAt(1, QColor(0, 0, 0, 30));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(shade);
        p.drawRoundedRect(channel, 5, 5);
    };
    groove(cell(0), true);
    groove(cell(1), false);
    const QColor faces[4][2] = {{QColor(250, 250, 250), QColor(206, 210, 214)},
                                {QColor(236, 236, 236, 150), QColor(214, 214, 214, 150)},
                                {QColor(236, 252, 232), QColor(160, 214, 150)},
                                {QColor(150, 196, 140), QColor(208, 236, 200)}};
    for (int state = 0; state < 4; ++state) {
        const QRectF r = cell(10 + state).adjusted(2, 2, -2, -2);
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, faces[state][0]);
        face.setColorAt(1, faces[state][1]);
        p.setPen(QPen(QColor(110, 118, 124, state == 1 ? 90 : 200), 1));
        p.setBrush(face);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    // The grip: a 3 x 3 grid of dimples, fine along either direction.
    const QRectF grip = cell(14);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const QPointF c = grip.center() + QPointF(i * 4, j * 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 170));
            p.drawEllipse(c + QPointF(0.6, 0.6), 1.3, 1.3);
            p.setBrush(QColor(20, 70, 20, 170));
            p.drawEllipse(c, 1.2, 1.2);
        }
    drawArrow(p, cell(15), 0);
    drawArrow(p, cell(16), 180);
    drawArrow(p, cell(17), -90);
    drawArrow(p, cell(18), 90);
    return image;
}

// Button colours of the four states: normal, disabled, hot, pressed.
struct ButtonLook {
    QColor light;
    QColor dark;
    int alpha;
};
constexpr int ButtonStates = 4;
const ButtonLook ButtonLooks[ButtonStates] = {{QColor(146, 214, 96), QColor(46, 132, 40), 255},
                                              {QColor(196, 200, 196), QColor(128, 134, 128), 150},
                                              {QColor(186, 240, 126), QColor(70, 170, 58), 255},
                                              {QColor(96, 170, 64), QColor(30, 100, 28), 255}};

// A glossy button shape in each state. The gloss lies towards the top, or
// towards the left for the strip that the game stretches vertically.
QImage buttonStrip(bool round, bool litFromLeft)
{
    QImage image = transparentImage(ButtonCell * ButtonStates, ButtonCell);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int state = 0; state < ButtonStates; ++state) {
        const ButtonLook& look = ButtonLooks[state];
        const QRectF cell(state * ButtonCell, 0, ButtonCell, ButtonCell);
        const QRectF shape = cell.adjusted(3, 3, -3, -3);
        QPainterPath path;
        if (round)
            path.addEllipse(shape);
        else
            path.addRoundedRect(shape, 10, 10);
        p.setOpacity(look.alpha / 255.0);
        // A soft rim of shadow.
        p.setPen(QPen(QColor(0, 0, 0, 70), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path.translated(0, 1));
        QRadialGradient body(shape.center() + (litFromLeft ? QPointF(-8, 0) : QPointF(0, -8)),
                             shape.width() * 0.7);
        body.setColorAt(0, look.light);
        body.setColorAt(1, look.dark);
        p.setPen(QPen(look.dark.darker(150), 1));
        p.setBrush(body);
        p.drawPath(path);
        // The gloss: a pale highlight over the lit half.
        const QRectF glossRect =
            litFromLeft
                ? QRectF(shape.left() + 4, shape.top() + 5, shape.width() * 0.45, shape.height() - 10)
                : QRectF(shape.left() + 5, shape.top() + 3, shape.width() - 10, shape.height() * 0.45);
        QLinearGradient glossFade(glossRect.topLeft(),
                                  litFromLeft ? glossRect.topRight() : glossRect.bottomLeft());
        glossFade.setColorAt(0, QColor(255, 255, 255, state == 3 ? 70 : 150));
        glossFade.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glossFade);
        if (round)
            p.drawEllipse(glossRect);
        else
            p.drawRoundedRect(glossRect, 7, 7);
        p.setOpacity(1);
    }
    return image;
}

// A five-pointed badge-free check mark, a speech bubble and an envelope.
QImage symbolStrip()
{
    QImage image = transparentImage(SymbolCell * 3, SymbolCell);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 0: a green disc with a white check mark.
    {
        const QRectF disc(2, 2, SymbolCell - 4, SymbolCell - 4);
        QRadialGradient g(disc.center() - QPointF(4, 5), SymbolCell * 0.7);
        g.setColorAt(0, QColor(140, 226, 100));
        g.setColorAt(1, QColor(30, 130, 40));
        p.setPen(QPen(QColor(10, 70, 20), 1.2));
        p.setBrush(g);
        p.drawEllipse(disc);
        QPainterPath check;
        check.moveTo(9, 16.5);
        check.lineTo(14, 22);
        check.lineTo(23.5, 10);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 60, 0, 120), 4.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check.translated(0, 1));
        p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check);
    }
    // 1: news, a speech bubble with an exclamation mark.
    {
        p.save();
        p.translate(SymbolCell, 0);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2.5, 3.5, 27, 19), 7, 7);
        QPainterPath tail;
        tail.moveTo(9, 21);
        tail.lineTo(7, 29);
        tail.lineTo(16, 21.5);
        tail.closeSubpath();
        bubble = bubble.united(tail);
        QLinearGradient g(0, 3, 0, 29);
        g.setColorAt(0, QColor(255, 214, 96));
        g.setColorAt(1, QColor(236, 140, 30));
        p.setPen(QPen(QColor(140, 70, 10), 1.2));
        p.setBrush(g);
        p.drawPath(bubble);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(14.2, 6.5, 3.6, 9), 1.8, 1.8);
        p.drawEllipse(QPointF(16, 18.8), 1.9, 1.9);
        p.restore();
    }
    // 2: mailbox, an envelope.
    {
        p.save();
        p.translate(2 * SymbolCell, 0);
        const QRectF env(2.5, 7.5, 27, 18);
        QLinearGradient g(0, 7, 0, 26);
        g.setColorAt(0, QColor(250, 250, 255));
        g.setColorAt(1, QColor(200, 210, 228));
        p.setPen(QPen(QColor(70, 80, 110), 1.2));
        p.setBrush(g);
        p.drawRoundedRect(env, 2, 2);
        QPainterPath flap;
        flap.moveTo(env.topLeft() + QPointF(1, 1));
        flap.lineTo(env.center().x(), env.top() + 10.5);
        flap.lineTo(env.topRight() + QPointF(-1, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flap);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 50, 50));
        p.drawEllipse(QPointF(25, 8), 4.2, 4.2);
        p.restore();
    }
    return image;
}

// The lens: a metal ring around round glass. Its alpha bytes are codes: 1
// outside the lens, 2 glass, 3 and above the ring blended with that weight.
QImage loupePicture()
{
    QImage ring = transparentImage(LoupeSide, LoupeSide);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(LoupeSide / 2.0, LoupeSide / 2.0);
        const double outer = LoupeSide / 2.0 - 1;
        const double inner = outer - 11;
        QPainterPath band;
        band.addEllipse(c, outer, outer);
        QPainterPath hole;
        hole.addEllipse(c, inner, inner);
        band = band.subtracted(hole);
        QConicalGradient metal(c, 135);
        metal.setColorAt(0.0, QColor(250, 250, 250));
        metal.setColorAt(0.25, QColor(120, 124, 132));
        metal.setColorAt(0.5, QColor(220, 222, 228));
        metal.setColorAt(0.75, QColor(90, 94, 102));
        metal.setColorAt(1.0, QColor(250, 250, 250));
        p.setPen(Qt::NoPen);
        p.setBrush(metal);
        p.drawPath(band);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 42, 48), 1.2));
        p.drawEllipse(c, outer - 0.6, outer - 0.6);
        p.drawEllipse(c, inner + 0.6, inner + 0.6);
    }
    // The glass and outside masks decide each pixel's code from the ring's coverage.
    QImage glass = transparentImage(LoupeSide, LoupeSide);
    {
        QPainter p(&glass);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(LoupeSide / 2.0, LoupeSide / 2.0), LoupeSide / 2.0 - 12, LoupeSide / 2.0 - 12);
    }
    QImage result(LoupeSide, LoupeSide, QImage::Format_ARGB32);
    for (int y = 0; y < LoupeSide; ++y)
        for (int x = 0; x < LoupeSide; ++x) {
            const QRgb r = ring.pixel(x, y);
            const int coverage = qAlpha(r);
            const bool inGlass = qAlpha(glass.pixel(x, y)) >= 128;
            if (coverage >= 64 || (coverage > 8 && inGlass)) {
                // Un-premultiplied colour of the ring, with its coverage as weight.
                result.setPixel(x, y, qRgba(qRed(r), qGreen(r), qBlue(r), std::max(LoupeFrameMin, coverage)));
            } else if (inGlass) {
                result.setPixel(x, y, qRgba(0, 0, 0, LoupeGlass));
            } else {
                result.setPixel(x, y, qRgba(0, 0, 0, LoupeOutside));
            }
        }
    return result;
}

// A jigsaw piece of side s with knobs on the right and bottom and a hole on the left.
QPainterPath piece(const QPointF& origin, double s)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(origin, QSizeF(s, s)), s * 0.06, s * 0.06);
    const double knob = s * 0.17;
    QPainterPath knobs;
    knobs.addEllipse(QPointF(origin.x() + s + knob * 0.65, origin.y() + s / 2), knob, knob);
    knobs.addEllipse(QPointF(origin.x() + s / 2, origin.y() + s + knob * 0.65), knob, knob);
    QPainterPath hole;
    hole.addEllipse(QPointF(origin.x() + knob * 0.65, origin.y() + s / 2), knob, knob);
    return body.united(knobs).subtracted(hole);
}

// The opening screen's watermark: a piece and the game's name, faint white.
QImage watermarkPicture()
{
    QImage image = transparentImage(360, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath emblem = piece(QPointF(10, 14), 58);
    p.setPen(QPen(QColor(0, 0, 0, 40), 3));
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPath(emblem);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(46);
    font.setBold(true);
    QPainterPath name;
    name.addText(QPointF(96, 64), font, QStringLiteral("Tessellora"));
    p.setPen(QPen(QColor(0, 0, 0, 45), 3));
    p.drawPath(name);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawPath(name);
    return image;
}

// The thumbnail of a jigsaw whose picture is hidden: a question mark on a
// night-blue piece pattern.
QImage mysteryPicture()
{
    constexpr int W = 200, H = 150;
    QImage image(W, H, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, W, H);
    sky.setColorAt(0, QColor(60, 44, 120));
    sky.setColorAt(1, QColor(18, 22, 60));
    p.fillRect(image.rect(), sky);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1.5));
    p.setBrush(Qt::NoBrush);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            p.drawPath(piece(QPointF(i * 44 - 6, j * 44 - 8), 36));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(110);
    font.setBold(true);
    QPainterPath mark;
    mark.addText(0, 0, font, QStringLiteral("?"));
    const QRectF box = mark.boundingRect();
    mark.translate(W / 2.0 - box.center().x(), H / 2.0 - box.center().y());
    p.setPen(QPen(QColor(0, 0, 0, 110), 6));
    p.drawPath(mark.translated(3, 3));
    QLinearGradient gold(0, 20, 0, 130);
    gold.setColorAt(0, QColor(255, 236, 150));
    gold.setColorAt(1, QColor(236, 170, 40));
    p.setPen(QPen(QColor(120, 70, 0), 2));
    p.setBrush(gold);
    p.drawPath(mark);
    return image;
}

// The thumbnail of an unreadable file: a torn grey picture with a crack.
QImage brokenPicture()
{
    constexpr int W = 200, H = 150;
    QImage image = transparentImage(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(6, 6);
    sheet.lineTo(150, 6);
    sheet.lineTo(160, 26);
    sheet.lineTo(176, 22);
    sheet.lineTo(194, 40);
    sheet.lineTo(194, 144);
    sheet.lineTo(6, 144);
    sheet.closeSubpath();
    QLinearGradient paper(0, 0, 0, H);
    paper.setColorAt(0, QColor(214, 216, 220));
    paper.setColorAt(1, QColor(168, 172, 178));
    p.setPen(QPen(QColor(90, 94, 100), 2));
    p.setBrush(paper);
    p.drawPath(sheet);
    // A faded landscape: hills and a sun.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 164));
    p.drawEllipse(QPointF(56, 52), 16, 16);
    QPainterPath hills;
    hills.moveTo(6, 144);
    hills.lineTo(6, 110);
    hills.cubicTo(50, 70, 90, 120, 120, 96);
    hills.cubicTo(150, 74, 180, 100, 194, 92);
    hills.lineTo(194, 144);
    hills.closeSubpath();
    p.setBrush(QColor(130, 136, 144));
    p.drawPath(hills);
    // The crack.
    QPainterPath crack;
    crack.moveTo(110, 6);
    crack.lineTo(98, 44);
    crack.lineTo(116, 70);
    crack.lineTo(94, 104);
    crack.lineTo(108, 144);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(crack.translated(1, 0));
    p.setPen(QPen(QColor(60, 60, 66), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(crack);
    // A red cross badge.
    p.setPen(QPen(QColor(120, 0, 0), 1.5));
    p.setBrush(QColor(214, 52, 44));
    p.drawEllipse(QPointF(160, 110), 20, 20);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(152, 102), QPointF(168, 118));
    p.drawLine(QPointF(168, 102), QPointF(152, 118));
    return image;
}

// The close button of trays and folder windows: four 16-pixel frames
// (normal, unused, hot, pressed).
QImage closeButtonStrip()
{
    QImage image = transparentImage(CloseSide * 4, CloseSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tops[4] = {QColor(250, 130, 120), QColor(200, 200, 200), QColor(255, 110, 96),
                            QColor(180, 40, 30)};
    const QColor bottoms[4] = {QColor(214, 60, 50), QColor(150, 150, 150), QColor(226, 40, 30),
                               QColor(130, 20, 14)};
    for (int frame = 0; frame < 4; ++frame) {
        const QRectF disc(frame * CloseSide + 1.5, 1.5, CloseSide - 3, CloseSide - 3);
        QLinearGradient g(disc.topLeft(), disc.bottomLeft());
        g.setColorAt(0, tops[frame]);
        g.setColorAt(1, bottoms[frame]);
        p.setPen(QPen(bottoms[frame].darker(160), 1));
        p.setBrush(g);
        p.drawEllipse(disc);
        if (frame >= 2) {
            p.setPen(QPen(QColor(80, 0, 0, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = disc.center();
            p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            p.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 110));
            p.drawEllipse(QRectF(disc.left() + 3, disc.top() + 1.5, disc.width() - 6, disc.height() * 0.4));
        }
    }
    return image;
}

// The folder icon of the library: three frames (normal, being dragged, hot).
QImage folderStrip()
{
    QImage image = transparentImage(FolderWidth * 3, FolderHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < 3; ++frame) {
        p.save();
        p.translate(frame * FolderWidth, 0);
        const bool hot = frame == 2;
        const double lift = frame == 1 ? 0.75 : 1.0;
        p.setOpacity(lift);
        QPainterPath back;
        back.moveTo(8, 16);
        back.lineTo(34, 16);
        back.lineTo(40, 10);
        back.lineTo(88, 10);
        back.lineTo(88, 74);
        back.lineTo(8, 74);
        back.closeSubpath();
        p.setPen(QPen(QColor(150, 100, 20), 1.2));
        p.setBrush(hot ? QColor(250, 200, 90) : QColor(226, 172, 64));
        p.drawPath(back);
        // Paper sticking out.
        p.setPen(QPen(QColor(170, 170, 170), 1));
        p.setBrush(QColor(252, 252, 248));
        p.drawRect(QRectF(14, 18, 68, 30));
        QLinearGradient front(0, 26, 0, 76);
        front.setColorAt(0, hot ? QColor(255, 232, 140) : QColor(252, 214, 110));
        front.setColorAt(1, hot ? QColor(246, 184, 60) : QColor(224, 160, 40));
        QPainterPath flap;
        flap.moveTo(5, 28);
        flap.lineTo(91, 28);
        flap.lineTo(88, 74);
        flap.lineTo(8, 74);
        flap.closeSubpath();
        p.setPen(QPen(QColor(150, 100, 20), 1.2));
        p.setBrush(front);
        p.drawPath(flap);
        // A piece embossed on the front.
        p.setPen(QPen(QColor(170, 110, 20, 160), 1.4));
        p.setBrush(QColor(255, 255, 255, hot ? 90 : 60));
        p.drawPath(piece(QPointF(36, 38), 22));
        p.restore();
    }
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skins <resources folder>\n");
        return 2;
    }
    const QString bundle = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bundle/");
    const QString gui = bundle + QStringLiteral("Gui/");
    bool ok = true;
    ok &= save(mistySkin(), bundle + QStringLiteral("Skins/misty.jpg"), "jpg", JpegQuality);
    ok &= save(milkySkin(), bundle + QStringLiteral("Skins/milky (dark).jpg"), "jpg", JpegQuality);
    ok &= save(clothTexture(), bundle + QStringLiteral("Skins/Textures/cloth001.jpg"), "jpg", JpegQuality);
    ok &= save(trayPicture(), gui + QStringLiteral("Tray.png"), "png");
    ok &= save(scrollbarStrip(), gui + QStringLiteral("Scrollbar.png"), "png");
    ok &= save(buttonStrip(true, false), gui + QStringLiteral("CircleGreen.png"), "png");
    ok &= save(buttonStrip(true, true), gui + QStringLiteral("CircleGreenV.png"), "png");
    ok &= save(buttonStrip(false, false), gui + QStringLiteral("SquareGreen.png"), "png");
    ok &= save(symbolStrip(), gui + QStringLiteral("Symbols.png"), "png");
    ok &= save(loupePicture(), gui + QStringLiteral("Loupe.png"), "png");
    ok &= save(watermarkPicture(), gui + QStringLiteral("Watermark.png"), "png");
    ok &= save(mysteryPicture(), gui + QStringLiteral("Mystery.png"), "png");
    ok &= save(brokenPicture(), gui + QStringLiteral("Broken.png"), "png");
    ok &= save(closeButtonStrip(), gui + QStringLiteral("MacMinimize.png"), "png");
    ok &= save(folderStrip(), gui + QStringLiteral("JigFolder.png"), "png");
    return ok ? 0 : 1;
}
