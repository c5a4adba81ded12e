// Thumbnails on the opening screen are read only for jigsaws in sight: not
// for those under other thumbnails, in closed folders or scrolled out of a
// folder window; each is read once and kept until its file changes. The desk
// looks the same as when every box is drawn in turn.
#include "LibraryFixture.h"

#include "core/Gui.h"
#include "core/MyBitmaps.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every bitmap starts filled with this opaque colour, so the desk and the reference drawing begin
// from the same pixels.
constexpr uint32_t deskColour = 0xFF203040;

class LibraryThumbnails : public LibraryDeskTest {
public:
    void SetUp() override
    {
        LibraryDeskTest::SetUp();
        // ThumbnailsRead is static, so it outlives each test; it is zeroed after the fixture's own
        // setup so each test counts only its own reads.
        TJigNode::ThumbnailsRead = 0;
    }

    // Writes deskColour into each row as 32-bit pixels, Width of them per scan line, so the bitmap
    // must be in pf32bit.
    static void fill(TMyBitmap& bitmap)
    {
        for (int32_t y = 0; y < bitmap.Height; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(bitmap.ScanLine(y)), bitmap.Width, deskColour);
    }

    // Finds a jigsaw lying at the library's root by its file name, j0.jsm for k = 0; callers check
    // the result against null.
    TJigNode* loose(int32_t k) const
    {
        return library().Root()->FindNodeByFileName(QStringLiteral("j%1.jsm").arg(k));
    }

    // The desk is cleared before each paint, so nothing left from an earlier paint can stand in
    // for a box that was not drawn this time.
    void paint(const TRect& clip)
    {
        fill(desk);
        library().Paint(desk, clip);
    }

    // The desk with every box drawn in turn, each with its thumbnail.
    QByteArray everyBoxDrawn(const TRect& clip)
    {
        TMyBitmap all;
        all.SetPixelFormat(pf32bit);
        all.SetSize(deskWidth, deskHeight);
        fill(all);
        std::vector<TJigNode*> list;
        for (const auto& node : library().Root()->Nodes)
            list.push_back(node.get());
        // A stable sort by ZOrder draws back to front, so the highest ZOrder ends up in front as
        // on the desk; equal orders keep their list order.
        std::stable_sort(list.begin(), list.end(),
                         [](const TJigNode* a, const TJigNode* b) { return a->ZOrder < b->ZOrder; });
        // Each box draws itself and its thumbnail through the same clip, blended over what lies
        // behind it.
        for (TJigNode* node : list)
            node->Draw(all, &clip, bmAlphaBlend);
        return bytes(all);
    }

    // Raw pixel bytes, so two bitmaps compare equal only when every pixel matches.
    static QByteArray bytes(const TMyBitmap& bitmap)
    {
        return QByteArray(reinterpret_cast<const char*>(bitmap.Data()), qsizetype(bitmap.DataSize()));
    }
};

// Where the loose jigsaws j0 .. j(n-1) lie, in z order (the last in front).
struct Arrangement {
    const char* what;
    std::vector<TPoint> places;
    // The rectangle handed to Paint; the test expects boxes wholly outside it not to be read.
    TRect clip;
    // Jigsaws whose thumbnails a drawing of the desk reads.
    int64_t read;
};

TEST_F(LibraryThumbnails, OnlyThumbnailsInSightAreReadAndTheDeskLooksTheSame)
{
    // Expected reads follow from what shows. In "beside a pile", j1 covers j0 exactly and j2, in
    // front at 320,300, leaves a strip 20 wide of j1, so two are read. In "a pile cut by the
    // clip", the three boxes share one place, so only the top one shows where the clip, starting
    // at x 250, cuts them.
    const Arrangement arrangements[] = {
        {"a pile of five",
         {{100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}},
         Bounds(0, 0, 1000, 700),
         1},
        {"a cascade", {{100, 100}, {130, 120}, {160, 140}, {190, 160}}, Bounds(0, 0, 1000, 700), 4},
        {"apart", {{10, 10}, {400, 10}, {10, 400}}, Bounds(0, 0, 1000, 700), 3},
        {"one outside the clip", {{10, 10}, {700, 500}}, Bounds(0, 0, 300, 300), 1},
        {"a pile cut by the clip", {{200, 200}, {200, 200}, {200, 200}}, Bounds(250, 0, 1000, 700), 1},
        {"beside a pile", {{300, 300}, {300, 300}, {320, 300}}, Bounds(0, 0, 1000, 700), 2},
    };
    for (const Arrangement& a : arrangements) {
        SCOPED_TRACE(a.what);
        // Each arrangement starts from an empty jigsaws folder and a fresh library, so only its
        // own files are found.
        FreeLibrary();
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder());
        // k = 0 gives red 30 (0xFF1E8000) and k = 1 gives red 70, so no two boxes share a colour
        // and a box drawn in the wrong order changes the bytes.
        for (size_t k = 0; k < a.places.size(); ++k)
            writeSolidJigsaw(QStringLiteral("j%1.jsm").arg(k), QStringLiteral("J%1").arg(k),
                             0xFF000000u | uint32_t(40 * k + 30) << 16 | 0x8000u);
        JigFolders = std::make_unique<TJigFolders>();
        for (size_t k = 0; k < a.places.size(); ++k) {
            TJigNode* node = loose(int32_t(k));
            ASSERT_NE(node, nullptr);
            node->SetPosition(a.places[k].X, a.places[k].Y);
            // ZOrder 100 + k puts the last jigsaw in front, as Arrangement describes.
            node->ZOrder = int32_t(100 + k);
        }
        // Zeroed after the library is built, so the count holds only what painting reads.
        TJigNode::ThumbnailsRead = 0;
        paint(a.clip);
        EXPECT_EQ(TJigNode::ThumbnailsRead, a.read);
        // Painting again reads nothing more.
        paint(a.clip);
        EXPECT_EQ(TJigNode::ThumbnailsRead, a.read);
        const QByteArray shown = bytes(desk);
        // The painted desk must match the reference byte for byte, so leaving hidden thumbnails
        // unread may not change a single pixel.
        EXPECT_TRUE(shown == everyBoxDrawn(a.clip)) << "the desk differs from every box drawn";
    }
}

