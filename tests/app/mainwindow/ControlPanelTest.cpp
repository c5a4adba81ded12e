// The opening screen's control panel on the offscreen window: what its
// heading says of the selected jigsaw, its Play button, the description with
// its own scroll bar, and dragging the panel by its frame to a place that
// the next start keeps.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/mainwindow/CtrlPanelInfo.h"
#include "app/widgets/MyButton.h"
#include "core/CtrlPanel.h"
#include "core/GuiScrollBar.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QCursor>
#include <QTest>
#include <QWheelEvent>

namespace {

// Each test starts from a shown form and an empty library whose folder path is kept in library;
// makeSelectedJigsaw fills it with one jigsaw and points node at that jigsaw's entry in the
// reloaded library.
class ControlPanel : public MainFormTest {
protected:
    // The returned folder path ends in a separator, since file names are appended to it directly.
    ControlPanel() { library = showWithEmptyLibrary(); }

    // A 12-piece jigsaw of a 160 x 120 picture with a description, selected.
    void makeSelectedJigsaw(const QString& description)
    {
        // Create mode lets the picture and header be set and saved; the board is then cleared and
        // put back in choose mode so the library can be reloaded on the opening screen.
        JigsawObj->SetMode(jmCreate);
        QImage picture(160, 120, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        JigsawObj->Picture = picture;
        // A fixed seed makes the cut come out the same on every run.
        RandSeed = 4711;
        JigsawObj->NewHeader(12, 5, 0, 2);
        // The stored piece count is the one the grid for 12 pieces on 160 x 120 gives, not the
        // request itself.
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, 160, 120);
        ASSERT_TRUE(SaveNewJigsawCommand(*JigsawObj, library + QStringLiteral("harbour.jsm"),
                                         QStringLiteral("Harbour"), QStringLiteral("Ada"), description));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
        // The reload makes the newly saved file appear as a node; it must come before the lookup
        // or the node is not found.
        ReloadLibrary(true);
        node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("harbour.jsm"));
        ASSERT_NE(node, nullptr);
        // The selection is made before the repaint so the panel's heading and button are built
        // from it.
        JigFolders->SelectNode(JigFolders->Root(), node, true);
        repaintPanel();
    }
    void repaintPanel()
    {
        // The repaint alone may leave queued updates, so events are run before anything is read
        // back.
        form->CtrlPanel->repaint();
        QCoreApplication::processEvents();
    }
    TMyButton* play() const { return form->findChild<TMyButton*>(QStringLiteral("PlayBtn")); }
    // The scroll bar belongs to the panel object, not to the widget, and keeps its own visibility
    // and positions.
    TGuiScrollBar& bar() const { return *CtrlPanelObj->ScrollBar; }

    QString library;
    // Stays null until makeSelectedJigsaw finds the saved jigsaw.
    TJigNode* node = nullptr;
};

} // namespace

