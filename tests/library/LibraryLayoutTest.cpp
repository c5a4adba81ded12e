/*
 * Saves the library layout and checks the exact bytes of the folders file and the nodes file, then
 * reads both into a new library. Hand-written files with damaged lines check what loading skips,
 * clamps or defaults. Further tests trace Tidy's rows and layers, icon frame sizes from the folder
 * sizer, KeepOnDesk after the paint box shrinks, and the start-up layout. They also cover folder
 * buttons in the tray bar and grid cells inside a folder window. Positions are checked both in
 * pixels and as fractions of the desk.
 */
#include "LibraryFixture.h"

namespace {

// Field separator written between fields and after the last field of each line.
const QString bar = QString(QChar(0x00A6));

QString foldersIni()
{
    return UserDataFolder() + QLatin1String(foldersLayoutName);
}

QString nodesIni()
{
    return UserDataFolder() + QLatin1String(nodesLayoutName);
}

} // namespace

// The exact bytes of both files, and reading them back into a new library.
TEST_F(LibraryTest, LayoutFilesRoundTrip)
{
    writeJigsaw(QStringLiteral("gull.jsm"), QStringLiteral("Gull"));
    // A folder name with a non-ASCII letter checks that names are written as UTF-8.
    writeJigsaw(QStringLiteral("Möwen/tern.jsm"), QStringLiteral("Tern"));
    QDir().mkpath(root() + QStringLiteral("Boats"));
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap();
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Möwen/"));
    TJigFolder* boats = library().FindFolderByName(QStringLiteral("Boats/"));
    birds->OpenFolder(false);
    birds->SetPosition(250, 175);
    birds->Width = 400;
    birds->Height = 300;
    birds->ZOrder = 77;
    birds->SetNodeSize(3);
    birds->Icon->SetPosition(100, 600);
    boats->Icon->SetPosition(185, 600);
    boats->SetPosition(20, 190);
    boats->SortByFileName = true;
    TJigNode* gull = library().Root()->Nodes.front().get();
    gull->SetPosition(333, 70);
    gull->ZOrder = 12;
    ASSERT_TRUE(library().SaveLayout());

    // The separator as it appears in the saved bytes.
    const QByteArray sep = QByteArray("\xC2\xA6");
    // The fields are: name, open flag, icon X and Y, window X and Y, width, height, z-order, node
    // size index, sort-by-name flag, then an empty field. Positions are fractions with eight
    // decimals. Birds' icon at (100, 600) gives 100/1000 = 0.10000000 and 600/700 = 0.85714286,
    // and its window at (250, 175) gives 0.25 for both. Boats keeps 650 by 450 and size 5.
    const QByteArray expectedFolders = QByteArray("M\xC3\xB6wen/") + sep + "1" + sep + "0.10000000" + sep +
                                       "0.85714286" + sep + "0.25000000" + sep + "0.25000000" + sep + "400" +
                                       sep + "300" + sep + "77" + sep + "3" + sep + "0" + sep + "\n" +
                                       "Boats/" + sep + "0" + sep + "0.18500000" + sep + "0.85714286" + sep +
                                       "0.02000000" + sep + "0.27142857" + sep + "650" + sep + "450" + sep +
                                       QByteArray::number(boats->ZOrder) + sep + "5" + sep + "1" + sep + "\n";
    // Items keep the order the directory search gave: compare line sets.
    QList<QByteArray> lines = readFile(foldersIni()).split('\n');
    QList<QByteArray> expected = expectedFolders.split('\n');
    // split leaves an empty last item in both lists, so the sorted lists still line up.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    // One line per placed jigsaw: 333/1000 = 0.333, 70/700 = 0.1, then z-order 12.
    EXPECT_EQ(readFile(nodesIni()),
              QByteArray("gull.jsm") + sep + "0.33300000" + sep + "0.10000000" + sep + "12\n");

    const QByteArray savedFolders = readFile(foldersIni());
    const QByteArray savedNodes = readFile(nodesIni());
    FreeLibrary(); // saves once more, unchanged
    EXPECT_EQ(readFile(foldersIni()), savedFolders);
    // Reset so the check below shows that loading raised the counter to at least the saved 77.
    LibraryZCounter = 0;
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap();
    library().LoadLayout();
    birds = library().FindFolderByName(QStringLiteral("Möwen/"));
    boats = library().FindFolderByName(QStringLiteral("Boats/"));
    EXPECT_TRUE(birds->Open);
    EXPECT_TRUE(birds->Placed);
    EXPECT_EQ(fileNames(*birds), QStringList{"tern.jsm"});
    // Pixel positions come back from the fractions: 0.25 * 1000 = 250 and 0.25 * 700 = 175.
    EXPECT_EQ(birds->Left, 250);
    EXPECT_EQ(birds->Top, 175);
    EXPECT_EQ(birds->Width, 400);
    EXPECT_EQ(birds->NodeSizeIndex, 3);
    EXPECT_EQ(birds->Icon->Left, 100);
    EXPECT_EQ(birds->Icon->Top, 600);
    EXPECT_FALSE(boats->Open);
    EXPECT_TRUE(boats->SortByFileName);
    EXPECT_GE(LibraryZCounter, 77);
    EXPECT_GT(birds->ZOrder, 77); // opened windows come to the front
    gull = library().Root()->Nodes.front().get();
    EXPECT_EQ(gull->Left, 333);
    EXPECT_EQ(gull->Top, 70);
    EXPECT_EQ(gull->ZOrder, 12);
    EXPECT_TRUE(gull->Placed);
    // Restores the z-order as written; the nodes file saved next must then match byte for byte.
    birds->ZOrder = 77; // as written
    ASSERT_TRUE(library().SaveLayout());
    EXPECT_EQ(readFile(nodesIni()), savedNodes);
}

