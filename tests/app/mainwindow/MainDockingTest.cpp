// Docking the tool bar and the tray bar onto each side of the board.
#include "MainFormFixture.h"

#include "app/widgets/DialogUtil.h"

#include <QTest>
#include <QToolButton>

namespace {

// Each docking test starts with the form shown, both bars visible with their visibility applied,
// and the central widget's controls laid out, so bar and board geometry is settled before any
// drop.
class Docking : public MainFormTest {
protected:
    void SetUp() override
    {
        showForm();
        for (QWidget* bar : {static_cast<QWidget*>(form->SpeedBar), static_cast<QWidget*>(form->BoxBar)}) {
            bar->show();
            ApplyBarVisibility(bar);
        }
        AlignControls(form->centralWidget());
    }

    // A point of the board inside the margin of a side.
    QPoint pointAt(TAlign side) const
    {
        const int w = form->PaintBox1->width();
        const int h = form->PaintBox1->height();
        // Each point lies 5 pixels in from the named edge, midway along it; on a board 800 wide
        // the right point has x 795. alNone gives the centre, which lies in no dock margin.
        switch (side) {
        case TAlign::alLeft:
            return {5, h / 2};
        case TAlign::alTop:
            return {w / 2, 5};
        case TAlign::alRight:
            return {w - 5, h / 2};
        case TAlign::alBottom:
            return {w / 2, h - 5};
        default:
            return {w / 2, h / 2};
        }
    }

    // DragOver must accept before the drop, as in a real drag. A failed ASSERT here returns only
    // from dropOn, so the test goes on and reports its later checks too.
    void dropOn(QWidget* bar, TAlign side)
    {
        const QPoint p = pointAt(side);
        ASSERT_TRUE(form->PaintBox1DragOver(bar, p.x(), p.y()));
        form->PaintBox1DragDrop(bar, p.x(), p.y());
    }

    QRect buttonBounds(const char* name) const
    {
        // Geometry is relative to the bar that holds the button, so it stays the same whichever
        // side of the same orientation the bar is docked to.
        return form->Control(QString::fromLatin1(name))->geometry();
    }
};

// Left and right bars run up the board, so their breadth is their width; top and bottom bars use
// their height.
bool vertical(TAlign side)
{
    return side == TAlign::alLeft || side == TAlign::alRight;
}

} // namespace