TEST_F(ControlPanel, HeadingAndPlayButtonFollowTheSelection)
{
    // A row per panel state; an empty line2 means the expected second line is built from the play
    // settings and the caption.
    struct Case {
        const char* what;
        int difficulty; // the Choose menu's difficulty
        bool selected;
        bool savedGame;
        const char* play;
        bool playEnabled;
        const char* line2; // empty: the count the game will cut, then the caption
        const char* caption;
    };
    // The saved-game row comes last: once a saved game exists it stays, so every later row would
    // show Resume.
    const Case cases[] = {
        {"nothing selected", 0, false, false, "Play", false, "Or double-click a jigsaw to play it.", ""},
        {"as made", 0, true, false, "Play", true, "", ""},
        {"easy", 1, true, false, "Play", true, "", "(Easy setting)"},
        {"hard", 3, true, false, "Play", true, "", "(Hard setting)"},
        {"custom", 4, true, false, "Play", true, "", "(Custom setting)"},
        {"saved game", 3, true, true, "Resume", true, "Solved 0 out of 12 pieces", ""},
    };
    makeSelectedJigsaw(QStringLiteral("A quiet harbour at dawn."));
    TJigHeader header;
    // The header is read from the file once and used below to work out the piece count each
    // difficulty gives.
    ASSERT_TRUE(ReadLibraryHeader(node->GetPath(), header));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved game is made once, by playing as made, marking a move and going back, which
        // stores the game.
        if (c.savedGame && !node->HasSavedGame()) {
            form->setTag(QStringLiteral("PrefDifficulty"), 0); // played as made
            form->OpenSelected(false);
            ASSERT_TRUE(JigsawObj->IsPlaying());
            JigsawObj->Modified = true; // as after a move
            form->BackBtnClick();
            ASSERT_TRUE(node->HasSavedGame());
        }
        form->setTag(QStringLiteral("PrefDifficulty"), c.difficulty);
        JigFolders->SelectNode(JigFolders->Root(), c.selected ? node : nullptr, true);
        // Marks the panel as changed so the repaint rebuilds its heading for the new difficulty.
        JigFolders->PanelChanged = true;
        repaintPanel();
        EXPECT_EQ(play()->text(), QString::fromLatin1(c.play));
        EXPECT_EQ(play()->isEnabled(), c.playEnabled);
        const TJigsaw::TInfoHeading& heading = ShownInfoHeading();
        // With nothing selected only the prompt lines are checked; there is no title or creator.
        if (!c.selected) {
            EXPECT_EQ(heading.Lines[1], QStringLiteral("Please click on a jigsaw to select it..."));
            EXPECT_EQ(heading.Lines[2], QString::fromLatin1(c.line2));
            continue;
        }
        EXPECT_EQ(heading.Lines[0], QStringLiteral("Harbour"));
        EXPECT_EQ(heading.Lines[1], QStringLiteral("Created by Ada"));
        if (*c.line2) {
            EXPECT_EQ(heading.Lines[2], QString::fromLatin1(c.line2));
            continue;
        }
        // The expected count comes from the same settings call the game uses, with the stored
        // custom size.
        const TJigsaw::TPlaySettings start =
            TJigsaw::GetPlaySettings(header, false, OptionsStore.Int(TSetting::CustomSize));
        // The hard setting is checked loosely: above 200 pieces although the jigsaw was made with
        // 12.
        if (c.difficulty == 3) {
            EXPECT_GT(start.Pieces, 200); // about 250, as the grid allows
        }
        // For example the easy row expects "N pieces (Easy setting)", and the as-made row "N
        // pieces " with an empty caption.
        EXPECT_EQ(heading.Lines[2],
                  QStringLiteral("%1 pieces %2").arg(start.Pieces).arg(QLatin1String(c.caption)));
    }
}

TEST_F(ControlPanel, LongDescriptionScrollsWithTheWheelAndShortOneHasNoBar)
{
    // A one-word description fits, so the bar stays hidden.
    makeSelectedJigsaw(QStringLiteral("Short."));
    EXPECT_FALSE(bar().Visible);

    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Boats rock in the harbour as the tide comes in. ");
    // The old file is removed so the same name can be saved again with the long description.
    QFile::remove(library + QStringLiteral("harbour.jsm"));
    // Forty copies of a 48-character sentence make 1920 characters, cut to the first 1024.
    makeSelectedJigsaw(text.left(1024));
    ASSERT_TRUE(bar().Visible);
    EXPECT_GT(bar().Total, TJigsaw::InfoDescriptionHeightPx);
    EXPECT_EQ(bar().Page, 148);
    EXPECT_EQ(bar().SmallChange, 22);
    // The large change equals the bar's height of 170 in the bounds below.
    EXPECT_EQ(bar().LargeChange, 170);
    EXPECT_EQ(bar().Position, 0);
    // The bar is painted at the panel's right edge under the heading.
    EXPECT_EQ(bar().GetBounds(), Bounds(form->CtrlPanel->width() - 34, 165, 24, 170));

    // One notch down over the list: 120 / 6 = 20, scrolled by 20 div 3 units.
    const QPoint at(100, 40);
    // A vertical delta of -120 is one notch towards the user, i.e. scrolling down; the global
    // position is mapped from the list widget.
    QWheelEvent wheel(at, form->PaintBox2->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form->PaintBox2, &wheel);
    EXPECT_EQ(bar().Position, 6);

    // A press on the bar's lower arrow through the list scrolls by a line.
    const TRect plus = bar().PlusArrowRect();
    // The arrow rectangle is in the panel's coordinates, so the list's position is taken off to
    // press the same spot through the list.
    const QPoint onArrow = QPoint(plus.Left + 5, plus.Top + 5) - form->PaintBox2->pos();
    QTest::mousePress(form->PaintBox2, Qt::LeftButton, {}, onArrow);
    QTest::mouseRelease(form->PaintBox2, Qt::LeftButton, {}, onArrow);
    // From 6 the line step of 22 gives 28.
    EXPECT_EQ(bar().Position, 28);

    // Nothing selected: no description and no bar.
    JigFolders->SelectNode(JigFolders->Root(), nullptr, true);
    repaintPanel();
    EXPECT_FALSE(bar().Visible);
}

