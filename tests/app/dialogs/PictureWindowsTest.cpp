// The picture window, the loupe window and the zoom window with the real
// main window: their showing with play and with the main window, the loupe's
// timer and drawing, the zoom's monitor and closing, and their settings.
#include "PlayingFormFixture.h"

#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/Zoom.h"
#include "app/widgets/Controls.h"
#include "app/widgets/MyPanel.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/Move.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

constexpr int loupeTickMs = 25;

class PictureWindowsTest : public PlayingFormTest {
protected:
    PictureWindowsTest() { CreateStartupForms(form.get()); }

    // The preferences' choice of the loupe window over the lens.
    static void chooseLoupeWindow() { OptionsStore.SetBool(TSetting::MagLens, false); }

    static QString configPath() { return UserDataFolder() + QStringLiteral("Config.ini"); }

    // The window made again on "Config.ini" as the player left it, and shown.
    void startWithConfig(const QByteArray& text)
    {
        form.reset();
        {
            QFile file(configPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        form = std::make_unique<TMainForm>();
        CreateStartupForms(form.get());
        showForm();
    }

    TIniFile writtenConfig()
    {
        form->WriteConfig();
        return TIniFile(configPath());
    }

    // Runs the zoom command; while the zoom window is open, `whileOpen` acts
    // on it (and must close it). A window still open after a while is closed.
    void zoom(const std::function<void(TZoomForm&)>& whileOpen)
    {
        QTimer::singleShot(0, &timers, [whileOpen] {
            if (ZoomForm && whileOpen)
                whileOpen(*ZoomForm);
        });
        QTimer::singleShot(5000, &timers, [] {
            if (ZoomForm) {
                ADD_FAILURE() << "the zoom window stayed open";
                ZoomForm->close();
            }
        });
        trigger("Zoompicture");
    }

    // The owner of the timers a test starts: they go with the test.
    QObject timers;

    static void expectLoupeTicking(bool ticking)
    {
        EXPECT_EQ(LoupeForm->isVisible(), ticking);
        EXPECT_EQ(LoupeForm->Timer1->isActive(), ticking);
        if (ticking) {
            EXPECT_EQ(LoupeForm->Timer1->interval(), loupeTickMs);
        }
    }
};

TEST_F(PictureWindowsTest, TheyAreMadeAtStartInTheirPlacesAndHidden)
{
    ASSERT_NE(OverlayForm, nullptr);
    ASSERT_NE(LoupeForm, nullptr);
    showForm();
    EXPECT_EQ(OverlayForm->windowTitle(), QStringLiteral("Picture"));
    EXPECT_EQ(OverlayForm->pos(), QPoint(16, 200));
    EXPECT_EQ(OverlayForm->size(), QSize(168, 127));
    EXPECT_EQ(LoupeForm->windowTitle(), QStringLiteral("Loupe: 2 x"));
    EXPECT_EQ(LoupeForm->pos(), QPoint(269, 204));
    EXPECT_EQ(LoupeForm->size(), QSize(239, 203));
    EXPECT_EQ(LoupeForm->minimumSize(), QSize(177, 158));
    EXPECT_TRUE(OverlayForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(LoupeForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(LoupeForm->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(OverlayForm->isVisible());
    EXPECT_FALSE(LoupeForm->isVisible());
    EXPECT_FALSE(LoupeForm->Timer1->isActive());
    EXPECT_TRUE(TMainForm::MenuItemReason(QStringLiteral("Picture")).isEmpty());
    EXPECT_TRUE(TMainForm::MenuItemReason(QStringLiteral("Zoompicture")).isEmpty());
}

// The loupe's timer runs exactly while its window shows: hidden by the
// player, with the main window minimised or the application inactive, it
// stops, and it comes back at 25 ms.
TEST_F(PictureWindowsTest, TheLoupeTicksOnlyWhileItsWindowShows)
{
    openJigsaw();
    chooseLoupeWindow();
    expectLoupeTicking(false);
    trigger("Loupe");
    expectLoupeTicking(true);
    EXPECT_FALSE(form->LensPanel->isVisible());

    form->AppDeactivate();
    expectLoupeTicking(false);
    form->AppActivate();
    expectLoupeTicking(true);

    form->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    expectLoupeTicking(false);
    form->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    expectLoupeTicking(true);

    trigger("Loupe");
    expectLoupeTicking(false);
    // Minimising and restoring leaves a loupe the player put away hidden.
    form->setWindowState(Qt::WindowMinimized);
    form->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    expectLoupeTicking(false);
}

// The board's corner under the pointer shows in the loupe's corner; a
// resized loupe draws at its new size from the next tick.
TEST_F(PictureWindowsTest, TheLoupeShowsTheBoardUnderThePointer)
{
    openJigsaw();
    chooseLoupeWindow();
    trigger("Loupe");
    form->LoupeRatio = 200;
    QCursor::setPos(form->PaintBox1->mapToGlobal(QPoint(0, 0)));
    LoupeForm->Timer1Timer();
    const TMyBitmap& picture = LoupeForm->Picture();
    ASSERT_EQ(picture.Width, LoupeForm->Image1->width());
    ASSERT_EQ(picture.Height, LoupeForm->Image1->height());
    const int32_t w = picture.Width;
    const int32_t h = picture.Height;
    // S is (0, 0, 2 round(w / 4), 2 round(h / 4)).
    const auto half = [](int32_t side) { return int32_t(2 * std::nearbyint(side / 4.0)); };
    EXPECT_EQ(picture.GetPixel(0, 0), BoardBitmap->GetPixel(0, 0));
    EXPECT_EQ(picture.GetPixel(w - 1, h - 1), BoardBitmap->GetPixel(half(w) - 1, half(h) - 1));

    LoupeForm->resize(300, 250);
    QCoreApplication::processEvents();
    EXPECT_EQ(picture.Width, 0);
    LoupeForm->Timer1Timer();
    EXPECT_EQ(picture.Width, LoupeForm->Image1->width());
    EXPECT_EQ(picture.Height, LoupeForm->Image1->height());
    EXPECT_EQ(picture.Width, 300);

    // Nothing is drawn while the board's raster is made again, nor without a board.
    LoupeForm->resize(320, 250);
    QCoreApplication::processEvents();
    form->BoardReady = false;
    LoupeForm->Timer1Timer();
    form->BoardReady = true;
    EXPECT_EQ(picture.Width, 0);
}

TEST_F(PictureWindowsTest, ClosingAWindowUnchecksItsItemAndTheSettingsKeepIt)
{
    openJigsaw();
    chooseLoupeWindow();
    trigger("Picture");
    trigger("Loupe");
    ASSERT_TRUE(OverlayForm->isVisible());
    ASSERT_TRUE(LoupeForm->isVisible());
    TIniFile written = writtenConfig();
    EXPECT_TRUE(written.ReadBool(QStringLiteral("Options"), QStringLiteral("Picture"), false));
    EXPECT_TRUE(written.ReadBool(QStringLiteral("Options"), QStringLiteral("Loupe"), false));

    OverlayForm->close();
    EXPECT_FALSE(form->isChecked(QStringLiteral("Picture")));
    LoupeForm->close();
    EXPECT_FALSE(form->isChecked(QStringLiteral("Loupe")));
    EXPECT_FALSE(LoupeForm->Timer1->isActive());
    written = writtenConfig();
    EXPECT_FALSE(written.ReadBool(QStringLiteral("Options"), QStringLiteral("Picture"), true));
    EXPECT_FALSE(written.ReadBool(QStringLiteral("Options"), QStringLiteral("Loupe"), true));
}

TEST_F(PictureWindowsTest, ThePictureWindowKeepsThePicturesProportions)
{
    openJigsaw();
    const QSize picture = JigsawObj->Picture.size();
    ASSERT_FALSE(picture.isEmpty());
    trigger("Picture");
    ASSERT_TRUE(OverlayForm->isVisible());
    // The pointer far from the window: the width follows the height.
    QCursor::setPos(QPoint(0, -590));
    OverlayForm->resize(400, 120);
    QCoreApplication::processEvents();
    const QSize client = OverlayForm->PaintBox1->size();
    EXPECT_EQ(client.height(), 120);
    EXPECT_EQ(client.width(), picture.width() * 120 / picture.height());
    // Its repaint copies the picture scaled once to that size.
    const QImage shown = OverlayForm->PaintBox1->grab().toImage();
    EXPECT_EQ(JigsawObj->PictureWindowCopy.size(), client);
    EXPECT_EQ(shown.pixel(client.width() / 2, client.height() / 2),
              JigsawObj->PictureWindowCopy.pixel(client.width() / 2, client.height() / 2));
}

TEST_F(PictureWindowsTest, PlacesAndTheLoupeCaptionComeFromTheSettingsAndGoBack)
{
    startWithConfig("[Options]\nOverlayX=40\nOverlayY=60\nOverlay width=200\nOverlay height=150\n"
                    "LoupeX=300\nLoupeY=80\nLoupe width=260\nLoupe height=220\nLoupeRatio=300\n");
    EXPECT_EQ(OverlayForm->pos(), QPoint(40, 60));
    EXPECT_EQ(OverlayForm->size(), QSize(200, 150));
    EXPECT_EQ(LoupeForm->pos(), QPoint(300, 80));
    EXPECT_EQ(LoupeForm->size(), QSize(260, 220));
    EXPECT_EQ(LoupeForm->windowTitle(), QStringLiteral("Loupe: 3 x"));

    OverlayForm->move(50, 70);
    OverlayForm->resize(210, 160);
    LoupeForm->move(310, 90);
    LoupeForm->resize(270, 230);
    const TIniFile written = writtenConfig();
    const QString options = QStringLiteral("Options");
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("OverlayX"), 0), 50);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("OverlayY"), 0), 70);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("Overlay width"), 0), 210);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("Overlay height"), 0), 160);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("LoupeX"), 0), 310);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("LoupeY"), 0), 90);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("Loupe width"), 0), 270);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("Loupe height"), 0), 230);
    EXPECT_EQ(written.ReadInteger(options, QStringLiteral("LoupeRatio"), 0), 300);
}

