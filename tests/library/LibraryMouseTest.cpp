// The opening screen's mouse on the library: selecting, the rubber band,
// dragging jigsaws into folders (their files move), moving folder windows,
// the zoom of opening and closing, and scrolling a folder window.
#include "LibraryFixture.h"

#include "core/Gui.h"
#include "core/Mmtimer.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"
#include "library/LibraryMouse.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace {

// Records as the library's window does, and lets a test act while the
// board pumps messages (in the middle of an animation).
class PumpingWindow : public LibraryWindow {
public:
    // Called after every pump once the base window has recorded it; an empty function means no
    // hook, which is how the zoom test switches it off before its double click.
    std::function<void()> onPump;
    // Runs the base pump first so messages and sounds are still recorded, then the hook, so a test
    // can poke the library while an animation is running inside a pump.
    void processMessages() override
    {
        LibraryWindow::processMessages();
        if (onPump)
            onPump();
    }
};

// Each test gets the pumping window as main window, a fresh TGui with its images loaded and a
// fresh TJigsaw that paints the library on the opening screen.
class LibraryMouseTest : public LibraryTest {
public:
    PumpingWindow pumping;
    // The double-click clock runs on through the tests, as it does in play.
    static inline uint32_t clock = 100000;

    void SetUp() override
    {
        LibraryTest::SetUp();
        setMainWindow(&pumping);
        // The pumping window shares the base window's controls, so the captions and checked
        // buttons the tests read come from the same place whichever window is current.
        pumping.controls = window.controls;
        GuiObj = std::make_unique<TGui>();
        GuiObj->LoadImages();
        JigsawObj = std::make_unique<TJigsaw>();
        PaintLibraryOnOpeningScreen(*JigsawObj);
        // With Exploding off, opening and closing folders skip the zoom; only the zoom test turns
        // it on.
        JigsawObj->TrayOptions.Exploding = false;
        OptionsStore.SetBool(TSetting::LeftHold, false);
        // With the action key set to Alt, clicks made with ssAlt act as action-key clicks, adding
        // or removing one jigsaw from the selection.
        ActionKey = ActionKeyAlt;
    }

    // The steps run in reverse order of SetUp: the library is freed while JigsawObj and GuiObj
    // still exist, because makeLibrary points LibraryOptions.FolderImage into GuiObj.
    void TearDown() override
    {
        FreeLibrary();
        JigsawObj.reset();
        GuiObj.reset();
        // The base fixture's window must be main again before its own TearDown runs.
        setMainWindow(&window);
        LibraryTest::TearDown();
    }

    // The library made from the disk, drawn once onto the board.
    void makeLibrary()
    {
        JigFolders = std::make_unique<TJigFolders>();
        // The folder image has to be set before MakeIconBitmap, which builds the icon picture that
        // icon hits and drop points are measured against.
        LibraryOptions.FolderImage = &GuiObj->JigFolder;
        JigFolders->MakeIconBitmap();
        redraw();
    }

    // Setting the board to the desk's size again is used as the full redraw after positions change
    // or windows open.
    static void redraw() { JigsawObj->SetBoardSize(deskWidth, deskHeight); }

    // Events a second apart unless told otherwise, so that no two presses
    // make a double click by chance.
    void press(TPoint p, TShiftState shift = 0, uint32_t after = 1000, TBoxMouseButton button = mbLeft)
    {
        clock += after;
        LibraryMouseDown(*JigsawObj, button, p.X, p.Y, shift | ssLeft, clock);
    }
    void move(TPoint p, TShiftState shift = ssLeft) { LibraryMouseMove(*JigsawObj, p.X, p.Y, shift); }
    void release(TPoint p, TShiftState shift = 0, TBoxMouseButton button = mbLeft)
    {
        // A release always comes 10 ms after the last event.
        clock += 10;
        LibraryMouseUp(*JigsawObj, button, p.X, p.Y, shift, clock);
    }
    void click(TPoint p, TShiftState shift = 0)
    {
        press(p, shift);
        release(p, shift);
    }
    // A press, a drag in steps and a release.
    void drag(TPoint from, TPoint to)
    {
        press(from);
        for (int32_t i = 1; i <= 4; ++i)
            move({from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4});
        release(to);
    }

