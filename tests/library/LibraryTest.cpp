/*
 * These tests check the library model built from a directory of jigsaw files: what is read and
 * what is left out, thumbnail sizes, sort orders, paths and look-ups, renaming, deleting and
 * adding folders, moving jigsaws with their saved games, small desks, the cascade of folder
 * windows, reloading and the solved percentage. Each test writes files under the fixture's root,
 * builds TJigFolders from that root, and then inspects Items, folders and nodes alongside the disk
 * and the captions recorded by the window. Folder names carry a trailing slash, and look-ups need
 * that slash.
 */
#include "LibraryFixture.h"

#include <QFileInfo>

namespace {

// A library with loose jigsaws, two folders, a sub-sub-folder, a hidden
// folder and a truncated file.
void fillSampleLibrary()
{
    // The titles "apples" and "Apples" differ only in case, and the root's files are written out
    // of name order.
    LibraryTest::writeJigsaw(QStringLiteral("b.jsm"), QStringLiteral("Zebras"));
    LibraryTest::writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("apples"));
    LibraryTest::writeJigsaw(QStringLiteral("c.jsm"), QStringLiteral("Apples"));
    // 100 bytes is too short to read as a jigsaw; it is still listed, with an empty title.
    LibraryTest::writeBytes(QStringLiteral("short.jsm"), QByteArray(100, 'x'));
    // A file without the jigsaw extension is not listed.
    LibraryTest::writeBytes(QStringLiteral("notes.txt"), QByteArray("not a jigsaw"));
    LibraryTest::writeJigsaw(QStringLiteral("Birds/gull.jsm"), QStringLiteral("Gull"));
    LibraryTest::writeJigsaw(QStringLiteral("Birds/Deep/hidden.jsm"), QStringLiteral("Deep"));
    LibraryTest::writeJigsaw(QStringLiteral("Boats/yacht.jsm"), QStringLiteral("Yacht"));
    // A folder whose name starts with a dot must be left out like Deep.
    QDir().mkpath(JigsawsFolder() + QStringLiteral(".cache"));
}

} // namespace

// Built from the disk: the root's jigsaws are read (a broken file listed with
// an empty title), one icon and window per folder, deeper and hidden folders
// left out, the folders' jigsaws read only when first opened.
TEST_F(LibraryTest, BuildsFromTheLibraryRoot)
{
    fillSampleLibrary();
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* rootFolder = library().Root();
    // The root is the board: its name is the library root, it is always open, it sits at z-order 0
    // and it is as wide as the desk.
    EXPECT_TRUE(rootFolder->IsBoard());
    EXPECT_EQ(rootFolder->FileName, root());
    EXPECT_TRUE(rootFolder->Open);
    EXPECT_EQ(rootFolder->ZOrder, 0);
    EXPECT_EQ(rootFolder->Width, deskWidth);
    EXPECT_EQ(library().CurrentFolder, rootFolder);
    EXPECT_EQ(library().CurrentNode, nullptr);

    QStringList names = fileNames(*rootFolder);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jsm", "b.jsm", "c.jsm", "short.jsm"}));
    EXPECT_EQ(rootFolder->FindNodeByFileName(QStringLiteral("b.jsm"))->Title, QStringLiteral("Zebras"));
    EXPECT_EQ(rootFolder->FindNodeByFileName(QStringLiteral("short.jsm"))->Title, QString());

    // Five items: the root, then an icon and a window for each of Birds and Boats. The folder
    // count of three includes the root.
    ASSERT_EQ(library().Items.size(), 5u);
    EXPECT_EQ(library().FolderCount(), 3);
    // From index 1 on, each pair is an icon followed by its window, both with the same folder
    // name.
    for (size_t i = 1; i < library().Items.size(); i += 2) {
        EXPECT_EQ(library().Items[i]->Kind, bkFolderIcon);
        EXPECT_EQ(library().Items[i + 1]->Kind, bkFolder);
        EXPECT_EQ(library().Items[i]->FileName, library().Items[i + 1]->FileName);
    }
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);
    EXPECT_FALSE(birds->Open);
    // A closed folder has read none of its jigsaws yet.
    EXPECT_TRUE(birds->Nodes.empty());
    EXPECT_EQ(birds->Icon->Folder, birds);
    EXPECT_EQ(birds->Parent, rootFolder);
    // Opening with true reads gull and also makes Birds current and selected.
    birds->OpenFolder(true);
    EXPECT_EQ(fileNames(*birds), QStringList{"gull.jsm"});
    EXPECT_EQ(library().CurrentFolder, birds);
    EXPECT_TRUE(birds->Selected);
    EXPECT_EQ(library().FindFolderByName(QStringLiteral("Deep/")), nullptr);
    EXPECT_EQ(library().FindFolderByName(QStringLiteral(".cache/")), nullptr);

    // Only folders have a button; the root's is hidden.
    EXPECT_EQ(window.captions.size(), 3);
    EXPECT_EQ(window.captions.value(birds->ButtonName), QStringLiteral("Birds/"));
    EXPECT_FALSE(window.isVisible(rootFolder->ButtonName));
}

