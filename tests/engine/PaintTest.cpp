// Painting the board by mode: the opening screen and play copy the board,
// create mode shows the picture with the preview's cut lines; the picture
// window's aspect, the crop box, turning the source picture and the
// piece-size command's cancel.
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "core/Gui.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int32_t boardW = 160;
constexpr int32_t boardH = 120;
constexpr uint32_t boardColour = 0x336699; // toolkit colour: red 0x99, green 0x66, blue 0x33
constexpr uint32_t boardPixel = 0xFF996633;
constexpr uint32_t line = TJigsaw::CutLineColour;
constexpr uint32_t shade = TJigsaw::CutShadowColour;

class Paint : public ::testing::Test {
protected:
    RecordingMainWindow window;
    const TJigHeader savedHeader = JigHeader;
    const TJigPlayRecord savedPlay = JigPlayRecord;
    const TJigConfig savedConfig = JigConfig;
    const uint32_t savedSeed = RandSeed;
    std::unique_ptr<TJigsaw> jigsaw;

    Paint()
    {
        JigConfig.DeskWidth = boardW;
        JigConfig.DeskHeight = boardH;
        JigConfig.BackColor = boardColour;
        JigConfig.GhostPicture = false;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(boardW, boardH);
        JigHeader = TJigHeader{};
        JigPlayRecord = TJigPlayRecord{};
        jigsaw = std::make_unique<TJigsaw>();
    }
    ~Paint() override
    {
        jigsaw.reset();
        JigHeader = savedHeader;
        JigPlayRecord = savedPlay;
        JigConfig = savedConfig;
        RandSeed = savedSeed;
    }

    // The board control as painted.
    QImage paint()
    {
        QImage shown(boardW, boardH, QImage::Format_ARGB32);
        shown.fill(0xFF000000u);
        QPainter canvas(&shown);
        jigsaw->Paint(canvas, Bounds(0, 0, boardW, boardH));
        return shown;
    }

    static QImage picture(int32_t w, int32_t h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                image.setPixel(x, y, 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 2) << 8 | 0x40u);
        return image;
    }
};

// A preview raster w x h filled with 0, lines drawn from a map given as text ('#' a line pixel).
std::vector<uint32_t> previewOf(const std::vector<const char*>& rows)
{
    const int32_t h = int32_t(rows.size());
    const int32_t w = int32_t(std::strlen(rows[0]));
    std::vector<uint8_t> map;
    for (const char* row : rows)
        for (int32_t x = 0; x < w; ++x)
            map.push_back(row[x] == '#' ? 1 : 0);
    TMyBitmap preview;
    preview.SetPixelFormat(pf32bit);
    preview.SetSize(w + 2, h + 2);
    preview.Clear();
    TJigsaw::DrawCutLines(preview, map, w, h, {1, 1});
    std::vector<uint32_t> pixels;
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x)
            pixels.push_back(preview.GetPixel(x, y));
    return pixels;
}

