// The opening screen under the mouse in the real main window: selecting a
// thumbnail, dragging it into a folder (its files move), scrolling a folder
// window with the wheel, and a double click that plays the jigsaw.
#include "MainFormFixture.h"

#include "engine/JigFileSample.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

// The fixture rebuilds the jigsaws folder with two loose jigsaws and a Birds folder of 24, removes
// Folders.ini and Nodes.ini, places the window and shows it on the opening screen.
class LibraryScreen : public MainFormTest {
protected:
    // A delay in milliseconds; with this gap between events, two clicks are never joined into a
    // double click.
    static constexpr int apart = 1000;

    void SetUp() override
    {
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder() + QStringLiteral("Birds"));
        for (const QString& name : {QStringLiteral("Heron.jsm"), QStringLiteral("Owl.jsm")})
            writeJigsaw(JigsawsFolder() + name, QFileInfo(name).completeBaseName());
        // The %1 argument with width 2, padded with '0', gives bird00 to bird23. That is enough
        // thumbnails for the folder window to need its scroll bar.
        for (int i = 0; i < 24; ++i)
            writeJigsaw(JigsawsFolder() + QStringLiteral("Birds/bird%1.jsm").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Bird %1").arg(i));
        for (const char* name : {"Folders.ini", "Nodes.ini"})
            QFile::remove(UserDataFolder() + QLatin1String(name));
        form->PlaceWindow({40, 30, 1100, 760, 0});
        showForm();
        ASSERT_TRUE(JigFolders);
        ASSERT_TRUE(JigsawObj->IsChoosing());
    }

    void TearDown() override
    {
        // The window is destroyed before its folder, so it no longer holds any of the files being
        // removed.
        form.reset();
        QDir(JigsawsFolder()).removeRecursively();
    }

    static void writeJigsaw(const QString& path, const QString& title)
    {
        JigFileSample::Sample s = JigFileSample::makeSample(false);
        s.header.Title.assign(title);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JigFileSample::writeSample(s));
    }

    static TJigNode* loose(const QString& fileName)
    {
        // Only the root is searched, so a jigsaw moved into a folder is no longer found here.
        return JigFolders->Root()->FindNodeByFileName(fileName);
    }
    static QPoint middle(const TBox& box) { return box.BoundsRect().toQRect().center(); }

    void sendMouse(QEvent::Type type, QPoint at, ulong time)
    {
        // On a release no button is still held; on a press or double click the left button is.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, form->PaintBox1->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        // The board tells single clicks from double clicks by these time stamps.
        event.setTimestamp(time);
        QCoreApplication::sendEvent(form->PaintBox1, &event);
    }

    // The board acts on moves where the pointer is, so the pointer goes there too.
    void moveMouse(QPoint to)
    {
        QCursor::setPos(form->PaintBox1->mapToGlobal(to));
        QTest::mouseMove(form->PaintBox1, to);
    }
};

TEST_F(LibraryScreen, AClickSelectsADragMovesTheFilesIntoAFolder)
{
    TJigNode* owl = loose(QStringLiteral("Owl.jsm"));
    ASSERT_NE(owl, nullptr);
    TJigFolder* birds = JigFolders->FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);

    const QPoint at = middle(*owl);
    // Events a second apart (in their time stamps) are never a double click.
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, at, apart);
    EXPECT_TRUE(owl->Selected);
    EXPECT_EQ(JigFolders->CurrentNode, owl);

    // Onto the folder's icon, through the middle of its picture.
    const TJigFolderIcon& icon = *birds->Icon;
    // x is the middle of the icon. y is half the icon picture's height below its top, so the point
    // is on the picture rather than its caption.
    const QPoint to(icon.Left + icon.Width / 2, icon.Top + JigFolders->IconBitmap.Height / 2);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, at, apart);
    // Five steps along the line; for i=5, (to-at)*5/5 lands exactly on to.
    for (int i = 1; i <= 5; ++i)
        moveMouse(at + (to - at) * i / 5);
    EXPECT_EQ(JigsawObj->DragState, dsDragNodes);
    EXPECT_EQ(form->PaintBox1->cursor().shape(), Qt::BitmapCursor) << "the grab cursor";
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(JigsawsFolder() + QStringLiteral("Owl.jsm")));
    EXPECT_TRUE(QFileInfo::exists(JigsawsFolder() + QStringLiteral("Birds/Owl.jsm")));
    EXPECT_EQ(loose(QStringLiteral("Owl.jsm")), nullptr);
    EXPECT_NE(birds->FindNodeByFileName(QStringLiteral("Owl.jsm")), nullptr);
}

