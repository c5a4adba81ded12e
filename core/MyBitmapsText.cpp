// Text and simple effects on TMyBitmap: smoothed text with a drop shadow,
// toolkit-drawn captions, shortening with "...", the drop shadow itself and
// the inverted frame of rubber bands.
#include "core/MyBitmaps.h"

#include "core/BinomialBlur.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Supersampling factor of DrawTextAA along each axis.
constexpr int32_t textScale = 4;
constexpr uint32_t colorBits = 0x00FFFFFFu;
constexpr uint32_t opaqueAlpha = 0xFF000000u;
const QString ellipsis = QStringLiteral("...");

// The toolkit's alignment and wrapping for the game's text flags. Vertical
// placement applies to single lines only, as the flags were defined.
int qtTextFlags(uint32_t flags)
{
    int result = 0;
    if (flags & dtCenter)
        result |= Qt::AlignHCenter;
    else if (flags & dtRight)
        result |= Qt::AlignRight;
    else
        result |= Qt::AlignLeft;
    if (flags & dtSingleLine) {
        result |= Qt::TextSingleLine;
        if (flags & dtVCenter)
            result |= Qt::AlignVCenter;
        else if (flags & dtBottom)
            result |= Qt::AlignBottom;
        else
            result |= Qt::AlignTop;
    } else {
        result |= Qt::AlignTop;
        if (flags & dtWordBreak)
            result |= Qt::TextWordWrap;
    }
    return result;
}

QFont pixelFont(int32_t pixelSize, bool smooth)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    // Outlines at four times the size need no hinting; it would only cost time.
    if (!smooth)
        font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int measuredWidth(QPainter& canvas, const QRect& rect, int flags, const QString& text)
{
    return canvas.boundingRect(rect, flags, text).width();
}

// Drops the last character, keeping surrogate pairs whole.
void dropLastCharacter(QString& text)
{
    int cut = 1;
    if (text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() &&
        text.at(text.size() - 2).isHighSurrogate())
        cut = 2;
    text.chop(cut);
}

inline uint8_t alphaOf(uint32_t pixel)
{
    return uint8_t(pixel >> 24);
}

inline uint32_t inverted(uint32_t pixel)
{
    return pixel ^ colorBits;
}

} // namespace

void ReduceTextSamples(const uint8_t* samples, int32_t rowBytes, int32_t sampleBytes, int32_t w, int32_t h,
                       uint32_t color, uint32_t* out, int32_t outRowPixels)
{
    const uint32_t rgb = color & colorBits;
    const int32_t blockBytes = textScale * sampleBytes;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* rows[textScale];
        for (int32_t j = 0; j < textScale; ++j)
            rows[j] = samples + size_t(textScale * y + j) * size_t(rowBytes);
        uint32_t* target = out + size_t(y) * size_t(outRowPixels);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t count = 0;
            if (sampleBytes == 4) {
                // Whole pixels: the low bit of each pixel's first byte marks
                // text (the samples are 0 or 255), gathered for one count.
                constexpr uint64_t firstBits = 0x0000000100000001ull;
                uint64_t bits = 0;
                for (int32_t j = 0; j < textScale; ++j) {
                    uint64_t pair[2];
                    std::memcpy(pair, rows[j] + size_t(x) * 16, sizeof pair);
                    bits |= ((pair[0] & firstBits) | (pair[1] & firstBits) << 1) << (2 * j);
                }
                count = uint32_t(std::popcount(bits));
            } else {
                for (int32_t j = 0; j < textScale; ++j) {
                    const uint8_t* block = rows[j] + size_t(x) * size_t(blockBytes);
                    for (int32_t i = 0; i < textScale; ++i)
                        count += block[i * sampleBytes] != 0;
                }
            }
            target[x] = count == 0 ? 0 : rgb | ((count * 16 - 1) << 24);
        }
    }
}

void TMyBitmap::DrawTextAA(const TRect& rect, const QString& text, int32_t fontSize, int32_t shadowRadius,
                           int32_t shadowDx, int32_t shadowDy, uint32_t textColor, uint32_t shadowColor,
                           uint32_t flags, uint8_t mode)
{
    const int32_t w = rect.width();
    const int32_t h = rect.height();
    if (text.isEmpty() || w <= 0 || h <= 0 || !HasPixels32())
        return;

    // A text colour equal to the key colour of the sample picture is invisible.
    if ((textColor & colorBits) == (TextKeyColor & colorBits))
        return;
    // The glyphs are drawn in one colour without smoothing, so each sample is
    // text or background: white text on black is drawn, and the samples'
    // blue bytes tell them apart. The sample picture is kept between calls
    // (a fresh one costs more in page faults than the drawing itself).
    static thread_local QImage samples;
    const QSize sampleSize(textScale * w, textScale * h);
    if (samples.width() < sampleSize.width() || samples.height() < sampleSize.height()) {
        samples = QImage(std::max(samples.width(), sampleSize.width()),
                         std::max(samples.height(), sampleSize.height()), QImage::Format_RGB32);
        if (samples.isNull())
            return;
    }
    const QRect area(QPoint(0, 0), sampleSize);
    {
        QPainter canvas(&samples);
        canvas.fillRect(area, Qt::black);
        canvas.setClipRect(area);
        canvas.setRenderHint(QPainter::TextAntialiasing, false);
        canvas.setFont(pixelFont(textScale * fontSize, false));
        canvas.setPen(Qt::white);
        // The ellipsis measures against the area, not the whole kept picture.
        canvas.drawText(area, qtTextFlags(flags),
                        EllipsizeText(canvas, text, TRect::fromQRect(area), flags, area.width()));
    }

    TMyBitmap reduced;
    reduced.SetSize(w, h);
    if (!reduced.HasPixels32())
        return;
    ReduceTextSamples(samples.constBits(), int32_t(samples.bytesPerLine()), 4, w, h, textColor,
                      reduced.Row32(0), w);
    reduced.DropShadow(reduced.ClientRect, shadowRadius, shadowDx, shadowDy, shadowColor);
    Blit(rect, reduced, reduced.ClientRect, mode);
}