TEST_F(LibraryThumbnails, AJigsawComingIntoSightIsReadOnce)
{
    // j0 gets 0xFF00FF00 and j1 that value shifted right once, 0x7F807F80.
    for (int32_t k = 0; k < 2; ++k)
        writeSolidJigsaw(QStringLiteral("j%1.jsm").arg(k), QStringLiteral("J%1").arg(k), 0xFF00FF00u >> k);
    JigFolders = std::make_unique<TJigFolders>();
    // Both lie at one place and j1 has the higher ZOrder, so it covers j0 wholly and the first
    // paint reads only j1.
    loose(0)->SetPosition(100, 100);
    loose(1)->SetPosition(100, 100);
    loose(0)->ZOrder = 10;
    loose(1)->ZOrder = 11;
    const TRect whole = desk.GetClientRect();
    paint(whole);
    EXPECT_EQ(TJigNode::ThumbnailsRead, 1);
    // j0 has no thumbnail yet, but its title is already known from the header read when the
    // library was built.
    EXPECT_FALSE(loose(0)->Thumbnail);
    EXPECT_EQ(loose(0)->Title, QStringLiteral("J0"));
    // The one in front moves away: the one under it is read, once.
    loose(1)->SetPosition(500, 300);
    paint(whole);
    EXPECT_EQ(TJigNode::ThumbnailsRead, 2);
    paint(whole);
    EXPECT_EQ(TJigNode::ThumbnailsRead, 2);
    EXPECT_TRUE(bytes(desk) == everyBoxDrawn(whole));
}

TEST_F(LibraryThumbnails, FolderWindowsReadOnlyTheRowsInView)
{
    // Forty jigsaws are more than a 600 by 400 window shows at once, which the scroll bar check
    // below confirms.
    constexpr int32_t jigsaws = 40;
    QDir().mkpath(root() + QStringLiteral("Many"));
    QDir().mkpath(root() + QStringLiteral("Closed"));
    for (int32_t i = 0; i < jigsaws; ++i) {
        writeSolidJigsaw(QStringLiteral("Many/m%1.jsm").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("M%1").arg(i), 0xFF804020u);
        writeSolidJigsaw(QStringLiteral("Closed/c%1.jsm").arg(i), QStringLiteral("C%1").arg(i), 0xFF208040u);
    }
    JigFolders = std::make_unique<TJigFolders>();
    // Closed folders read nothing.
    paint(desk.GetClientRect());
    EXPECT_EQ(TJigNode::ThumbnailsRead, 0);

    TJigFolder* many = library().FindFolderByName(QStringLiteral("Many/"));
    ASSERT_NE(many, nullptr);
    many->OpenFolder(true);
    many->SetPosition(50, 50);
    many->Width = 600;
    many->Height = 400;
    many->UpdateScrollBar();
    ASSERT_TRUE(many->ScrollBarVisible);
    // Counts the folder's jigsaws whose boxes overlap its client area at the current scroll
    // position.
    const auto inView = [&] {
        int64_t count = 0;
        for (const auto& node : many->Nodes)
            count += IntersectRect(node->BoundsRect(), many->ClientRect()).isEmpty() ? 0 : 1;
        return count;
    };
    paint(desk.GetClientRect());
    const int64_t first = inView();
    EXPECT_EQ(TJigNode::ThumbnailsRead, first);
    EXPECT_LT(first, jigsaws);

    // Scrolled to the end: the rows that came into view are read, once.
    many->ScrollPosition = many->ScrollBar->Range();
    many->UpdateScrollBar();
    paint(desk.GetClientRect());
    const int64_t afterScroll = TJigNode::ThumbnailsRead;
    EXPECT_GT(afterScroll, first);
    // Rows in view both before and after the scroll are not read twice, so at most the rows now in
    // view are added.
    EXPECT_LE(afterScroll, first + inView());
    // Back at the top, every row in view was read by the first paint, so the two paints that
    // follow read nothing.
    many->ScrollPosition = 0;
    many->UpdateScrollBar();
    paint(desk.GetClientRect());
    paint(desk.GetClientRect());
    EXPECT_EQ(TJigNode::ThumbnailsRead, afterScroll);
}

