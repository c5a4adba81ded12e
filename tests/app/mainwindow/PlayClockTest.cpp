// The play clock counts while the player is at the jigsaw: the main window,
// the solve gauge, the picture or the loupe window active, and while a
// jigsaw solves itself with the game in the background.
#include "PlayingFormFixture.h"

#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/SolveDlg.h"
#include "app/mainwindow/PlayClock.h"

#include <QApplication>
#include <QWidget>

namespace {

struct ClockCase {
    TActiveForm active;
    bool mainMinimised;
    bool appActive;
    bool autoSolving;
    bool runs;
};

const ClockCase clockCases[] = {
    {TActiveForm::Main, false, true, false, true},
    {TActiveForm::Main, true, true, false, false},
    {TActiveForm::Solve, false, true, false, true},
    {TActiveForm::Picture, false, true, false, true},
    {TActiveForm::Loupe, false, true, false, true},
    {TActiveForm::Other, false, true, false, false},
    {TActiveForm::Other, false, true, true, false}, // a dialog of the game is in front
    {TActiveForm::None, false, false, false, false},
    {TActiveForm::None, false, false, true, true}, // solving itself in the background
    {TActiveForm::None, true, false, true, true},
};

} // namespace

TEST(PlayClock, RunsByTheActiveWindow)
{
    for (const ClockCase& c : clockCases) {
        SCOPED_TRACE(testing::Message() << "active " << int(c.active) << " minimised " << c.mainMinimised
                                        << " app active " << c.appActive << " solving " << c.autoSolving);
        EXPECT_EQ(PlayClockRuns(c.active, c.mainMinimised, c.appActive, c.autoSolving), c.runs);
    }
}

namespace {

// Makes a window the active one and lets the window system say so.
void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(PlayingFormTest, TheClockCountsUnderTheWindowsOfPlay)
{
    CreateStartupForms(form.get());
    openJigsaw();
    QWidget picture;
    picture.setObjectName(QStringLiteral("OverlayForm"));
    QWidget loupe;
    loupe.setObjectName(QStringLiteral("LoupeForm"));
    const struct {
        const char* name;
        QWidget* window;
        bool runs;
    } windows[] = {
        {"main", form.get(), true}, {"solve gauge", SolveDlg, true},       {"picture", &picture, true},
        {"loupe", &loupe, true},    {"make a jigsaw", GenerateDlg, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        activate(w.window);
        ASSERT_EQ(QApplication::activeWindow(), w.window);
        const uint32_t before = JigHeader.SecondsPlayed;
        form->Timer1Timer();
        EXPECT_EQ(JigHeader.SecondsPlayed, before + (w.runs ? 1u : 0u));
    }
    SolveDlg->hide();
    GenerateDlg->hide();
}