// Layout files are untrusted: damaged lines change nothing, unreadable
// numbers take their defaults, unknown names are only looked up.
TEST_F(LibraryTest, DamagedLayoutLinesAreSkipped)
{
    // Each name gets a folder, but Wrap1 and Wrap2 get no layout line at all.
    const char* names[] = {"F11", "F13", "Nan", "Huge", "Big", "Small", "Word", "Wrap1", "Wrap2"};
    for (const char* name : names)
        QDir().mkpath(root() + QString::fromUtf8(name));
    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    writeJigsaw(QStringLiteral("b.jsm"), QStringLiteral("B"));
    // Sizer position 4 becomes the node size of a folder whose size field cannot be read.
    LibraryOptions.NodeSizerPos = 4;
    // Builds a folders line of twelve fields, then drops fields or pads with empty ones to reach
    // the given count. For example, 11 loses the trailing empty field and 13 gains one more.
    const auto line = [](const QString& name, const QString& open, const QString& x, const QString& size,
                         int fields) {
        QStringList f{name,
                      open,
                      x,
                      QStringLiteral("0.5"),
                      x,
                      QStringLiteral("0.25"),
                      QStringLiteral("300"),
                      QStringLiteral("200"),
                      QStringLiteral("9"),
                      size,
                      QStringLiteral("0"),
                      QString()};
        while (f.size() > fields)
            f.removeLast();
        while (f.size() < fields)
            f << QString();
        return f.join(bar);
    };
    // F11 and F13 have the wrong field count, and Nan and Huge have unusable X values. Big has a
    // size above the range, Small an unreadable fraction and a negative size, and Word a non-"1"
    // open flag and an unreadable size. The path name, the garbage line and the empty line match
    // no folder.
    QStringList folderLines{
        line("F11/", "1", "0.1", "3", 11),
        line("F13/", "1", "0.1", "3", 13),
        line("Nan/", "1", "nan", "3", 12),
        line("Huge/", "1", "1e300", "3", 12),
        line("Big/", "0", "0.1", "15", 12),
        line("Small/", "0", "abc", "-3", 12),
        line("Word/", "yes", "0.2", "abc", 12),
        line("../../etc/", "1", "0.1", "3", 12),
        QStringLiteral("garbage without separators"),
        QString(),
    };
    writeText(foldersIni(), folderLines.join(QLatin1Char('\n')).toUtf8());
    // a.jsm ends with CR LF and is still read, b.jsm has only three fields, and ../x.jsm names no
    // jigsaw.
    writeText(nodesIni(), (QStringLiteral("a.jsm") + bar + "0.3" + bar + "0.2" + bar + "4\r\n" +
                           QStringLiteral("b.jsm") + bar + "0.3" + bar + "0.2\n" +
                           QStringLiteral("../x.jsm") + bar + "0.1" + bar + "0.1" + bar + "1\n")
                              .toUtf8());
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap();
    library().LoadLayout();
    const auto folder = [](const char* name) {
        return JigFolders->FindFolderByName(QString::fromUtf8(name) + QLatin1Char('/'));
    };

    TJigFolder* big = folder("Big");
    // Size 15 is clamped to the top index, 10.
    EXPECT_EQ(big->NodeSizeIndex, 10);
    // 0.1 * 1000 = 100 and 0.25 * 700 = 175; the width 300 and z-order 9 are taken as written.
    EXPECT_EQ(big->Left, 100);
    EXPECT_EQ(big->Top, 175);
    EXPECT_EQ(big->Width, 300);
    EXPECT_EQ(big->ZOrder, 9);
    EXPECT_FALSE(big->Open);
    TJigFolder* small = folder("Small");
    // A negative size is clamped to 0.
    EXPECT_EQ(small->NodeSizeIndex, 0);
    EXPECT_EQ(small->Left, 0); // unreadable fraction
    EXPECT_EQ(small->Icon->Left, 0);
    EXPECT_EQ(folder("Word")->NodeSizeIndex, 4); // the sizer's position
    EXPECT_FALSE(folder("Word")->Open);          // only "1" opens

    // Skipped lines leave their folders unplaced: placed afterwards, the
    // first five of them opened.
    int opened = 0;
    // The four skipped lines and the two folders without any line are placed by the library
    // itself, never at the written width 300.
    for (const char* name : {"F11", "F13", "Nan", "Huge", "Wrap1", "Wrap2"}) {
        TJigFolder* f = folder(name);
        EXPECT_TRUE(f->Placed) << name;
        EXPECT_NE(f->Width, 300) << name;
        opened += f->Open ? 1 : 0;
    }
    EXPECT_EQ(opened, 5);

    const TJigFolder* rootFolder = library().Root();
    TJigNode* a = rootFolder->FindNodeByFileName(QStringLiteral("a.jsm"));
    // 0.3 * 1000 = 300 and 0.2 * 700 = 140, despite the CR before the line end.
    EXPECT_EQ(a->Left, 300);
    EXPECT_EQ(a->Top, 140);
    EXPECT_EQ(a->ZOrder, 4);
    // b.jsm's line lacked its z-order field, so it was skipped and the node stays unplaced.
    EXPECT_FALSE(rootFolder->FindNodeByFileName(QStringLiteral("b.jsm"))->Placed);
}