TEST_F(LibraryTest, ThumbnailSizesFollowTheirTable)
{
    struct Row {
        int32_t index, width, height, spacing;
    };
    // Eleven sizes, indices 0 to 10, each with width, height and spacing between thumbnails.
    const Row rows[] = {{0, 66, 67, 13},   {1, 76, 74, 15},   {2, 96, 88, 19},   {3, 116, 102, 23},
                        {4, 141, 120, 28}, {5, 166, 138, 33}, {6, 181, 149, 36}, {7, 196, 160, 39},
                        {8, 206, 167, 41}, {9, 216, 174, 43}, {10, 226, 181, 45}};
    for (const Row& r : rows) {
        const TNodeSize size = NodeSizeFor(r.index);
        EXPECT_EQ(size.Width, r.width) << r.index;
        EXPECT_EQ(size.Height, r.height) << r.index;
        EXPECT_EQ(size.Spacing, r.spacing) << r.index;
    }

    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    // The sizer position picks the table row used for new nodes: position 2 gives width 96.
    LibraryOptions.NodeSizerPos = 2;
    JigFolders = std::make_unique<TJigFolders>();
    TJigNode& node = *library().Root()->Nodes.front();
    EXPECT_EQ(node.Width, 96);
    // A thumbnail is given so that the test can see it dropped on resize, since it would otherwise
    // stay at the old size.
    node.Thumbnail = std::make_unique<TMyBitmap>();
    LibraryOptions.NodeSizerPos = 9;
    library().Root()->ApplyNodeSize();
    EXPECT_EQ(node.Width, 216);
    EXPECT_EQ(node.Height, 174);
    EXPECT_EQ(node.Thumbnail, nullptr);
}

