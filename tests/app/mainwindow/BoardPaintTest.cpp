// The board control paints the off-screen board: the opening screen and an
// opened jigsaw with its pieces where they lie.
#include "MainFormFixture.h"

#include "engine/Mural.h"

#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int32_t pictureW = 480;
constexpr int32_t pictureH = 320;
constexpr int32_t wantedPieces = 24;
// The first-start board colour and ghost strength of the settings.
constexpr uint32_t boardColour = 0xAA9877;
constexpr int32_t ghostLevel = 5;

// Bands of colour with a circle, so that pieces are told apart by eye.
QImage testPicture()
{
    QImage image(pictureW, pictureH, QImage::Format_ARGB32);
    for (int32_t y = 0; y < pictureH; ++y)
        for (int32_t x = 0; x < pictureW; ++x) {
            const int32_t dx = x - pictureW / 2;
            const int32_t dy = y - pictureH / 2;
            const bool disc = dx * dx + dy * dy < 100 * 100;
            image.setPixel(x, y,
                           disc ? qRgb(240, 200, 40)
                                : qRgb(40 + x * 200 / pictureW, 60 + y * 150 / pictureH, 160));
        }
    return image;
}

class BoardPaint : public MainFormTest {
protected:
    QTemporaryDir folder;

    // A jigsaw made in create mode and opened for a new game, as the open command will.
    void openJigsaw()
    {
        TJigsaw& jigsaw = *JigsawObj;
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = testPicture();
        RandSeed = 2024;
        jigsaw.NewHeader(wantedPieces, 5, 0, 1);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wantedPieces, pictureW, pictureH);
        const QString file = folder.filePath(QStringLiteral("bands.jsm"));
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(file, QStringLiteral("Bands"), QString(), QString()));
        jigsaw.FileDialogValues.ScaleOrig = true;
        // No tray covers the scattered pieces.
        jigsaw.TrayOptions.InitialTrays = 0;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(file, true, 0, 0, unscaledPercent, 1, -1));
        form->FormResize();
        QCoreApplication::processEvents();
    }
};

TEST_F(BoardPaint, OpenedJigsawShowsItsPiecesWhereTheyLie)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    JigConfig.BackColor = boardColour;
    JigConfig.GhostLevel = ghostLevel;
    // The plain board colour is looked for below, so the skin's texture is left out.
    JigsawObj->Mural->UseTexture = false;
    openJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    const QImage shown = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(BoardBitmap->Width, BoardBitmap->Height));
    if (const QByteArray shot = qgetenv("TESSELLORA_TEST_SHOT"); !shot.isEmpty())
        form->grab().save(QString::fromLocal8Bit(shot));

    // A piece lying on top shows its picture in its middle (the desk can be
    // taller than the board once the bars show, so it is one inside the board).
    const TPieceList& list = JigsawObj->Board()->Pieces;
    const TFormPiece* top = nullptr;
    for (size_t i = list.size(); i-- > 0 && !top;) {
        const TFormPiece& p = *list[i];
        const QPoint middle(p.X + p.Width / 2, p.Y + p.Height / 2);
        const bool covered =
            std::any_of(list.begin() + std::ptrdiff_t(i) + 1, list.end(),
                        [&](const TFormPiece* q) { return q->BoardRect().contains(middle.x(), middle.y()); });
        if (shown.rect().contains(middle) && !covered)
            top = &p;
    }
    ASSERT_NE(top, nullptr);
    const int32_t cx = top->Width / 2;
    const int32_t cy = top->Height / 2;
    EXPECT_EQ(shown.pixel(top->X + cx, top->Y + cy) & 0xFFFFFFu,
              PieceSheet->GetPixel(top->SheetX + cx, top->SheetY + cy) & 0xFFFFFFu);
    // Every pixel is what the off-screen board holds.
    int32_t differing = 0;
    for (int32_t y = 0; y < shown.height(); ++y)
        for (int32_t x = 0; x < shown.width(); ++x)
            differing += (shown.pixel(x, y) & 0xFFFFFFu) != (BoardBitmap->GetPixel(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
    // The board colour shows where neither pieces nor the ghost picture lie.
    bool plainSeen = false;
    for (int32_t y = 0; y < shown.height() && !plainSeen; ++y)
        for (int32_t x = 0; x < shown.width() && !plainSeen; ++x)
            plainSeen = (shown.pixel(x, y) & 0xFFFFFFu) == 0x7798AAu;
    EXPECT_TRUE(plainSeen);
}

// A repaint that comes while the pieces are being made (as showing progress
// repaints the window) leaves the board as it is: it would read pieces half
// made. The board is drawn at its new size once they are made.
TEST_F(BoardPaint, ARepaintWhileThePiecesAreMadeWaitsForThem)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    openJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    const QSize before(BoardBitmap->Width, BoardBitmap->Height);
    const QSize after = before - QSize(40, 30);
    {
        const TPieces::TMakingScope making(*JigsawObj);
        // The layout keeps a fixed size, as it would the size the bars leave.
        form->PaintBox1->setFixedSize(after);
        form->PaintBox1->repaint();
        EXPECT_EQ(QSize(BoardBitmap->Width, BoardBitmap->Height), before);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(QSize(BoardBitmap->Width, BoardBitmap->Height), after);
}

} // namespace