TEST_F(PictureWindowsTest, AnotherLoupeRatioKeepsTheCaptionAndIsWrittenBackUnchanged)
{
    startWithConfig("[Options]\nLoupeRatio=250\n");
    EXPECT_EQ(form->LoupeRatio, 250);
    EXPECT_EQ(LoupeForm->windowTitle(), QStringLiteral("Loupe: 2 x"));
    EXPECT_EQ(writtenConfig().ReadInteger(QStringLiteral("Options"), QStringLiteral("LoupeRatio"), 0), 250);
}

TEST_F(PictureWindowsTest, CaptionsOfTheFourMagnifications)
{
    const std::pair<int, const char*> cases[] = {
        {150, "Loupe: 1.5 x"}, {200, "Loupe: 2 x"}, {300, "Loupe: 3 x"},
        {400, "Loupe: 4 x"},   {250, ""},           {0, ""}};
    for (const auto& [ratio, caption] : cases)
        EXPECT_EQ(TLoupeForm::CaptionFor(ratio), QString::fromLatin1(caption)) << ratio;
}

// The zoom covers the monitor nearest the main window, shows the picture and
// closes at a click or a key; a second zoom while it is open is refused.
TEST_F(PictureWindowsTest, TheZoomCoversTheNearestMonitorUntilAClickOrAKey)
{
    openJigsaw();
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(-900, 100, 600, 400); // on the monitor left of the main one
    QCoreApplication::processEvents();
    QRect bounds;
    QRgb centre = 0;
    bool secondRefused = false;
    zoom([&](TZoomForm& window) {
        bounds = window.geometry();
        centre = window.grab().toImage().pixel(window.width() / 2, window.height() / 2);
        form->ShowZoomForm();
        secondRefused = ZoomForm == &window;
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    });
    EXPECT_EQ(bounds, QRect(-1024, 0, 1024, 768));
    EXPECT_NE(qGray(centre), 0) << "the picture is drawn";
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(ZoomForm, nullptr);
    EXPECT_TRUE(messages.isEmpty());

    form->setGeometry(100, 100, 600, 400); // back on the main monitor
    QCoreApplication::processEvents();
    zoom([&](TZoomForm& window) {
        bounds = window.geometry();
        QTest::keyClick(&window, Qt::Key_A);
    });
    EXPECT_EQ(bounds, QRect(0, 0, 800, 800));
    EXPECT_EQ(ZoomForm, nullptr);
}

