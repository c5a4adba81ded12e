// Dragging a piece to its neighbour with the mouse in the real main window.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "engine/Lens.h"

#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects the regions a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

class BoardMouse : public MainFormTest {
protected:
    QTemporaryDir folder;

    // A 12-piece jigsaw of a striped picture, saved and opened as the open command does.
    void openStripes()
    {
        TJigsaw& jigsaw = *JigsawObj;
        const QString path = folder.filePath(QStringLiteral("stripes.jsm"));
        ASSERT_TRUE(MakeStripesJigsaw(jigsaw, path));
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.TrayOptions.InitialTrays = 0;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(path, true, 0, 0, unscaledPercent, 1, -1));
        form->FormResize();
        QCoreApplication::processEvents();
    }

    // The board acts on moves where the mouse pointer is now, so the pointer
    // goes there with the move event.
    void moveMouse(QPoint to)
    {
        QCursor::setPos(form->PaintBox1->mapToGlobal(to));
        QTest::mouseMove(form->PaintBox1, to);
    }

    // A point of the paint box where the piece is the topmost with an opaque pixel.
    static QPoint grabPoint(const TFormPiece& p)
    {
        TBox* board = JigsawObj->Board();
        for (int32_t y = p.Y + p.Height / 2; y < p.Y + p.Height; ++y)
            for (int32_t x = p.X + p.Width / 2; x < p.X + p.Width; ++x)
                if (board->PieceAt(x, y, true) == &p && JigsawObj->TrayAt(x, y) == board)
                    return {x, y};
        return {-1, -1};
    }
};

TEST_F(BoardMouse, DraggingAPieceBesideItsNeighbourJoinsThem)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    openStripes();
    ASSERT_FALSE(HasFatalFailure());
    TJigsaw& jigsaw = *JigsawObj;
    TFormPiece& left = *jigsaw.Pieces[0];
    TFormPiece& right = *jigsaw.Pieces[1];
    // Both upright and apart on open board, every other piece out of the way.
    for (const auto& p : jigsaw.Pieces) {
        p->X = 0;
        p->Y = 0;
    }
    for (TFormPiece* p : {&left, &right}) {
        jigsaw.BeginDrag(p, (4 - p->Angle) % 4, false);
        ASSERT_EQ(p->Angle, North);
    }
    left.X = 300;
    left.Y = 150;
    right.X = 450;
    right.Y = 300;
    // Laying the board out places the chunks from their stored places.
    jigsaw.StorePositions(jigsaw.Board()->Pieces, jigsaw.Board()->ClientRect());
    jigsaw.SetBoardSize(form->PaintBox1->width(), form->PaintBox1->height());
    ASSERT_NE(left.ChunkId, right.ChunkId);

    const QPoint from = grabPoint(right);
    ASSERT_GE(from.x(), 0);
    const TPoint beside = right.PositionNextTo(left);
    // Let go 3 pixels off the exact place: the snap pulls the pieces together.
    const QPoint to = from + QPoint(beside.X - right.X + 3, beside.Y - right.Y - 2);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(jigsaw.DragState, dsDragPieces);
    EXPECT_EQ(form->PaintBox1->cursor().shape(), Qt::BitmapCursor) << "the grab cursor";
    moveMouse((from + to) / 2);
    moveMouse(to);
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(right.ChunkId, left.ChunkId);
    EXPECT_TRUE(left.Joined && right.Joined);
    const TPoint now = right.PositionNextTo(left);
    EXPECT_EQ(now.X, right.X);
    EXPECT_EQ(now.Y, right.Y);
    if (const QByteArray shot = qgetenv("TESSELLORA_TEST_SHOT"); !shot.isEmpty())
        form->grab().save(QString::fromLocal8Bit(shot));
}

