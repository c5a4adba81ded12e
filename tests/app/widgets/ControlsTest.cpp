/*
 * Checks the docking layout of TAlignContainer. Top and bottom bars take the full width first,
 * left and right bars take the height between them, the client bar takes what is left, and alNone
 * children keep their geometry. A parked bar must come back among the bars on its side in its old
 * order. Hints split into short and long parts, and a help context comes from the nearest ancestor
 * that has one.
 */
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"

#include <gtest/gtest.h>

namespace {

QWidget* makeBar(QWidget* parent, TAlign align, const QRect& bounds)
{
    auto* bar = new QWidget(parent);
    bar->setGeometry(bounds);
    SetControlAlign(bar, align);
    return bar;
}

} // namespace

TEST(AlignControls, SidesThenTheRest)
{
    TAlignContainer form;
    form.resize(400, 300);
    QWidget* client = makeBar(&form, TAlign::alClient, {});
    QWidget* top = makeBar(&form, TAlign::alTop, {0, 0, 10, 41});
    QWidget* bottom = makeBar(&form, TAlign::alBottom, {0, 270, 10, 30});
    QWidget* left = makeBar(&form, TAlign::alLeft, {0, 0, 20, 10});
    QWidget* right = makeBar(&form, TAlign::alRight, {0, 0, 25, 10});
    right->setProperty(RightSpacingProperty, 12);
    QWidget* free = makeBar(&form, TAlign::alNone, {5, 6, 7, 8});
    form.show();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 41));
    EXPECT_EQ(bottom->geometry(), QRect(0, 270, 400, 30));
    // Left and right bars fill the gap between top and bottom: from y 41, 300 - 41 - 30 = 229
    // high.
    EXPECT_EQ(left->geometry(), QRect(0, 41, 20, 229));
    // The right spacing property keeps 12 pixels clear at the right edge, so the bar starts at 400
    // - 12 - 25 = 363.
    EXPECT_EQ(right->geometry(), QRect(400 - 12 - 25, 41, 25, 229));
    // The client bar gets what remains: x 20 after the left bar, width 400 - 20 - 25 - 12 = 343.
    EXPECT_EQ(client->geometry(), QRect(20, 41, 400 - 20 - 25 - 12, 229));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8));

    form.resize(500, 300);
    EXPECT_EQ(top->width(), 500);
}

// A hidden bar leaves its room to the others; shown again, its remembered top
// puts it back in its old order (the status line below the tray bar).
TEST(AlignControls, ParkedBarComesBackInItsOrder)
{
    TAlignContainer form;
    form.resize(400, 300);
    QWidget* board = makeBar(&form, TAlign::alClient, {});
    QWidget* statusLine = makeBar(&form, TAlign::alBottom, {0, 270, 400, 30});
    QWidget* trayBar = makeBar(&form, TAlign::alBottom, {0, 240, 400, 30});
    form.show();
    AlignControls(&form);
    EXPECT_EQ(statusLine->y(), 270);
    EXPECT_EQ(trayBar->y(), 240);

    statusLine->hide();
    ParkControl(statusLine);
    // Parking moves the bar up by its own height, off the form, and the tray bar drops into the
    // freed bottom slot at 270.
    EXPECT_EQ(statusLine->y(), -30);
    EXPECT_EQ(trayBar->y(), 270);
    EXPECT_EQ(board->height(), 270);

    statusLine->show();
    UnparkControl(statusLine);
    // The remembered top of 270 sorts it below the tray bar again, so the board shrinks to 300 -
    // 30 - 30 = 240.
    EXPECT_EQ(statusLine->y(), 270);
    EXPECT_EQ(trayBar->y(), 240);
    EXPECT_EQ(board->height(), 240);
}

TEST(Hints, ShortAndLongParts)
{
    struct TCase {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    };
    // The split is at the first bar only: with no bar both parts get the whole hint, and any later
    // bars stay in the long part.
    const TCase cases[] = {{"Back|Return", "Back", "Return"},
                           {"|Only long", "", "Only long"},
                           {"Both", "Both", "Both"},
                           {"a|b|c", "a", "b|c"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(GetShortHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shortPart)) << c.hint;
        EXPECT_EQ(GetLongHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.longPart)) << c.hint;
    }
}

TEST(HelpContexts, NearestParentWithOne)
{
    QWidget form;
    SetHelpContext(&form, 100);
    auto* panel = new QWidget(&form);
    auto* button = new QWidget(panel);
    // The panel has no context of its own yet, so the button gets the form's 100; once the panel
    // has 3000, the nearer one wins.
    EXPECT_EQ(HelpContextOf(button), 100);
    SetHelpContext(panel, 3000);
    EXPECT_EQ(HelpContextOf(button), 3000);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}