TEST_F(ControlPanel, FrameDragsThePanelAndTheNextStartKeepsItsPlace)
{
    makeSelectedJigsaw(QString());
    const QPoint before = form->CtrlPanel->pos();
    // A press on the Play button's place does not drag; one on the frame does.
    QTest::mousePress(form->CtrlPanel, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    QTest::mouseRelease(form->CtrlPanel, Qt::LeftButton, {}, QPoint(20, 20));

    const QPoint grip(170, 80);
    // The grip is mapped onto the board before the press, because the press parks the panel and
    // its mapping would then change.
    const QPoint onBoard = form->PaintBox1->mapFromGlobal(form->CtrlPanel->mapToGlobal(grip));
    QTest::mousePress(form->CtrlPanel, Qt::LeftButton, {}, grip);
    EXPECT_EQ(JigsawObj->DragState, dsDragPanel);
    EXPECT_LT(form->CtrlPanel->y(), 0); // parked while the board draws it
    // The board draws the panel lifted: its picture is the panel's.
    const TMyBitmap& image = *JigsawObj->DragImage;
    ASSERT_GT(image.Width, 100);
    // The top byte is alpha, so the middle of the lifted picture is fully opaque.
    EXPECT_EQ(image.GetPixel(image.Width / 2, image.Height / 2) >> 24, 0xFFu);

    const QPoint to = onBoard + QPoint(100, 60);
    QCursor::setPos(form->PaintBox1->mapToGlobal(to));
    // The move reads where the cursor now is; the zero coordinates passed are not what places the
    // panel.
    form->CtrlPanelMouseMove(ssLeft, 0, 0);
    // The release point is mapped back into the panel's coordinates so it falls at the same board
    // point as the move.
    const QPoint release = form->CtrlPanel->mapFromGlobal(form->PaintBox1->mapToGlobal(to));
    QTest::mouseRelease(form->CtrlPanel, Qt::LeftButton, {}, release);
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    // The panel has moved by exactly the cursor's offset of 100 across and 60 down.
    EXPECT_EQ(form->CtrlPanel->pos(), before + QPoint(100, 60));

    // The dragged place is written under Options as the panel's X and Y.
    ASSERT_TRUE(form->WriteConfig());
    {
        TIniFile ini(UserDataFolder() + QStringLiteral("Config.ini"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Control panel X"), -1),
                  before.x() + 100);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Control panel Y"), -1),
                  before.y() + 60);
    }

    // In play the panel is parked; closing there keeps its place on the board.
    form->OpenSelected(false);
    ASSERT_TRUE(JigsawObj->IsPlaying());
    ASSERT_LT(form->CtrlPanel->y(), 0);
    form->close();
    form.reset();
    // A new form and its startup forms read the stored config as a fresh start would.
    form = std::make_unique<TMainForm>();
    CreateStartupForms(form.get());
    showForm();
    EXPECT_EQ(form->CtrlPanel->pos(), before + QPoint(100, 60));
}

TEST_F(ControlPanel, DeskThumbnailSizeIsKeptWhicheverFolderIsCurrent)
{
    QDir().mkpath(library + QStringLiteral("Birds"));
    ReloadLibrary(true);
    TJigFolder* birds = JigFolders->FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);
    // The root's size is 3 and Birds' is 8; with Birds current, the written value is still the
    // root's 3.
    JigFolders->Root()->NodeSizeIndex = 3;
    birds->NodeSizeIndex = 8;
    JigFolders->SelectFolder(birds);
    ASSERT_TRUE(form->WriteConfig());
    TIniFile ini(UserDataFolder() + QStringLiteral("Config.ini"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("NodeSizerPos"), -1), 3);
}

TEST_F(ControlPanel, MostRecentJigsawsFolderIsCurrentAtStart)
{
    QDir().mkpath(library + QStringLiteral("Birds"));
    ASSERT_TRUE(
        MakeSmallJigsaw(*JigsawObj, library + QStringLiteral("Birds/owl.jsm"), QStringLiteral("Owl")));
    JigsawObj->Clear();
    JigsawObj->SetMode(jmChoose);
    // The jigsaw in Birds becomes the most recent file, which the next start selects along with
    // its folder.
    form->AddToMru(library + QStringLiteral("Birds/owl.jsm"), QStringLiteral("Owl"));
    ASSERT_TRUE(form->WriteConfig());
    form->close();
    form.reset();
    form = std::make_unique<TMainForm>();
    CreateStartupForms(form.get());
    showForm();
    ASSERT_TRUE(JigFolders);
    ASSERT_NE(JigFolders->CurrentNode, nullptr);
    EXPECT_EQ(JigFolders->CurrentNode->FileName, QStringLiteral("owl.jsm"));
    EXPECT_EQ(JigFolders->CurrentFolder, JigFolders->FindFolderByName(QStringLiteral("Birds/")));
    EXPECT_TRUE(JigFolders->CurrentFolder->Selected);
}