// With m = 41 the cases trace the rule order. (40, 40) lies in both the left and top margins and
// gives left. (41, 40) is out of the left margin and gives top. (w-40, 5) lies in the top and
// right margins and gives top. (w-40, h-5) gives right over bottom, (w-41, h-40) gives bottom, and
// (w-41, h-41) gives none. So left, top, right and bottom are tried in that order, and x = m or
// w-m already lies outside its margin.
TEST_F(Docking, SideUnderAPointTakesTheFirstMatchingRule)
{
    const int m = form->DockMargin;
    ASSERT_EQ(m, 41);
    const int w = form->PaintBox1->width();
    const int h = form->PaintBox1->height();
    struct TCase {
        QPoint p;
        TAlign side;
    } cases[] = {
        {{m - 1, m - 1}, TAlign::alLeft},       {{m, m - 1}, TAlign::alTop},
        {{w - m + 1, 5}, TAlign::alTop},        {{w - m + 1, h - 5}, TAlign::alRight},
        {{w - m, h - m + 1}, TAlign::alBottom}, {{w - m, h - m}, TAlign::alNone},
        {{w / 2, h / 2}, TAlign::alNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(form->DockSideAt(c.p.x(), c.p.y()), static_cast<int>(c.side)) << c.p.x() << "," << c.p.y();
    // DragOver refuses the centre, and it refuses the status line even inside a margin.
    EXPECT_FALSE(form->PaintBox1DragOver(form->SpeedBar, w / 2, h / 2));
    EXPECT_FALSE(form->PaintBox1DragOver(form->StatusLine, 5, 5));
}

// Each bar on each side: it takes the side at its breadth, the board keeps
// clear of it, and its buttons stand in a column on the left and right.
TEST_F(Docking, EachBarDocksToEachSide)
{
    struct TBarCase {
        QWidget* bar;
        int breadth;
    } bars[] = {{form->SpeedBar, 41}, {form->BoxBar, 30}};
    for (const TBarCase& b : bars) {
        // Each drop moves the bar from the side of the previous case, so every side is reached
        // from another side.
        for (const TAlign side : {TAlign::alLeft, TAlign::alBottom, TAlign::alRight, TAlign::alTop}) {
            SCOPED_TRACE(b.bar->objectName().toStdString() + " side " + std::to_string(int(side)));
            dropOn(b.bar, side);
            EXPECT_EQ(ControlAlign(b.bar), side);
            const QRect bar = b.bar->geometry();
            const QRect board = form->PaintBox1->geometry();
            EXPECT_EQ(vertical(side) ? bar.width() : bar.height(), b.breadth);
            EXPECT_FALSE(bar.intersects(board));
            switch (side) {
            case TAlign::alLeft:
                // QRect's right and bottom are inclusive, hence the + 1: the board starts on the
                // pixel after the bar.
                EXPECT_EQ(board.left(), bar.right() + 1);
                break;
            case TAlign::alRight:
                EXPECT_EQ(board.right() + 1, bar.left());
                break;
            case TAlign::alTop:
                EXPECT_EQ(board.top(), bar.bottom() + 1);
                break;
            default:
                // The bottom is the only side where a gap may lie between the board and the bar.
                EXPECT_LE(board.bottom() + 1, bar.top());
                break;
            }
            if (b.bar == form->SpeedBar) {
                // Docked upright or flat, the buttons keep their size and swap x for y: SpeedEdge
                // sits at (4, 283) in a column and at (283, 4) in a row.
                EXPECT_EQ(buttonBounds("SpeedEdge"),
                          vertical(side) ? QRect(4, 283, 34, 34) : QRect(283, 4, 34, 34));
                EXPECT_EQ(buttonBounds("SpeedGhostOff"),
                          vertical(side) ? QRect(24, 153, 15, 14) : QRect(153, 24, 15, 14));
            } else {
                const auto* model = qobject_cast<QToolButton*>(form->Control(QStringLiteral("BoxBtn")));
                // The tray button turns as well: 23 x 46 with its text under the icon in a column,
                // 46 x 23 with its text beside the icon in a row.
                EXPECT_EQ(model->geometry(), vertical(side) ? QRect(4, 38, 23, 46) : QRect(38, 4, 46, 23));
                EXPECT_EQ(model->toolButtonStyle(),
                          vertical(side) ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
            }
        }
    }
}

// A bar docked to the tray bar's side goes inside it, nearer the board.
TEST_F(Docking, BarsOfOneSideKeepTheirOrder)
{
    dropOn(form->SpeedBar, TAlign::alBottom);
    // The tool bar's bottom, y + height, equals the tray bar's top, so nothing lies between them.
    EXPECT_EQ(form->SpeedBar->y() + form->SpeedBar->height(), form->BoxBar->y());
    // The tray bar moves to the left first, so the tool bar then joins a side the tray bar already
    // holds.
    dropOn(form->BoxBar, TAlign::alLeft);
    dropOn(form->SpeedBar, TAlign::alLeft);
    EXPECT_EQ(form->BoxBar->x() + form->BoxBar->width(), form->SpeedBar->x());
}

TEST_F(Docking, DroppingOnItsOwnSideChangesNothing)
{
    // The top is the tool bar's side as SetUp leaves it; the drop keeps its breadth of 41 and its
    // button places.
    dropOn(form->SpeedBar, TAlign::alTop);
    EXPECT_EQ(ControlAlign(form->SpeedBar), TAlign::alTop);
    EXPECT_EQ(form->SpeedBar->height(), 41);
    EXPECT_EQ(buttonBounds("SpeedEdge"), QRect(283, 4, 34, 34));
}

TEST_F(Docking, DropAwayFromTheSidesLeavesTheBarFloating)
{
    const QRect before = form->SpeedBar->geometry();
    const QPoint middle = pointAt(TAlign::alNone);
    // No DragOver is asked here. A drop at the centre, in no margin, must leave both the alignment
    // and the geometry untouched.
    form->PaintBox1DragDrop(form->SpeedBar, middle.x(), middle.y());
    EXPECT_EQ(ControlAlign(form->SpeedBar), TAlign::alNone);
    EXPECT_EQ(form->SpeedBar->geometry(), before);
}

// Dragged by the mouse from its free area onto the board's left edge.
TEST_F(Docking, DraggingTheToolBarWithTheMouseDocksIt)
{
    QWidget* bar = form->SpeedBar;
    // The press lands 20 pixels in from the bar's right and top, away from its buttons, and one
    // move of 30 pixels down and left comes before the move to the target.
    const QPoint free(bar->width() - 20, 20);
    // The board point (10, h/2), inside the left margin, is mapped through global coordinates into
    // the bar's own, so the whole drag is sent to the bar.
    const QPoint target =
        bar->mapFromGlobal(form->PaintBox1->mapToGlobal(QPoint(10, form->PaintBox1->height() / 2)));
    QTest::mousePress(bar, Qt::LeftButton, {}, free);
    QTest::mouseMove(bar, free + QPoint(-30, 30));
    QTest::mouseMove(bar, target);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, target);
    EXPECT_EQ(ControlAlign(bar), TAlign::alLeft);
    EXPECT_EQ(bar->width(), 41);
    // SpeedGrid at (4, 317) shows the buttons restacked in a column.
    EXPECT_EQ(buttonBounds("SpeedGrid"), QRect(4, 317, 34, 34));
}
