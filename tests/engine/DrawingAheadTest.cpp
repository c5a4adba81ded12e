// Opening a jigsaw makes the drawing (solid rows, shaded picture) of every
// piece in sight on all cores before the first paint. What it makes must be,
// bit for bit, what drawing each piece lazily makes, and the board must look
// the same; a piece hidden under others keeps no drawing until it is drawn.
#include "ShapedJigsaw.h"
#include "engine/JigLimits.h"
#include "engine/Occlusion.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using shapetest::JigsawCase;

constexpr int32_t deskW = 640;
constexpr int32_t deskH = 480;
constexpr int32_t wantedPieces = 30;

struct AheadCase {
    JigsawCase jigsaw;
    int32_t outline;
    bool autoOutline;
    bool rotation;
    // Resumed from a saved game with some pieces joined, else a new game.
    bool resumed;
};

const AheadCase aheadCases[] = {
    {{"classic", 1, 6, 0}, TJigConfig::OutlineFoil, false, true, false},
    {{"blip", 2, 9, 0}, TJigConfig::OutlinePaper, false, true, false},
    {{"square", 3, 0, 0}, TJigConfig::OutlineCard, false, false, false},
    {{"star", 4, 5, 0}, TJigConfig::OutlineFoil, true, true, true},
    {{"round", 5, 9, 0}, TJigConfig::OutlineNone, false, true, false},
    {{"mixture", 6, 7, 0}, TJigConfig::OutlineWood, false, true, true},
    {{"fun classic", 1, 8, 4}, TJigConfig::OutlineFoil, false, true, false},
    {{"fun classic joined", 1, 8, 4}, TJigConfig::OutlinePaper, true, false, true},
};

// Colour ramps of 240 x 180, so that every piece's picture differs.
QImage rampPicture()
{
    QImage image(240, 180, QImage::Format_ARGB32);
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 99u);
    return image;
}

// Everything the drawing of one piece keeps, as bytes.
QByteArray drawingOf(const TFormPiece& piece)
{
    QByteArray bytes;
    const auto add = [&bytes](const void* data, size_t size) {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    };
    const auto rows = uint64_t(piece.SolidRows.size());
    add(&rows, sizeof rows);
    add(piece.SolidRows.data(), piece.SolidRows.size() * sizeof(TRowSpan));
    const std::span<const uint8_t> drawing =
        piece.Drawing ? piece.Drawing->Bytes() : std::span<const uint8_t>();
    const auto size = uint64_t(drawing.size());
    add(&size, sizeof size);
    add(drawing.data(), drawing.size());
    return bytes;
}

QByteArray boardHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(BoardBitmap->Data()),
                                qsizetype(BoardBitmap->DataSize())));
    return hash.result();
}

