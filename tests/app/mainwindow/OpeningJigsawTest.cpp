// Opening jigsaws of the library one after another: the board colour each
// one takes, the picture window fitted to each picture, and the floating
// windows around the board when the main window is minimised and restored.
#include "MainFormFixture.h"
#include "common/TestEnvironment.h"

#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/SolveDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "core/Config.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

using S = TSetting;

// Fixture for the library's two test jigsaws. "Wide" is 200×100 and red, and "Tall" is 100×200 and
// blue. Each is saved while the board has its own colour. The fixture then leaves the window on
// the opening screen, with lastColour on the board.
class OpeningJigsaw : public MainFormTest {
protected:
    // The board colours the two jigsaws were saved with, and the board
    // colour in use before either is opened.
    static constexpr uint32_t wideColour = 0x00204060;
    // Each of the three colours differs from the others, so a test can tell whether the board
    // colour came from the opened jigsaw or stayed as it was.
    static constexpr uint32_t tallColour = 0x00604020;
    static constexpr uint32_t lastColour = 0x00A0A0A0;

    // These copies are taken when the fixture is built, before SetUp changes any global. TearDown
    // writes them back, so later tests start from the same JigConfig and OptionsStore.
    const TJigConfig savedConfig = JigConfig;
    const TOptionsStore savedOptions = OptionsStore;
    QString library;

    void SetUp() override
    {
        // The returned folder is the prefix of every saved file name, as in library + name +
        // ".jsm".
        library = showWithEmptyLibrary();
        // Timer1 is stopped so nothing it drives fires while the tests process events.
        form->Timer1->stop();
        // Tips are off, so opening a jigsaw shows no tip window. The floating-window test turns
        // them on again only where a case needs it.
        OptionsStore.SetBool(S::TipDisplay, false);
        // Each call sets BackColor before saving, so the two files carry different board colours.
        ASSERT_TRUE(makeJigsaw("Wide", QSize(200, 100), Qt::red, wideColour));
        ASSERT_TRUE(makeJigsaw("Tall", QSize(100, 200), Qt::blue, tallColour));
        // The jigsaw object goes back to choose mode before the reload, so the opening screen
        // lists both new files.
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
        ReloadLibrary(true);
        // This colour is set only after both saves, so the board starts on a colour neither jigsaw
        // carries.
        JigConfig.BackColor = lastColour;
    }

    void TearDown() override
    {
        // The form is destroyed first, so it is torn down while the test's settings are still in
        // place. Only then are the globals restored.
        form.reset();
        JigConfig = savedConfig;
        OptionsStore = savedOptions;
    }

    // A 12-piece jigsaw of a plain picture, saved while the board had the given colour.
    bool makeJigsaw(const char* title, QSize size, Qt::GlobalColor colour, uint32_t boardColour)
    {
        // Set before saving, so this is the colour the new jigsaw is saved with.
        JigConfig.BackColor = boardColour;
        TJigsaw& jigsaw = *JigsawObj;
        jigsaw.SetMode(jmCreate);
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        jigsaw.Picture = picture;
        // RandSeed is fixed before the header is made, so every run starts from the same seed.
        RandSeed = 4711;
        jigsaw.NewHeader(12, 5, 0, 2);
        // The count GridForCount returns for this picture's width and height replaces the 12 given
        // to NewHeader.
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, size.width(), size.height());
        const QString name = QString::fromLatin1(title);
        // True only when SaveNewJigsawCommand reports success, which each caller asserts.
        return bool(SaveNewJigsawCommand(jigsaw, library + name + QStringLiteral(".jsm"), name, QString(),
                                         QString()));
    }

    // Opens a library jigsaw as a double click does, from the opening screen.
    void open(const char* title)
    {
        // Back is pressed first if a game is in play, so the open always starts from the opening
        // screen, as a double click there would.
        if (JigsawObj->IsPlaying())
            form->BackBtnClick();
        TJigNode* node =
            JigFolders->Root()->FindNodeByFileName(QString::fromLatin1(title) + QStringLiteral(".jsm"));
        ASSERT_NE(node, nullptr);
        JigFolders->SelectNode(JigFolders->Root(), node, true);
        form->OpenSelected(false);
        // Lets the windows shown by the opening settle before the caller checks them.
        QCoreApplication::processEvents();
        ASSERT_TRUE(JigsawObj->IsPlaying());
    }
};