// The magnifier lens: moves over its glass act on the board point it shows,
// and a press on its frame drags it.
TEST_F(BoardMouse, TheLensShowsTheBoardUnderTheGlassAndIsDraggedByItsFrame)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    openStripes();
    ASSERT_FALSE(HasFatalFailure());
    TJigsaw& jigsaw = *JigsawObj;
    QStringList moves;
    TMainForm::BoardInputTrace = [&moves](const QString& call) {
        if (call.startsWith(QStringLiteral("MouseMove")))
            moves << call.section(QLatin1Char(' '), 1, 1);
    };
    form->LoupeRatio = 200;
    const QPoint lensAt = form->PaintBox1->pos() + QPoint(300, 200);
    form->LensPanel->move(lensAt);
    form->LensPanel->show();
    form->LensPanel->raise();
    QCoreApplication::processEvents();
    const int w = form->LensPanel->width();
    const auto onLens = [&](QPoint p) {
        const QPoint global = form->PaintBox3->mapToGlobal(p);
        QCursor::setPos(global);
        QTest::mouseMove(form->PaintBox3, form->PaintBox3->mapFromGlobal(global));
    };

    // 4 pixels right of the glass's centre the board 2 pixels right of it is under the pointer.
    onLens({w / 2 + 4, w / 2});
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.last(), QStringLiteral("%1,%2").arg(300 + w / 2 + 2).arg(200 + w / 2));

    int frameX = -1;
    for (int i = 0; i < w && frameX < 0; ++i)
        if (Lens::CodeAt(GuiObj->GetLoupe(), i, w / 2) > Lens::CodeGlass)
            frameX = i;
    ASSERT_GE(frameX, 0);
    const QPoint grab(frameX, w / 2);
    const QPoint start = form->LensPanel->pos();
    QTest::mousePress(form->PaintBox3, Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_EQ(jigsaw.DragState, dsDragLens);
    const QPoint global = form->PaintBox3->mapToGlobal(grab);
    for (const QPoint by : {QPoint(1, 0), QPoint(31, 20)}) {
        QCursor::setPos(global + by);
        QTest::mouseMove(form->PaintBox3, form->PaintBox3->mapFromGlobal(global + by));
    }
    EXPECT_EQ(form->LensPanel->pos(), start + QPoint(30, 20)) << "the grab is fixed by the first move";
    QTest::mouseRelease(form->PaintBox3, Qt::LeftButton, Qt::NoModifier,
                        form->PaintBox3->mapFromGlobal(global + QPoint(31, 20)));
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    TMainForm::BoardInputTrace = {};
}

// A drag frame asks the board to paint only where the dragged image was and
// is, with motion trails suppressed or not.
TEST_F(BoardMouse, AFrameAsksToPaintOnlyTheOldAndNewPlacesOfTheImage)
{
    form->PlaceWindow({40, 30, 900, 700, 0});
    showForm();
    openStripes();
    ASSERT_FALSE(HasFatalFailure());
    TJigsaw& jigsaw = *JigsawObj;
    for (const bool suppress : {true, false}) {
        SCOPED_TRACE(suppress ? "trails suppressed" : "trails allowed");
        form->SuppressTrails = suppress;
        TFormPiece& piece = *jigsaw.Pieces[5];
        const QPoint from = grabPoint(piece);
        ASSERT_GE(from.x(), 0);
        QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, from);
        ASSERT_EQ(jigsaw.DragState, dsDragPieces);
        moveMouse(from + QPoint(3, 2));
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        form->PaintBox1->installEventFilter(&recorder);
        const QRect before = jigsaw.DragRect.toQRect();
        moveMouse(from + QPoint(40, 25));
        QCoreApplication::processEvents();
        // Only what lies on the board is painted.
        const QRect after = jigsaw.DragRect.toQRect() & form->PaintBox1->rect();
        form->PaintBox1->removeEventFilter(&recorder);
        // The image's old and new places, a pixel wider for the smoothed edges.
        const QRegion allowed = QRegion(before.adjusted(-1, -1, 1, 1)) + after.adjusted(-1, -1, 1, 1);
        EXPECT_FALSE(recorder.painted.isEmpty());
        EXPECT_TRUE(allowed.contains(recorder.painted.boundingRect()) ||
                    (recorder.painted - allowed).isEmpty())
            << "painted " << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y()
            << " " << recorder.painted.boundingRect().width() << "x"
            << recorder.painted.boundingRect().height();
        EXPECT_TRUE((QRegion(after) - recorder.painted).isEmpty())
            << "the new place is painted " << after.x() << "," << after.y() << " " << after.width() << "x"
            << after.height() << " before " << before.x() << "," << before.y() << " painted "
            << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y() << " "
            << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
        QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 25));
        QCoreApplication::processEvents();
    }
}

} // namespace
