/*
 * Drives the main window's play commands on a 12-piece striped jigsaw that is written into the
 * library root and opened from there. openStripes fixes the window's place, writes and lists the
 * jigsaw, selects its library node, and opens it with no trays, so every piece starts on the
 * board. Each test then triggers menu items by action name or clicks tool buttons. It checks the
 * game state, the shared JigConfig, and the text of each message box, which `messages` collects
 * and `answer` answers.
 */
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "core/Config.h"
#include "core/UtilFiles.h"
#include "engine/Arrange.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Move.h"
#include "engine/Mural.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

#include <set>
#include <tuple>
#include <vector>

namespace {

class PlayCommandItems : public MainFormTest {
protected:
    // A 12-piece jigsaw written into the library root and listed there.
    QString makeLibraryJigsaw()
    {
        // The jigsaw is written through the shared jigsaw object, which is then put back into
        // choosing mode. The library is updated so that FindFolderForFile can find the new file.
        TJigsaw& jigsaw = *JigsawObj;
        QDir().mkpath(JigsawsFolder());
        const QString path = JigsawsFolder() + QStringLiteral("Stripes.jsm");
        EXPECT_TRUE(MakeStripesJigsaw(jigsaw, path));
        jigsaw.SetMode(jmChoose);
        UpdateLibraryAfterSaving(path);
        return path;
    }
    void selectInLibrary(const QString& path)
    {
        // With no library, the folder stays null and the assert stops the test.
        TJigFolder* folder = JigFolders ? JigFolders->FindFolderForFile(path) : nullptr;
        ASSERT_NE(folder, nullptr);
        JigFolders->CurrentNode = folder->FindNodeByFileName(QFileInfo(path).fileName());
        ASSERT_NE(JigFolders->CurrentNode, nullptr);
    }
    void openStripes()
    {
        // A fixed window place gives a known paint box size, which the whole-board test compares
        // against the desk.
        form->PlaceWindow({40, 30, 900, 700, 0});
        showForm();
        const QString path = makeLibraryJigsaw();
        selectInLibrary(path);
        // ScaleOrig and no initial trays make every piece lie on the board when the jigsaw opens.
        JigsawObj->FileDialogValues.ScaleOrig = true;
        JigsawObj->TrayOptions.InitialTrays = 0;
        form->OpenSelected(true);
        QCoreApplication::processEvents();
    }
    // Fires a menu or toolbar item by its action name, as the player would.
    void trigger(const char* item) { form->Action(QString::fromLatin1(item))->trigger(); }
};

TEST_F(PlayCommandItems, TheSelectedJigsawOpensToPlayOnTheWholeBoard)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    EXPECT_EQ(JigHeader.Title.toQString(), QStringLiteral("Stripes"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stripes - Tessellora"));
    EXPECT_TRUE(form->OpenJigsawPath.endsWith(QStringLiteral("Stripes.jsm")));
    EXPECT_FALSE(form->Resumed);
    // The desk takes the paint box's full size, so the whole board is the play area.
    EXPECT_EQ(JigConfig.DeskWidth, form->PaintBox1->width());
    EXPECT_EQ(JigConfig.DeskHeight, form->PaintBox1->height());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PlayCommandItems, AnInvalidJigsawIsRefusedWithItsMessage)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    const QString path = makeLibraryJigsaw();
    selectInLibrary(path);
    // The file stays listed in the library but now holds bytes that are not a jigsaw. Opening it
    // must leave the game choosing and give one message naming the path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a jigsaw");
    file.close();
    form->OpenSelected(false);
    EXPECT_TRUE(JigsawObj->IsChoosing());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has not been "
                             "installed correctly.")
                  .arg(path));
}

