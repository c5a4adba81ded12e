// Draws the game's built-in artwork into the resources folder of the source
// tree: the splash picture, the grab cursor "handgrab" (a Windows cursor
// file, 32 x 32, hot spot 24, 14), the tool-bar glyphs, the small pictures
// of the main window, the game's icon at the sizes a desktop asks for and the
// pictures of the congratulations and tips windows. The output depends only on this file and the DejaVu
// fonts of fonts-dejavu-core, read from their files (never chosen by the font
// system) and drawn as unhinted outlines, so every machine draws the same
// pixels. Build the target make_artwork and run it with the resources folder:
//   make_artwork <source>/resources          draws the artwork again
//   make_artwork --check <source>/resources  says which files differ from it
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int SplashWidth = 480;
constexpr int SplashHeight = 360;
constexpr int CursorSide = 32;
constexpr int CursorHotX = 24;
constexpr int CursorHotY = 14;
constexpr int GlyphSide = 24;
constexpr int SmallSide = 16;
const QColor Ink(40, 44, 52);

// The fonts, by file: the font system would pick by what is installed and
// hint by its settings.
constexpr char FontFolder[] = "/usr/share/fonts/truetype/dejavu/";
constexpr char SerifBoldFile[] = "DejaVuSerif-Bold.ttf";
constexpr char SansFile[] = "DejaVuSans.ttf";
constexpr char SansBoldFile[] = "DejaVuSans-Bold.ttf";

QRawFont pinnedFont(const char* file, double pixelSize)
{
    const QString path = QString::fromLatin1(FontFolder) + QString::fromLatin1(file);
    QRawFont font(path, pixelSize, QFont::PreferNoHinting);
    if (!font.isValid()) {
        std::fprintf(stderr, "make_artwork: cannot read %s (install fonts-dejavu-core)\n", qPrintable(path));
        std::exit(2);
    }
    return font;
}

// Draws the text with the painter's pen colour as filled glyph outlines,
// aligned in the box (left, right or centred across; centred down).
void drawPinnedText(QPainter& p, const QRectF& box, Qt::Alignment align, const QString& text,
                    const QRawFont& font)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QPainterPath outline;
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        outline.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances[i].x();
    }
    double left = box.left() + (box.width() - x) / 2;
    if (align & Qt::AlignLeft)
        left = box.left();
    else if (align & Qt::AlignRight)
        left = box.right() - x;
    const double baseline = box.top() + (box.height() + font.ascent() - font.descent()) / 2;
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(outline.translated(left, baseline));
    p.restore();
}