// Tidy: the control panel near the corner, jigsaws in rows beside it by
// title, new layers shifted when the desk is full; icons in rows from the
// bottom, growing upwards.
TEST_F(LibraryTest, TidyLaysOutRowsAndLayers)
{
    // A small desk, so rows and layers fill after only a few boxes.
    JigConfig.DeskWidth = 700;
    JigConfig.DeskHeight = 400;
    LibraryOptions.NodeSizerPos = 5; // 166 x 138, spacing 33
    for (int i = 0; i < 6; ++i)
        writeJigsaw(QStringLiteral("j%1.jsm").arg(i), QStringLiteral("Title %1").arg(i));
    for (int i = 0; i < 9; ++i)
        QDir().mkpath(root() + QStringLiteral("Folder %1").arg(i));
    window.controls[QStringLiteral("CtrlPanel")].bounds = QRect(8, 120, 200, 300);
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap(); // 48 x 38 frames: icons 85 x 71
    library().Tidy(TTidySender::TidyPrimaryItem);

    // The panel is moved to (20, 60) and keeps its size.
    EXPECT_EQ(window.controls[QStringLiteral("CtrlPanel")].bounds, QRect(20, 60, 200, 300));
    std::vector<TPoint> places;
    for (const auto& node : library().Root()->Nodes)
        places.push_back({node->Left, node->Top});
    // rowStart 240; a row ends when x passes 700 - 199; a layer when y passes 400 - 171.
    const std::vector<TPoint> expected{{240, 20}, {439, 20}, {240, 191}, {439, 191}, {286, 66}, {485, 66}};
    // Steps are 166 + 33 = 199 across and 138 + 33 = 171 down. After 240 and 439, x 638 passes
    // 501, so a row starts at y 191. Then 191 + 171 = 362 passes 229, so a new layer starts,
    // shifted 46 each way, at (286, 66).
    EXPECT_EQ(places, expected);
    // RelX is the fraction of this 700-wide desk.
    EXPECT_DOUBLE_EQ(library().Root()->Nodes.front()->RelX, 240.0 / 700);

    std::vector<TPoint> icons;
    for (const auto& item : library().Items)
        if (item->Kind == bkFolderIcon)
            icons.push_back({item->Left, item->Top});
    ASSERT_EQ(icons.size(), 9u);
    // Eight icons of 85 fit before x passes 700 - 85.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(icons[i], (TPoint{int32_t(i) * 85, 400 - 71})) << i;
    // The icons from x 0 to 595 fill the bottom row; the next, at 680, would pass 615. So the
    // ninth starts a row 71 higher, at 400 - 71 - 71 = 258.
    EXPECT_EQ(icons[8], (TPoint{0, 400 - 71 - 71}));

    // Only the icons, only the jigsaws.
    library().Root()->Nodes.front()->SetPosition(5, 5);
    // TidyFolderBtn moves only the icons, so the jigsaw stays at (5, 5); TidyNodeBtn then returns
    // it to the first row slot, 240.
    library().Tidy(TTidySender::TidyFolderBtn);
    EXPECT_EQ(library().Root()->Nodes.front()->Left, 5);
    library().Tidy(TTidySender::TidyNodeBtn);
    EXPECT_EQ(library().Root()->Nodes.front()->Left, 240);
}