class DrawingAhead : public shapetest::ShapedJigsaw {
protected:
    DrawingAhead()
    {
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskW, deskH);
        JigConfig.DeskWidth = deskW;
        JigConfig.DeskHeight = deskH;
        setBoardLook(JigConfig.OutlineMode);
    }

    QString path(const char* name) const { return templateFolder.filePath(QString::fromLatin1(name)); }

    // The case's jigsaw written to a file, and for a resumed case a saved
    // game of it with some pieces joined; returns the file to open.
    QString makeFiles(const AheadCase& c)
    {
        const JigsawCase& j = c.jigsaw;
        if (j.funAmount != 0 && Templates.Count() == 0)
            loadTemplate();
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = rampPicture();
        RandSeed = 4711;
        jigsaw.NewHeader(wantedPieces, j.irregularity, j.funAmount, int32_t(j.style));
        JigHeader.PieceCount =
            TJigsaw::GridForCount(JigHeader, wantedPieces, jigsaw.Picture.width(), jigsaw.Picture.height());
        const QString jsm = path("ahead.jsm");
        EXPECT_TRUE(jigsaw.SaveNewJigsaw(jsm, QStringLiteral("Ahead"), QString(), QString()));
        if (!c.resumed)
            return jsm;
        EXPECT_TRUE(open(jsm, false, true));
        for (size_t k = 0; k + 1 < jigsaw.Pieces.size(); k += 3) {
            TRect dirty{};
            jigsaw.JoinPieces(*jigsaw.Pieces[k], *jigsaw.Pieces[k + 1], dirty);
        }
        const QString jss = path("ahead.jss");
        EXPECT_TRUE(jigsaw.SaveGame(jss));
        return jss;
    }

    // Opens the file (a new game for a .jsm) with the drawing made ahead or not.
    bool open(const QString& file, bool resumed, bool ahead)
    {
        jigsaw.DrawingAhead = ahead;
        jigsaw.SetMode(jmPlay);
        RandSeed = 99;
        if (resumed)
            return jigsaw.Load(file, false, 0, 0, 0, 0, -1).ok();
        jigsaw.FileDialogValues.ScaleOrig = true;
        return jigsaw.Load(file, true, 0, 0, unscaledPercent, 0, -1).ok();
    }

    // Every piece drawn once on its own, as the board draws a piece that
    // comes into sight: what was not made yet is made now.
    void drawEveryPiece()
    {
        TMyBitmap scratch;
        scratch.SetPixelFormat(pf32bit);
        for (const auto& piece : jigsaw.Pieces) {
            scratch.SetSize(std::max(piece->BoardRect().Right, 1), std::max(piece->BoardRect().Bottom, 1));
            TFormPiece* const one[] = {piece.get()};
            jigsaw.DrawPieceList(one, scratch, nullptr);
        }
    }

    std::vector<QByteArray> drawings() const
    {
        std::vector<QByteArray> all;
        for (const auto& piece : jigsaw.Pieces)
            all.push_back(drawingOf(*piece));
        return all;
    }

    // The pieces where the given places put them, and the whole board drawn
    // again. They are moved as the game moves them, so that the board's
    // piece index hears of it: a new game's scatter is seeded from the
    // clock, and an index still holding earlier places (the scatter's, or
    // the jigsaw's opened before) may leave pieces out of the redraw.
    QByteArray boardWithPiecesAt(const std::vector<TPoint>& places)
    {
        for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
            TFormPiece& piece = *jigsaw.Pieces[k];
            piece.OffsetBy(places[k].X - piece.X, places[k].Y - piece.Y);
        }
        jigsaw.RedrawRect(BoardBitmap->GetClientRect());
        return boardHash();
    }

    // The bottom piece of the board at (200, 200) under the top nine, whose
    // solid middles overlap over its whole rectangle (they are of about one
    // size); above gets the nine, the topmost last.
    void coverWithNine(TFormPiece& under, std::vector<TFormPiece*>& above)
    {
        TBox& board = *jigsaw.Board();
        ASSERT_GE(board.Pieces.size(), size_t(10));
        ASSERT_EQ(&under, board.Pieces.front());
        const int32_t step = std::min(under.Width, under.Height) / 3;
        ASSERT_GT(step, 2);
        const TPoint at{200, 200};
        under.X = at.X;
        under.Y = at.Y;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                TFormPiece& piece = *board.Pieces[board.Pieces.size() - 9 + above.size()];
                piece.X = at.X + dx * step - (piece.Width - under.Width) / 2;
                piece.Y = at.Y + dy * step - (piece.Height - under.Height) / 2;
                above.push_back(&piece);
            }
        PieceLayoutChanged();
    }

    // What each piece keeps of a drawing: 1 for its solid rows, 2 for its shaded picture.
    std::vector<int> keptOfDrawings() const
    {
        std::vector<int> kept;
        for (const auto& piece : jigsaw.Pieces)
            kept.push_back((piece->SolidRows.empty() ? 0 : 1) + (piece->Drawing ? 2 : 0));
        return kept;
    }
};

TEST_F(DrawingAhead, OpeningMakesWhatTheFirstDrawingsWouldMake)
{
    for (const AheadCase& c : aheadCases) {
        SCOPED_TRACE(c.jigsaw.name);
        JigConfig.OutlineMode = c.outline;
        JigConfig.AutoOutline = c.autoOutline;
        JigConfig.Rotation = c.rotation;
        const QString file = makeFiles(c);

        ASSERT_TRUE(open(file, c.resumed, true)) << window.messages.join(QLatin1Char('\n')).toStdString();
        // A new game is cut and scattered from the clock's seed: shown, so a failure can be repeated.
        SCOPED_TRACE(testing::Message() << "seed " << JigHeader.Seed);
        const std::vector<QByteArray> ahead = drawings();
        std::vector<bool> madeAhead;
        for (const auto& piece : jigsaw.Pieces)
            madeAhead.push_back(piece->Drawing != nullptr);
        // Without an outline there is no shading to keep; otherwise the
        // comparison below must have drawings to compare.
        if (c.outline != TJigConfig::OutlineNone) {
            ASSERT_NE(std::count(madeAhead.cbegin(), madeAhead.cend(), true), 0)
                << "the opening made no drawing";
        }
        std::vector<TPoint> places;
        for (const auto& piece : jigsaw.Pieces)
            places.push_back({piece->X, piece->Y});
        const QByteArray aheadBoard = boardWithPiecesAt(places);
        // What was made ahead is not made again; the rest is made now.
        drawEveryPiece();
        const std::vector<QByteArray> all = drawings();
        ASSERT_EQ(all.size(), ahead.size());
        for (size_t k = 0; k < all.size(); ++k) {
            if (madeAhead[k]) {
                EXPECT_EQ(all[k], ahead[k]) << "piece " << k;
            }
        }

        ASSERT_TRUE(open(file, c.resumed, false));
        drawEveryPiece();
        const std::vector<QByteArray> lazy = drawings();
        ASSERT_EQ(lazy.size(), all.size());
        for (size_t k = 0; k < lazy.size(); ++k)
            EXPECT_EQ(lazy[k], all[k]) << "piece " << k;
        EXPECT_EQ(boardWithPiecesAt(places), aheadBoard);

        // The outline modes that draw shading keep a shaded picture per piece.
        if (c.outline != TJigConfig::OutlineNone && !c.autoOutline) {
            for (const auto& piece : jigsaw.Pieces) {
                EXPECT_NE(piece->Drawing, nullptr);
            }
        }
    }
}