// Sine and cosine summed from their series with plain arithmetic: the
// system's routines choose an implementation by processor and may differ in
// the last bit, which moves an antialiased edge pixel.
double seriesSine(double x)
{
    double term = x;
    double sum = x;
    for (int n = 1; n < 14; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

double seriesCosine(double x)
{
    double term = 1;
    double sum = 1;
    for (int n = 1; n < 14; ++n) {
        term *= -x * x / ((2.0 * n - 1.0) * (2.0 * n));
        sum += term;
    }
    return sum;
}

constexpr double Pi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

// Turns the painter by the angle in degrees, clockwise on the screen.
void rotatePainter(QPainter& p, double degrees)
{
    const double c = seriesCosine(radians(degrees));
    const double s = seriesSine(radians(degrees));
    p.setWorldTransform(QTransform(c, s, -s, c, 0, 0), true);
}

// An arc of the ellipse in the box from start over span degrees
// (counter-clockwise, 0 at three o'clock), as cubic curves of at most 90 degrees.
QPainterPath arcPath(const QRectF& box, double startDegrees, double spanDegrees)
{
    const QPointF centre = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    auto at = [&](double u, double v) { return QPointF(centre.x() + rx * u, centre.y() - ry * v); };
    const int parts = static_cast<int>((spanDegrees < 0 ? -spanDegrees : spanDegrees) / 90.0) + 1;
    const double step = radians(spanDegrees / parts);
    const double k = 4.0 / 3.0 * seriesSine(step / 4) / seriesCosine(step / 4);
    double a = radians(startDegrees);
    QPainterPath path(at(seriesCosine(a), seriesSine(a)));
    for (int i = 0; i < parts; ++i, a += step) {
        const double u0 = seriesCosine(a), v0 = seriesSine(a);
        const double u3 = seriesCosine(a + step), v3 = seriesSine(a + step);
        path.cubicTo(at(u0 - k * v0, v0 + k * u0), at(u3 + k * v3, v3 - k * u3), at(u3, v3));
    }
    return path;
}

// A drawn picture and where it goes below the resources folder.
struct TArtworkPicture {
    QString path;
    QImage image;
};

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// One side of a piece from a to b with a knob bulging to the left of the
// direction of travel times bulge (+1 out, -1 in, 0 flat).
void pieceSide(QPainterPath& path, QPointF a, QPointF b, int bulge)
{
    const QPointF d = b - a;
    const QPointF n(d.y(), -d.x()); // left of travel in screen coordinates
    auto at = [&](double t, double k) { return a + d * t + n * (k * bulge); };
    if (bulge == 0) {
        path.lineTo(b);
        return;
    }
    path.lineTo(at(0.36, 0.0));
    path.cubicTo(at(0.42, 0.02), at(0.30, 0.22), at(0.50, 0.24));
    path.cubicTo(at(0.70, 0.22), at(0.58, 0.02), at(0.64, 0.0));
    path.lineTo(b);
}

// A piece of side s at (x, y); knobs gives top, right, bottom, left.
QPainterPath piecePath(double x, double y, double s, std::array<int, 4> knobs)
{
    QPainterPath path(QPointF(x, y));
    pieceSide(path, {x, y}, {x + s, y}, knobs[0]);
    pieceSide(path, {x + s, y}, {x + s, y + s}, knobs[1]);
    pieceSide(path, {x + s, y + s}, {x, y + s}, knobs[2]);
    pieceSide(path, {x, y + s}, {x, y}, knobs[3]);
    path.closeSubpath();
    return path;
}

QImage drawSplash()
{
    QImage image(SplashWidth, SplashHeight, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, SplashHeight);
    sky.setColorAt(0.0, QColor(250, 236, 205));
    sky.setColorAt(0.55, QColor(238, 204, 160));
    sky.setColorAt(1.0, QColor(156, 108, 84));
    p.fillRect(image.rect(), sky);

    // A loose jigsaw along the bottom: rows of pieces, a few taken out. Edge
    // (row, col) below a piece and edge right of it carry a knob that points
    // down or right for +1, up or left for -1.
    constexpr double Side = 46;
    constexpr int Rows = 3;
    constexpr int Cols = 11;
    const std::array<QColor, 6> colours{QColor(214, 96, 77),   QColor(233, 163, 73),  QColor(92, 151, 191),
                                        QColor(111, 168, 115), QColor(155, 110, 175), QColor(238, 206, 99)};
    auto below = [](int row, int col) { return ((row * 7 + col * 3) % 5) < 2 ? 1 : -1; };
    auto right = [](int row, int col) { return ((row * 5 + col * 11) % 7) < 4 ? 1 : -1; };
    for (int row = 0; row < Rows; ++row) {
        for (int col = 0; col < Cols; ++col) {
            const int index = row * Cols + col;
            if (index % 7 == 3)
                continue;
            const int top = row == 0 ? 0 : -below(row - 1, col);
            const int bottom = row == Rows - 1 ? 0 : below(row, col);
            const int left = col == 0 ? 0 : -right(row, col - 1);
            const QPainterPath piece =
                piecePath(4 + col * Side, 206 + row * Side, Side, {top, right(row, col), bottom, left});
            QColor fill = colours[(index * 5) % colours.size()];
            fill.setAlpha(235);
            p.setPen(QPen(QColor(60, 40, 30, 150), 1.2));
            p.setBrush(fill);
            p.drawPath(piece);
        }
    }

    // The title.
    const QRawFont title = pinnedFont(SerifBoldFile, 52);
    const QRectF titleRect(0, 18, SplashWidth, 70);
    p.setPen(QColor(120, 70, 40, 90));
    drawPinnedText(p, titleRect.translated(3, 3), Qt::AlignHCenter, QStringLiteral("Tessellora"), title);
    p.setPen(QColor(92, 44, 26));
    drawPinnedText(p, titleRect, Qt::AlignHCenter, QStringLiteral("Tessellora"), title);

    // The card the version and notices are written on; "version" ends a few
    // pixels before the number label (at 85 on the picture), so they never touch.
    p.setPen(QPen(QColor(120, 80, 50, 120), 1));
    p.setBrush(QColor(255, 250, 240, 200));
    p.drawRoundedRect(QRectF(12, 92, SplashWidth - 24, 84), 10, 10);
    p.setPen(QColor(110, 80, 60));
    drawPinnedText(p, QRectF(16, 98, 62, 24), Qt::AlignRight, QStringLiteral("version"),
                   pinnedFont(SansFile, 13));

    // Two pieces lifted above the others, with shadows.
    auto liftedPiece = [&](double x, double y, double angle, const QColor& colour) {
        p.save();
        p.translate(x, y);
        rotatePainter(p, angle);
        const QPainterPath piece = piecePath(-Side / 2, -Side / 2, Side, {1, -1, 1, 1});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(piece.translated(5, 6));
        p.setPen(QPen(QColor(50, 30, 20), 1.5));
        p.setBrush(colour);
        p.drawPath(piece);
        p.restore();
    };
    liftedPiece(414, 212, 18, QColor(92, 151, 191));
    liftedPiece(356, 204, -12, QColor(214, 96, 77));

    p.end();
    return image;
}

// The grab cursor: a closed hand seen from above, white with a dark outline.
QImage drawHandGrab()
{
    QImage image = transparentImage(CursorSide, CursorSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(9.5, 12.5, 19, 14), 5, 5);
    for (int i = 0; i < 4; ++i)
        hand.addEllipse(QRectF(10.5 + i * 4.5, 8.5, 5.5, 8));
    hand.addEllipse(QRectF(5.5, 15.5, 8, 6));
    const QPainterPath outline = hand.simplified();
    p.setPen(QPen(Qt::black, 1.6));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setPen(QPen(Qt::black, 1.0));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(10.5 + i * 4.5, 12), QPointF(10.5 + i * 4.5, 15.5));
    p.end();
    return image;
}

void putU16(QByteArray& data, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data.append(bytes, 2);
}

void putU32(QByteArray& data, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

// A cursor file: the directory, one entry with the hot spot, a 40-byte
// bitmap header, the 32-bit colour rows bottom-up and the 1-bit mask.
QByteArray cursorFile(const QImage& image, int hotX, int hotY)
{
    const int w = image.width();
    const int h = image.height();
    const int maskRowBytes = ((w + 31) / 32) * 4;
    const quint32 imageBytes = 40 + quint32(w * h * 4 + maskRowBytes * h);
    QByteArray data;
    putU16(data, 0);
    putU16(data, 2);
    putU16(data, 1);
    data.append(char(w));
    data.append(char(h));
    data.append(char(0));
    data.append(char(0));
    putU16(data, quint16(hotX));
    putU16(data, quint16(hotY));
    putU32(data, imageBytes);
    putU32(data, 6 + 16);
    putU32(data, 40);
    putU32(data, quint32(w));
    putU32(data, quint32(h * 2));
    putU16(data, 1);
    putU16(data, 32);
    putU32(data, 0);
    putU32(data, quint32(w * h * 4 + maskRowBytes * h));
    for (int i = 0; i < 4; ++i)
        putU32(data, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            data.append(char(qBlue(row[x])));
            data.append(char(qGreen(row[x])));
            data.append(char(qRed(row[x])));
            data.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(maskRowBytes, 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        data.append(mask);
    }
    return data;
}

using TGlyphPainter = std::function<void(QPainter&)>;

// A square picture named name.png in the folder.
TArtworkPicture glyphPicture(const char* folder, const char* name, int side, const TGlyphPainter& draw)
{
    QImage image = transparentImage(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return {QStringLiteral("%1/%2.png").arg(QString::fromLatin1(folder), QString::fromLatin1(name)), image};
}

QPen inkPen(double width = 1.8)
{
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawFramedPicture(QPainter& p, int alpha)
{
    p.setPen(inkPen(1.5));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    QColor sky(120, 180, 230, alpha);
    QColor hill(90, 160, 90, alpha);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(4, 6, 16, 12));
    QPainterPath hills(QPointF(4, 18));
    hills.lineTo(9, 11);
    hills.lineTo(13, 15);
    hills.lineTo(16, 12);
    hills.lineTo(20, 18);
    hills.closeSubpath();
    p.setBrush(hill);
    p.drawPath(hills);
    p.setBrush(QColor(250, 210, 80, alpha));
    p.drawEllipse(QPointF(16.5, 8.5), 1.8, 1.8);
}

void drawToolGlyphs(std::vector<TArtworkPicture>& pictures)
{
    auto glyph = [&](const char* name, const TGlyphPainter& draw) {
        pictures.push_back(glyphPicture("toolbar", name, GlyphSide, draw));
    };
    glyph("SpeedBack", [](QPainter& p) {
        p.setPen(inkPen(2.4));
        p.drawLine(QPointF(20, 12), QPointF(5, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
    });
    glyph("SpeedPicture", [](QPainter& p) { drawFramedPicture(p, 255); });
    glyph("SpeedLoupe", [](QPainter& p) {
        p.setPen(inkPen(2.2));
        p.setBrush(QColor(200, 230, 250));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(inkPen(3.4));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
    glyph("SpeedGhost", [](QPainter& p) { drawFramedPicture(p, 90); });
    glyph("SpeedZoom", [](QPainter& p) {
        p.setPen(inkPen(2.0));
        const std::array<QPointF, 4> corners{QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)};
        for (const QPointF& c : corners) {
            const QPointF inward((12 - c.x()) / 9 * 6, (12 - c.y()) / 9 * 6);
            p.drawLine(c, c + inward);
            p.drawLine(c, c + QPointF(inward.x(), 0));
            p.drawLine(c, c + QPointF(0, inward.y()));
        }
    });
    glyph("SpeedColor", [](QPainter& p) {
        const std::array<QColor, 4> colours{QColor(220, 70, 60), QColor(240, 190, 60), QColor(70, 150, 220),
                                            QColor(90, 170, 90)};
        p.setPen(inkPen(1.2));
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.drawRoundedRect(QRectF(3 + (i % 2) * 9.5, 3 + (i / 2) * 9.5, 8, 8), 2, 2);
        }
    });
    glyph("SpeedSize", [](QPainter& p) {
        p.setPen(inkPen(1.4));
        p.setBrush(QColor(233, 163, 73));
        p.drawPath(piecePath(3, 7, 11, {1, 1, 0, 0}));
        p.setPen(inkPen(1.8));
        p.drawLine(QPointF(14, 20), QPointF(21, 13));
        p.drawLine(QPointF(21, 13), QPointF(21, 17));
        p.drawLine(QPointF(21, 13), QPointF(17, 13));
    });
    glyph("SpeedEdge", [](QPainter& p) {
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(92, 151, 191));
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(2 + i * 5, 2, 4, 4));
            p.drawRect(QRectF(2 + i * 5, 18, 4, 4));
        }
        for (int i = 1; i < 3; ++i) {
            p.drawRect(QRectF(2, 2 + i * 5.3, 4, 4));
            p.drawRect(QRectF(18, 2 + i * 5.3, 4, 4));
        }
    });
    glyph("SpeedGrid", [](QPainter& p) {
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(111, 168, 115));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(3 + c * 6.5, 3 + r * 6.5, 5, 5));
    });
    glyph("SpeedNewBox", [](QPainter& p) {
        p.setPen(inkPen(1.5));
        p.setBrush(QColor(215, 180, 130));
        p.drawRect(QRectF(2.5, 9.5, 15, 11));
        p.drawLine(QPointF(2.5, 13), QPointF(17.5, 13));
        p.setPen(inkPen(2.4));
        p.drawLine(QPointF(19, 2), QPointF(19, 10));
        p.drawLine(QPointF(15, 6), QPointF(23, 6));
    });
    glyph("SpeedSound", [](QPainter& p) {
        p.setPen(inkPen(1.5));
        p.setBrush(Ink);
        QPainterPath speaker(QPointF(3, 9));
        speaker.lineTo(7, 9);
        speaker.lineTo(12, 4);
        speaker.lineTo(12, 20);
        speaker.lineTo(7, 15);
        speaker.lineTo(3, 15);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        p.drawPath(arcPath(QRectF(10, 7, 8, 10), -60, 120));
        p.drawPath(arcPath(QRectF(10, 3, 12, 18), -60, 120));
    });
    glyph("SpeedHint", [](QPainter& p) {
        QRadialGradient glow(QPointF(12, 9), 7);
        glow.setColorAt(0, QColor(255, 250, 190));
        glow.setColorAt(1, QColor(245, 200, 60));
        p.setPen(inkPen(1.4));
        p.setBrush(glow);
        p.drawEllipse(QPointF(12, 9), 6.5, 6.5);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(9, 15.5, 6, 5));
        p.drawLine(QPointF(9, 18), QPointF(15, 18));
    });
    glyph("SpeedHelp", [](QPainter& p) {
        p.setPen(inkPen(1.5));
        p.setBrush(QColor(70, 130, 200));
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(Qt::white);
        drawPinnedText(p, QRectF(0, 0, 24, 24), Qt::AlignHCenter, QStringLiteral("?"),
                       pinnedFont(SansBoldFile, 15));
    });
}