TEST_F(PlayCommandItems, TheArrangeItemsLayTheBoardsLoosePiecesOut)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    trigger("ArrangeInGrid");
    TBox* board = JigsawObj->Board();
    // Positions are compared as sets, so the order of the pieces does not matter, only that each
    // grid place holds one piece.
    std::set<std::pair<int32_t, int32_t>> at;
    for (const TFormPiece* p : board->Pieces)
        at.insert({p->X, p->Y});
    std::set<std::pair<int32_t, int32_t>> grid;
    for (const TPoint& p :
         ArrangeGridPlaces(board->ClientRect(), JigHeader.CellWidth, int32_t(board->Pieces.size())))
        grid.insert({p.X, p.Y});
    EXPECT_EQ(at, grid);
    // Arranging can be undone, so the Undo item is enabled afterwards.
    EXPECT_TRUE(form->isEnabled(TUndo::UndoItemName));
}

TEST_F(PlayCommandItems, TheRotationItemAsksAndFollowsTheAnswer)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    QAction* rotation = form->Action(QStringLiteral("Rotation"));
    ASSERT_FALSE(rotation->isChecked());
    // Sets the reply to the next question box before the item is triggered.
    answer = QMessageBox::Yes;
    rotation->trigger();
    EXPECT_TRUE(rotation->isChecked());
    EXPECT_TRUE(JigConfig.Rotation);
    EXPECT_TRUE(form->isEnabled(QStringLiteral("RotateRight")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], TJigsaw::RandomTurnsQuestion);

    // With pieces turned, switching off asks; No keeps rotation on.
    if (!JigsawObj->AnyPieceTurned())
        JigsawObj->Pieces.front()->Angle = East;
    // At least one piece is now turned, so switching rotation off asks the second question instead
    // of just turning off.
    messages.clear();
    answer = QMessageBox::No;
    rotation->trigger();
    EXPECT_TRUE(rotation->isChecked());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], TJigsaw::RotationItemQuestion);
    // Yes turns every piece upright and switches it off.
    answer = QMessageBox::Yes;
    rotation->trigger();
    EXPECT_FALSE(rotation->isChecked());
    EXPECT_FALSE(JigsawObj->AnyPieceTurned());
    EXPECT_FALSE(form->isEnabled(QStringLiteral("RotateLeft")));
}

// Switching rotation on asks whether to turn some pieces now: Yes turns
// some, No leaves every piece as it lies with rotation on (the player turns
// pieces by hand), Cancel leaves rotation off.
TEST_F(PlayCommandItems, SwitchingRotationOnFollowsEachAnswer)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    QAction* rotation = form->Action(QStringLiteral("Rotation"));
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool on;
        bool piecesStay;
    } cases[] = {
        {"Yes", QMessageBox::Yes, true, false},
        {"No", QMessageBox::No, true, true},
        {"Cancel", QMessageBox::Cancel, false, true},
        // The box closed by its title bar or Escape: as Cancel.
        {"closed without a button", QMessageBox::NoButton, false, true},
    };
    // Snapshots each piece's x, y and angle, so "pieces stay" means neither moved nor turned.
    const auto places = [] {
        std::vector<std::tuple<int32_t, int32_t, int>> at;
        for (const TFormPiece* p : JigsawObj->AllPieces())
            at.emplace_back(p->X, p->Y, int(p->Angle));
        return at;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start with rotation off and every piece upright. The Yes at the end of
        // the loop restores this.
        ASSERT_FALSE(rotation->isChecked());
        ASSERT_FALSE(JigsawObj->AnyPieceTurned());
        const auto before = places();
        messages.clear();
        answer = c.answer;
        rotation->trigger();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], TJigsaw::RandomTurnsQuestion);
        EXPECT_EQ(rotation->isChecked(), c.on);
        EXPECT_EQ(JigConfig.Rotation, c.on);
        EXPECT_EQ(form->isEnabled(QStringLiteral("RotateRight")), c.on);
        EXPECT_EQ(form->isEnabled(QStringLiteral("RotateLeft")), c.on);
        // Yes turns some pieces, so the snapshot differs. No, Cancel and a closed box leave it
        // equal.
        EXPECT_EQ(places() == before, c.piecesStay);
        if (rotation->isChecked()) {
            // Off again, every piece upright, for the next answer.
            answer = QMessageBox::Yes;
            rotation->trigger();
        }
    }
}

