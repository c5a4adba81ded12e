// The main window routes the board's mouse, wheel and keys to the board
// object, draws the magnifier lens and drives the play tick into the status
// line, on the offscreen window with synthetic events.
#include "MainFormFixture.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/Skin.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "engine/Lens.h"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int32_t pictureW = 480;
constexpr int32_t pictureH = 320;

class BoardInput : public MainFormTest {
protected:
    BoardInput()
    {
        TMainForm::BoardInputTrace = [this](const QString& call) { calls << call; };
    }
    ~BoardInput() override { TMainForm::BoardInputTrace = {}; }

    QStringList calls;
    QTemporaryDir folder;

    void showBoard()
    {
        form->PlaceWindow({40, 30, 900, 700, 0});
        showForm();
        calls.clear();
    }

    // A jigsaw made in create mode and opened for a new game.
    void openJigsaw()
    {
        TJigsaw& jigsaw = *JigsawObj;
        jigsaw.SetMode(jmCreate);
        QImage picture(pictureW, pictureH, QImage::Format_ARGB32);
        picture.fill(qRgb(90, 140, 200));
        jigsaw.Picture = picture;
        RandSeed = 7;
        jigsaw.NewHeader(24, 5, 0, 1);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 24, pictureW, pictureH);
        const QString file = folder.filePath(QStringLiteral("plain.jsm"));
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(file, QStringLiteral("Plain"), QString(), QString()));
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(file, true, 0, 0, unscaledPercent, 1, -1));
        form->FormResize();
        QCoreApplication::processEvents();
    }

    // Shows the lens over the board at (x, y) of the window's client.
    void showLens(int x, int y)
    {
        form->LensPanel->move(x, y);
        form->LensPanel->show();
        form->LensPanel->raise();
        QCoreApplication::processEvents();
    }

    QStringList callsStarting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }
};

TEST_F(BoardInput, PressesAndReleasesReachTheBoardButNotBothButtonsTogether)
{
    showBoard();
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(31, 42));
    ASSERT_EQ(callsStarting("MouseDown").size(), 1);
    EXPECT_TRUE(callsStarting("MouseDown").first().startsWith("MouseDown 1 30,40 shift=9"));
    EXPECT_TRUE(callsStarting("MouseUp").first().startsWith("MouseUp 1 31,42"));

    // Both buttons held together: the press does nothing, the release still arrives.
    calls.clear();
    const TShiftState both = ssLeft | ssRight;
    form->PaintBox1MouseDown(Qt::RightButton, both, 5, 5, 0);
    form->PaintBox1MouseUp(Qt::RightButton, both, 5, 5, 0);
    EXPECT_TRUE(callsStarting("MouseDown").isEmpty());
    EXPECT_EQ(callsStarting("MouseUp").size(), 1);

    // A double click reaches the board as a press (the board tells double clicks by their timing).
    calls.clear();
    QTest::mouseDClick(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(12, 13));
    EXPECT_FALSE(callsStarting("MouseDown 1 12,13").isEmpty());

    // Nothing reaches a board that is not ready.
    calls.clear();
    form->BoardReady = false;
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    form->BoardReady = true;
    EXPECT_TRUE(calls.isEmpty()) << calls.join("; ").toStdString();
}

TEST_F(BoardInput, MovesActWhereTheMouseIsNowAndShowHintsWhenKeysChange)
{
    showBoard();
    QCursor::setPos(form->PaintBox1->mapToGlobal(QPoint(70, 80)));
    TShiftState shift = 0;
    form->LastShift = Qt::NoModifier;
    form->PaintBox1MouseMove(shift, 1, 1);
    ASSERT_EQ(callsStarting("MouseMove").size(), 1);
    EXPECT_TRUE(callsStarting("MouseMove").first().startsWith("MouseMove 70,80"))
        << calls.first().toStdString();
    EXPECT_TRUE(callsStarting("ShowMouseHint").isEmpty());

    shift = ssShift;
    form->PaintBox1MouseMove(shift, 1, 1);
    form->PaintBox1MouseMove(shift, 1, 1);
    EXPECT_EQ(callsStarting("ShowMouseHint").size(), 1);
    EXPECT_EQ(form->LastShift, Qt::ShiftModifier);

    // LastShift follows also while the board is not ready.
    form->BoardReady = false;
    shift = 0;
    form->PaintBox1MouseMove(shift, 1, 1);
    form->BoardReady = true;
    EXPECT_EQ(form->LastShift, Qt::NoModifier);
}