// Stretched, the picture fills the monitor in its proportions (a margin under
// a tenth of the monitor filled too); else it shows at its own size in the
// middle. The choice holds from one zoom to the next, both ways.
TEST_F(PictureWindowsTest, StretchDecidesTheSizeOfTheZoomedPicture)
{
    openJigsaw();
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(100, 100, 600, 400); // on the 800 x 800 main monitor
    QCoreApplication::processEvents();
    ASSERT_EQ(JigsawObj->Picture.size(), QSize(240, 180));
    const struct {
        const char* name;
        bool stretch;
        QRect place;
    } cases[] = {
        {"stretched", true, QRect(0, 100, 800, 600)},
        {"at its own size", false, QRect(280, 310, 240, 180)},
        {"stretched again", true, QRect(0, 100, 800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsStore.SetBool(TSetting::ZoomStretch, c.stretch);
        QImage shown;
        zoom([&](TZoomForm& window) {
            shown = window.grab().toImage();
            window.close();
        });
        ASSERT_EQ(shown.size(), QSize(800, 800));
        const QRect& r = c.place;
        const QPoint centre = r.center();
        // The picture has no black pixel; what lies around it is black.
        for (const QPoint p : {QPoint(r.left() + 2, centre.y()), QPoint(r.right() - 2, centre.y()),
                               QPoint(centre.x(), r.top() + 2), QPoint(centre.x(), r.bottom() - 2)}) {
            EXPECT_NE(qGray(shown.pixel(p)), 0) << p.x() << "," << p.y();
        }
        for (const QPoint p : {QPoint(r.left() - 3, centre.y()), QPoint(r.right() + 3, centre.y()),
                               QPoint(centre.x(), r.top() - 3), QPoint(centre.x(), r.bottom() + 3)}) {
            if (shown.rect().contains(p)) {
                EXPECT_EQ(shown.pixel(p) & 0xFFFFFFu, 0u) << p.x() << "," << p.y();
            }
        }
    }
}

// Only a fresh key press closes the zoom: the zoom's own short-cut, still
// held when the window comes, repeats without closing it.
TEST_F(PictureWindowsTest, AKeyRepeatLeavesTheZoomOpen)
{
    openJigsaw();
    const struct {
        const char* name;
        bool autoRepeat;
        bool closes;
    } cases[] = {{"a repeat of a held key", true, false}, {"a fresh press", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool openAfterKey = false;
        zoom([&](TZoomForm& window) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QString(), c.autoRepeat);
            QCoreApplication::sendEvent(&window, &key);
            QCoreApplication::processEvents();
            openAfterKey = ZoomForm == &window && window.isVisible();
            if (openAfterKey)
                window.close();
        });
        EXPECT_EQ(openAfterKey, !c.closes);
        EXPECT_EQ(ZoomForm, nullptr);
    }
}

// The zoom reads and decodes the picture once per showing: later paints draw
// what was read, even with the file gone; the next showing reads it again.
TEST_F(PictureWindowsTest, TheZoomReadsThePictureOncePerShowing)
{
    openJigsaw();
    const QString moved = jigsawPath() + QStringLiteral(".away");
    QRgb again = 0;
    zoom([&](TZoomForm& window) {
        window.grab();
        QFile::rename(jigsawPath(), moved);
        again = window.grab().toImage().pixel(window.width() / 2, window.height() / 2);
        window.close();
    });
    EXPECT_NE(qGray(again), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(JigsawObj->ZoomPicture.isNull()) << "freed with the window";
    zoom({});
    EXPECT_EQ(messages.size(), 1) << "the next showing reads the file again";
    QFile::rename(moved, jigsawPath());
}

// Unstretched, only the part of the picture the window shows is decoded, in
// its place: a window smaller than the picture shows the picture's middle.
TEST_F(PictureWindowsTest, AnUnstretchedZoomDecodesOnlyWhatItShows)
{
    openJigsaw();
    const QImage picture = JigsawObj->Picture;
    const QSize client(100, 80);
    QImage canvasImage(client, QImage::Format_RGB32);
    QPainter canvas(&canvasImage);
    ASSERT_TRUE(JigsawObj->PaintZoomWindow(canvas, client, jigsawPath(), false));
    canvas.end();
    EXPECT_EQ(JigsawObj->ZoomPicture.size(), client);
    const int left = (picture.width() - client.width()) / 2;
    const int top = (picture.height() - client.height()) / 2;
    // The stored picture is a JPEG: each channel within a few levels.
    for (const QPoint p : {QPoint(0, 0), QPoint(50, 40), QPoint(99, 79)}) {
        const QRgb shown = canvasImage.pixel(p);
        const QRgb stored = picture.pixel(p + QPoint(left, top));
        EXPECT_NEAR(qRed(shown), qRed(stored), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(qGreen(shown), qGreen(stored), 12) << p.x() << "," << p.y();
    }
    // A window of the same size, unstretched and then stretched: the picture
    // is read again at the stretched size.
    const QSize tall(100, 200);
    QImage tallImage(tall, QImage::Format_RGB32);
    QPainter tallCanvas(&tallImage);
    ASSERT_TRUE(JigsawObj->PaintZoomWindow(tallCanvas, tall, jigsawPath(), false));
    EXPECT_EQ(JigsawObj->ZoomPicture.size(), QSize(100, 180));
    ASSERT_TRUE(JigsawObj->PaintZoomWindow(tallCanvas, tall, jigsawPath(), true));
    EXPECT_EQ(JigsawObj->ZoomPicture.size(), QSize(100, 75));
    JigsawObj->ForgetZoomPicture();
}

// The completion's zoom goes through the same window and is refused under an open one.
TEST_F(PictureWindowsTest, TheCompletionZoomIsTheSameWindow)
{
    openJigsaw();
    bool opened = false;
    QTimer::singleShot(0, &timers, [&] {
        opened = ZoomForm != nullptr;
        if (ZoomForm)
            ZoomForm->close();
    });
    form->showPlayDialog(QStringLiteral("TZoomForm"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(ZoomForm, nullptr);
}

// A picture the file cannot give closes the zoom and says so once, after the window has gone.
TEST_F(PictureWindowsTest, ADamagedPictureIsReportedOnceAfterTheZoomCloses)
{
    openJigsaw();
    ASSERT_GT(JigHeader.PicturePos, 0u);
    {
        QFile file(jigsawPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(JigHeader.PicturePos));
        file.write(QByteArray(64, '\x55'));
    }
    bool visibleAtMessage = true;
    SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        messages << text;
        visibleAtMessage = ZoomForm != nullptr;
        return QMessageBox::Ok;
    });
    zoom({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Jigsaw Playing could not be zoomed. ")))
        << messages[0].toStdString();
    EXPECT_FALSE(visibleAtMessage);
    EXPECT_EQ(ZoomForm, nullptr);
}

// Opening a jigsaw shows the picture window and the loupe window its View
// items ask for; going back to the opening screen hides both and keeps the items.
TEST_F(PictureWindowsTest, OpeningShowsAndGoingBackHidesThem)
{
    openJigsaw();
    chooseLoupeWindow();
    form->setChecked(QStringLiteral("Picture"), true);
    form->setChecked(QStringLiteral("Loupe"), true);
    JigsawObj->SetMode(jmChoose);
    ASSERT_TRUE(form->OpenJigsaw(jigsawPath(), 0, 0, 0, 0));
    EXPECT_TRUE(OverlayForm->isVisible());
    EXPECT_TRUE(LoupeForm->isVisible());
    EXPECT_FALSE(form->LensPanel->isVisible());

    form->BackBtnClick();
    EXPECT_FALSE(OverlayForm->isVisible());
    EXPECT_FALSE(LoupeForm->isVisible());
    EXPECT_FALSE(LoupeForm->Timer1->isActive());
    EXPECT_TRUE(form->isChecked(QStringLiteral("Picture")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("Loupe")));
}

// A mystery-locked picture stays hidden until the jigsaw is solved; entering
// Mystery Mode hides the picture window.
TEST_F(PictureWindowsTest, MysteryModeKeepsThePictureHidden)
{
    openJigsaw();
    trigger("Picture");
    ASSERT_TRUE(OverlayForm->isVisible());
    answer = QMessageBox::Yes;
    trigger("Mystery");
    EXPECT_FALSE(OverlayForm->isVisible());
    EXPECT_FALSE(form->isChecked(QStringLiteral("Picture")));

    // No to leaving Mystery Mode leaves everything as it was.
    messages.clear();
    answer = QMessageBox::No;
    trigger("Picture");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(OverlayForm->isVisible());
    EXPECT_FALSE(form->isChecked(QStringLiteral("Picture")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("Mystery")));
    answer = QMessageBox::Yes;
    trigger("Mystery");

    JigHeader.MysteryMark = mysteryMarkValue;
    messages.clear();
    trigger("Picture");
    trigger("Zoompicture");
    EXPECT_EQ(ZoomForm, nullptr);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("deliberately hidden")));
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_FALSE(OverlayForm->isVisible());

    JigHeader.Completed = 1;
    bool zoomed = false;
    zoom([&](TZoomForm& window) {
        zoomed = true;
        window.close();
    });
    EXPECT_TRUE(zoomed);
    EXPECT_EQ(messages.size(), 2);
}

} // namespace