void TMyBitmap::DrawTextInRect(const TRect& rect, const QString& text, int32_t fontSize, uint32_t color,
                               uint32_t flags, uint8_t mode)
{
    const int32_t w = rect.width();
    const int32_t h = rect.height();
    if (w <= 0 || h <= 0 || !HasPixels32())
        return;

    QImage canvasImage(w, h, QImage::Format_RGB32);
    if (canvasImage.isNull())
        return;
    canvasImage.fill(opaqueAlpha);
    // The background: the rectangle's content where it lies inside the buffer.
    const TRect inside = IntersectRect(rect, ClientRect);
    for (int32_t y = inside.Top; y < inside.Bottom; ++y) {
        auto* out =
            reinterpret_cast<uint32_t*>(canvasImage.scanLine(y - rect.Top)) + (inside.Left - rect.Left);
        const uint32_t* in = Row32(y) + inside.Left;
        for (int32_t x = 0; x < inside.width(); ++x)
            out[x] = in[x] | opaqueAlpha;
    }
    if (!text.isEmpty()) {
        QPainter canvas(&canvasImage);
        canvas.setRenderHint(QPainter::TextAntialiasing, true);
        canvas.setFont(pixelFont(fontSize, true));
        canvas.setPen(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
        canvas.setBrush(Qt::NoBrush);
        const QRect area(0, 0, w, h);
        canvas.drawText(area, qtTextFlags(flags), EllipsizeText(canvas, text, TRect::fromQRect(area), flags));
    }
    for (int32_t y = inside.Top; y < inside.Bottom; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(canvasImage.constScanLine(y - rect.Top)) +
                         (inside.Left - rect.Left);
        uint32_t* out = Row32(y) + inside.Left;
        for (int32_t x = 0; x < inside.width(); ++x)
            out[x] = in[x] | opaqueAlpha;
    }
    if (mode == bmMaskedHalfAlpha)
        Blit(rect, *this, rect, bmMaskedHalfAlpha);
}

QString TMyBitmap::EllipsizeText(QPainter& canvas, const QString& text, const TRect& rect, uint32_t flags,
                                 int32_t width)
{
    if (!(flags & dtEndEllipsis) || !canvas.device())
        return text;
    const int limit = width >= 0 ? width : canvas.device()->width();
    const int measureFlags = qtTextFlags(flags);
    const QRect area = rect.toQRect();
    if (measuredWidth(canvas, area, measureFlags, text) <= limit)
        return text;
    QString shortened = text;
    do {
        dropLastCharacter(shortened);
    } while (!shortened.isEmpty() &&
             measuredWidth(canvas, area, measureFlags, shortened + ellipsis) >= limit);
    return shortened + ellipsis;
}

void TMyBitmap::DropShadow(const TRect& rect, int32_t radius, int32_t dx, int32_t dy, uint32_t shadowColor)
{
    const int32_t w = rect.width();
    const int32_t h = rect.height();
    if (radius < 1 || w <= 0 || h <= 0 || !HasPixels32())
        return;
    const int32_t r = radius;
    const int32_t tw = w + 2 * r;
    const int32_t th = h + 2 * r;
    TMyBitmap shadow;
    shadow.SetSize(tw, th);
    if (!shadow.HasPixels32())
        return;
    shadow.Clear();
    shadow.Blit(Bounds(r, r, w, h), *this, rect, bmCopy);

    // A [1 2 1] x [1 2 1] binomial blur of the alphas, in place, written one
    // row and one column behind the reading position; the column sums carry
    // over from pass to pass.
    std::vector<int32_t> above(size_t(tw), 0);
    std::vector<int32_t> sums(size_t(tw), 0);
    const uint32_t color = shadowColor & colorBits;
    uint32_t* pixels = shadow.Row32(0);
    const size_t stride = size_t(tw);
    for (int32_t pass = 0; pass < r; ++pass)
        BinomialBlurPass(
            tw, th, above, sums,
            [pixels, stride](int32_t x, int32_t y) {
                return int32_t(alphaOf(pixels[size_t(y) * stride + size_t(x)]));
            },
            [pixels, stride, color](int32_t x, int32_t y, int32_t alpha) {
                pixels[size_t(y) * stride + size_t(x)] = color | (uint32_t(alpha) << 24);
            });

    dx = std::clamp(dx, -r, r);
    dy = std::clamp(dy, -r, r);
    shadow.Blit(Bounds(r - dx, r - dy, w, h), *this, rect, bmMasked);
    Blit(Bounds(rect.Left + dx - r, rect.Top + dy - r, tw, th), shadow, shadow.ClientRect, bmCopy);
}

void TMyBitmap::XorFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!HasPixels32())
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const TRect r = IntersectRect(Rect(x1, y1, x2, y2), ClientRect);
    if (r.isEmpty())
        return;
    auto invertRow = [&](int32_t y) {
        uint32_t* row = Row32(y);
        for (int32_t x = r.Left; x < r.Right; ++x)
            row[x] = inverted(row[x]);
    };
    invertRow(r.Top);
    if (r.Top + 1 < r.Bottom)
        invertRow(r.Bottom - 1);
    for (int32_t y = r.Top + 1; y < r.Bottom - 1; ++y) {
        uint32_t* row = Row32(y);
        row[r.Left] = inverted(row[r.Left]);
        if (r.Left + 1 < r.Right)
            row[r.Right - 1] = inverted(row[r.Right - 1]);
    }
}