TEST_F(LibraryTest, OrdersJigsawsByTitleThenFileNameExceptImportedOnes)
{
    writeJigsaw(QStringLiteral("b.jsm"), QStringLiteral("Zebras"));
    writeJigsaw(QStringLiteral("a2.jsm"), QStringLiteral("apples"));
    writeJigsaw(QStringLiteral("a1.jsm"), QStringLiteral("Apples"));
    writeJigsaw(QStringLiteral("C.jsm"), QStringLiteral("Mangoes"));
    // Titles here depend on path length: b and C get 22 and a2 gets 23, so title order would
    // differ from the file-name order checked below.
    for (const char* name : {"Imported jigsaws/b.jsm", "Imported jigsaws/a2.jsm", "Imported jigsaws/C.jsm"})
        writeJigsaw(QString::fromUtf8(name),
                    QStringLiteral("Title of %1").arg(QString::fromUtf8(name).size()));
    QDir().mkpath(root() + QStringLiteral("aardvarks"));
    JigFolders = std::make_unique<TJigFolders>();

    // Titles compare case aside, and equal titles fall back to the file name: "Apples" and
    // "apples" tie, so a1 comes before a2; then Mangoes (C) and Zebras (b).
    library().Tidy(TTidySender::TidyPrimaryItem);
    EXPECT_EQ(fileNames(*library().Root()), (QStringList{"a1.jsm", "a2.jsm", "C.jsm", "b.jsm"}));

    TJigFolder* imported = library().FindFolderByName(QStringLiteral("Imported jigsaws/"));
    ASSERT_NE(imported, nullptr);
    // Only the folder named Imported jigsaws sorts by file name.
    EXPECT_TRUE(imported->SortByFileName);
    EXPECT_FALSE(library().FindFolderByName(QStringLiteral("aardvarks/"))->SortByFileName);
    imported->OpenFolder(false);
    std::vector<TJigNode*> nodes;
    for (const auto& n : imported->Nodes)
        nodes.push_back(n.get());
    std::sort(nodes.begin(), nodes.end(),
              [](const TJigNode* a, const TJigNode* b) { return CompareLibraryNodes(*a, *b) < 0; });
    QStringList order;
    for (const TJigNode* n : nodes)
        order << n->FileName;
    // a2, b, C is file-name order case aside; with case, 'C' would come before 'b'.
    EXPECT_EQ(order, (QStringList{"a2.jsm", "b.jsm", "C.jsm"}));

    // Icons and folders by name, case aside; the root stays first.
    EXPECT_EQ(library().Items[0].get(), library().Root());
    EXPECT_EQ(library().Items[1]->FileName, QStringLiteral("aardvarks/"));
    EXPECT_EQ(library().Items[3]->FileName, QStringLiteral("Imported jigsaws/"));
}