TEST_F(BoardInput, WheelIsSwallowedWithAButtonHeldExceptOverTheGlass)
{
    showBoard();
    QWheelEvent plain(QPointF(50, 60), form->PaintBox1->mapToGlobal(QPointF(50, 60)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form->PaintBox1, &plain);
    ASSERT_EQ(callsStarting("MouseWheel").size(), 1);
    EXPECT_TRUE(callsStarting("MouseWheel").first().startsWith("MouseWheel 50,60 120"));

    calls.clear();
    bool handled = false;
    const TShiftState held = ssLeft;
    form->PaintBox1MouseWheel(held, 120, QPoint(50, 60), 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(calls.isEmpty());

    // Over the lens's glass it reaches the board, mapped through the glass.
    const QPoint lensAt = form->PaintBox1->pos() + QPoint(200, 150);
    showLens(lensAt.x(), lensAt.y());
    const int w = form->LensPanel->width();
    handled = false;
    form->PaintBox3MouseWheel(held, -120, QPoint(w / 2 + 8, w / 2), 0, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(callsStarting("MouseWheel").size(), 1);
    EXPECT_TRUE(
        callsStarting("MouseWheel")
            .first()
            .startsWith(QStringLiteral("MouseWheel %1,%2 -120").arg(200 + w / 2 + 4).arg(150 + w / 2)))
        << callsStarting("MouseWheel").first().toStdString();
}

TEST_F(BoardInput, EscapeNeverReachesAControlAndKeysShowTheMouseHint)
{
    showBoard();
    auto* edit = new QLineEdit(form.get());
    edit->show();
    edit->setFocus();
    QStringList seen;
    struct Recorder : QObject {
        QStringList* seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                *seen << QString::number(static_cast<QKeyEvent*>(e)->key(), 16);
            return false;
        }
    } recorder;
    recorder.seen = &seen;
    edit->installEventFilter(&recorder);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(seen, QStringList{QString::number(Qt::Key_A, 16)});
    // Press and release of both keys each show the hint once.
    EXPECT_EQ(callsStarting("ShowMouseHint").size(), 4) << calls.join("; ").toStdString();
    delete edit;
}

TEST_F(BoardInput, LensMapsPressesThroughTheGlassWithItsBits)
{
    showBoard();
    form->LoupeRatio = 200;
    const QPoint lensAt = form->PaintBox1->pos() + QPoint(100, 80);
    showLens(lensAt.x(), lensAt.y());
    const int w = form->LensPanel->width();
    ASSERT_EQ(w, GuiObj->GetLoupe().Width);

    // The glass point 4 pixels right of the centre shows the board 2 pixels right of it.
    int x = 100 + w / 2 + 4, y = 80 + w / 2;
    form->LensToBoard(x, y, true);
    EXPECT_EQ(x, 100 + w / 2 + 2);
    EXPECT_EQ(y, 80 + w / 2);

    // A press on the glass: mapped and marked as on the lens.
    QTest::mousePress(form->PaintBox3, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2 + 4, w / 2));
    QTest::mouseRelease(form->PaintBox3, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2 + 4, w / 2));
    ASSERT_EQ(callsStarting("MouseDown").size(), 1);
    EXPECT_EQ(callsStarting("MouseDown").first(),
              QStringLiteral("MouseDown 1 %1,%2 shift=8 lens").arg(100 + w / 2 + 2).arg(80 + w / 2));
    EXPECT_EQ(callsStarting("MouseUp").first(),
              QStringLiteral("MouseUp 1 %1,%2 shift=0").arg(100 + w / 2 + 2).arg(80 + w / 2));

    // A press on the frame carries both bits; one outside the glass neither and is not mapped.
    int frameX = -1;
    for (int i = 0; i < w && frameX < 0; ++i)
        if (Lens::CodeAt(GuiObj->GetLoupe(), i, w / 2) > Lens::CodeGlass)
            frameX = i;
    ASSERT_GE(frameX, 0);
    calls.clear();
    const TShiftState none = 0;
    form->LensPanelMouseDown(Qt::LeftButton, none, frameX, w / 2, 0);
    EXPECT_TRUE(callsStarting("MouseDown").first().endsWith(" lens frame"));
    EXPECT_TRUE(form->LensFrameHitTest(frameX, w / 2, false));
    calls.clear();
    ASSERT_EQ(Lens::CodeAt(GuiObj->GetLoupe(), 0, 0), Lens::CodeOutside);
    form->LensPanelMouseDown(Qt::LeftButton, none, 0, 0, 0);
    EXPECT_EQ(callsStarting("MouseDown").first(), QStringLiteral("MouseDown 1 100,80 shift=0"));
    EXPECT_FALSE(form->LensHitTest(100, 80, true));

    // A hidden lens is never hit.
    form->LensPanel->hide();
    EXPECT_FALSE(form->LensHitTest(w / 2, w / 2, false));
}