TEST_F(LibraryTest, IconFramesFollowTheFolderSizer)
{
    QDir().mkpath(root() + QStringLiteral("A"));
    TMyBitmap image;
    // 300 by 100, three frames wide.
    image.SetSize(300, 100);
    LibraryOptions.FolderImage = &image;
    struct Row {
        int32_t sizer, frameWidth, frameHeight, iconWidth;
    };
    // The frame side is ten times the sizer. The icon is 85 wide unless the frame is wider, and
    // always 33 taller than the frame.
    for (const Row& r : {Row{2, 20, 20, 85}, Row{6, 60, 60, 85}, Row{10, 100, 100, 100}}) {
        LibraryOptions.FolderSizerPos = r.sizer;
        JigFolders = std::make_unique<TJigFolders>();
        library().MakeIconBitmap();
        EXPECT_EQ(library().IconBitmap.Width, 3 * r.frameWidth);
        EXPECT_EQ(library().IconBitmap.Height, r.frameHeight);
        // Items[1] is expected to be the icon of the only folder, A.
        EXPECT_EQ(library().Items[1]->Width, r.iconWidth);
        EXPECT_EQ(library().Items[1]->Height, r.frameHeight + 33);
    }
}

// Boxes left beyond a smaller desk come back onto it.
TEST_F(LibraryTest, KeepOnDeskAfterResizing)
{
    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    QDir().mkpath(root() + QStringLiteral("A"));
    JigFolders = std::make_unique<TJigFolders>();
    library().MakeIconBitmap();
    TJigNode* node = library().Root()->Nodes.front().get();
    TJigFolder* folder = library().Folders().front();
    node->SetPosition(900, -30);
    folder->SetPosition(950, 650);
    folder->Icon->SetPosition(700, 690);
    window.controls[QStringLiteral("CtrlPanel")].bounds = QRect(800, 500, 346, 365);
    // Only the paint box shrinks, to 600 by 400; JigConfig's desk stays 1000 by 700.
    window.controls[QStringLiteral("PaintBox1")].size = QSize(600, 400);
    library().KeepOnDesk();
    // Pulled back inside the 600 by 400 paint box: the node to (550, 0) from (900, -30). The icon
    // goes to y 400 - 38 - 33 = 329, the frame height plus 33 above the bottom.
    EXPECT_EQ((TPoint{node->Left, node->Top}), (TPoint{550, 0}));
    EXPECT_EQ((TPoint{folder->Left, folder->Top}), (TPoint{550, 350}));
    EXPECT_EQ((TPoint{folder->Icon->Left, folder->Icon->Top}), (TPoint{550, 400 - 38 - 33}));
    EXPECT_EQ(window.controls[QStringLiteral("CtrlPanel")].bounds.topLeft(), QPoint(550, 350));
    // RelX is recomputed against the configured desk width: 550 / 1000.
    EXPECT_DOUBLE_EQ(node->RelX, 550.0 / deskWidth);
}

// The first layout: a remembered control panel stays where it was.
TEST_F(LibraryTest, StartUpLayoutKeepsTheControlPanel)
{
    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    window.controls[QStringLiteral("CtrlPanel")].bounds = QRect(300, 200, 346, 365);
    CreateLibrary();
    EXPECT_EQ(window.controls[QStringLiteral("CtrlPanel")].bounds.topLeft(), QPoint(300, 200));
    // The jigsaws were still tidied beside where the tidy layout put the panel.
    EXPECT_EQ(library().Root()->Nodes.front()->Left, 346 + 40);
}