TEST(CutLines, EachLinePixelCastsOneShadowPixel)
{
    struct Case {
        const char* name;
        std::vector<const char*> map;
        std::vector<uint32_t> expected;
    } const cases[] = {
        {"inside: right and up", {"....", ".#..", "...."}, {0, 0, 0, 0, 0, line, shade, 0, 0, 0, 0, 0}},
        {"top row: right and down",
         {".#..", "....", "...."},
         {0, line, shade, 0, 0, shade, 0, 0, 0, 0, 0, 0}},
        {"right edge casts left", {"....", "...#", "...."}, {0, 0, 0, 0, 0, 0, shade, line, 0, 0, 0, 0}},
        {"right edge of the top row: down only",
         {"...#", "....", "...."},
         {0, 0, 0, line, 0, 0, 0, shade, 0, 0, 0, 0}},
        {"bottom row casts up", {"....", "....", ".#.."}, {0, 0, 0, 0, 0, shade, 0, 0, 0, line, shade, 0}},
        {"bottom-left corner: right only",
         {"....", "....", "#..."},
         {0, 0, 0, 0, 0, 0, 0, 0, line, shade, 0, 0}},
        {"a later line covers an earlier shadow",
         {"##..", "....", "...."},
         {line, line, shade, 0, shade, shade, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewOf(c.map), c.expected);
    }
}

TEST_F(Paint, CreateModeShowsThePictureWithTheCutLines)
{
    jigsaw->SetMode(jmCreate);
    jigsaw->SetBoardSize(boardW, boardH);
    jigsaw->Picture = picture(64, 48);
    RandSeed = 99;
    jigsaw->NewHeader(12, 5, 0, 1);
    jigsaw->FileDialogValues.OriginalItem = true;
    const QImage shown = paint();
    ASSERT_FALSE(jigsaw->CutMap.empty());
    EXPECT_EQ(JigHeader.BoardWidth, 64);
    EXPECT_EQ(JigHeader.PieceCount, 12);
    EXPECT_FALSE(jigsaw->Recut);
    // Line pixels are yellow; far from any line the picture shows as it is.
    int32_t lines = 0;
    int32_t plain = 0;
    for (int32_t y = 2; y < 46; ++y)
        for (int32_t x = 2; x < 62; ++x) {
            const uint32_t pixel = shown.pixel(x, y);
            if (jigsaw->CutMap[size_t(y) * 64 + size_t(x)] != 0) {
                ++lines;
                ASSERT_EQ(pixel, line) << x << "," << y;
                continue;
            }
            bool nearLine = false;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    nearLine = nearLine || jigsaw->CutMap[size_t(y + dy) * 64 + size_t(x + dx)] != 0;
            if (!nearLine) {
                ++plain;
                ASSERT_EQ(pixel, jigsaw->Picture.pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(lines, 0);
    EXPECT_GT(plain, 1000);
    // The paint that cut left the rest alone; the next shows the board's background there.
    EXPECT_EQ(shown.pixel(100, 100), 0xFF000000u);
    EXPECT_EQ(paint().pixel(100, 100), boardPixel);

    // Fitted to the board: a new cut of the fitted size.
    jigsaw->FileDialogValues.OriginalItem = false;
    paint();
    EXPECT_EQ(JigHeader.BoardWidth, boardW);
    EXPECT_EQ(JigHeader.BoardHeight, boardH);

    // Cropped: the cut covers the crop box, raised to the least size inside the picture.
    jigsaw->FileDialogValues.CropItem = true;
    jigsaw->CropBox.SetBoundsRect(Bounds(30, 20, 20, 20));
    const QImage cropped = paint();
    EXPECT_EQ(jigsaw->CropBox.BoundsRect(), Bounds(30, 20, 100, 75));
    EXPECT_EQ(JigHeader.BoardWidth, 100);
    EXPECT_EQ(JigHeader.BoardHeight, 75);
    EXPECT_EQ(jigsaw->FileDialogValues.CropBox, Bounds(30, 20, 100, 75));
    // The frame of the cut is the crop box's edge, in line colour; outside
    // it the picture shows.
    EXPECT_EQ(cropped.pixel(30, 60), line);
    EXPECT_EQ(cropped.pixel(28, 60), jigsaw->Picture.scaled(boardW, boardH).pixel(28, 60));
}

TEST_F(Paint, OpeningScreenAndPlayCopyTheBoardWithItsTrays)
{
    jigsaw->SetBoardSize(boardW, boardH);
    BoardBitmap->SetPixel(5, 5, 0xFF123456);
    EXPECT_EQ(paint().pixel(5, 5), 0xFF123456u);

    // Play with an empty board and one tray.
    JigHeader.PieceCount = 0;
    jigsaw->InitBoard();
    jigsaw->TrayOptions.MatchBoard = false;
    jigsaw->TrayOptions.TrayColour = 0x00FF00; // green
    jigsaw->SetMode(jmPlay);
    TBox* tray = jigsaw->AddTray(nullptr);
    tray->SetBoundsRect(Bounds(20, 10, 120, 90));
    jigsaw->SetBoardSize(boardW, boardH);
    const QImage shown = paint();
    EXPECT_EQ(shown.pixel(70, 70), 0xFF00FF00u);          // the tray's client area
    EXPECT_EQ(qGreen(shown.pixel(120, 20)) < 0xFF, true); // a darker title bar
    EXPECT_EQ(shown.pixel(150, 110), boardPixel);         // the board around it
    // A closed tray leaves the board bare once repainted.
    tray->ToggleOpen();
    EXPECT_EQ(paint().pixel(70, 70), boardPixel);
}

// With the skin's pictures: the nine-patch frame with the tray's colour,
// the close button's frame, and nothing beyond the clip.
TEST_F(Paint, SkinnedTrayDrawsWithinItsClip)
{
    GuiObj = std::make_unique<TGui>();
    GuiObj->LoadImages();
    ASSERT_GT(GuiObj->Tray.Width, 0);
    JigHeader.PieceCount = 0;
    jigsaw->InitBoard();
    jigsaw->TrayOptions.MatchBoard = false;
    jigsaw->TrayOptions.TrayColour = 0x00FF00;
    jigsaw->TrayOptions.Gradient = false;
    TBox* tray = jigsaw->AddTray(nullptr);
    tray->SetBoundsRect(Bounds(20, 10, 120, 90));
    EXPECT_EQ(tray->CloseButtonRect().width(), GuiObj->MinimizeFrame.X);
    EXPECT_EQ(tray->CloseButtonRect().height(), GuiObj->MinimizeFrame.Y);
    TMyBitmap& board = *BoardBitmap;
    board.SetPixelFormat(pf32bit);
    board.SetSize(boardW, boardH);
    for (int32_t y = 0; y < boardH; ++y)
        for (int32_t x = 0; x < boardW; ++x)
            board.SetPixel(x, y, boardPixel);
    const TRect clip = Rect(0, 0, 80, boardH);
    jigsaw->DrawBox(tray, board, &clip, bmAlphaBlend);
    EXPECT_EQ(board.GetPixel(60, 70), 0xFF00FF00u); // client area, inside the clip
    EXPECT_EQ(board.GetPixel(100, 70), boardPixel); // client area, beyond the clip
    EXPECT_EQ(board.GetPixel(100, 20), boardPixel);
    int32_t titleChanged = 0;
    for (int32_t x = 20; x < 80; ++x)
        titleChanged += board.GetPixel(x, 20) != boardPixel;
    EXPECT_GT(titleChanged, 50);
    // Unclipped, the whole tray.
    jigsaw->DrawBox(tray, board, nullptr, bmAlphaBlend);
    EXPECT_EQ(board.GetPixel(100, 70), 0xFF00FF00u);
    GuiObj.reset();
}

TEST_F(Paint, PictureWindowKeepsThePicturesAspect)
{
    jigsaw->Picture = picture(200, 100);
    TJigsaw::TPictureWindowFrame frame;
    EXPECT_FALSE(jigsaw->ResizePictureWindow(frame).has_value()); // not in play
    jigsaw->SetMode(jmPlay);
    // Frame: 4 px sides, a 20 px title; the window was 300 x 150 of client.
    const auto frameFor = [](int32_t cw, int32_t ch, QPoint pointer) {
        TJigsaw::TPictureWindowFrame f;
        f.Window = QRect(100, 100, cw + 8, ch + 24);
        f.Client = QRect(104, 120, cw, ch);
        f.Pointer = pointer;
        return f;
    };
    // A first resize sets the remembered size.
    ASSERT_TRUE(jigsaw->ResizePictureWindow(frameFor(300, 150, QPoint(0, 0))).has_value());
    // Dragged by the bottom edge (the pointer below the remembered height): the width follows.
    auto r = jigsaw->ResizePictureWindow(frameFor(300, 200, QPoint(200, 100 + 174)));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), QSize(400 + 8, 200 + 24));
    // Dragged by a side edge (the pointer beside the client area): the height follows.
    r = jigsaw->ResizePictureWindow(frameFor(500, 200, QPoint(100 + 508, 200)));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), QSize(500 + 8, 250 + 24));
    // Never below 80 px a side.
    r = jigsaw->ResizePictureWindow(frameFor(30, 20, QPoint(0, 0)));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), QSize(160 + 8, 80 + 24));
    // The size set last changes nothing.
    EXPECT_FALSE(jigsaw->ResizePictureWindow(frameFor(160, 80, QPoint(0, 0))).has_value());
}