void drawClock(QPainter& p, bool ringing)
{
    p.setPen(inkPen(1.5));
    p.setBrush(QColor(230, 70, 60));
    p.drawEllipse(QPointF(5.5, 5.5), 3, 3);
    p.drawEllipse(QPointF(18.5, 5.5), 3, 3);
    p.setBrush(QColor(250, 248, 240));
    p.drawEllipse(QPointF(12, 13), 8, 8);
    p.drawLine(QPointF(12, 13), QPointF(12, 8));
    p.drawLine(QPointF(12, 13), QPointF(15.5, 14.5));
    p.drawLine(QPointF(7, 21), QPointF(5, 23));
    p.drawLine(QPointF(17, 21), QPointF(19, 23));
    if (ringing) {
        p.setPen(inkPen(1.2));
        p.drawLine(QPointF(0.8, 11), QPointF(2.5, 12));
        p.drawLine(QPointF(0.8, 15), QPointF(2.5, 14.5));
        p.drawLine(QPointF(23.2, 11), QPointF(21.5, 12));
        p.drawLine(QPointF(23.2, 15), QPointF(21.5, 14.5));
    }
}

void drawBox(QPainter& p, bool full)
{
    if (full) {
        p.setPen(inkPen(0.9));
        p.setBrush(QColor(92, 151, 191));
        p.drawRect(QRectF(3.5, 3.5, 4, 4));
        p.setBrush(QColor(214, 96, 77));
        p.drawRect(QRectF(8.5, 2.5, 4, 4));
    }
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(215, 180, 130));
    p.drawRect(QRectF(1.5, 7.5, 13, 7));
}