// The colour that "Changes with jigsaw" and "How color changes" choose.
TEST_F(OpeningJigsaw, EachOpenedJigsawTakesTheBoardColourThePreferencesChoose)
{
    // Last means the colour is unchanged. Saved means the colour stored in the file. Matching and
    // Contrasting are what ContrastColor gives for false and true.
    enum class TWant { Last, Saved, Matching, Contrasting };
    const struct {
        const char* name;
        bool followJigsaw;
        int method;
        TWant want;
    } cases[] = {
        {"the colour stays", false, 2, TWant::Last},
        {"saved jigsaw colour", true, 0, TWant::Saved},
        {"auto matching", true, 1, TWant::Matching},
        {"auto contrasting", true, 2, TWant::Contrasting},
    };
    // Both jigsaws go through every case. Tall follows Wide, so a colour carried over from the
    // previous jigsaw would show up as a failure.
    for (const char* title : {"Wide", "Tall"})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << title << ", " << c.name);
            OptionsStore.SetBool(S::BKGJigsaw, c.followJigsaw);
            OptionsStore.SetInt(S::BKGMethod, c.method);
            // Every case returns to the opening screen and resets the board to lastColour, so it
            // starts from the same state.
            if (JigsawObj->IsPlaying())
                form->BackBtnClick();
            JigConfig.BackColor = lastColour;
            ASSERT_NO_FATAL_FAILURE(open(title));
            const uint32_t saved = QLatin1String(title) == QLatin1String("Wide") ? wideColour : tallColour;
            // Matching and contrasting colours are asked of the opened jigsaw itself. The test
            // checks which method was applied, not the colour formula.
            const uint32_t want = c.want == TWant::Last       ? lastColour
                                  : c.want == TWant::Saved    ? saved
                                  : c.want == TWant::Matching ? JigsawObj->ContrastColor(false)
                                                              : JigsawObj->ContrastColor(true);
            // Guards against a row passing by chance because its expected colour equals the colour
            // that was already there.
            if (c.want != TWant::Last) {
                EXPECT_NE(want, lastColour) << "a row that shows a change";
            }
            EXPECT_EQ(JigConfig.BackColor, want);
        }
}

// A saved game opens on the colour its jigsaw was left with.
TEST_F(OpeningJigsaw, AResumedGameTakesItsSavedColour)
{
    // Differs from wideColour and from lastColour, so only the saved game can bring it back.
    constexpr uint32_t leftWith = 0x00305070;
    OptionsStore.SetBool(S::BKGJigsaw, true);
    OptionsStore.SetInt(S::BKGMethod, 0);
    ASSERT_NO_FATAL_FAILURE(open("Wide"));
    // Changing the colour and marking the game modified makes Back save a game for this jigsaw.
    // The next open of "Wide" then resumes it.
    JigConfig.BackColor = leftWith;
    JigsawObj->Modified = true;
    form->BackBtnClick();
    // The board is reset, so the check below cannot pass on the colour just set.
    JigConfig.BackColor = lastColour;
    ASSERT_NO_FATAL_FAILURE(open("Wide"));
    // Shows that the saved game was opened rather than the jigsaw file.
    ASSERT_TRUE(form->Resumed);
    EXPECT_EQ(JigConfig.BackColor, leftWith);
}