TEST_F(LibraryTest, PathsAndLookUps)
{
    writeJigsaw(QStringLiteral("loose.jsm"), QStringLiteral("Loose"));
    writeJigsaw(QStringLiteral("Birds/gull.jsm"), QStringLiteral("Gull"));
    QDir().mkpath(root() + QStringLiteral("Boats"));
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    TJigFolder* boats = library().FindFolderByName(QStringLiteral("Boats/"));
    ASSERT_TRUE(birds && boats);
    // The name must end in a slash and match in case.
    EXPECT_EQ(library().FindFolderByName(QStringLiteral("Birds")), nullptr);
    EXPECT_EQ(library().FindFolderByName(QStringLiteral("birds/")), nullptr);

    birds->OpenFolder(false);
    TJigNode* gull = birds->Nodes.front().get();
    EXPECT_EQ(gull->GetPath(), root() + QStringLiteral("Birds/gull.jsm"));
    // The saved game is the jigsaw's path with .jss in place of .jsm.
    EXPECT_EQ(gull->SavedGamePath(), root() + QStringLiteral("Birds/gull.jss"));
    // HasSavedGame looks at the disk on each call, so the file written next turns it true.
    EXPECT_FALSE(gull->HasSavedGame());
    writeBytes(QStringLiteral("Birds/gull.jss"), "x");
    EXPECT_TRUE(gull->HasSavedGame());

    struct Case {
        QString path;
        TJigFolder* folder;
    };
    // The folder is found from the directory part alone: Boats/new.jsm need not exist. Cars is not
    // a folder, and a path outside the root has none.
    const Case cases[] = {{root() + QStringLiteral("loose.jsm"), library().Root()},
                          {root() + QStringLiteral("Birds/gull.jsm"), birds},
                          {root() + QStringLiteral("Boats/new.jsm"), boats},
                          {root() + QStringLiteral("Cars/new.jsm"), nullptr},
                          {QStringLiteral("/elsewhere/new.jsm"), nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(library().FindFolderForFile(c.path), c.folder) << c.path.toStdString();

    // The front-most open box at a point; closed windows are passed over.
    birds->SetPosition(100, 100);
    boats->SetPosition(150, 150);
    boats->OpenFolder(false);
    EXPECT_EQ(library().BoxAt(200, 200), boats);
    birds->BringToFront();
    EXPECT_EQ(library().BoxAt(200, 200), birds);
    EXPECT_EQ(library().BoxAt(120, 120), birds);
    birds->CloseFolder();
    EXPECT_EQ(library().BoxAt(120, 120), library().Root());
    // FolderForCommand gives null where only the board lies under the point.
    EXPECT_EQ(library().FolderForCommand(120, 120), nullptr);
    EXPECT_EQ(library().FolderForCommand(200, 200), boats);
    // An icon takes a click only on an opaque pixel of its picture.
    birds->Icon->SetPosition(900, 600);
    // Before the icon bitmap's pixels are set, the point on the icon hits nothing.
    EXPECT_EQ(library().FolderForCommand(901, 601), nullptr);
    library().IconBitmap.SetSize(3 * birds->Icon->Width, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < library().IconBitmap.Width; ++x)
            library().IconBitmap.SetPixel(x, y, 0xFF808080);
    EXPECT_EQ(library().FolderForCommand(901, 601), birds);
}

TEST_F(LibraryTest, FolderOperationsChangeTheDisk)
{
    QDir().mkpath(root() + QStringLiteral("Birds"));
    writeJigsaw(QStringLiteral("Full/gull.jsm"), QStringLiteral("Gull"));
    // Hidden holds only a dot-file, yet that still counts as content.
    writeBytes(QStringLiteral("Hidden/.keep"), "");
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);

    // Renaming: the directory, both names and the button's caption at once.
    EXPECT_TRUE(library().RenameFolder(birds, QStringLiteral("Sea birds")));
    // The directory is renamed on disk, and the folder, its icon and its button all take the new
    // name with a slash.
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("Sea birds")).isDir());
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("Birds")));
    EXPECT_EQ(birds->FileName, QStringLiteral("Sea birds/"));
    EXPECT_EQ(birds->Icon->FileName, QStringLiteral("Sea birds/"));
    EXPECT_EQ(window.captions.value(birds->ButtonName), QStringLiteral("Sea birds/"));
    // Names taken or not allowed change nothing.
    for (const char* bad : {"Full", "", "..", "a/b", "../outside"})
        EXPECT_FALSE(library().RenameFolder(birds, QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(birds->FileName, QStringLiteral("Sea birds/"));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("Full/gull.jsm")).exists());

    // Deleting: a folder holding anything, a hidden file too, is refused.
    EXPECT_EQ(library().DeleteFolder(library().FindFolderByName(QStringLiteral("Full/"))),
              TFolderDeleteResult::NotEmpty);
    EXPECT_EQ(library().DeleteFolder(library().FindFolderByName(QStringLiteral("Hidden/"))),
              TFolderDeleteResult::NotEmpty);
    // The root can never be deleted.
    EXPECT_EQ(library().DeleteFolder(library().Root()), TFolderDeleteResult::Failed);
    library().SelectFolder(birds);
    const QString button = birds->ButtonName;
    // Birds is current when it is deleted, so the root becomes current and Birds' button is
    // removed. The items drop from seven (the root plus three icon and window pairs) to five.
    EXPECT_EQ(library().DeleteFolder(birds), TFolderDeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("Sea birds")));
    EXPECT_EQ(library().FindFolderByName(QStringLiteral("Sea birds/")), nullptr);
    EXPECT_EQ(library().Items.size(), 5u);
    EXPECT_EQ(library().CurrentFolder, library().Root());
    EXPECT_FALSE(window.captions.contains(button));

    // A folder made by the player joins as an icon and a window.
    QDir().mkpath(root() + QStringLiteral("New"));
    // The new folder is appended after all existing items, icon first then window, at indices 5
    // and 6, rather than placed in name order.
    TJigFolder* added = library().AddFolder(QStringLiteral("New"));
    EXPECT_EQ(added->FileName, QStringLiteral("New/"));
    EXPECT_EQ(library().Items.size(), 7u);
    EXPECT_EQ(library().Items[5].get(), added->Icon);
    EXPECT_EQ(library().Items[6].get(), added);
}

