// Undo and redo across a change of piece size in the real window: the pieces
// are cut again and the picture kept since opening is scaled again to the
// state put back.
#include "PlayingFormFixture.h"

#include <QFile>

namespace {

struct TPieceShape {
    int32_t w, h, sx, sy;
    bool operator==(const TPieceShape&) const = default;
};

std::vector<TPieceShape> pieceShapes()
{
    std::vector<TPieceShape> list;
    for (const auto& p : JigsawObj->Pieces)
        list.push_back({p->Width, p->Height, p->SourceX, p->SourceY});
    return list;
}

class UndoRescale : public PlayingFormTest {
protected:
    // The board's scale, board size and picture agree with one another.
    static void expectScale(int32_t scale)
    {
        EXPECT_EQ(JigHeader.Scale, scale);
        EXPECT_EQ(JigHeader.BoardWidth, scale * JigHeader.PicWidth / 100);
        EXPECT_EQ(JigsawObj->Picture.size(), QSize(JigHeader.BoardWidth, JigHeader.BoardHeight));
    }
    void choose(const char* item)
    {
        trigger(item);
        QCoreApplication::processEvents();
    }
};

TEST_F(UndoRescale, UndoAndRedoCutAndReadThePictureAtTheScaleOfTheirState)
{
    openJigsaw();
    expectScale(100);
    const std::vector<TPieceShape> atFull = pieceShapes();
    const QImage fullPicture = JigsawObj->Picture;

    UndoHistory.Add(UShape);
    ASSERT_TRUE(JigsawObj->Rescale(50, jigsawPath()));
    expectScale(50);
    const std::vector<TPieceShape> atHalf = pieceShapes();
    ASSERT_NE(atHalf, atFull);
    JigsawObj->Modified = false;

    choose("UndoItem");
    expectScale(100);
    EXPECT_EQ(pieceShapes(), atFull);
    EXPECT_EQ(JigsawObj->Picture, fullPicture);
    EXPECT_TRUE(JigsawObj->Modified);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    choose("RedoItem");
    expectScale(50);
    EXPECT_EQ(pieceShapes(), atHalf);
}

// The picture is the one kept from opening: the jigsaw file gone since
// does not keep the undo from cutting it at the scale of the state put back.
TEST_F(UndoRescale, AJigsawFileGoneSinceOpeningStillUndoesThePieceSize)
{
    openJigsaw();
    ASSERT_TRUE(JigsawObj->Rescale(50, jigsawPath()));
    const QImage halfPicture = JigsawObj->Picture;
    const std::vector<TPieceShape> atHalf = pieceShapes();
    UndoHistory.Add(UShape); // the state at 50%
    ASSERT_TRUE(JigsawObj->Rescale(200, jigsawPath()));
    expectScale(200);
    ASSERT_TRUE(QFile::remove(jigsawPath()));

    choose("UndoItem");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    expectScale(50);
    EXPECT_EQ(pieceShapes(), atHalf);
    EXPECT_TRUE(JigsawObj->Picture == halfPicture);
}

} // namespace
