// Every cut shows its size in the Make-a-Jigsaw window through the window
// link, in the words of the jigsaw's size text.
#include "ShapedJigsaw.h"

using namespace shapetest;

namespace {
using CutSizeText = ShapedJigsaw;
} // namespace

TEST_F(CutSizeText, EveryCutShowsItsSizeThroughTheWindowLink)
{
    struct Case {
        int32_t width, height, wanted;
        const char* shown;
    };
    const Case cases[] = {
        {160, 120, 12, "12 pieces 4x3 (160x120)"},
        {300, 100, 30, "30 pieces 10x3 (300x100)"},
    };
    for (const Case& c : cases) {
        setHeader(everyStyle[0], c.width, c.height, c.wanted);
        JigHeader.PicWidth = uint16_t(c.width);
        JigHeader.PicHeight = uint16_t(c.height);
        RandSeed = JigHeader.Seed;
        jigsaw.CreatePieceList();
        ASSERT_TRUE(jigsaw.Cut());
        EXPECT_EQ(window.controls[QStringLiteral("GenStats")].caption, QString::fromLatin1(c.shown));
        EXPECT_EQ(window.controls[QStringLiteral("GenStats")].caption, TJigsaw::SizeText(JigHeader));
    }
}