TEST_F(Paint, SourcePictureTurnsAndTheCropBoxStartsInside)
{
    QImage small(3, 2, QImage::Format_ARGB32);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            small.setPixel(x, y, 0xFF000000u | uint32_t(10 * x + y));
    jigsaw->SourcePicture() = small;
    jigsaw->RotateSourcePicture();
    const QImage& turned = jigsaw->SourcePicture();
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // Clockwise: (x, y) goes to (h - 1 - y, x).
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(turned.pixel(1 - y, x), small.pixel(x, y));

    jigsaw->SetMode(jmCreate);
    jigsaw->SourcePicture() = picture(80, 240); // fitted into the board: 40 x 120
    jigsaw->FileDialogValues.OriginalItem = false;
    jigsaw->StartCrop();
    EXPECT_EQ(jigsaw->CropBox.BoundsRect(), Rect(5, 15, 35, 105));
    EXPECT_EQ(jigsaw->CropState, csShown);
    EXPECT_TRUE(jigsaw->Recut);
    jigsaw->CancelCrop();
    EXPECT_EQ(jigsaw->CropState, csNone);
}

TEST_F(Paint, PieceSizeCancelPutsTheShapeBackAndMemoryFailureFallsBackTo100)
{
    JigHeader.Scale = 150;
    JigHeader.Irregularity = 4;
    JigHeader.Style = 2;
    JigHeader.FunAmount = 1;
    std::vector<int32_t> rescaled;
    const auto changeAndCancel = [] {
        JigHeader.Scale = 200;
        JigHeader.Style = 5;
        return false;
    };
    EXPECT_TRUE(jigsaw->PieceSizeCommand(changeAndCancel, [&](int32_t s) {
        rescaled.push_back(s);
        JigHeader.Scale = uint16_t(s);
    }));
    EXPECT_EQ(rescaled, std::vector<int32_t>{150});
    EXPECT_EQ(JigHeader.Style, 2u);
    EXPECT_TRUE(window.messages.isEmpty());

    // OK, or a cancel that changed nothing, rescales nothing.
    rescaled.clear();
    EXPECT_TRUE(jigsaw->PieceSizeCommand([] { return true; }, [&](int32_t s) { rescaled.push_back(s); }));
    EXPECT_TRUE(jigsaw->PieceSizeCommand([] { return false; }, [&](int32_t s) { rescaled.push_back(s); }));
    EXPECT_TRUE(rescaled.empty());

    EXPECT_FALSE(jigsaw->PieceSizeCommand(changeAndCancel, [&](int32_t s) {
        rescaled.push_back(s);
        if (s != 100)
            throw std::bad_alloc();
    }));
    EXPECT_EQ(rescaled, (std::vector<int32_t>{150, 100}));
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_TRUE(window.messages[0].contains(QStringLiteral("closing other programs")));
    EXPECT_FALSE(window.messages[0].contains(QStringLiteral("colors")));
}

} // namespace

