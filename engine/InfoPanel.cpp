// The heading of the opening screen's information panel: what it says of the
// selected jigsaw and how it is drawn.
#include "core/GuiScrollBar.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>

namespace {

constexpr int32_t infoLineHeightPx = 22;
constexpr int32_t titleFontPx = 18;
constexpr int32_t lineFontPx = 15;
constexpr int32_t shadowRadiusPx = 3;
// A line narrowed beside a notice button gets no smaller than this to fit.
constexpr int32_t smallestFittedFontPx = 11;
// The heading's text is drawn at this multiple of its size and scaled down.
constexpr int32_t textSampleScale = 4;
constexpr uint32_t textColour = 0xFFFFFFFF;
constexpr uint32_t shadowColour = 0xFF000000;
constexpr int32_t secondsPerMinute = 60;
// The description is measured at a larger size than it is drawn, so the
// drawn text always fits the measured band.
constexpr int32_t descriptionMeasurePx = 17;
constexpr int32_t descriptionFontPx = 15;
constexpr int32_t scrollBarWidthPx = 24;
constexpr int32_t descriptionSmallChangePx = 22;
constexpr int32_t descriptionPagePx = 148;
const QString ctrlPanelName = QStringLiteral("CtrlPanel");

// Each line is copied whole into the cleared raster: blending it there would
// keep the raster's transparency and lose the shadow's soft edge.
constexpr uint8_t textIntoClearRaster = bmCopy;

int32_t wrappedHeight(const QString& text, int32_t width)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(descriptionMeasurePx);
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, text)
        .height();
}

// The width of a single line of text as the heading draws it.
int32_t lineWidth(const QString& text, int32_t fontPx)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(textSampleScale * fontPx);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    return (advance + textSampleScale - 1) / textSampleScale;
}

// The largest size up to fontPx at which the text fits the width, down to
// the smallest kept readable (an ellipsis ends a text still too wide).
int32_t sizeToFit(const QString& text, int32_t fontPx, int32_t width)
{
    int32_t size = fontPx;
    while (size > smallestFittedFontPx && lineWidth(text, size) > width)
        --size;
    return size;
}

// The day a date of the header counts from.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}

} // namespace

TJigsaw::TInfoHeading TJigsaw::InfoHeadingFor(const TJigHeader* header, bool savedGame, int32_t startPieces,
                                              const QString& difficultyCaption)
{
    TInfoHeading heading;
    if (!header) {
        heading.Lines[1] = QStringLiteral("Please click on a jigsaw to select it...");
        heading.Sizes[1] = titleFontPx;
        heading.Lines[2] = QStringLiteral("Or double-click a jigsaw to play it.");
        heading.Sizes[2] = lineFontPx;
        return heading;
    }
    const TJigHeader& h = *header;
    heading.Lines[0] = h.Title.toQString();
    heading.Sizes[0] = titleFontPx;
    heading.Lines[1] = QStringLiteral("Created by %1").arg(h.Creator.toQString());
    heading.Sizes[1] = lineFontPx;
    heading.Sizes[2] = lineFontPx;
    heading.Sizes[3] = lineFontPx;
    if (savedGame) {
        // Minutes rounded to nearest, ties to even.
        const auto minutes = int64_t(std::nearbyint(double(h.SecondsPlayed) / secondsPerMinute));
        heading.Lines[2] = QStringLiteral("Solved %1 out of %2 pieces").arg(h.SolvedCount).arg(h.PieceCount);
        heading.Lines[3] = QStringLiteral("Played for %1 %2")
                               .arg(minutes)
                               .arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
    } else {
        heading.Lines[2] = QStringLiteral("%1 pieces %2").arg(startPieces).arg(difficultyCaption);
        const double days = std::isfinite(h.Created) ? std::floor(h.Created) : 0.0;
        const QDate created = dayZero().addDays(qint64(days));
        heading.Lines[3] =
            QStringLiteral("Created on %1").arg(QLocale().toString(created, QLocale::ShortFormat));
    }
    return heading;
}

TRect TJigsaw::InfoLineRect(int32_t i, int32_t width)
{
    return Bounds(0, infoLineHeightPx * i, width, infoLineHeightPx);
}

void TJigsaw::PaintInfoHeading(TMyBitmap& heading, const TInfoHeading& text)
{
    heading.Clear();
    for (size_t i = 0; i < text.Lines.size(); ++i) {
        if (text.Lines[i].isEmpty())
            continue;
        TRect line = InfoLineRect(int32_t(i), heading.Width);
        int32_t size = text.Sizes[i];
        if (const int32_t margin = text.Margins[i]; margin > 0) {
            line.Left += margin;
            line.Right -= margin;
            size = sizeToFit(text.Lines[i], size, line.width());
        }
        heading.DrawTextAA(line, text.Lines[i], size, shadowRadiusPx, 1, 1, textColour, shadowColour,
                           dtCenter | dtSingleLine | dtVCenter | dtEndEllipsis | dtNoPrefix,
                           textIntoClearRaster);
    }
}

void TJigsaw::PaintInfoDescription(TMyBitmap& description, const QString& text, int32_t width,
                                   TGuiScrollBar& bar)
{
    constexpr uint32_t flags = dtCenter | dtWordBreak | dtNoPrefix;
    description.SetPixelFormat(pf32bit);
    const int32_t height = text.isEmpty() ? 0 : wrappedHeight(text, width);
    if (height <= InfoDescriptionHeightPx) {
        bar.Visible = false;
        description.SetSize(std::max(1, width), InfoDescriptionHeightPx);
        description.Clear();
        description.DrawTextAA(Bounds(0, (InfoDescriptionHeightPx - height) / 2, width, height), text,
                               descriptionFontPx, shadowRadiusPx, 1, 1, textColour, shadowColour, flags,
                               textIntoClearRaster);
        return;
    }
    const int32_t narrower = std::max(1, width - scrollBarWidthPx);
    const int32_t total = wrappedHeight(text, narrower);
    description.SetSize(narrower, total);
    description.Clear();
    description.DrawTextAA(Bounds(0, 0, narrower, total), text, descriptionFontPx, shadowRadiusPx, 1, 1,
                           textColour, shadowColour, flags, textIntoClearRaster);
    bar.Position = 0;
    bar.Total = total;
    bar.SmallChange = descriptionSmallChangePx;
    bar.LargeChange = InfoDescriptionHeightPx;
    bar.Page = descriptionPagePx;
    bar.Visible = true;
}

void TJigsaw::BeginCtrlPanelDrag(const TRect& panel, int32_t x, int32_t y)
{
    if (!CtrlBox)
        return;
    CtrlBox->SetBoundsRect(panel);
    // A click without a move may carry the panel, as it carries a tray.
    PressPoint = {x, y};
    TrackMouse(x, y);
    PickUpBox(CtrlBox.get(), x, y);
    mainWindow().parkControl(ctrlPanelName);
    DragState = dsDragPanel;
    BoardCursor = mcGrab;
}