TEST_F(PlayCommandItems, DisarrangingACompletedJigsawShowsWhy)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    // Marking the jigsaw completed makes Disarrange answer with its message instead of scattering
    // the pieces.
    JigHeader.Completed = 1;
    trigger("Disarrange");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], TJigsaw::NothingToDisarrangeMessage);
}

TEST_F(PlayCommandItems, TheGhostStrengthButtonsBlendTheBoardAgain)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    // Ghost picture on at strength 5, synced into JigConfig as the starting point.
    form->setChecked(QStringLiteral("Ghostpicture"), true);
    form->GhostLevel = 5;
    form->UpdateGhostButtons(5);
    JigsawObj->SyncPlaySettings();
    ASSERT_EQ(JigConfig.GhostLevel, 5);
    // Only the part of the picture inside the board bitmap is sampled. It must not be empty, or
    // the counts below prove nothing.
    const TRect ghost = IntersectRect(JigsawObj->Mural->PictureRect(), BoardBitmap->GetClientRect());
    ASSERT_FALSE(ghost.isEmpty());
    const auto pixelsOf = [&ghost](const TMyBitmap& bitmap) {
        std::vector<uint32_t> pixels;
        for (int32_t y = ghost.Top; y < ghost.Bottom; ++y)
            for (int32_t x = ghost.Left; x < ghost.Right; ++x)
                pixels.push_back(bitmap.GetPixel(x, y) & 0xFFFFFFu);
        return pixels;
    };
    const std::vector<uint32_t> boardBefore = pixelsOf(*BoardBitmap);
    const std::vector<uint32_t> muralBefore = pixelsOf(JigsawObj->Mural->Image);

    qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedGhostOn")))->click();
    EXPECT_EQ(form->GhostLevel, 6);
    EXPECT_EQ(JigConfig.GhostLevel, 6);
    const std::vector<uint32_t> boardAfter = pixelsOf(*BoardBitmap);
    const std::vector<uint32_t> muralAfter = pixelsOf(JigsawObj->Mural->Image);
    // Where the background shows, the board now shows the stronger blend.
    size_t shown = 0;
    size_t changed = 0;
    size_t stale = 0;
    for (size_t i = 0; i < boardBefore.size(); ++i) {
        // Where the board differs from the mural before the change, a piece covers the picture, so
        // that pixel is left out.
        if (boardBefore[i] != muralBefore[i])
            continue; // a piece lies here
        ++shown;
        changed += boardAfter[i] != boardBefore[i];
        stale += boardAfter[i] != muralAfter[i];
    }
    // For example, with 10000 sampled pixels, more than 2500 must show the background, more than
    // half of those must change, and at most 1 in 100 may differ from the new blend.
    ASSERT_GT(shown * 4, boardBefore.size());
    EXPECT_GT(changed * 2, shown);
    // A piece's pixel may match the old blend by chance; nothing more stays behind.
    EXPECT_LE(stale * 100, shown);

    // Fading back gives the board exactly as it was.
    qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedGhostOff")))->click();
    EXPECT_EQ(JigConfig.GhostLevel, 5);
    // Going back to 5 must give the earlier board pixel for pixel.
    EXPECT_EQ(pixelsOf(*BoardBitmap), boardBefore);

    // A strength the window holds from elsewhere is blended by the command
    // that set it, never by a paint.
    form->GhostLevel = 2;
    form->PaintBox1->grab();
    EXPECT_EQ(JigConfig.GhostLevel, 5);
    JigsawObj->SyncPlaySettings();
    EXPECT_EQ(JigConfig.GhostLevel, 2);
    const std::vector<uint32_t> boardFaded = pixelsOf(*BoardBitmap);
    const std::vector<uint32_t> muralFaded = pixelsOf(JigsawObj->Mural->Image);
    EXPECT_TRUE(muralFaded != muralBefore);
    size_t fadedStale = 0;
    for (size_t i = 0; i < boardBefore.size(); ++i)
        fadedStale += boardBefore[i] == muralBefore[i] && boardFaded[i] != muralFaded[i];
    EXPECT_LE(fadedStale * 100, shown);
}

} // namespace