void drawSmallImages(std::vector<TArtworkPicture>& pictures)
{
    auto image = [&](const char* name, int side, const TGlyphPainter& draw) {
        pictures.push_back(glyphPicture("images", name, side, draw));
    };
    image("AlarmImg", GlyphSide, [](QPainter& p) { drawClock(p, false); });
    image("AlarmRingImg", GlyphSide, [](QPainter& p) { drawClock(p, true); });
    image("BoxEmptyImg", SmallSide, [](QPainter& p) { drawBox(p, false); });
    image("BoxFullImg", SmallSide, [](QPainter& p) { drawBox(p, true); });
    image("CheckImg", SmallSide, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 150, 60), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    });
    image("CrossImg", SmallSide, [](QPainter& p) {
        p.setPen(QPen(QColor(200, 50, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

// The game's icon in the splash picture's colours: a warm rounded tile with
// four pieces of a jigsaw, one of them lifted. Drawn on a 64-unit design
// scaled to the side, so every size shows the same picture; at the small
// sizes the outlines stay at least a pixel wide, so the tile and its pieces
// still stand apart at 16 pixels.
QImage drawProgramIcon(int side)
{
    constexpr double Design = 64;
    const auto outline = [side](double width) { return std::max(width, Design / side); };
    QImage image = transparentImage(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / Design, side / Design);
    QLinearGradient sky(0, 0, 0, Design);
    sky.setColorAt(0.0, QColor(250, 236, 205));
    sky.setColorAt(0.55, QColor(238, 204, 160));
    sky.setColorAt(1.0, QColor(156, 108, 84));
    p.setPen(QPen(QColor(92, 44, 26), outline(2)));
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(2, 2, Design - 4, Design - 4), 12, 12);
    constexpr double Side = 21;
    const std::array<QColor, 3> colours{QColor(214, 96, 77), QColor(233, 163, 73), QColor(111, 168, 115)};
    const std::array<QPointF, 3> corners{QPointF(11, 11), QPointF(32, 11), QPointF(11, 32)};
    const std::array<std::array<int, 4>, 3> knobs{
        std::array<int, 4>{0, 1, -1, 0}, std::array<int, 4>{0, 0, 1, 1}, std::array<int, 4>{1, -1, 0, 0}};
    p.setPen(QPen(QColor(60, 40, 30), outline(1.2)));
    for (size_t i = 0; i < corners.size(); ++i) {
        p.setBrush(colours[i]);
        p.drawPath(piecePath(corners[i].x(), corners[i].y(), Side, knobs[i]));
    }
    // The last piece lifted towards its place, with its shadow.
    p.save();
    p.translate(45, 45);
    rotatePainter(p, 14);
    const QPainterPath lifted = piecePath(-Side / 2, -Side / 2, Side, {-1, 0, 0, 1});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(lifted.translated(2.5, 3));
    p.setPen(QPen(QColor(50, 30, 20), outline(1.4)));
    p.setBrush(QColor(92, 151, 191));
    p.drawPath(lifted);
    p.restore();
    p.end();
    return image;
}

// Every size a desktop asks for in its icon theme.
constexpr std::array<int, 9> IconSides{16, 22, 24, 32, 48, 64, 128, 256, 512};

// A star of five points around the centre.
QPainterPath starPath(QPointF centre, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = radians(-90 + i * 36);
        const QPointF point(centre.x() + r * seriesCosine(a), centre.y() + r * seriesSine(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// The piece styles' sides from a to b: tabs bulge to the left of the
// direction of travel times bulge.
enum class TSideStyle { Blip, Star, Bubble };

void styleSide(QPainterPath& path, QPointF a, QPointF b, TSideStyle style, int bulge)
{
    const QPointF d = b - a;
    const QPointF n(d.y(), -d.x());
    auto at = [&](double t, double k) { return a + d * t + n * (k * bulge); };
    switch (style) {
    case TSideStyle::Blip:
        path.lineTo(at(0.38, 0.0));
        path.cubicTo(at(0.38, 0.18), at(0.62, 0.18), at(0.62, 0.0));
        break;
    case TSideStyle::Star:
        path.lineTo(at(0.36, 0.0));
        path.lineTo(at(0.50, 0.24));
        path.lineTo(at(0.64, 0.0));
        break;
    case TSideStyle::Bubble:
        path.quadTo(at(0.5, 0.16), b);
        return;
    }
    path.lineTo(b);
}

QPainterPath styledPiece(double x, double y, double s, TSideStyle style, std::array<int, 4> bulges)
{
    QPainterPath path(QPointF(x, y));
    const std::array<QPointF, 5> corners{QPointF(x, y), QPointF(x + s, y), QPointF(x + s, y + s),
                                         QPointF(x, y + s), QPointF(x, y)};
    for (size_t i = 0; i < 4; ++i)
        styleSide(path, corners[i], corners[i + 1], style, bulges[i]);
    path.closeSubpath();
    return path;
}

// The congratulations picture: a finished jigsaw under a shower of confetti and stars.
QImage drawCongrats()
{
    constexpr int Width = 200;
    constexpr int Height = 140;
    QImage image(Width, Height, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0.0, QColor(250, 236, 205));
    sky.setColorAt(1.0, QColor(238, 204, 160));
    p.fillRect(image.rect(), sky);
    const std::array<QColor, 6> colours{QColor(214, 96, 77),   QColor(233, 163, 73),  QColor(92, 151, 191),
                                        QColor(111, 168, 115), QColor(155, 110, 175), QColor(238, 206, 99)};
    // The finished jigsaw: three rows of four pieces, every one in place.
    constexpr double Side = 24;
    auto below = [](int row, int col) { return ((row * 7 + col * 3) % 5) < 2 ? 1 : -1; };
    auto right = [](int row, int col) { return ((row * 5 + col * 11) % 7) < 4 ? 1 : -1; };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int top = row == 0 ? 0 : -below(row - 1, col);
            const int bottom = row == 2 ? 0 : below(row, col);
            const int left = col == 0 ? 0 : -right(row, col - 1);
            const int rightKnob = col == 3 ? 0 : right(row, col);
            p.setPen(QPen(QColor(60, 40, 30, 160), 1));
            p.setBrush(colours[(row * 4 + col) % colours.size()]);
            p.drawPath(piecePath(52 + col * Side, 58 + row * Side, Side, {top, rightKnob, bottom, left}));
        }
    }
    // Confetti: small turned strips in a fixed scatter.
    for (int i = 0; i < 28; ++i) {
        const double x = 8 + (i * 53) % 184;
        const double y = 6 + (i * 29) % 48;
        p.save();
        p.translate(x, y);
        rotatePainter(p, (i * 47) % 180);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i % colours.size()]);
        p.drawRect(QRectF(-3, -1.2, 6, 2.4));
        p.restore();
    }
    p.setPen(QPen(QColor(150, 100, 20), 1));
    p.setBrush(QColor(250, 210, 80));
    p.drawPath(starPath(QPointF(26, 80), 14, 6));
    p.drawPath(starPath(QPointF(176, 78), 12, 5));
    p.drawPath(starPath(QPointF(100, 30), 10, 4.5));
    p.end();
    return image;
}

// The tips picture: a lit bulb over a jigsaw piece.
QImage drawTipImage()
{
    constexpr int Side = 64;
    QImage image = transparentImage(Side, Side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 40, 30), 1.5));
    p.setBrush(QColor(92, 151, 191));
    p.drawPath(piecePath(24, 38, 22, {1, 0, 0, -1}));
    QRadialGradient glow(QPointF(26, 22), 16);
    glow.setColorAt(0, QColor(255, 252, 210));
    glow.setColorAt(1, QColor(245, 200, 60));
    p.setPen(inkPen(1.8));
    p.setBrush(glow);
    p.drawEllipse(QPointF(26, 22), 13, 13);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(20, 34, 12, 8));
    p.drawLine(QPointF(20, 38), QPointF(32, 38));
    p.setPen(QPen(QColor(245, 190, 50), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const double a = radians(-180 + i * 45);
        const QPointF from(26 + 16 * seriesCosine(a), 22 + 16 * seriesSine(a));
        const QPointF to(26 + 21 * seriesCosine(a), 22 + 21 * seriesSine(a));
        p.drawLine(from, to);
    }
    p.end();
    return image;
}

// The glyphs of the six piece-style buttons (the Make-a-Jigsaw and piece-size
// windows, and the chooser's style list).
void drawStyleGlyphs(std::vector<TArtworkPicture>& pictures)
{
    auto glyph = [&](const char* name, const TGlyphPainter& draw) {
        pictures.push_back(glyphPicture("styles", name, GlyphSide, [&](QPainter& p) {
            p.setPen(inkPen(1.3));
            p.setBrush(QColor(233, 163, 73));
            draw(p);
        }));
    };
    glyph("BtnClassic", [](QPainter& p) { p.drawPath(piecePath(6, 6, 12, {1, 1, -1, -1})); });
    glyph("BtnBlip", [](QPainter& p) {
        p.drawPath(styledPiece(6, 6, 12, TSideStyle::Blip, {1, 1, -1, -1}));
    });
    glyph("BtnSquare", [](QPainter& p) { p.drawRect(QRectF(5.5, 5.5, 13, 13)); });
    glyph("BtnStar", [](QPainter& p) {
        p.drawPath(styledPiece(6, 6, 12, TSideStyle::Star, {1, 1, -1, -1}));
    });
    glyph("BtnRound", [](QPainter& p) {
        p.drawPath(styledPiece(6, 6, 12, TSideStyle::Bubble, {1, 1, -1, -1}));
    });
    glyph("BtnMix", [](QPainter& p) {
        p.drawPath(piecePath(2.5, 2.5, 8, {0, 1, 0, 0}));
        p.setBrush(QColor(92, 151, 191));
        p.drawPath(styledPiece(13.5, 2.5, 8, TSideStyle::Star, {0, 0, 1, 0}));
        p.setBrush(QColor(120, 180, 110));
        p.drawPath(styledPiece(2.5, 13.5, 8, TSideStyle::Bubble, {0, 1, 0, 0}));
        p.setBrush(QColor(220, 110, 100));
        p.drawPath(styledPiece(13.5, 13.5, 8, TSideStyle::Blip, {1, 0, 0, 0}));
    });
}

std::vector<TArtworkPicture> drawPictures()
{
    std::vector<TArtworkPicture> pictures;
    pictures.push_back({QStringLiteral("splash/splash.png"), drawSplash()});
    drawToolGlyphs(pictures);
    drawSmallImages(pictures);
    for (const int side : IconSides)
        pictures.push_back({QStringLiteral("icons/ProgramIcon%1.png").arg(side), drawProgramIcon(side)});
    pictures.push_back({QStringLiteral("images/Congrats.png"), drawCongrats()});
    pictures.push_back({QStringLiteral("images/TipImage.png"), drawTipImage()});
    drawStyleGlyphs(pictures);
    return pictures;
}

const QString CursorPath = QStringLiteral("cursors/handgrab.cur");

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pictures are compared by their pixels: the PNG coder's own bytes may differ
// between versions of the compression library. A channel may also be one off:
// the raster engine picks its blending code by the processor, and those paths
// round differently.
bool samePixels(const QString& path, const QImage& drawnImage)
{
    const QImage drawn = drawnImage.convertToFormat(QImage::Format_ARGB32);
    QImageReader reader(path);
    const QImage stored = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (stored.isNull() || stored.size() != drawn.size())
        return false;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    for (int y = 0; y < stored.height(); ++y) {
        const auto* storedRow = reinterpret_cast<const QRgb*>(stored.constScanLine(y));
        const auto* drawnRow = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb a = storedRow[x];
            const QRgb b = drawnRow[x];
            if (!near(qAlpha(a), qAlpha(b)) || !near(qRed(a), qRed(b)) || !near(qGreen(a), qGreen(b)) ||
                !near(qBlue(a), qBlue(b)))
                return false;
        }
    }
    return true;
}