// Folder buttons along a horizontal tray bar: as many as fit, the arrows
// enabled when some do not.
TEST_F(LibraryTest, FolderButtonsFillTheTrayBar)
{
    for (int i = 0; i < 5; ++i)
        QDir().mkpath(root() + QStringLiteral("F%1").arg(i));
    // The bar is 220 wide, and the button template is 40 wide at x 20; the layout sets
    // SpeedBoxRight's left.
    window.controls[QStringLiteral("BoxBar")].bounds = QRect(0, 0, 220, 30);
    window.controls[QStringLiteral("BoxBtn")].bounds = QRect(20, 2, 40, 26);
    window.controls[QStringLiteral("SpeedBoxLeft")].bounds = QRect(2, 2, 16, 26);
    window.controls[QStringLiteral("SpeedBoxRight")].bounds = QRect(0, 2, 16, 26);
    JigFolders = std::make_unique<TJigFolders>();
    library().LayoutFolderButtons();
    // Buttons step 46 from x 20, and (220 - 40) / 46 = 3 in integer division.
    EXPECT_EQ(library().VisibleButtons, 3); // (220 - 40) div 46
    // The right arrow is placed 2 pixels in from the bar's right end: 220 - 16 - 2 = 202.
    EXPECT_EQ(window.controls[QStringLiteral("SpeedBoxRight")].bounds.left(), 220 - 16 - 2);
    const std::vector<TJigFolder*> folders = library().Folders();
    for (size_t k = 0; k < folders.size(); ++k) {
        EXPECT_EQ(window.isVisible(folders[k]->ButtonName), k < 3) << k;
        if (k < 3) {
            EXPECT_EQ(window.controls[folders[k]->ButtonName].bounds.left(), int(k) * 46 + 20);
        }
    }
    // The left arrow is off at the first button; the right one is on because two of the five
    // buttons are hidden.
    EXPECT_FALSE(window.isEnabled(QStringLiteral("SpeedBoxLeft")));
    EXPECT_TRUE(window.isEnabled(QStringLiteral("SpeedBoxRight")));
    // The vertical arrow stays hidden on a horizontal bar.
    EXPECT_FALSE(window.isVisible(QStringLiteral("SpeedBoxUp")));
    library().HideFolderButtons();
    for (TJigFolder* folder : folders)
        EXPECT_FALSE(window.isVisible(folder->ButtonName));
}

// Jigsaws of a folder window sit in a grid of its client area; the desk's
// jigsaws lie freely.
TEST_F(LibraryTest, GridCellsOfAFolderWindow)
{
    writeJigsaw(QStringLiteral("Birds/gull.jsm"), QStringLiteral("Gull"));
    writeJigsaw(QStringLiteral("loose.jsm"), QStringLiteral("Loose"));
    LibraryOptions.NodeSizerPos = 0; // 66 x 67, spacing 13
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* birds = library().Folders().front();
    birds->OpenFolder(false);
    birds->SetPosition(100, 50);
    TJigNode* gull = birds->Nodes.front().get();

    struct Case {
        bool scrollBar;
        int32_t cell, left, top;
    };
    // Client area from (108, 74), 634 wide: 8 columns of 79; 7 with the scroll bar.
    const Case cases[] = {{false, 0, 121, 87}, {false, 9, 200, 167}, {true, 9, 279, 167 - 30}};
    // The column step is 66 + 13 = 79 and the row step 67 + 13 = 80, with cell 0 13 pixels in, at
    // (121, 87). With 8 columns, cell 9 is row 1, column 1: (200, 167). With the bar, 7 columns
    // make it row 1, column 2: 121 + 158 = 279, and the top moves up by ScrollPosition 30.
    for (const Case& c : cases) {
        birds->ScrollBarVisible = c.scrollBar;
        // ScrollPosition is 30 in every case, yet without the bar it does not shift the top.
        birds->ScrollPosition = 30;
        gull->SetGridPosition(c.cell);
        EXPECT_EQ((TPoint{gull->Left, gull->Top}), (TPoint{c.left, c.top})) << c.cell << c.scrollBar;
    }
    TJigNode* loose = library().Root()->Nodes.front().get();
    loose->SetPosition(5, 6);
    // A node of the desk's root keeps its free position, and the grid cell has no effect.
    loose->SetGridPosition(3);
    EXPECT_EQ((TPoint{loose->Left, loose->Top}), (TPoint{5, 6}));
}