    // Integer halves: a box at Left 20 and Width 96 gives X 68.
    static TPoint middle(const TBox& box) { return {box.Left + box.Width / 2, box.Top + box.Height / 2}; }

    // Returns null when no node has that file name; the tests dereference the result directly.
    static TJigNode* node(const TJigFolder& folder, const QString& fileName)
    {
        return folder.FindNodeByFileName(fileName);
    }

    // Names come in SortedNodes order, so the expected lists are written in title order.
    static QStringList selected(const TJigFolder& folder)
    {
        QStringList names;
        for (const TJigNode* n : folder.SortedNodes())
            if (n->Selected)
                names << n->FileName;
        return names;
    }

    // Four loose jigsaws in a row on the desk: A, B, C, D by title.
    TJigFolder& looseRow()
    {
        for (const char* name : {"a", "b", "c", "d"})
            writeJigsaw(QStringLiteral("%1.jsm").arg(QLatin1String(name)),
                        QString(QLatin1String(name)).toUpper());
        makeLibrary();
        TJigFolder& root = *library().Root();
        int32_t x = 20;
        for (TJigNode* n : root.SortedNodes()) {
            n->SetPosition(x, 20);
            x += 200;
        }
        redraw();
        return root;
    }

    // The folder Birds with its window open at (400, 200) and its icon at (60, 560).
    TJigFolder& birdsFolder()
    {
        // Birds must already exist on disk before the library is made, because the look-up is
        // dereferenced. This only places the icon and the window; callers open the window and
        // redraw.
        TJigFolder& birds = *library().FindFolderByName(QStringLiteral("Birds/"));
        birds.Icon->SetPosition(60, 560);
        birds.SetPosition(400, 200);
        return birds;
    }
};

TEST_F(LibraryMouseTest, ClickShiftClickAndTheActionKeySelect)
{
    TJigFolder& root = looseRow();
    TJigNode& a = *node(root, QStringLiteral("a.jsm"));
    TJigNode& b = *node(root, QStringLiteral("b.jsm"));
    TJigNode& c = *node(root, QStringLiteral("c.jsm"));
    TJigNode& d = *node(root, QStringLiteral("d.jsm"));

    // A plain click selects b alone, makes it current and leaves no drag in progress after the
    // release.
    click(middle(b));
    EXPECT_EQ(selected(root), QStringList{QStringLiteral("b.jsm")});
    EXPECT_EQ(library().CurrentNode, &b);
    EXPECT_EQ(JigsawObj->DragState, dsIdle);

    // Shift: the run from the current jigsaw, in list order.
    click(middle(d), ssShift);
    EXPECT_EQ(selected(root), (QStringList{"b.jsm", "c.jsm", "d.jsm"}));
    EXPECT_EQ(library().CurrentNode, &b);

    // The action key takes a selected jigsaw out, and the current one
    // becomes the front-most selected.
    click(middle(c), ssAlt);
    EXPECT_EQ(selected(root), (QStringList{"b.jsm", "d.jsm"}));
    EXPECT_EQ(library().CurrentNode, root.TopSelectedNode());
    click(middle(a), ssAlt);
    EXPECT_EQ(selected(root), (QStringList{"a.jsm", "b.jsm", "d.jsm"}));

    // A plain click on one of several selected keeps it alone at the release.
    press(middle(d));
    EXPECT_EQ(selected(root).size(), 3);
    release(middle(d));
    EXPECT_EQ(selected(root), QStringList{QStringLiteral("d.jsm")});
    EXPECT_EQ(library().CurrentNode, &d);

    // A click on the empty desk clears the selection.
    click({deskWidth - 50, deskHeight / 2});
    EXPECT_TRUE(selected(root).isEmpty());
    EXPECT_EQ(library().CurrentNode, nullptr);
}