// Lists the files that differ from what this tool draws; 0 when none does.
int check(const QString& root, const std::vector<TArtworkPicture>& pictures, const QByteArray& cursor)
{
    int drifted = 0;
    for (const TArtworkPicture& picture : pictures) {
        if (!samePixels(root + u'/' + picture.path, picture.image)) {
            std::fprintf(stderr, "make_artwork: %s differs from what the tool draws\n",
                         qPrintable(picture.path));
            ++drifted;
        }
    }
    if (fileContents(root + u'/' + CursorPath) != cursor) {
        std::fprintf(stderr, "make_artwork: %s differs from what the tool draws\n", qPrintable(CursorPath));
        ++drifted;
    }
    if (drifted > 0)
        std::fprintf(stderr, "make_artwork: run `ninja artwork` and commit the pictures it draws\n");
    return drifted > 0 ? 1 : 0;
}

int write(const QString& root, const std::vector<TArtworkPicture>& pictures, const QByteArray& cursor)
{
    for (const char* sub : {"splash", "cursors", "toolbar", "images", "icons", "styles"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    bool written = true;
    for (const TArtworkPicture& picture : pictures)
        written = picture.image.save(root + u'/' + picture.path, "PNG") && written;
    QFile file(root + u'/' + CursorPath);
    written = file.open(QIODevice::WriteOnly) && file.write(cursor) == cursor.size() && written;
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool checking = argc == 3 && QByteArray(argv[1]) == "--check";
    if (argc != 2 && !checking) {
        std::fprintf(stderr, "usage: make_artwork [--check] <resources folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[argc - 1]);
    const std::vector<TArtworkPicture> pictures = drawPictures();
    const QByteArray cursor = cursorFile(drawHandGrab(), CursorHotX, CursorHotY);
    return checking ? check(root, pictures, cursor) : write(root, pictures, cursor);
}