TEST_F(BoardInput, LensStopsWithHalfOutsideTheBoardAndDrawsTheBoardMagnified)
{
    showBoard();
    openJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    form->LoupeRatio = 0; // read as the default
    showLens(0, 0);
    const int w = form->LensPanel->width();
    const QRect board = form->PaintBox1->geometry();
    form->PlaceLens(Bounds(board.right() + 500, board.bottom() + 500, w, w));
    EXPECT_EQ(form->LensPanel->x(), board.left() + board.width() - w + w / 2);
    EXPECT_EQ(form->LensPanel->y(), board.top() + board.height() - w + w / 2);
    form->PlaceLens(Bounds(-900, -900, w, w));
    EXPECT_EQ(form->LensPanel->pos(), board.topLeft() - QPoint(w / 2, w / 2));

    // In the board's corner the lens draws without reading outside the board.
    const QImage shown = form->PaintBox3->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), w);
    const int c = w / 2;
    // The glass centre sits on the board's corner pixel, which it shows.
    EXPECT_EQ(shown.pixel(c, c) & 0xFFFFFF, BoardBitmap->GetPixel(0, 0) & 0xFFFFFF);
}

TEST_F(BoardInput, PlayTickFillsTheStatusLine)
{
    showBoard();
    openJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    form->Action("ShowNum")->setChecked(true);
    form->Action("ShowTimer")->setChecked(true);
    JigHeader.SecondsPlayed = 3725;
    form->Timer1Timer();
    EXPECT_EQ(form->SolvedStatus->Caption(), QStringLiteral("Solved 0 of %1").arg(JigHeader.PieceCount));
    EXPECT_TRUE(ControlHint(form->SolvedStatus).startsWith("|Jigsaw is 0% complete"));
    EXPECT_TRUE(form->TimerStatus->Caption().startsWith("01"));
    EXPECT_FALSE(form->AlarmPanel->isVisible());
    const int plainWidth = form->TimerStatus->width();

    JigPlayRecord.AlarmOn = 1;
    JigPlayRecord.CountDown = 1;
    JigPlayRecord.AlarmTime = 4000;
    form->Timer1Timer();
    if (const QByteArray shot = qgetenv("TESSELLORA_TEST_SHOT"); !shot.isEmpty()) {
        showLens(form->PaintBox1->x() + 300, form->PaintBox1->y() + 200);
        QTest::qWait(1500); // the window's own timer ticks too
        form->grab().save(QString::fromLocal8Bit(shot));
        form->LensPanel->hide();
        form->Timer1Timer();
    }
    EXPECT_TRUE(form->AlarmPanel->isVisibleTo(form->TimerStatus));
    EXPECT_GT(form->TimerStatus->width(), plainWidth);
    EXPECT_TRUE(form->TimerStatus->Caption().endsWith(' '));
    JigPlayRecord = TJigPlayRecord();
}

TEST_F(BoardInput, FailedAutoSaveShowsOneMessage)
{
    showBoard();
    openJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    int attempts = 0;
    JigsawObj->SaveCurrentGame = [&] {
        ++attempts;
        // A tick arriving while the message is up shows no second box.
        form->Timer1Timer();
        return TJigResult::failure(QStringLiteral("The game could not be saved."));
    };
    JigsawObj->Modified = true;
    JigHeader.SecondsPlayed = 300;
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(messages, QStringList{"The game could not be saved."});
}

TEST_F(BoardInput, PaintingTheBoardNoticesAnAppearanceChange)
{
    showBoard();
    ASSERT_TRUE(Skin);
    const uint32_t face = TSkin::ButtonFaceColor();
    Skin->DefaultColor = face ^ 0x00FFFFFF;
    form->PaintBox1->repaint();
    EXPECT_EQ(Skin->DefaultColor, face);
}

} // namespace