// Nine pieces of about one size whose solid middles overlap cover the whole
// rectangle of a tenth below them: neither the drawing made ahead of a
// whole-board paint nor the paint makes one for it, and the board looks as
// it does with one.
TEST_F(DrawingAhead, APieceOutOfSightKeepsNoDrawing)
{
    JigConfig.OutlineMode = TJigConfig::OutlinePaper;
    JigConfig.AutoOutline = false;
    JigConfig.Rotation = false;
    const QString file = makeFiles({{"square", 3, 0, 0}, TJigConfig::OutlinePaper, false, false, false});
    ASSERT_TRUE(open(file, false, true));
    TBox& board = *jigsaw.Board();
    ASSERT_GE(board.Pieces.size(), size_t(10));
    TFormPiece& under = *board.Pieces.front();
    std::vector<TFormPiece*> above;
    ASSERT_NO_FATAL_FAILURE(coverWithNine(under, above));
    for (const auto& piece : jigsaw.Pieces)
        piece->ForgetDrawing();
    // What a whole-board paint makes ahead, then the paint.
    jigsaw.MakeDrawingsInSight(*BoardBitmap);
    // Made ahead, before the paint could make it: the top piece, wholly in
    // sight, has its drawing, the covered one none.
    EXPECT_NE(above.back()->Drawing, nullptr);
    EXPECT_EQ(under.Drawing, nullptr);
    jigsaw.RedrawRect(BoardBitmap->GetClientRect());
    const QByteArray board1 = boardHash();
    EXPECT_EQ(under.Drawing, nullptr);
    // The top piece, wholly in sight, has its drawing.
    EXPECT_NE(above.back()->Drawing, nullptr);

    drawEveryPiece();
    ASSERT_NE(under.Drawing, nullptr);
    jigsaw.RedrawRect(BoardBitmap->GetClientRect());
    EXPECT_EQ(boardHash(), board1);
}

// A piece inside the area that is not drawn, being hidden while it is
// dragged or covered by the solid middles of others, gets nothing made ahead
// for it, in the Wood mode, which draws every piece met, too: what is made
// ahead is what the whole-board paint makes.
TEST_F(DrawingAhead, APieceHiddenInsideTheAreaGetsNoDrawingAhead)
{
    const struct {
        const char* name;
        int32_t outline;
        bool covered; // else hidden while dragged, in the open
    } cases[] = {
        {"hidden while dragged, paper outline", TJigConfig::OutlinePaper, false},
        {"hidden while dragged, wood outline", TJigConfig::OutlineWood, false},
        {"covered by nine pieces, paper outline", TJigConfig::OutlinePaper, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JigConfig.OutlineMode = c.outline;
        JigConfig.AutoOutline = false;
        JigConfig.Rotation = false;
        setBoardLook(c.outline);
        const QString file = makeFiles({{"square", 3, 0, 0}, c.outline, false, false, false});
        ASSERT_TRUE(open(file, false, true)) << window.messages.join(QLatin1Char('\n')).toStdString();
        TFormPiece& hidden = *jigsaw.Board()->Pieces.front();
        std::vector<TFormPiece*> above;
        ASSERT_NO_FATAL_FAILURE(coverWithNine(hidden, above));
        if (!c.covered) {
            // The nine go away: the piece lies in the open, in sight but for being dragged.
            for (TFormPiece* piece : above)
                piece->OffsetBy(400 - piece->X, 40 - piece->Y);
            PieceLayoutChanged();
            TFormPiece* const dragged[] = {&hidden};
            TPieces::HidePieces(dragged, true);
        }
        ASSERT_TRUE(IntersectRect(hidden.BoardRect(), BoardBitmap->GetClientRect()) == hidden.BoardRect());
        for (const auto& piece : jigsaw.Pieces)
            piece->ForgetDrawing();

        jigsaw.MakeDrawingsInSight(*BoardBitmap);
        const std::vector<int> ahead = keptOfDrawings();
        EXPECT_EQ(hidden.Drawing, nullptr);
        // A covered piece's solid rows tell what it covers in turn; a hidden one covers nothing.
        if (!c.covered) {
            EXPECT_TRUE(hidden.SolidRows.empty());
        }
        ASSERT_NE(above.back()->Drawing, nullptr) << "nothing was made ahead";

        // The paint in one pass: in bands of rows it would judge a piece
        // across a band's edge by the part in each band.
        for (const auto& piece : jigsaw.Pieces)
            piece->ForgetDrawing();
        jigsaw.RedrawBandBytes = 0;
        jigsaw.RedrawRect(BoardBitmap->GetClientRect());
        EXPECT_EQ(ahead, keptOfDrawings()) << "made ahead is not what the paint makes";
        EXPECT_EQ(hidden.Drawing, nullptr);
        TFormPiece* const dragged[] = {&hidden};
        TPieces::HidePieces(dragged, false);
    }
}

} // namespace