// A jigsaw moves with its saved game, or nothing moves.
TEST_F(LibraryTest, MovingAJigsawTakesItsSavedGame)
{
    writeJigsaw(QStringLiteral("gull.jsm"), QStringLiteral("Gull"));
    writeBytes(QStringLiteral("gull.jss"), "saved");
    writeJigsaw(QStringLiteral("tern.jsm"), QStringLiteral("Tern"));
    writeJigsaw(QStringLiteral("Birds/tern.jsm"), QStringLiteral("Other tern"));
    JigFolders = std::make_unique<TJigFolders>();
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    birds->OpenFolder(false);
    TJigFolder* rootFolder = library().Root();

    TJigNode* gull = rootFolder->FindNodeByFileName(QStringLiteral("gull.jsm"));
    // Both files move, the node is re-parented to Birds, and it leaves the root's list.
    ASSERT_TRUE(library().MoveNodeToFolder(gull, birds));
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("Birds/gull.jsm")));
    EXPECT_EQ(readFile(root() + QStringLiteral("Birds/gull.jss")), QByteArray("saved"));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("gull.jss")));
    EXPECT_EQ(gull->Parent, birds);
    EXPECT_EQ(birds->FindNodeByFileName(QStringLiteral("gull.jsm")), gull);
    EXPECT_EQ(rootFolder->FindNodeByFileName(QStringLiteral("gull.jsm")), nullptr);

    // The name is taken in the folder: both files stay where they were.
    TJigNode* tern = rootFolder->FindNodeByFileName(QStringLiteral("tern.jsm"));
    writeBytes(QStringLiteral("tern.jss"), "tern game");
    // Birds already has tern.jsm, so the move fails and tern.jss stays at the root untouched.
    EXPECT_FALSE(library().MoveNodeToFolder(tern, birds));
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("tern.jsm")));
    EXPECT_EQ(readFile(root() + QStringLiteral("tern.jss")), QByteArray("tern game"));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("Birds/tern.jss")));

    // A saved game already in the way: nothing moves either.
    writeJigsaw(QStringLiteral("kite.jsm"), QStringLiteral("Kite"));
    writeBytes(QStringLiteral("kite.jss"), "kite game");
    writeBytes(QStringLiteral("Birds/kite.jss"), "stale");
    // Only the saved game clashes here, and that alone stops kite.jsm from moving.
    EXPECT_FALSE(
        MoveJigsawFiles(root() + QStringLiteral("kite.jsm"), root() + QStringLiteral("Birds/kite.jsm")));
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("kite.jsm")));
    EXPECT_EQ(readFile(root() + QStringLiteral("Birds/kite.jss")), QByteArray("stale"));
}

TEST_F(LibraryTest, SmallDesksAndEmptyJigsawsDivideByNothing)
{
    // Zero pieces gives 0, whatever is solved.
    EXPECT_EQ(SolvedPercent(0, 0), 0);
    EXPECT_EQ(SolvedPercent(5, 0), 0);
    EXPECT_EQ(SolvedPercent(1, 3), 33);
    EXPECT_EQ(SolvedPercent(3, 3), 100);

    for (const char* name : {"A", "B", "C"})
        QDir().mkpath(root() + QString::fromUtf8(name));
    // Desks 0, 30 and 46 pixels wide must still build all three folders, make the icon bitmap and
    // tidy. The cascade is reset and the library freed on each pass so that every width starts
    // alike.
    for (const int32_t width : {0, 30, 46}) {
        JigConfig.DeskWidth = width;
        JigConfig.DeskHeight = width;
        FolderWindowCascade = folderWindowCascadeStart;
        JigFolders = std::make_unique<TJigFolders>();
        EXPECT_EQ(library().Folders().size(), 3u);
        library().MakeIconBitmap();
        library().Tidy(TTidySender::TidyPrimaryItem);
        FreeLibrary();
    }
}