namespace {

TEST(InfoPanel, HeadingTellsProgressOrStartSettings)
{
    TJigHeader h;
    h.Title.assign(QStringLiteral("Harbour"));
    h.Creator.assign(QStringLiteral("Ada"));
    h.PieceCount = 120;
    h.SolvedCount = 30;
    struct Case {
        uint32_t seconds;
        const char* played;
    } const cases[] = {
        {90, "Played for 2 minutes"},  // round(1.5) = 2
        {150, "Played for 2 minutes"}, // round(2.5) = 2, ties to even
        {30, "Played for 0 minutes"},  // round(0.5) = 0
        {60, "Played for 1 minute"},
    };
    for (const Case& c : cases) {
        h.SecondsPlayed = c.seconds;
        const auto heading = TJigsaw::InfoHeadingFor(&h, true, 0, QString());
        EXPECT_EQ(heading.Lines[0], QStringLiteral("Harbour"));
        EXPECT_EQ(heading.Lines[1], QStringLiteral("Created by Ada"));
        EXPECT_EQ(heading.Lines[2], QStringLiteral("Solved 30 out of 120 pieces"));
        EXPECT_EQ(heading.Lines[3], QString::fromLatin1(c.played));
        EXPECT_EQ(heading.Sizes[0], 18);
        EXPECT_EQ(heading.Sizes[3], 15);
    }
    h.Created = 45000.75;
    const auto fresh = TJigsaw::InfoHeadingFor(&h, false, 96, QStringLiteral("Hard"));
    EXPECT_EQ(fresh.Lines[2], QStringLiteral("96 pieces Hard"));
    EXPECT_EQ(
        fresh.Lines[3],
        QStringLiteral("Created on %1").arg(QLocale().toString(QDate(2023, 3, 15), QLocale::ShortFormat)));
    const auto none = TJigsaw::InfoHeadingFor(nullptr, false, 0, QString());
    EXPECT_TRUE(none.Lines[0].isEmpty());
    EXPECT_EQ(none.Lines[1], QStringLiteral("Please click on a jigsaw to select it..."));
    EXPECT_EQ(none.Sizes[1], 18);
    EXPECT_EQ(none.Lines[2], QStringLiteral("Or double-click a jigsaw to play it."));
    EXPECT_EQ(TJigsaw::InfoLineRect(2, 300), Bounds(0, 44, 300, 22));
}

TEST(InfoPanel, HeadingLinesAreDrawnWhiteOnTheirLines)
{
    TMyBitmap heading;
    heading.SetPixelFormat(pf32bit);
    heading.SetSize(300, 90);
    TJigsaw::TInfoHeading text;
    text.Lines[0] = QStringLiteral("Harbour");
    text.Sizes[0] = 18;
    text.Lines[2] = QStringLiteral("Solved 3 out of 12 pieces");
    text.Sizes[2] = 15;
    TJigsaw::PaintInfoHeading(heading, text);
    const auto whiteIn = [&](int32_t top, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < heading.Width; ++x)
                n += (heading.GetPixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
        return n;
    };
    EXPECT_GT(whiteIn(0, 22), 20);
    EXPECT_EQ(whiteIn(22, 44), 0); // line 1 is empty
    EXPECT_GT(whiteIn(44, 66), 20);
    EXPECT_EQ(whiteIn(70, 90), 0);
    // Centred: the title's white spans the middle and stays clear of the sides.
    int32_t first = 300, last = -1;
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 0; x < 300; ++x)
            if ((heading.GetPixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_LT(first, 150);
    EXPECT_GT(last, 150);
    EXPECT_LE(std::abs((first + last) / 2 - 150), 6);
}

} // namespace

// The heading is drawn into a cleared raster and then blended onto the
// panel: on a light panel its shadow must still darken the letters' edges.
TEST(InfoPanel, HeadingKeepsItsShadowOnALightPanel)
{
    TMyBitmap heading;
    heading.SetPixelFormat(pf32bit);
    heading.SetSize(300, 90);
    TJigsaw::TInfoHeading text;
    text.Lines[0] = QStringLiteral("Harbour at dawn");
    text.Sizes[0] = 18;
    TJigsaw::PaintInfoHeading(heading, text);
    for (const uint32_t panelColour : {0xFFC8EBC8u, 0xFFE6E6E6u}) { // pale green, light grey
        TMyBitmap panel;
        panel.SetPixelFormat(pf32bit);
        panel.SetSize(300, 90);
        for (int32_t y = 0; y < panel.Height; ++y)
            for (int32_t x = 0; x < panel.Width; ++x)
                panel.SetPixel(x, y, panelColour);
        panel.Blit(panel.GetClientRect(), heading, heading.GetClientRect(), bmAlphaBlend);
        int32_t dark = 0;
        int32_t white = 0;
        int32_t minLuma = 255;
        for (int32_t y = 0; y < 22; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                const uint32_t p = panel.GetPixel(x, y);
                const int32_t luma = int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
                dark += luma < 128;
                minLuma = std::min(minLuma, luma);
                white += (p & 0xFFFFFFu) == 0xFFFFFFu;
            }
        EXPECT_GT(white, 30) << std::hex << panelColour << std::dec << " min " << minLuma;
        EXPECT_GT(dark, white / 4) << std::hex << panelColour << std::dec << " min " << minLuma;
    }
}
