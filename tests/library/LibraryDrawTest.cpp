// Drawing the library: thumbnails from the jigsaw files and their cache,
// clipping, folder windows with their captions and scroll bars, folder icons.
#include "LibraryFixture.h"

#include "core/MyBitmaps.h"

#include <QColor>
#include <QImage>

namespace {

// Opaque colours as 0xAARRGGBB words; a pixel still equal to deskColour after a paint was not
// drawn on.
constexpr uint32_t deskColour = 0xFF000000;
constexpr uint32_t red = 0xFFFF0000;
constexpr uint32_t blue = 0xFF0000FF;

// Adds a desk-sized 32-bit bitmap to the library fixture. Checks refill it with deskColour first,
// so any other colour found came from the paint under test.
class LibraryDrawTest : public LibraryTest {
public:
    TMyBitmap desk;

    void SetUp() override
    {
        LibraryTest::SetUp();
        desk.SetPixelFormat(pf32bit);
        desk.SetSize(deskWidth, deskHeight);
        fillDesk();
    }

    void fillDesk()
    {
        // Every pixel is reset, so pixels left by an earlier paint in the same test cannot make a
        // later check pass.
        for (int32_t y = 0; y < desk.Height; ++y)
            for (int32_t x = 0; x < desk.Width; ++x)
                desk.SetPixel(x, y, deskColour);
    }

    // The middle of where a node's thumbnail lies on the desk.
    static TPoint thumbCentre(const TJigNode& node)
    {
        // ThumbRect is relative to the node's client area, so the client origin is added. For
        // example, a client area at (28, 54) and a ThumbRect from (0, 10), 100 by 60, give (78,
        // 94).
        const TRect client = node.ClientRect();
        return {client.Left + node.ThumbRect.Left + node.ThumbRect.width() / 2,
                client.Top + node.ThumbRect.Top + node.ThumbRect.height() / 2};
    }