// New folder windows cascade across the desk and start again at its edges.
TEST_F(LibraryTest, FolderWindowsCascade)
{
    for (const char* name : {"A", "B"})
        QDir().mkpath(root() + QString::fromUtf8(name));
    JigConfig.DeskWidth = 106; // the cascade wraps at 60
    // The first window takes x 40. The next step reaches the wrap at 60, so the second window
    // starts again at 0, and the cascade is left at 20 for the next window.
    FolderWindowCascade = {40, 190};
    JigFolders = std::make_unique<TJigFolders>();
    std::vector<int32_t> lefts;
    for (TJigFolder* folder : library().Folders())
        lefts.push_back(folder->Left);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<int32_t>{0, 40}));
    EXPECT_EQ(FolderWindowCascade.X, 20);
}

// A rebuild deletes the marker; without saving, the tidy layout stands.
TEST_F(LibraryTest, ReloadingRebuildsFromTheDisk)
{
    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    // CreateLibrary gives a a tidied position, which is remembered before a is moved away.
    CreateLibrary();
    TJigNode* a = library().Root()->Nodes.front().get();
    const TPoint tidied{a->Left, a->Top};
    a->SetPosition(500, 400);
    writeText(UserDataFolder() + QLatin1String(installMarkerName), "x");
    writeJigsaw(QStringLiteral("b.jsm"), QStringLiteral("B"));
    EXPECT_TRUE(InstallMarkerExists());

    // A rebuild picks up b, deletes the marker and puts a back at its tidied place.
    ReloadLibrary(true);
    EXPECT_FALSE(InstallMarkerExists());
    EXPECT_EQ(library().Root()->Nodes.size(), 2u);
    a = library().Root()->FindNodeByFileName(QStringLiteral("a.jsm"));
    EXPECT_EQ(a->Left, tidied.X);
    EXPECT_EQ(a->Top, tidied.Y);

    a->SetPosition(500, 400);
    // Without a rebuild, a keeps its position at (500, 400).
    ReloadLibrary(false);
    a = library().Root()->FindNodeByFileName(QStringLiteral("a.jsm"));
    EXPECT_EQ(a->Left, 500);
    EXPECT_EQ(a->Top, 400);
    EXPECT_EQ(library().CurrentFolder, library().Root());

    // A jigsaw saved into a folder joins it without a rebuild.
    QDir().mkpath(root() + QStringLiteral("Birds"));
    ReloadLibrary(false);
    TJigFolder* birds = library().FindFolderByName(QStringLiteral("Birds/"));
    birds->OpenFolder(false);
    writeJigsaw(QStringLiteral("Birds/new.jsm"), QStringLiteral("New"));
    // Birds is open, so the saved jigsaw is added straight to it.
    UpdateLibraryAfterSaving(root() + QStringLiteral("Birds/new.jsm"));
    EXPECT_EQ(fileNames(*birds), QStringList{"new.jsm"});
}

// The thumbnail's "%d%% solved" rounds to nearest, halves to even.
TEST(SolvedPercentTest, RoundsToNearestWithHalvesToEven)
{
    struct Case {
        int32_t solved;
        int32_t pieces;
        int32_t percent;
    };
    // Worked cases: 1/8 is 12.5 and rounds to 12; 3/8 is 37.5 and rounds to 38; 1/200 is 0.5 and
    // rounds to 0; 3/200 is 1.5 and rounds to 2; 199/200 is 99.5 and rounds to 100. 7 of 6 is
    // clamped to 100 and -1 to 0.
    for (const Case& c : {Case{2, 3, 67}, Case{1, 3, 33}, Case{1, 8, 12}, Case{3, 8, 38}, Case{1, 200, 0},
                          Case{3, 200, 2}, Case{199, 200, 100}, Case{7, 6, 100}, Case{-1, 6, 0}})
        EXPECT_EQ(SolvedPercent(c.solved, c.pieces), c.percent) << c.solved << " of " << c.pieces;
}
