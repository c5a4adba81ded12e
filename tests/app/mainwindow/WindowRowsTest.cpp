// Rows of the window and its menus in play: Allow Cheating switches the
// cheats, the board paints at once only what waits to be painted, the
// ghost switch is applied by its command and never by a paint, and the
// magnifier lens follows what it shows, the jigsaw opened and the window's size.
#include "LibraryPlayingFixture.h"
#include "PlayingFormFixture.h"

#include "app/widgets/MyPanel.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/Dirty.h"
#include "engine/Lens.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Records the rectangles a paint box paints, then paints as before.
class PaintLog {
public:
    explicit PaintLog(TPaintBox* box) : box(box), painter(box->OnPaint)
    {
        box->OnPaint = [this](TPaintBox* sender, QPainter& canvas) {
            rects << sender->PaintRect;
            if (painter)
                painter(sender, canvas);
        };
    }
    ~PaintLog() { box->OnPaint = painter; }
    QList<QRect> rects;

private:
    TPaintBox* box;
    std::function<void(TPaintBox*, QPainter&)> painter;
};

} // namespace

TEST_F(PlayingFormTest, AllowCheatingSwitchesTheCheatsInPlay)
{
    openJigsaw();
    QAction* item = form->Action(QStringLiteral("AllowCheating"));
    ASSERT_TRUE(item->isEnabled()) << "the item has its command";
    ASSERT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(JigConfig.AllowCheating);
    EXPECT_FALSE(form->isEnabled(QStringLiteral("Hint1")));
    EXPECT_FALSE(form->isEnabled(QStringLiteral("Solve1")));
    item->trigger();
    EXPECT_TRUE(JigConfig.AllowCheating);
    EXPECT_TRUE(form->isEnabled(QStringLiteral("Hint1")));
}