TEST_F(LibraryMouseTest, TheBandCatchesJigsawsItCoversByHalfAndLeavesNoTrace)
{
    TJigFolder& root = looseRow();
    const TJigNode& a = *node(root, QStringLiteral("a.jsm"));
    const TJigNode& b = *node(root, QStringLiteral("b.jsm"));
    // A copy of the freshly drawn board is the reference every band must leave the board identical
    // to.
    TMyBitmap before;
    before.AssignFrom(*BoardBitmap, true);
    struct Case {
        const char* what;
        TRect band;
        QStringList caught;
    };
    const int32_t w = a.Width;
    const int32_t h = a.Height;
    // A band of 30 x 30 over a thumbnail's middle, shrunk by half a
    // thumbnail on each side, is empty.
    EXPECT_TRUE(
        root.SelectInRect(nullptr, Bounds(a.Left + w / 2 - 15, a.Top + h / 2 - 15, 30, 30)).isEmpty());
    EXPECT_TRUE(selected(root).isEmpty());
    // Bands from the empty desk under the row up to above it: shrunk by half
    // a thumbnail, a band catches a jigsaw it covers past the middle.
    const int32_t below = a.Top + h + 40;
    const int32_t above = a.Top - 10;
    const TJigNode& d = *node(root, QStringLiteral("d.jsm"));
    // Each band starts at A's middle and so covers exactly half of A, which is not enough to catch
    // it. Ending 10 pixels before B's middle catches nothing; ending 10 pixels past it catches B.
    const Case cases[] = {
        {"from A's middle to just before B's", Rect(a.Left + w / 2, above, b.Left + w / 2 - 10, below), {}},
        {"from A's middle past B's", Rect(a.Left + w / 2, above, b.Left + w / 2 + 10, below), {"b.jsm"}},
        {"over the whole row",
         Rect(a.Left - 5, above, d.Left + w + 5, below),
         {"a.jsm", "b.jsm", "c.jsm", "d.jsm"}},
    };
    for (const Case& c : cases) {
        // The press at the band's lower-left corner is on empty desk, so it starts a band rather
        // than a node press.
        press({c.band.Left, c.band.Bottom});
        EXPECT_EQ(JigsawObj->DragState, dsBand) << c.what;
        move({(c.band.Left + c.band.Right) / 2, c.band.Top});
        move({c.band.Right, c.band.Top});
        release({c.band.Right, c.band.Top});
        EXPECT_EQ(selected(root), c.caught) << c.what;
        EXPECT_EQ(library().CurrentNode, root.TopSelectedNode()) << c.what;
        // Clear again; the board shows exactly what a full redraw shows.
        click({deskWidth - 50, deskHeight - 50});
        ASSERT_TRUE(selected(root).isEmpty());
        // Every third pixel in each direction is compared, so any leftover band outline or
        // highlight would show.
        for (int32_t y = 0; y < deskHeight; y += 3)
            for (int32_t x = 0; x < deskWidth; x += 3)
                ASSERT_EQ(BoardBitmap->GetPixel(x, y), before.GetPixel(x, y))
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(LibraryMouseTest, APressBecomesADragAfterSixPixels)
{
    for (const int32_t distance : {5, 6}) {
        SCOPED_TRACE(distance);
        // Each distance starts from a freshly written library, because the drag of 6 moves A.
        FreeLibrary();
        QDir(root()).removeRecursively();
        TJigFolder& root = looseRow();
        TJigNode& a = *node(root, QStringLiteral("a.jsm"));
        const TPoint at = middle(a);
        const TPoint was{a.Left, a.Top};
        press(at);
        move({at.X + distance, at.Y});
        // Five pixels leaves A only pressed; six turns the press into a drag that hides the
        // thumbnail while it is carried.
        EXPECT_EQ(JigsawObj->DragState, distance < nodeDragStartPixels ? dsNodePressed : dsDragNodes);
        EXPECT_EQ(a.Hidden, distance >= nodeDragStartPixels) << "a dragged thumbnail is hidden meanwhile";
        release({at.X + distance, at.Y});
        EXPECT_EQ(JigsawObj->DragState, dsIdle);
        EXPECT_FALSE(a.Hidden);
        EXPECT_EQ(selected(root), QStringList{QStringLiteral("a.jsm")});
        // Dropped on the desk it lies where it was let go.
        EXPECT_EQ(a.Left, distance < nodeDragStartPixels ? was.X : was.X + distance);
    }
}

TEST_F(LibraryMouseTest, DraggingJigsawsIntoAFolderMovesTheirFiles)
{
    enum class Target { Icon, Window };
    for (const Target target : {Target::Icon, Target::Window}) {
        SCOPED_TRACE(target == Target::Icon ? "onto the icon" : "into the open window");
        FreeLibrary();
        QDir(root()).removeRecursively();
        // Birds holds owl, so its window has a jigsaw in it when opened.
        QDir().mkpath(root() + QStringLiteral("Birds"));
        writeJigsaw(QStringLiteral("Birds/owl.jsm"), QStringLiteral("Owl"));
        TJigFolder& root = looseRow();
        // A copy of a.jsm serves as a's saved game, so the test shows that the saved game moves
        // with its jigsaw.
        writeBytes(QStringLiteral("a.jss"), readFile(this->root() + QStringLiteral("a.jsm")));
        TJigFolder& birds = birdsFolder();
        if (target == Target::Window)
            birds.OpenFolder(false);
        redraw();
        TJigNode* a = node(root, QStringLiteral("a.jsm"));
        TJigNode* c = node(root, QStringLiteral("c.jsm"));
        click(middle(*a));
        click(middle(*c), ssAlt);
        // On the icon, the drop point is the icon's horizontal middle and half the height of the
        // icon bitmap, not of the icon's whole box; in the window, it is the window's middle.
        const TPoint drop = target == Target::Icon
                                ? TPoint{birds.Icon->Left + birds.Icon->Width / 2,
                                         birds.Icon->Top + JigFolders->IconBitmap.Height / 2}
                                : middle(birds);
        // a and c are both selected, so dragging a carries c along; b and d stay on the desk.
        drag(middle(*a), drop);

        EXPECT_EQ(JigsawObj->DragState, dsIdle);
        // A successful move shows no message; any message is printed if the check fails.
        EXPECT_TRUE(pumping.messages.isEmpty()) << pumping.messages.join(u'\n').toStdString();
        for (const char* name : {"a.jsm", "a.jss", "c.jsm"}) {
            EXPECT_TRUE(QFileInfo::exists(this->root() + QStringLiteral("Birds/") + QLatin1String(name)))
                << name;
            EXPECT_FALSE(QFileInfo::exists(this->root() + QLatin1String(name))) << name;
        }
        EXPECT_TRUE(QFileInfo::exists(this->root() + QStringLiteral("b.jsm")));
        QStringList left = fileNames(root);
        QStringList moved = fileNames(birds);
        left.sort();
        moved.sort();
        EXPECT_EQ(left, (QStringList{"b.jsm", "d.jsm"}));
        EXPECT_EQ(moved, (QStringList{"a.jsm", "c.jsm", "owl.jsm"}));
        EXPECT_EQ(a->Parent, &birds);
        EXPECT_EQ(a->GetPath(), this->root() + QStringLiteral("Birds/a.jsm"));
        EXPECT_FALSE(a->Hidden);
        // The desk's layout lists only what is left on the desk.
        const QByteArray desk = readFile(UserDataFolder() + QLatin1String(nodesLayoutName));
        EXPECT_TRUE(desk.contains("b.jsm"));
        EXPECT_FALSE(desk.contains("a.jsm"));
    }
}

TEST_F(LibraryMouseTest, ANameClashMovesNothingAndNamesTheLastClash)
{
    // Both selected names exist in Birds, so every move would clash.
    QDir().mkpath(root() + QStringLiteral("Birds"));
    writeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    writeJigsaw(QStringLiteral("b.old.jsm"), QStringLiteral("B"));
    writeJigsaw(QStringLiteral("Birds/a.jsm"), QStringLiteral("Other A"));
    writeJigsaw(QStringLiteral("Birds/b.old.jsm"), QStringLiteral("Other B"));
    makeLibrary();
    TJigFolder& root = *library().Root();
    node(root, QStringLiteral("a.jsm"))->SetPosition(20, 20);
    node(root, QStringLiteral("b.old.jsm"))->SetPosition(220, 20);
    TJigFolder& birds = birdsFolder();
    birds.OpenFolder(false);
    redraw();
    click(middle(*node(root, QStringLiteral("a.jsm"))));
    click(middle(*node(root, QStringLiteral("b.old.jsm"))), ssShift);
    drag(middle(*node(root, QStringLiteral("a.jsm"))), middle(birds));

    // Only one message appears, for the last clash. It names b.old.jsm as "b", the part before the
    // first dot.
    ASSERT_EQ(pumping.messages.size(), 1);
    EXPECT_EQ(pumping.messages[0],
              QStringLiteral("A file called b already exists in that folder. Please delete or "
                             "rename it and try again."));
    EXPECT_EQ(fileNames(root).size(), 2);
    EXPECT_EQ(fileNames(birds).size(), 2);
    // Birds' own a.jsm still has its contents, so nothing was overwritten.
    EXPECT_EQ(readFile(this->root() + QStringLiteral("Birds/a.jsm")).size() > 0, true);
    EXPECT_TRUE(QFileInfo::exists(this->root() + QStringLiteral("a.jsm")));
    EXPECT_TRUE(QFileInfo::exists(this->root() + QStringLiteral("b.old.jsm")));
    EXPECT_EQ(node(root, QStringLiteral("a.jsm"))->Left, 20) << "nothing moved";
}

TEST_F(LibraryMouseTest, DraggingAFolderWindowByItsTitleMovesItWithItsJigsaws)
{
    writeJigsaw(QStringLiteral("Birds/owl.jsm"), QStringLiteral("Owl"));
    makeLibrary();
    TJigFolder& birds = birdsFolder();
    birds.OpenFolder(false);
    redraw();
    const TJigNode& owl = *birds.Nodes.front();
    const TPoint owlWas{owl.Left, owl.Top};
    // The press is 10 pixels below the window's top edge, on its title; the drag moves the window
    // from (400, 200) to (440, 230).
    const TPoint title{birds.Left + 100, birds.Top + 10};
    drag(title, {title.X + 40, title.Y + 30});
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    EXPECT_EQ(birds.Left, 440);
    EXPECT_EQ(birds.Top, 230);
    EXPECT_FALSE(birds.Hidden);
    EXPECT_EQ(owl.Left, owlWas.X + 40);
    EXPECT_EQ(owl.Top, owlWas.Y + 30);
    // Moving a window saves the folders' layout, which then lists Birds.
    EXPECT_TRUE(readFile(UserDataFolder() + QLatin1String(foldersLayoutName)).contains("Birds/"));
}

TEST_F(LibraryMouseTest, ClosingAndOpeningZoomAndCannotBeEnteredAgain)
{
    writeJigsaw(QStringLiteral("Birds/owl.jsm"), QStringLiteral("Owl"));
    makeLibrary();
    TJigFolder& birds = birdsFolder();
    birds.OpenFolder(false);
    redraw();
    // With Exploding on, closing and opening run the zoom, which pumps messages frame by frame.
    JigsawObj->TrayOptions.Exploding = true;
    // Every pump during the zoom tries the button and the mouse again.
    int32_t pumps = 0;
    bool busyDuringZoom = true;
    pumping.onPump = [&] {
        // The hook only acts while the zoom runs. Each time it toggles the folder and presses on
        // its icon, and every one of those must be shut out while Busy is true.
        if (!LibraryZoomRunning())
            return;
        ++pumps;
        busyDuringZoom = busyDuringZoom && JigsawObj->Busy;
        birds.ToggleOpen();
        // The press time is clock + 7 and the clock does not advance, so these presses cannot set
        // up a later double click.
        LibraryMouseDown(*JigsawObj, mbLeft, birds.Icon->Left + 5, birds.Icon->Top + 5, ssLeft, clock + 7);
    };

    const TPoint close{birds.CloseButtonRect().Left + 4, birds.CloseButtonRect().Top + 4};
    press(close);
    EXPECT_EQ(JigsawObj->DragState, dsClosePressed);
    QElapsedTimer elapsed;
    elapsed.start();
    release(close);
    // The zoom must take real time: twenty frames are checked against 150 ms to leave room for
    // timer slack, and at least twenty pumps must have run.
    EXPECT_GE(elapsed.elapsed(), 150) << "twenty frames of 10 ms";
    EXPECT_GE(pumps, 20);
    EXPECT_TRUE(busyDuringZoom);
    EXPECT_FALSE(birds.Open);
    EXPECT_FALSE(pumping.isChecked(birds.ButtonName)) << "the button is up while the window is closed";
    EXPECT_EQ(pumping.sounds, QList<int>{TBoxes::soundShowHideTray});
    EXPECT_FALSE(JigsawObj->Busy);
    // The shut-out presses left behind no band and no drag, and exactly one show/hide sound was
    // played.
    EXPECT_FALSE(JigsawObj->RubberBand.Active());
    EXPECT_EQ(JigsawObj->DragState, dsIdle);

    // A double click on the icon opens it again: in front and current.
    pumping.onPump = {};
    const TPoint icon{birds.Icon->Left + birds.Icon->Width / 2,
                      birds.Icon->Top + JigFolders->IconBitmap.Height / 2};
    // The second press comes 100 ms after the first click's release, so the two clicks make a
    // double click on the icon.
    click(icon);
    press(icon, 0, 100);
    release(icon);
    EXPECT_TRUE(birds.Open);
    EXPECT_TRUE(pumping.isChecked(birds.ButtonName));
    EXPECT_EQ(library().CurrentFolder, &birds);
    EXPECT_TRUE(birds.IsFront());
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
}

TEST_F(LibraryMouseTest, ADoubleClickOnAJigsawPlaysIt)
{
    TJigFolder& root = looseRow();
    int32_t opened = 0;
    const TJigNode* current = nullptr;
    // The hook counts openings and records which jigsaw was current at the moment of opening.
    LibraryOptions.OpenSelected = [&] {
        ++opened;
        current = library().CurrentNode;
    };
    const TPoint b = middle(*node(root, QStringLiteral("b.jsm")));
    click(b);
    EXPECT_EQ(opened, 0);
    // The second press, 100 ms after the first release, makes the double click that plays b once.
    press(b, 0, 100);
    release(b);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(current, node(root, QStringLiteral("b.jsm")));
    // The toolkit's own double-click event comes as one more press with no
    // release in between: it opens nothing again.
    press(b, 0, 1);
    LibraryMouseDown(*JigsawObj, mbLeft, b.X, b.Y, ssLeft, clock);
    release(b);
    EXPECT_EQ(opened, 2);
}

TEST_F(LibraryMouseTest, TheRightButtonOpensTheMenusEvenWhenAReleaseWentToAMenu)
{
    QDir().mkpath(root() + QStringLiteral("Birds"));
    TJigFolder& root = looseRow();
    TJigFolder& birds = birdsFolder();
    // A saved game next to b.jsm makes b a started jigsaw, so its menu offers to resume rather
    // than play.
    writeBytes(QStringLiteral("b.jss"), readFile(this->root() + QStringLiteral("b.jsm")));
    const TPoint icon{birds.Icon->Left + birds.Icon->Width / 2,
                      birds.Icon->Top + JigFolders->IconBitmap.Height / 2};
    struct Case {
        const char* what;
        TPoint at;
        QString menu;
        QString itemCaption;
    };
    const Case cases[] = {
        {"a new jigsaw", middle(*node(root, QStringLiteral("a.jsm"))), "PopupNode", "Play jigsaw"},
        {"a started jigsaw", middle(*node(root, QStringLiteral("b.jsm"))), "PopupNode", "Resume jigsaw"},
        {"the desk", {deskWidth - 40, 300}, "PopupChooser", {}},
        {"a closed folder's icon", icon, "PopupFolder", "Open folder"},
    };
    for (const Case& c : cases) {
        // The calls are cleared for each case, so the popup check only sees this press.
        pumping.calls.clear();
        // The menu takes the release: none comes to the board.
        press(c.at, 0, 1000, mbRight);
        EXPECT_TRUE(
            pumping.calls.contains(QStringLiteral("popup %1 %2,%3").arg(c.menu).arg(c.at.X).arg(c.at.Y)))
            << c.what;
        if (!c.itemCaption.isEmpty()) {
            // Node menus are checked on their play item, folder menus on their open item; the desk
            // case sets no caption and so checks none.
            const QString item = c.menu == QLatin1String("PopupNode") ? QStringLiteral("NodePlayItem")
                                                                      : QStringLiteral("FolderOpenItem");
            EXPECT_EQ(pumping.captions.value(item), c.itemCaption) << c.what;
        }
        EXPECT_EQ(JigsawObj->DragState, dsIdle) << c.what;
    }
    // b was the last jigsaw pressed with the right button, and it stays selected through the later
    // right presses on the desk and on the icon.
    EXPECT_EQ(selected(root), QStringList{QStringLiteral("b.jsm")}) << "the right button selects too";
}

class LibraryScrollTest : public LibraryMouseTest {
public:
    // Both are set by makeFull; bar is null if the window made no scroll bar.
    TJigFolder* birds = nullptr;
    TGuiScrollBar* bar = nullptr;

    void makeFull(int32_t count)
    {
        // Zero-padded numbers, bird00 to bird19, keep file-name order and title order the same.
        for (int32_t i = 0; i < count; ++i)
            writeJigsaw(QStringLiteral("Birds/bird%1.jsm").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Bird %1").arg(i, 2, 10, QLatin1Char('0')));
        makeLibrary();
        birds = &birdsFolder();
        birds->OpenFolder(false);
        redraw();
        bar = birds->ScrollBar.get();
    }
    // The first jigsaw's top relative to the client area's.
    int32_t firstTop() const { return birds->SortedNodes().front()->Top - birds->ClientRect().Top; }
};

TEST_F(LibraryScrollTest, ArrowsRepeatTheTrackPagesTheWheelAndThumbScroll)
{
    makeFull(20);
    ASSERT_TRUE(birds->ScrollBarVisible);
    ASSERT_NE(bar, nullptr);
    // As an example, a row of 107 pixels gives a small change of 35 (a third, rounded down) and a
    // large change of 107.
    const int32_t rowStep = birds->NodeHeight + birds->NodeSpacing;
    ASSERT_EQ(bar->SmallChange, rowStep / 3);
    ASSERT_EQ(bar->LargeChange, rowStep);
    const int32_t top0 = firstTop();

    // The plus arrow: one step at the press, then one per repeat while held.
    const TRect plus = bar->PlusArrowRect();
    // The press scrolls once at once, captures the bar and starts the repeat timer. The test calls
    // RepeatTick by hand instead of waiting for the timer, and the first tick switches it to the
    // shorter interval.
    press({plus.Left + 5, plus.Top + 5});
    EXPECT_EQ(birds->ScrollPosition, bar->SmallChange);
    EXPECT_EQ(firstTop(), top0 - bar->SmallChange) << "the jigsaws moved up with the position";
    EXPECT_EQ(CapturedScrollBar, bar);
    ASSERT_TRUE(GuiObj->RepeatTimer->isActive());
    EXPECT_EQ(GuiObj->RepeatTimer->interval(), scrollRepeatFirstMs);
    bar->RepeatTick();
    EXPECT_EQ(GuiObj->RepeatTimer->interval(), scrollRepeatNextMs);
    EXPECT_EQ(birds->ScrollPosition, 2 * bar->SmallChange);
    // Off the arrow the repeat pauses; back on it, it goes on.
    move({plus.Left + 5, plus.Top - 60});
    bar->RepeatTick();
    EXPECT_EQ(birds->ScrollPosition, 2 * bar->SmallChange);
    move({plus.Left + 5, plus.Top + 5});
    bar->RepeatTick();
    EXPECT_EQ(birds->ScrollPosition, 3 * bar->SmallChange);
    release({plus.Left + 5, plus.Top + 5});
    EXPECT_FALSE(GuiObj->RepeatTimer->isActive());
    EXPECT_EQ(CapturedScrollBar, nullptr);
    // The release stops the timer and frees the capture; the arrow stays hot because the mouse is
    // still over it.
    EXPECT_EQ(bar->PlusArrow.State, partHot);

    // The track after the thumb pages down by a row.
    const int32_t before = birds->ScrollPosition;
    const TRect thumb = bar->ThumbRect();
    // Three pixels below the thumb is on the track, which pages by the large change.
    click({thumb.Left + 5, thumb.Bottom + 3});
    EXPECT_EQ(birds->ScrollPosition, before + rowStep);

    // The wheel: a notch towards the player scrolls down by 40.
    const int32_t beforeWheel = birds->ScrollPosition;
    // The point is inside Birds' window. A delta of -120 scrolls 40 down; a huge positive delta is
    // clamped at 0.
    LibraryMouseWheel(*JigsawObj, birds->Left + 50, birds->Top + 60, 0, -120);
    EXPECT_EQ(birds->ScrollPosition, beforeWheel + 40);
    LibraryMouseWheel(*JigsawObj, birds->Left + 50, birds->Top + 60, 0, 100000);
    EXPECT_EQ(birds->ScrollPosition, 0) << "kept within the range";

    // The thumb follows the mouse to the end of the range.
    const TRect t = bar->ThumbRect();
    press({t.Left + 5, t.Top + 5});
    EXPECT_EQ(bar->Thumb.State, partPressed);
    // Dragging the thumb a whole bar's height overshoots, and the position is clamped at Range().
    move({t.Left + 5, t.Top + 5 + bar->Height});
    EXPECT_EQ(birds->ScrollPosition, bar->Range());
    release({t.Left + 5, t.Top + 5 + bar->Height});
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    // The jigsaws moved up by the full range, the same as the position.
    EXPECT_EQ(firstTop(), top0 - bar->Range());
    EXPECT_EQ(selected(*birds).size(), 0) << "presses on the bar select nothing";
}

TEST_F(LibraryScrollTest, AWindowWhoseJigsawsFitHasNoBarAndIgnoresTheWheel)
{
    // Two jigsaws fit in the window, so it makes no bar.
    makeFull(2);
    EXPECT_FALSE(birds->ScrollBarVisible);
    const int32_t top0 = firstTop();
    LibraryMouseWheel(*JigsawObj, birds->Left + 50, birds->Top + 60, 0, -120);
    const TRect client = birds->ClientRect();
    // A click in the client area's corner takes no bar and scrolls nothing.
    click({client.Right - 5, client.Bottom - 5});
    EXPECT_EQ(birds->ScrollPosition, 0);
    EXPECT_EQ(firstTop(), top0);
    EXPECT_EQ(CapturedScrollBar, nullptr);
}

} // namespace

namespace {

TEST_F(LibraryScrollTest, RepaintingOneThumbnailOfAWindowLeavesTheOthersDrawn)
{
    makeFull(6);
    const TJigNode& second = *birds->SortedNodes()[1];
    const TRect client = birds->ClientRect();
    // A click selects one jigsaw and repaints only it; a band from the
    // window's empty margin repaints those it changes.
    click(middle(second));
    press({client.Left + 2, client.Top + 2});
    move({client.Left + 2 + second.Width * 3 / 2, client.Top + 2 + second.Height * 3 / 2});
    release({client.Left + 2 + second.Width * 3 / 2, client.Top + 2 + second.Height * 3 / 2});
    TMyBitmap shown;
    shown.AssignFrom(*BoardBitmap, true);
    // After a full repaint, every second pixel must match what the partial repaints had already
    // drawn.
    JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    for (int32_t y = 0; y < deskHeight; y += 2)
        for (int32_t x = 0; x < deskWidth; x += 2)
            ASSERT_EQ(shown.GetPixel(x, y), BoardBitmap->GetPixel(x, y)) << "at " << x << "," << y;
}

} // namespace