// With the picture window shown, each jigsaw opened shows its own picture,
// the window as wide as before and as high as the picture's proportions ask.
TEST_F(OpeningJigsaw, ThePictureWindowShowsEachOpenedPictureUnsqueezed)
{
    // The picture window is shown before any jigsaw opens. The width it has then is the reference
    // every case keeps.
    form->setChecked(QStringLiteral("Picture"), true);
    ASSERT_TRUE(OverlayForm);
    const int width = OverlayForm->width();
    const struct {
        const char* title;
        QColor colour;
        // For Wide, 200×100 gives a height of 1 per width of 2; for Tall, 100×200 gives 4. A
        // second Wide checks that the window shrinks back after the tall picture.
        int heightPerWidth2; // the picture's height for a width of 2
    } cases[] = {{"Wide", Qt::red, 1}, {"Tall", Qt::blue, 4}, {"Wide", Qt::red, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NO_FATAL_FAILURE(open(c.title));
        ASSERT_TRUE(OverlayForm->isVisible());
        EXPECT_EQ(OverlayForm->width(), width);
        const QImage& picture = JigsawObj->Picture;
        // Uses integer division. For example, with a width of 300 and the Tall picture, the height
        // is 200*300/100 = 600.
        EXPECT_EQ(OverlayForm->height(), picture.height() * width / picture.width());
        // The tolerance of 4 absorbs the rounding of the height above, which is doubled here.
        EXPECT_NEAR(OverlayForm->height() * 2, width * c.heightPerWidth2, 4);
        // The rendered window's centre pixel must be close to the picture's fill colour. A margin
        // of 16 allows for scaling.
        const QImage shown = OverlayForm->grab().toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_NEAR(centre.red(), c.colour.red(), 16);
        EXPECT_NEAR(centre.blue(), c.colour.blue(), 16);
    }
}

// Minimising hides the six floating windows; restoring brings back each
// one only when the game's state calls for it, without setting it up again.
TEST_F(OpeningJigsaw, RestoringBringsBackTheFloatingWindowsTheGameCallsFor)
{
    // A plain picture file on disk that CreateJigsaw can make a jigsaw of in the make-a-jigsaw
    // case.
    const QString picture = TestEnvironment::dataFolder() + QStringLiteral("/Meadow.png");
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    // Fires a named menu action as a user would.
    const auto trigger = [this](const char* item) { form->Action(QString::fromLatin1(item))->trigger(); };
    const struct {
        const char* name;
        QWidget* window;
        std::function<void()> arrange; // the game's state, the window shown or put away
        // Whether restoring the main window must show this window again.
        bool back;
    } cases[] = {
        {"chooser on the opening screen", ChooseDlg,
         [&] {
             // The chooser is asked for in both chooser cases. Only the screen differs, and in
             // play it must stay hidden.
             form->ChooseWanted = true;
             ChooseDlg->show();
         },
         true},
        {"chooser in play", ChooseDlg,
         [&] {
             open("Wide");
             form->ChooseWanted = true;
             ChooseDlg->show();
         },
         false},
        {"make-a-jigsaw window while making one", GenerateDlg,
         [&] { form->CreateJigsaw(picture, QStringLiteral("Meadow")); }, true},
        {"make-a-jigsaw window in play", GenerateDlg,
         [&] {
             open("Wide");
             GenerateDlg->show();
         },
         false},
        {"loupe window switched on", LoupeForm,
         [&] {
             // MagLens is cleared in both loupe cases, so they differ only in whether the loupe is
             // closed afterwards.
             OptionsStore.SetBool(S::MagLens, false);
             open("Wide");
             trigger("Loupe");
         },
         true},
        {"loupe window put away", LoupeForm,
         [&] {
             OptionsStore.SetBool(S::MagLens, false);
             open("Wide");
             trigger("Loupe");
             LoupeForm->close();
         },
         false},
        {"picture window switched on", OverlayForm,
         [&] {
             form->setChecked(QStringLiteral("Picture"), true);
             open("Wide");
         },
         true},
        {"picture window put away", OverlayForm,
         [&] {
             form->setChecked(QStringLiteral("Picture"), true);
             open("Wide");
             OverlayForm->close();
         },
         false},
        {"solve gauge of a demonstration", SolveDlg,
         [&] {
             open("Wide");
             // A running demonstration, not the visible gauge alone, decides whether the gauge
             // returns, as the next case shows.
             form->DemoRunning = true;
             SolveDlg->show();
         },
         true},
        {"solve gauge with nothing solving", SolveDlg,
         [&] {
             open("Wide");
             SolveDlg->show();
         },
         false},
        {"tips with a jigsaw", TipDlg,
         [&] {
             // With TipDisplay on, opening the jigsaw shows the tips itself. In the next case,
             // MoreTips opens them while tips are off, and they must not come back.
             OptionsStore.SetBool(S::TipDisplay, true);
             open("Wide");
         },
         true},
        {"tips asked for with tips off", TipDlg,
         [&] {
             OptionsStore.SetBool(S::TipDisplay, false);
             open("Wide");
             trigger("MoreTips");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        // Every case must begin on the opening screen. The cleanup at the end of the loop brings
        // the form back there.
        ASSERT_TRUE(JigsawObj->IsChoosing());
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        QCoreApplication::processEvents();
        // Read before minimising, so the restore can be checked to show the same tip without
        // advancing TipNumber.
        const QString tip = TipDlg->TipLabel()->text();
        const int tipNumber = OptionsStore.Int(S::TipNumber);
        // A seed the clock would not give: setting the window up again draws a new one.
        constexpr uint32_t madeSeed = 0x5EED;
        // Written after arrange, so only setting the window up again during the restore could
        // change it.
        GenerateDlg->Seed = madeSeed;

        // Events are processed after the minimise, so the floating windows have reacted before the
        // check.
        form->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.window->isVisible()) << "hidden with the main window";
        form->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.window->isVisible(), c.back);
        if (c.window == TipDlg && c.back) {
            EXPECT_EQ(TipDlg->TipLabel()->text(), tip) << "the same tip, not a new one";
            EXPECT_EQ(OptionsStore.Int(S::TipNumber), tipNumber);
            // MoreTips stays disabled while the tip window is open.
            EXPECT_FALSE(form->isEnabled(QStringLiteral("MoreTips"))) << "the tip window is open";
        }
        if (c.window == GenerateDlg && c.back) {
            EXPECT_EQ(GenerateDlg->Seed, madeSeed) << "the jigsaw being made was cut again";
        }

        // Back to the opening screen with every window put away.
        form->DemoRunning = false;
        // These flags and toggles are reset, so the next case starts with nothing asked for.
        form->ChooseWanted = false;
        form->setChecked(QStringLiteral("Picture"), false);
        form->setChecked(QStringLiteral("Loupe"), false);
        // A jigsaw being made is left by closing its window. One in play is left through Back.
        if (JigsawObj->IsCreating())
            GenerateDlg->close();
        if (JigsawObj->IsPlaying())
            form->BackBtnClick();
        // Any window still showing is closed, so the next case's visibility checks start from
        // hidden.
        for (QWidget* window : {static_cast<QWidget*>(ChooseDlg), static_cast<QWidget*>(GenerateDlg),
                                static_cast<QWidget*>(LoupeForm), static_cast<QWidget*>(OverlayForm),
                                static_cast<QWidget*>(SolveDlg), static_cast<QWidget*>(TipDlg)})
            if (window->isVisible())
                window->close();
        QCoreApplication::processEvents();
    }
}

} // namespace