TEST_F(PlayingFormTest, UpdateBoardNowPaintsOnlyWhatWaits)
{
    openJigsaw();
    form->SuppressTrails = true;
    QCoreApplication::processEvents();
    PaintLog log(form->PaintBox1);
    const QRect waiting(40, 30, 25, 20);
    form->PaintBox1->update(waiting);
    form->updateBoardNow();
    ASSERT_FALSE(log.rects.isEmpty()) << "painted at once";
    for (const QRect& r : log.rects)
        EXPECT_TRUE(waiting.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

TEST_F(PlayingFormTest, APaintNeverAppliesTheGhostSwitch)
{
    openJigsaw();
    const bool ghost = JigConfig.GhostPicture;
    // The check mark changes without its command (a command still to run).
    form->setChecked(QStringLiteral("Ghostpicture"), !ghost);
    form->PaintBox1->repaint();
    EXPECT_EQ(JigConfig.GhostPicture, ghost);
    // Its command applies it at once, before any paint.
    form->setChecked(QStringLiteral("Ghostpicture"), ghost);
    form->Action(QStringLiteral("Ghostpicture"))->trigger();
    EXPECT_EQ(JigConfig.GhostPicture, !ghost);
}

TEST_F(PlayingFormTest, TheLensShowsAChangeUnderItWhereItShowsIt)
{
    openJigsaw();
    form->Action(QStringLiteral("Loupe"))->trigger();
    ASSERT_TRUE(form->LensPanel->isVisible());
    QCoreApplication::processEvents();
    PaintLog log(form->PaintBox3);
    // A small change of the board under the lens's top-left corner.
    const QRect lens = form->controlRectOnBoard(QStringLiteral("LensPanel"));
    const TRect change = Bounds(lens.left() + 2, lens.top() + 2, 6, 6);
    TDirty::InvalidateRect(change);
    QCoreApplication::processEvents();
    QRect painted;
    for (const QRect& r : log.rects)
        painted |= r;
    // The change as invalidated (a pixel wider), plain and enlarged.
    const TRect grown{change.Left - 1, change.Top - 1, change.Right + 1, change.Bottom + 1};
    const QRect shows = Lens::LensRectShowing(grown, BoardBitmap->Width, BoardBitmap->Height, lens.x(),
                                              lens.y(), lens.width(), lens.height(), form->LoupeRatio)
                            .toQRect();
    EXPECT_EQ(painted, shows) << "the enlarged view moves with the change";
    EXPECT_NE(painted, form->PaintBox3->rect()) << "the rest of the lens stays";
}

TEST_F(PlayingFormTest, AResizeKeepsAVisibleLensOnTheBoard)
{
    openJigsaw();
    form->Action(QStringLiteral("Loupe"))->trigger();
    ASSERT_TRUE(form->LensPanel->isVisible());
    form->LensPanel->move(form->PaintBox1->x() + form->PaintBox1->width() + 300, form->PaintBox1->y() + 10);
    form->FormResize();
    EXPECT_TRUE(form->PaintBox1->geometry().intersects(form->LensPanel->geometry()));
}

TEST_F(LibraryPlayingTest, AJigsawOpenedWithTheLoupeCheckedShowsTheLens)
{
    ASSERT_NO_FATAL_FAILURE(playJigsaw([this] { form->setChecked(QStringLiteral("Loupe"), true); }));
    EXPECT_TRUE(form->LensPanel->isVisible());
    EXPECT_TRUE(form->PaintBox1->geometry().intersects(form->LensPanel->geometry()));
}

TEST_F(PlayingFormTest, APiecesMenuOpensOverThePieceLiftedAndPutsItDownAfter)
{
    openJigsaw();
    TFormPiece* piece = JigsawObj->Board()->Pieces.back();
    const TRect r = piece->BoardRect();
    const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QMenu* menu = form->Menu(QStringLiteral("PopupPiece"));
    ASSERT_NE(menu, nullptr);
    size_t liftedWhileOpen = 0;
    bool menuShown = false;
    QTimer::singleShot(100, [&] {
        menuShown = menu->isVisible();
        liftedWhileOpen = JigsawObj->DragList.size();
        menu->close();
    });
    form->PaintBox1MouseDown(Qt::RightButton, ssRight, centre.x(), centre.y(), 5000);
    EXPECT_TRUE(menuShown);
    EXPECT_GT(liftedWhileOpen, 0u) << "the piece is shown lifted while the menu is open";
    EXPECT_TRUE(JigsawObj->DragList.empty()) << "and put down once it closes";
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    form->PaintBox1MouseUp(Qt::RightButton, 0, centre.x(), centre.y(), 5100);
}

// Presses, pointer moves and wheel turns in play read Shift from the keyboard
// as it is now, not from the event's own bits.
TEST_F(PlayingFormTest, BoardInputInPlayTakesShiftAsTheKeyboardHoldsIt)
{
    openJigsaw();
    QStringList calls;
    TMainForm::BoardInputTrace = [&calls](const QString& call) { calls << call; };
    const struct {
        const char* name;
        bool shiftHeld;    // the keyboard now
        TShiftState event; // the event's own bits
        bool seenShift;
    } cases[] = {
        {"held since the event", true, 0, true},
        {"let go since the event", false, ssShift, false},
        {"never held", false, 0, false},
    };
    // "shift=" and the bits in hexadecimal of the first call of a kind.
    const auto shiftSeen = [&calls](const QString& kind) {
        for (const QString& call : calls)
            if (call.startsWith(kind))
                return (call.section(QStringLiteral("shift="), 1).section(u' ', 0, 0).toInt(nullptr, 16) &
                        ssShift) != 0;
        ADD_FAILURE() << "no " << kind.toStdString() << " reached the board";
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard's state follows the last key event the window system sent.
        if (c.shiftHeld)
            QTest::keyPress(form.get(), Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(form.get(), Qt::Key_Shift, Qt::NoModifier);
        ASSERT_EQ(ShiftDown(), c.shiftHeld);
        calls.clear();
        form->PaintBox1MouseDown(Qt::LeftButton, c.event | ssLeft, 5, 5, 1000);
        form->PaintBox1MouseUp(Qt::LeftButton, c.event, 5, 5, 1100);
        EXPECT_EQ(shiftSeen(QStringLiteral("MouseDown")), c.seenShift);
        calls.clear();
        form->PaintBox1MouseMove(c.event, 5, 5);
        EXPECT_EQ(shiftSeen(QStringLiteral("MouseMove")), c.seenShift);
        calls.clear();
        bool handled = false;
        form->PaintBox1MouseWheel(c.event, 120, QPoint(5, 5), 2000, handled);
        EXPECT_EQ(shiftSeen(QStringLiteral("MouseWheel")), c.seenShift);
    }
    QTest::keyRelease(form.get(), Qt::Key_Shift, Qt::NoModifier);
    TMainForm::BoardInputTrace = {};
}