TEST_F(LibraryScreen, TheWheelScrollsAnOpenFolderWindow)
{
    TJigFolder* birds = JigFolders->FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);
    birds->ToggleOpen();
    ASSERT_TRUE(birds->Open);
    QCoreApplication::processEvents();
    ASSERT_TRUE(birds->ScrollBarVisible);
    // A point 20 pixels inside the folder window's client area, so the wheel event reaches that
    // window.
    const QPoint inside(birds->ClientRect().Left + 20, birds->ClientRect().Top + 20);
    // An angle delta of -120 is one notch downwards; the test expects it to scroll to 40.
    QWheelEvent wheel(inside, form->PaintBox1->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form->PaintBox1, &wheel);
    EXPECT_EQ(birds->ScrollPosition, 40);
    // The plus arrow.
    const TRect plus = birds->ScrollBar->PlusArrowRect();
    const QPoint arrow(plus.Left + 5, plus.Top + 5);
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, arrow, apart);
    // One click on the arrow moves the window by exactly one SmallChange.
    EXPECT_EQ(birds->ScrollPosition, 40 + birds->ScrollBar->SmallChange);
}

TEST_F(LibraryScreen, ADoubleClickPlaysTheJigsaw)
{
    TJigNode* heron = loose(QStringLiteral("Heron.jsm"));
    ASSERT_NE(heron, nullptr);
    // As the window system sends a double click: press, release, press, the
    // toolkit's double-click event (at the second press's time), release.
    const QPoint at = middle(*heron);
    // An arbitrary base time; the two presses are 200 ms apart, and each release comes 80 ms after
    // its press.
    const ulong t = 5000000;
    sendMouse(QEvent::MouseButtonPress, at, t);
    sendMouse(QEvent::MouseButtonRelease, at, t + 80);
    EXPECT_TRUE(JigsawObj->IsChoosing()) << "one click only selects";
    EXPECT_TRUE(heron->Selected);
    sendMouse(QEvent::MouseButtonPress, at, t + 200);
    // The double-click event carries the same time stamp as the second press.
    sendMouse(QEvent::MouseButtonDblClick, at, t + 200);
    sendMouse(QEvent::MouseButtonRelease, at, t + 280);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(JigsawObj->IsPlaying());
    EXPECT_EQ(form->OpenJigsawPath, JigsawsFolder() + QStringLiteral("Heron.jsm"));
    EXPECT_EQ(JigHeader.Title.toQString(), QStringLiteral("Heron"));
}

} // namespace

TEST_F(LibraryScreen, ASmallerWindowKeepsTheThumbnailsAndFoldersOnTheDesk)
{
    TJigNode* owl = loose(QStringLiteral("Owl.jsm"));
    ASSERT_NE(owl, nullptr);
    // 900,600 lies outside the 520x420 window the form is resized to next.
    owl->SetPosition(900, 600);
    form->resize(520, 420);
    QCoreApplication::processEvents();
    const QSize board = form->PaintBox1->size();
    ASSERT_LT(board.width(), 900);
    EXPECT_LT(owl->Left, board.width()) << "the thumbnail comes back onto the desk";
    EXPECT_LT(owl->Top, board.height());
    // The loop starts at index 1, so it skips the first item.
    for (size_t i = 1; i < JigFolders->Items.size(); ++i) {
        EXPECT_LT(JigFolders->Items[i]->Left, board.width());
        EXPECT_LT(JigFolders->Items[i]->Top, board.height());
    }
}
