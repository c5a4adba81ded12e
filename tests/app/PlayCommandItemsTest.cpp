/*
 * Drives the play commands of the real main window. Each test writes a 12-piece jigsaw into the
 * library root, lists it through the library update, makes it the current node and opens it as the
 * open command does. The checks cover opening, refusing a broken file, arranging, the rotation
 * questions and disarranging, all read from the board, the global header and configuration, and
 * the messages the fixture records. The fixture answers every message box with `answer`.
 */
#include "MainFormFixture.h"

#include "core/Config.h"
#include "core/UtilFiles.h"
#include "engine/Arrange.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include <set>

namespace {

class PlayCommandItems : public MainFormTest {
protected:
    // A 12-piece jigsaw written into the library root and listed there.
    QString makeLibraryJigsaw()
    {
        TJigsaw& jigsaw = *JigsawObj;
        // The colours are x, 90 + y / 2 and (x + y) % 256. For example, (200, 100) gives qRgb(200,
        // 140, 44).
        QImage picture(240, 180, QImage::Format_ARGB32);
        for (int32_t y = 0; y < picture.height(); ++y)
            for (int32_t x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, 90 + y / 2, (x + y) % 256));
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        RandSeed = 99;
        jigsaw.NewHeader(12, 4, 0, 1);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, picture.width(), picture.height());
        // The library folder may not exist yet on a first start.
        QDir().mkpath(JigsawsFolder());
        const QString path = JigsawsFolder() + QStringLiteral("Stripes.jsm");
        // This is EXPECT rather than ASSERT because a fatal gtest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(jigsaw.SaveNewJigsaw(path, QStringLiteral("Stripes"), QString(), QString()));
        jigsaw.SetMode(jmChoose);
        // Lists the new file in the library, so FindFolderForFile below can find it.
        UpdateLibraryAfterSaving(path);
        return path;
    }
    void selectInLibrary(const QString& path)
    {
        // A failed ASSERT here returns from this helper only, so callers still go on after a
        // failed lookup.
        TJigFolder* folder = JigFolders ? JigFolders->FindFolderForFile(path) : nullptr;
        ASSERT_NE(folder, nullptr);
        // Makes the jigsaw the current node directly, which is what OpenSelected opens.
        JigFolders->CurrentNode = folder->FindNodeByFileName(QFileInfo(path).fileName());
        ASSERT_NE(JigFolders->CurrentNode, nullptr);
    }
    void openStripes()
    {
        // Places and sizes the window before it is shown, so the desk that the open lays out is
        // sized from this window.
        form->PlaceWindow({40, 30, 900, 700, 0});
        showForm();
        const QString path = makeLibraryJigsaw();
        selectInLibrary(path);
        JigsawObj->FileDialogValues.ScaleOrig = true;
        JigsawObj->TrayOptions.InitialTrays = 0;
        form->OpenSelected(true);
        QCoreApplication::processEvents();
    }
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
    // The stored desk size matches the paint box, so the board takes up all of it.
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
    // Overwrites the listed file with plain text, so the library still lists it but its content is
    // not a jigsaw.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a jigsaw");
    file.close();
    form->OpenSelected(false);
    // A refused open leaves the board in choose mode.
    EXPECT_TRUE(JigsawObj->IsChoosing());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has not been "
                                          "installed correctly.")
                               .arg(path));
}

TEST_F(PlayCommandItems, TheArrangeItemsLayTheBoardsLoosePiecesOut)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    trigger("ArrangeInGrid");
    TBox* board = JigsawObj->Board();
    // Sets of positions ignore order. Two pieces on one place make the set smaller than the grid's
    // set, so that case fails too.
    std::set<std::pair<int32_t, int32_t>> at;
    for (const TFormPiece* p : board->Pieces)
        at.insert({p->X, p->Y});
    std::set<std::pair<int32_t, int32_t>> grid;
    for (const TPoint& p : ArrangeGridPlaces(board->ClientRect(), JigHeader.CellWidth, int32_t(board->Pieces.size())))
        grid.insert({p.X, p.Y});
    EXPECT_EQ(at, grid);
    // Arranging is recorded as an undoable step.
    EXPECT_TRUE(form->isEnabled(TUndo::UndoItemName));
}

TEST_F(PlayCommandItems, TheRotationItemAsksAndFollowsTheAnswer)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    QAction* rotation = form->Action(QStringLiteral("Rotation"));
    ASSERT_FALSE(rotation->isChecked());
    // Yes answers the question about turning pieces at random.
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

TEST_F(PlayCommandItems, DisarrangingACompletedJigsawShowsWhy)
{
    openStripes();
    ASSERT_TRUE(JigsawObj->IsPlaying());
    // Marks the loaded jigsaw as completed without solving it.
    JigHeader.Completed = 1;
    trigger("Disarrange");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], TJigsaw::NothingToDisarrangeMessage);
}

} // namespace