TEST_F(LibraryThumbnails, AThumbnailIsMadeAgainWhenItsFileChanges)
{
    // Every drawing looks at the file again, not only now and then.
    const int64_t recheck = std::exchange(TJigNode::ThumbRecheckMs, 0);
    writeSolidJigsaw(QStringLiteral("j0.jsm"), QStringLiteral("Before"), 0xFFFF0000u);
    JigFolders = std::make_unique<TJigFolders>();
    TJigNode* node = loose(0);
    node->SetPosition(100, 100);
    paint(desk.GetClientRect());
    ASSERT_EQ(TJigNode::ThumbnailsRead, 1);
    const TRect client = node->ClientRect();
    // The middle of the thumbnail in desk coordinates: the node's client rectangle plus
    // ThumbRect's offset and half its size. The picture is one colour, so this pixel shows it.
    const TPoint middle{client.Left + node->ThumbRect.Left + node->ThumbRect.width() / 2,
                        client.Top + node->ThumbRect.Top + node->ThumbRect.height() / 2};
    EXPECT_EQ(desk.GetPixel(middle.X, middle.Y), 0xFFFF0000u);

    struct Change {
        const char* what;
        QString title;
        uint32_t colour;
    };
    const Change changes[] = {
        {"rewritten with another picture and title", QStringLiteral("After"), 0xFF0000FFu},
        {"rewritten again", QStringLiteral("Again"), 0xFF00FF00u},
    };
    int64_t reads = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        writeSolidJigsaw(QStringLiteral("j0.jsm"), c.title, c.colour);
        // Another time than the one the thumbnail was made at, however fast the test runs.
        QFile file(root() + QStringLiteral("j0.jsm"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // reads + 1 minutes ahead gives 2 minutes for the first change and 3 for the second, so
        // each rewrite gets a time later than the one before.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60 * (reads + 1)),
                                     QFileDevice::FileModificationTime));
        file.close();
        paint(desk.GetClientRect());
        // One new read per change, with the title and the pixel taken from the new file; the
        // second paint in each round shows the new thumbnail is kept.
        ++reads;
        EXPECT_EQ(TJigNode::ThumbnailsRead, reads);
        EXPECT_EQ(desk.GetPixel(middle.X, middle.Y), c.colour);
        EXPECT_EQ(node->Title, c.title);
        paint(desk.GetClientRect());
        EXPECT_EQ(TJigNode::ThumbnailsRead, reads);
    }
    // The recheck interval is put back for later tests.
    TJigNode::ThumbRecheckMs = recheck;
}

TEST_F(LibraryThumbnails, TheLibraryIsBuiltFromHeadersAlone)
{
    QDir().mkpath(root() + QStringLiteral("Trips"));
    // Titles are out of alphabetical order, and the comparison below keeps node order, so it would
    // fail if drawing reordered or renamed the nodes.
    const QStringList titles = {QStringLiteral("Zebra"), QStringLiteral("Apple"), QStringLiteral("Mango")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        writeSolidJigsaw(QStringLiteral("j%1.jsm").arg(i), titles[i], 0xFF112233u);
        writeSolidJigsaw(QStringLiteral("Trips/t%1.jsm").arg(i), titles[i] + QStringLiteral(" trip"),
                         0xFF332211u);
    }
    JigFolders = std::make_unique<TJigFolders>();
    // Building the library and opening a folder read headers only, no thumbnails.
    EXPECT_EQ(TJigNode::ThumbnailsRead, 0);
    TJigFolder* trips = library().FindFolderByName(QStringLiteral("Trips/"));
    ASSERT_NE(trips, nullptr);
    trips->OpenFolder(true);
    EXPECT_EQ(TJigNode::ThumbnailsRead, 0);

    struct Seen {
        QString title;
        TRect bounds;
        bool operator==(const Seen&) const = default;
    };
    // Loose jigsaws keep their places; a folder window places its own when drawn.
    const auto seen = [&] {
        std::vector<Seen> all;
        for (const auto& node : library().Root()->Nodes)
            all.push_back({node->Title, node->BoundsRect()});
        for (const auto& node : trips->Nodes)
            all.push_back({node->Title, TRect{}});
        return all;
    };
    const std::vector<Seen> fromHeaders = seen();
    ASSERT_EQ(fromHeaders.size(), 2 * size_t(titles.size()));
    // Two spaces before the bracketed count, which is the folder's three jigsaws.
    EXPECT_EQ(trips->WindowCaption(), QStringLiteral("Trips  (3 jigsaws)"));
    // Drawing reads the thumbnails, and the titles and places stay as the headers gave them.
    paint(desk.GetClientRect());
    EXPECT_GT(TJigNode::ThumbnailsRead, 0);
    EXPECT_TRUE(seen() == fromHeaders);
}

} // namespace