    uint32_t pixelAt(TPoint p) const { return desk.GetPixel(p.X, p.Y); }
};

TEST_F(LibraryDrawTest, LooseJigsawsShowTheirStoredThumbnailsMadeOnce)
{
    writeSolidJigsaw(QStringLiteral("red.jsm"), QStringLiteral("Red"), red);
    writeSolidJigsaw(QStringLiteral("blue.jsm"), QStringLiteral("Blue"), blue);
    // Made only after both files are written, as the lookups below expect both jigsaws in the
    // root.
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* rootFolder = library().Root();
    TJigNode* redNode = rootFolder->FindNodeByFileName(QStringLiteral("red.jsm"));
    TJigNode* blueNode = rootFolder->FindNodeByFileName(QStringLiteral("blue.jsm"));
    ASSERT_TRUE(redNode && blueNode);
    // The boxes are placed far apart so the probes at their centres and at (300, 5) cannot fall on
    // the other box.
    redNode->SetPosition(20, 30);
    blueNode->SetPosition(400, 300);

    // This paint is what the checks below rely on to build each thumbnail, sized to the node's
    // client area.
    library().Paint(desk, desk.GetClientRect());
    ASSERT_TRUE(redNode->Thumbnail && blueNode->Thumbnail);
    EXPECT_EQ(redNode->ThumbWidth, redNode->ClientRect().width());
    EXPECT_EQ(redNode->ThumbHeight, redNode->ClientRect().height());
    // Fitted into the client area keeping the picture's shape.
    EXPECT_TRUE(IntersectRect(redNode->ThumbRect, Bounds(0, 0, redNode->ThumbWidth, redNode->ThumbHeight)) ==
                redNode->ThumbRect);
    EXPECT_EQ(pixelAt(thumbCentre(*redNode)), red);
    EXPECT_EQ(pixelAt(thumbCentre(*blueNode)), blue);
    EXPECT_EQ(redNode->Title, QStringLiteral("Red"));
    // Between the two boxes the desk is untouched.
    EXPECT_EQ(desk.GetPixel(300, 5), deskColour);

    // A second drawing reuses the cache; a new size makes it again.
    const TMyBitmap* cached = redNode->Thumbnail.get();
    library().Paint(desk, desk.GetClientRect());
    // The same pointer shows that an unchanged size reuses the cached bitmap rather than making a
    // new one.
    EXPECT_EQ(redNode->Thumbnail.get(), cached);
    // Growing the node by 40 by 30 changes its client size, so the next paint must make a
    // thumbnail matching the new width.
    redNode->Width += 40;
    redNode->Height += 30;
    library().Paint(desk, desk.GetClientRect());
    EXPECT_EQ(redNode->ThumbWidth, redNode->ClientRect().width());
    EXPECT_EQ(pixelAt(thumbCentre(*redNode)), red);
}

TEST_F(LibraryDrawTest, DrawingStaysInsideTheClipRectangle)
{
    writeSolidJigsaw(QStringLiteral("red.jsm"), QStringLiteral("Red"), red);
    JigFolders = std::make_unique<TJigFolders>();
    TJigNode* node = library().Root()->FindNodeByFileName(QStringLiteral("red.jsm"));
    ASSERT_NE(node, nullptr);
    node->SetPosition(100, 100);
    // A full paint first sets ThumbRect so the centre can be found; the desk is then cleared
    // before the clipped cases.
    library().Paint(desk, desk.GetClientRect());
    const TPoint centre = thumbCentre(*node);
    fillDesk();

    struct Case {
        const char* what;
        TRect clip;
        bool leftHalfDrawn, rightHalfDrawn;
    };
    // The first clip lies wholly away from the box placed at (100, 100). The other two split the
    // desk at centre.X.
    const Case cases[] = {
        {"clip misses the box", Bounds(700, 500, 50, 50), false, false},
        {"clip covers the left half", Rect(0, 0, centre.X, deskHeight), true, false},
        {"clip covers the right half", Rect(centre.X, 0, deskWidth, deskHeight), false, true},
    };
    for (const Case& c : cases) {
        fillDesk();
        library().Paint(desk, c.clip);
        // Probes two pixels on each side of centre.X, e.g. 176 and 180 when it is 178, so each
        // falls on exactly one side of the clip edge.
        EXPECT_EQ(desk.GetPixel(centre.X - 2, centre.Y) == red, c.leftHalfDrawn) << c.what;
        EXPECT_EQ(desk.GetPixel(centre.X + 2, centre.Y) == red, c.rightHalfDrawn) << c.what;
    }
}

TEST_F(LibraryDrawTest, UnreadableFilesAreShownBrokenUnderTheirFileName)
{
    // One file holds bytes that are no jigsaw, the other has zero length; both must still be
    // listed and drawn.
    writeBytes(QStringLiteral("junk.jsm"), QByteArray("not a jigsaw at all"));
    writeBytes(QStringLiteral("empty.jsm"), QByteArray());
    JigFolders = std::make_unique<TJigFolders>();
    library().Paint(desk, desk.GetClientRect());
    for (const char* name : {"junk.jsm", "empty.jsm"}) {
        const TJigNode* node = library().Root()->FindNodeByFileName(QLatin1String(name));
        ASSERT_NE(node, nullptr) << name;
        // Even an unreadable file gets a thumbnail bitmap, and its title falls back to the file
        // name.
        ASSERT_TRUE(node->Thumbnail) << name;
        EXPECT_EQ(node->Title, QLatin1String(name));
    }
}

TEST_F(LibraryDrawTest, FolderWindowCaptionsAndScrollBars)
{
    QDir().mkpath(root() + QStringLiteral("Holidays"));
    QDir().mkpath(root() + QStringLiteral("Empty"));
    writeSolidJigsaw(QStringLiteral("Holidays/beach.jsm"), QStringLiteral("Beach"), red);
    JigFolders = std::make_unique<TJigFolders>();
    // Folder names are looked up with a trailing slash.
    TJigFolder* holidays = library().FindFolderByName(QStringLiteral("Holidays/"));
    TJigFolder* empty = library().FindFolderByName(QStringLiteral("Empty/"));
    ASSERT_TRUE(holidays && empty);
    holidays->OpenFolder(true);
    empty->OpenFolder(true);
    // There are two spaces between name and count, and the noun is singular only for a count of 1.
    EXPECT_EQ(holidays->WindowCaption(), QStringLiteral("Holidays  (1 jigsaw)"));
    EXPECT_EQ(empty->WindowCaption(), QStringLiteral("Empty  (0 jigsaws)"));

    // One jigsaw fits: no scroll bar, and the thumbnail lies in the client area.
    library().Paint(desk, desk.GetClientRect());
    EXPECT_FALSE(holidays->ScrollBarVisible);
    TJigNode* beach = holidays->Nodes.front().get();
    EXPECT_TRUE(IntersectRect(beach->BoundsRect(), holidays->ClientRect()) == beach->BoundsRect());
    // Empty was opened after Holidays and may cover it, so the pixel is checked only when Holidays
    // is on top.
    if (holidays->IsFront()) {
        EXPECT_EQ(pixelAt(thumbCentre(*beach)), red);
    }

    // Rows of 166 x 138 thumbnails 33 apart: content exactly the client
    // height shows no scroll bar, one row more does.
    holidays->NodeWidth = 166;
    holidays->NodeHeight = 138;
    holidays->NodeSpacing = 33;
    const int32_t rowStep = 138 + 33;
    // Columns are the whole cells of 166 + 33 = 199 that fit, at least 1; a 634-wide client area
    // gives 3.
    const int32_t cols = std::max(1, holidays->ClientRect().width() / (166 + 33));
    // frame is the part of the window height outside the client area. Adding it makes the client
    // area exactly two rows, 342 pixels, high.
    const int32_t frame = holidays->Height - holidays->ClientRect().height();
    holidays->Height = 2 * rowStep + frame;
    // Starts at 1 because beach.jsm is already a node, giving 2 * cols nodes in all.
    for (int32_t i = 1; i < 2 * cols; ++i)
        writeSolidJigsaw(QStringLiteral("Holidays/more%1.jsm").arg(i), QStringLiteral("More"), blue);
    // Rereads the folder so the newly written files become nodes.
    holidays->LoadNodes(true);
    ASSERT_EQ(int32_t(holidays->Nodes.size()), 2 * cols);
    holidays->UpdateScrollBar();
    EXPECT_FALSE(holidays->ScrollBarVisible);

    // One pixel less than the two rows need, so the content no longer fits and the bar must
    // appear.
    holidays->Height = 2 * rowStep + frame - 1;
    holidays->UpdateScrollBar();
    ASSERT_TRUE(holidays->ScrollBarVisible);
    ASSERT_TRUE(holidays->ScrollBar);
    // LargeChange is one row step, 171; SmallChange, 57, is a third of it.
    EXPECT_EQ(holidays->ScrollBar->SmallChange, 57);
    EXPECT_EQ(holidays->ScrollBar->LargeChange, 171);
    EXPECT_EQ(holidays->ScrollBar->Page, holidays->ClientRect().height());
    // The bar sits against the right edge of the client area and is folderScrollBarPixels wide.
    EXPECT_EQ(holidays->ScrollBar->Left, holidays->ClientRect().Right);
    EXPECT_EQ(holidays->ScrollBar->Width, folderScrollBarPixels);
    // Drawing with the scroll bar keeps every thumbnail pixel inside the client area.
    holidays->BringToFront();
    fillDesk();
    library().Paint(desk, desk.GetClientRect());
    const TRect client = holidays->ClientRect();
    // Scans the row at client.Bottom across the whole window width; a blue pixel there would mean
    // a thumbnail was drawn past the client area.
    for (int32_t x = holidays->Left; x < holidays->Left + holidays->Width; ++x)
        EXPECT_NE(desk.GetPixel(x, client.Bottom), blue) << x;
}

TEST_F(LibraryDrawTest, FolderIconsShowTheFrameOfTheirState)
{
    // Three frames: normal green, drag image grey, hot yellow.
    TMyBitmap frames;
    // Three 10 by 10 frames side by side, each coloured by x / 10.
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(30, 10);
    const uint32_t colours[3] = {0xFF00FF00, 0xFF808080, 0xFFFFFF00};
    for (int32_t x = 0; x < 30; ++x)
        for (int32_t y = 0; y < 10; ++y)
            frames.SetPixel(x, y, colours[x / 10]);
    LibraryOptions.FolderImage = &frames;
    // With sizer 10 the frames become 100 by 100, as IconFramesFollowTheFolderSizer checks.
    LibraryOptions.FolderSizerPos = 10;
    QDir().mkpath(root() + QStringLiteral("Birds"));
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap();
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);
    TJigFolderIcon* icon = birds->Icon;
    icon->SetPosition(200, 200);
    // Horizontally centred and 2 pixels below the icon's top, the probe is expected to land on the
    // frame in every case.
    const TPoint middle{icon->Left + icon->Width / 2, icon->Top + 2};

    const struct {
        bool hot;
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        {false, 3, colours[0]}, {false, 1, colours[1]}, {true, 3, colours[2]}, {true, 1, colours[2]}};
    for (const auto& c : cases) {
        fillDesk();
        // Selected is what marks the icon hot in these cases.
        icon->Selected = c.hot;
        icon->Draw(desk, nullptr, c.mode);
        EXPECT_EQ(pixelAt(middle), c.expected) << c.hot << " " << c.mode;
    }
    // Hidden icons draw nothing.
    fillDesk();
    // Once Hidden is set, even the normal mode must leave the desk unchanged.
    icon->Hidden = true;
    icon->Draw(desk, nullptr, 3);
    EXPECT_EQ(pixelAt(middle), deskColour);
}

// Icon frames are scaled smoothly, as the skin stretches its cells: a sharp
// black-to-white edge gets grey between, and the frame stays opaque, for
// square frames and for frames wider than high alike.
TEST_F(LibraryDrawTest, FolderIconFramesAreScaledSmoothly)
{
    QDir().mkpath(root() + QStringLiteral("Birds"));
    // Frames 10 wide are square and frames 12 wide are wider than high. Each pass builds a fresh
    // library and icon bitmap.
    for (const int32_t frameWidth : {10, 12}) {
        TMyBitmap frames;
        frames.SetPixelFormat(pf32bit);
        frames.SetSize(3 * frameWidth, 10);
        for (int32_t x = 0; x < frames.Width; ++x)
            for (int32_t y = 0; y < 10; ++y)
                frames.SetPixel(x, y, x % 2 ? 0xFF000000 : 0xFFFFFFFF);
        LibraryOptions.FolderImage = &frames;
        LibraryOptions.FolderSizerPos = 7;
        JigFolders = std::make_unique<TJigFolders>();
        library().MakeIconBitmap();
        const TMyBitmap& icons = library().IconBitmap;
        ASSERT_GT(icons.Width, 0);
        int32_t grey = 0;
        // Only the first third of the icon bitmap, the first frame, is examined, along its middle
        // row.
        for (int32_t x = 0; x < icons.Width / 3; ++x) {
            const uint32_t p = icons.GetPixel(x, icons.Height / 2);
            // The top byte is alpha, so every sampled pixel must be fully opaque.
            EXPECT_EQ(p >> 24, 0xFFu) << frameWidth << " " << x;
            // The lowest byte counts as grey when it is strictly between 0 and 255; one such pixel
            // is enough.
            grey += (p & 0xFF) > 0 && (p & 0xFF) < 0xFF;
        }
        EXPECT_GT(grey, 0) << frameWidth;
    }
}

} // namespace
