// The play options for the next jigsaw: the chooser window, the Choose
// pop-up's "Custom..." items, the custom piece count and the custom picture
// size, in the real main window.
#include "MainFormFixture.h"

#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/CustomDlg.h"
#include "app/dialogs/CustomScaleDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/ModalRun.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

using S = TSetting;

// Fixture for the tests below: the real main window shown over an empty library. The destructor
// hands SetModalRunner an empty function, so a runner installed by a test, which captures this
// fixture and its counter, is not what the next modal dialog meets.
class ChooseOptions : public MainFormTest {
protected:
    ChooseOptions() { showWithEmptyLibrary(); }
    ~ChooseOptions() override { SetModalRunner({}); }

    // Every modal dialog is answered by `answer`; the dialogs opened are counted.
    void answerDialogs(std::function<int(QDialog&)> answer)
    {
        // Each dialog the game runs modally is counted, shown so the answer can click its widgets,
        // handed to the answer while visible, then hidden; the answer's return value is the
        // dialog's result.
        SetModalRunner([this, answer](QDialog& dialog) {
            ++dialogsOpened;
            dialog.show();
            const int result = answer(dialog);
            dialog.hide();
            return result;
        });
    }
    // The custom-count dialog answered with a typed text, then OK.
    void typeCustomCount(const QString& text)
    {
        // The cast takes for granted that the dialog run is a TCustomDlg. The result is whatever
        // OKBtnClick left on the dialog, so an OK the dialog refuses still shows here.
        answerDialogs([text](QDialog& dialog) {
            auto& custom = static_cast<TCustomDlg&>(dialog);
            custom.CustomEdit()->setText(text);
            custom.OKBtnClick();
            return custom.result();
        });
    }
    // Answers without touching the dialog, as a Cancel would, so a test can tell whether a dialog
    // was opened at all by reading dialogsOpened.
    void cancelDialogs()
    {
        answerDialogs([](QDialog&) { return int(QDialog::Rejected); });
    }
    // The Choose menu's tag for a submenu, compared below with the index of the list item picked.
    int tag(const char* submenu) const { return form->tag(QString::fromLatin1(submenu)); }

    // Raised once per dialog the runner receives, from zero each test.
    int dialogsOpened = 0;
};

// Each round answers the custom-count dialog with a text, then picks "Custom..." as the list
// would. Worked cases: "70000" and "99999" are stored as 65535, "abc" and "" as 0, "120" as 120.
// Each time the item is relabelled, e.g. "Custom (65535 pieces)...".
TEST_F(ChooseOptions, TheCustomCountIsCappedAndAnythingButDigitsCountsAsNone)
{
    ASSERT_TRUE(ChooseDlg);
    ChooseDlg->show();
    const struct {
        const char* typed;
        int count;
    } cases[] = {{"70000", 65535}, {"99999", 65535}, {"abc", 0}, {"", 0}, {"120", 120}};
    for (const auto& c : cases) {
        typeCustomCount(QString::fromLatin1(c.typed));
        ChooseDlg->NumComboChange(TChooseDlg::CustomItem);
        EXPECT_EQ(OptionsStore.Int(S::CustomNumber), c.count) << c.typed;
        EXPECT_EQ(tag("PrefDifficulty"), TChooseDlg::CustomItem) << c.typed;
        EXPECT_EQ(ChooseDlg->NumCombo()->itemText(TChooseDlg::CustomItem),
                  QStringLiteral("Custom (%1 pieces)...").arg(c.count))
            << c.typed;
    }
}

// Here the text is typed key by key, unlike the test above, which sets it directly. "123456" stops
// at five characters, "12345", and "4a-b7" keeps only its digits, "47".
TEST_F(ChooseOptions, TheCustomCountTakesFiveDigitsAtMost)
{
    TCustomDlg dialog(form.get());
    dialog.show();
    dialog.CustomEdit()->clear();
    QTest::keyClicks(dialog.CustomEdit(), QStringLiteral("123456"));
    EXPECT_EQ(dialog.CustomEdit()->text(), QStringLiteral("12345"));
    dialog.CustomEdit()->clear();
    QTest::keyClicks(dialog.CustomEdit(), QStringLiteral("4a-b7"));
    EXPECT_EQ(dialog.CustomEdit()->text(), QStringLiteral("47"));
}

// Cancel leaves neither the custom item nor its count. Both paths, the list and the pop-up item,
// open the dialog, hence two dialogs counted, and the written Config.ini holds 0.
TEST_F(ChooseOptions, ACancelledCustomCountPutsTheJigsawsOwnSettingBack)
{
    ChooseDlg->show();
    cancelDialogs();
    ChooseDlg->NumComboChange(TChooseDlg::CustomItem);
    EXPECT_EQ(ChooseDlg->NumCombo()->currentIndex(), 0);
    EXPECT_EQ(ChooseDlg->NumCombo()->currentText(), QStringLiteral("Use jigsaw setting"));
    EXPECT_EQ(tag("PrefDifficulty"), 0);
    // The same from the Choose pop-up.
    form->PrefItemClick(form->Action(QStringLiteral("DifficultyCustomItem")));
    EXPECT_EQ(tag("PrefDifficulty"), 0);
    EXPECT_EQ(dialogsOpened, 2);
    ASSERT_TRUE(form->WriteConfig());
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    EXPECT_EQ(written.ReadInteger("Options", "Open Difficulty", -1), 0);
}

// With every tag already on a custom or late item and a cancelling runner installed, showing the
// chooser only reflects the tags: no dialog opens, which a custom item would do if picking and
// showing were the same path.
TEST_F(ChooseOptions, ShowingTheChooserOpensNoDialog)
{
    form->setTag(QStringLiteral("PrefDifficulty"), TChooseDlg::CustomItem);
    form->setTag(QStringLiteral("PrefScale"), TChooseDlg::CustomItem);
    form->setTag(QStringLiteral("PrefStyle"), 4);
    form->setTag(QStringLiteral("PrefFun"), 4);
    cancelDialogs();
    ChooseDlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogsOpened, 0);
    EXPECT_TRUE(form->ChooseWanted);
    EXPECT_EQ(ChooseDlg->NumCombo()->currentIndex(), TChooseDlg::CustomItem);
    EXPECT_EQ(ChooseDlg->SizeCombo()->currentIndex(), TChooseDlg::CustomItem);
    EXPECT_EQ(ChooseDlg->StyleCombo()->currentText(), QStringLiteral("Stars"));
    EXPECT_EQ(ChooseDlg->FunCombo()->currentText(), QStringLiteral("Dense"));
    EXPECT_EQ(ChooseDlg->NumCombo()->itemText(1), QStringLiteral("Easy (35 pieces)"));
    ChooseDlg->close();
    EXPECT_FALSE(form->ChooseWanted);
}

// setCurrentIndex does not emit activated in Qt, so the test emits it to stand for the player's
// pick. The cancelling runner is installed only to count, and none of these picks opens a dialog.
TEST_F(ChooseOptions, PicksInTheListsGoToTheChooseMenusTags)
{
    ChooseDlg->show();
    cancelDialogs();
    for (const auto& [combo, submenu, index] : {std::tuple{ChooseDlg->NumCombo(), "PrefDifficulty", 3},
                                                std::tuple{ChooseDlg->StyleCombo(), "PrefStyle", 4},
                                                std::tuple{ChooseDlg->FunCombo(), "PrefFun", 4},
                                                std::tuple{ChooseDlg->SizeCombo(), "PrefScale", 3}}) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        EXPECT_EQ(tag(submenu), index) << submenu;
    }
    EXPECT_EQ(dialogsOpened, 0);
    // Typing into a list drops it down.
    QTest::keyClick(ChooseDlg->FunCombo(), Qt::Key_A);
    EXPECT_TRUE(ChooseDlg->FunCombo()->view()->isVisible());
    ChooseDlg->FunCombo()->hidePopup();
}

// With Yes answered, the menu command asks once (one message) and ticks the box. Each click on the
// box runs the same command and asks again. After a No, the box is put back unticked even though
// the click had toggled it.
TEST_F(ChooseOptions, MysteryModeFromTheMenuMovesTheBoxAndRunsOnce)
{
    ChooseDlg->show();
    answer = QMessageBox::Yes;
    form->Action(QStringLiteral("Mystery"))->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(ChooseDlg->MysteryChk()->isChecked());
    // The player's click on the box runs the command once more, and it asks.
    ChooseDlg->MysteryChk()->click();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_FALSE(form->isChecked(QStringLiteral("Mystery")));
    EXPECT_FALSE(ChooseDlg->MysteryChk()->isChecked());
    // Answered No, the box shows the switch as it stayed.
    answer = QMessageBox::No;
    ChooseDlg->MysteryChk()->click();
    EXPECT_EQ(messages.size(), 3);
    EXPECT_FALSE(form->isChecked(QStringLiteral("Mystery")));
    EXPECT_FALSE(ChooseDlg->MysteryChk()->isChecked());
}

// Each style's item is painted onto a black image, and pixels unlike the background are counted
// inside the glyph square. That square is as wide as the item is high and ends 4 px before the
// right edge: for a height H it spans x from 196 - H to 195 - 0.
TEST_F(ChooseOptions, OnlyThePieceStylesHaveAPictureInTheStyleList)
{
    const QRect item(0, 0, 200, TChooseDlg::ItemHeightPixels);
    const QRect glyphSquare(item.width() - 4 - item.height(), 0, item.height(), item.height());
    const auto glyphPixels = [&](int index) {
        QImage image(item.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter canvas(&image);
            ChooseDlg->StyleComboDrawItem(canvas, index, item, false);
        }
        // The bottom-right pixel lies in the 4 px margin right of the square, so it gives the
        // item's own background, not the glyph's.
        const QRgb background = image.pixel(item.width() - 1, item.height() - 1);
        int count = 0;
        for (int y = glyphSquare.top(); y <= glyphSquare.bottom(); ++y)
            for (int x = glyphSquare.left(); x <= glyphSquare.right(); ++x)
                count += image.pixel(x, y) != background;
        return count;
    };
    EXPECT_EQ(glyphPixels(0), 0);
    EXPECT_EQ(glyphPixels(7), 0);
    for (int style = 1; style <= 6; ++style)
        EXPECT_GT(glyphPixels(style), 20) << style;
}

// The closed combo is grabbed per index and compared pixel by pixel with its look at index 0. The
// glyph square is placed as in the open list, but at the right end of the edit field the style
// reports.
TEST_F(ChooseOptions, TheClosedStyleListShowsTheChosenStylesPicture)
{
    ChooseDlg->show();
    QComboBox* styles = ChooseDlg->StyleCombo();
    QStyleOptionComboBox box;
    box.initFrom(styles);
    box.subControls = QStyle::SC_All;
    const QRect field =
        styles->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, styles);
    // Where the open list draws an item's picture: a square at its right end.
    const QRect glyphSquare(field.right() + 1 - 4 - field.height(), field.top(), field.height(),
                            field.height());
    // Each call leaves the combo at the index it grabbed.
    const auto closed = [&](int index) {
        styles->setCurrentIndex(index);
        return styles->grab().toImage();
    };
    const QImage plain = closed(0);
    const auto glyphPixels = [&](int index) {
        const QImage image = closed(index);
        int count = 0;
        for (int y = glyphSquare.top(); y <= glyphSquare.bottom(); ++y)
            for (int x = glyphSquare.left(); x <= glyphSquare.right(); ++x)
                count += image.pixel(x, y) != plain.pixel(x, y);
        return count;
    };
    EXPECT_EQ(glyphPixels(7), 0);
    for (int style = 1; style <= 6; ++style)
        EXPECT_GT(glyphPixels(style), 20) << style;
    // The chosen item's text is there too.
    EXPECT_NE(closed(3), plain);
}

// --- The custom picture size

TEST_F(ChooseOptions, ACancelledCustomSizePutsTheListAndThePlayingAreaBack)
{
    ChooseDlg->show();
    QComboBox* sizes = ChooseDlg->SizeCombo();
    const struct {
        const char* what;
        bool originalTicked;
    } cases[] = {{"cancelled", false}, {"original image ticked, then cancelled", true}};
    // Both rounds start from the playing-area reference. Ticking "original image" inside the
    // dialog already sets the jigsaw's ScaleOrig before Cancel, which is why the checks after the
    // cancel prove it is put back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomScaleDlg->SetScaleOrig(false);
        answerDialogs([&](QDialog& dialog) {
            auto& scale = static_cast<TCustomScaleDlg&>(dialog);
            if (c.originalTicked) {
                scale.ScaleOrig()->click();
                EXPECT_TRUE(JigsawObj->FileDialogValues.ScaleOrig);
            }
            dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
            return dialog.result();
        });
        // The player picks "Custom..." in the list.
        sizes->setCurrentIndex(2);
        sizes->setCurrentIndex(TChooseDlg::CustomItem);
        emit sizes->activated(TChooseDlg::CustomItem);
        EXPECT_EQ(tag("PrefScale"), 0);
        EXPECT_EQ(sizes->currentIndex(), 0);
        EXPECT_EQ(sizes->currentText(), QStringLiteral("Default"));
        EXPECT_TRUE(CustomScaleDlg->ScaleArea()->isChecked());
        EXPECT_FALSE(CustomScaleDlg->ScaleOrig()->isChecked());
        EXPECT_FALSE(JigsawObj->FileDialogValues.ScaleOrig);
    }
}

// Relative to the playing area the size is clamped to 10..120 and shown red from 100 up. Worked:
// 130 shows 120 in red, 100 shows red, 90 does not, 0 is raised to 10. AreaScale follows the shown
// value.
TEST_F(ChooseOptions, TheCustomSizeOfThePlayingAreaEndsAt120PercentAndWarnsFrom100)
{
    TCustomScaleDlg& dialog = *CustomScaleDlg;
    dialog.SetScaleOrig(false);
    dialog.show();
    EXPECT_EQ(dialog.Label2()->text(), QStringLiteral("between 10% and 120%:"));
    EXPECT_EQ(GetShortHint(ControlHint(dialog.TrackBar1())),
              QStringLiteral("Small=20% Default=40% Large=50%"));
    // The warning is checked as an exact pure red WindowText colour.
    const QColor red(0xFF, 0, 0);
    const struct {
        int asked;
        int shown;
        bool warned;
    } cases[] = {{130, 120, true}, {100, 100, true}, {90, 90, false}, {0, 10, false}};
    for (const auto& c : cases) {
        dialog.SetScale(c.asked);
        EXPECT_EQ(dialog.GetScale(), c.shown) << c.asked;
        EXPECT_EQ(dialog.Scale()->text(), QStringLiteral("%1%").arg(c.shown)) << c.asked;
        EXPECT_EQ(dialog.Scale()->palette().color(QPalette::WindowText) == red, c.warned) << c.asked;
        EXPECT_EQ(dialog.AreaScale, c.shown);
    }
    dialog.hide();
}

// Ticking the original image switches the range to 20..300 and the hint, and the slider takes
// OrigScale, 150, rather than AreaScale. 300 is accepted without red. Going back, AreaScale's 50
// returns while OrigScale keeps 300, which would have been clamped to 120 had it been carried
// over.
TEST_F(ChooseOptions, TheCustomSizeOfTheOriginalImageReachesThreeTimesItsSize)
{
    TCustomScaleDlg& dialog = *CustomScaleDlg;
    dialog.AreaScale = 50;
    dialog.OrigScale = 150;
    dialog.show();
    dialog.ScaleOrig()->click();
    EXPECT_EQ(dialog.Label2()->text(), QStringLiteral("between 20% and 300%:"));
    EXPECT_EQ(GetShortHint(ControlHint(dialog.TrackBar1())),
              QStringLiteral("Small=50% Default=100% Large=150%"));
    EXPECT_EQ(dialog.GetScale(), 150);
    dialog.SetScale(300);
    EXPECT_EQ(dialog.OrigScale, 300);
    EXPECT_NE(dialog.Scale()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_TRUE(JigsawObj->FileDialogValues.ScaleOrig);
    // Back to the playing area: its own value comes back, not the original's clamped.
    dialog.ScaleArea()->click();
    EXPECT_EQ(dialog.GetScale(), 50);
    EXPECT_EQ(dialog.OrigScale, 300);
    dialog.hide();
}

// The accepting runner stays installed through the pop-up's first Custom item. A later size other
// than Custom drops the original-image reference from both the dialog and the jigsaw, from the
// list as from the pop-up.
TEST_F(ChooseOptions, AnyOtherSizeThanCustomGoesBackToThePlayingArea)
{
    ChooseDlg->show();
    // Custom... relative to the original image, chosen with OK.
    answerDialogs([](QDialog& dialog) {
        auto& scale = static_cast<TCustomScaleDlg&>(dialog);
        scale.ScaleOrig()->click();
        dialog.accept();
        return dialog.result();
    });
    ChooseDlg->SizeComboChange(TChooseDlg::CustomItem);
    EXPECT_EQ(tag("PrefScale"), TChooseDlg::CustomItem);
    EXPECT_TRUE(CustomScaleDlg->ScaleOrig()->isChecked());
    EXPECT_TRUE(JigsawObj->FileDialogValues.ScaleOrig);

    ChooseDlg->SizeComboChange(1); // "Small"
    EXPECT_EQ(tag("PrefScale"), 1);
    EXPECT_TRUE(CustomScaleDlg->ScaleArea()->isChecked());
    EXPECT_FALSE(CustomScaleDlg->ScaleOrig()->isChecked());
    EXPECT_FALSE(JigsawObj->FileDialogValues.ScaleOrig);

    // From the pop-up menu the same, and a cancelled Custom... goes back to "Default".
    form->PrefItemClick(form->Action(QStringLiteral("ScaleCustomItem")));
    EXPECT_TRUE(CustomScaleDlg->ScaleOrig()->isChecked());
    form->PrefItemClick(form->Action(QStringLiteral("ScaleLargeItem")));
    EXPECT_FALSE(CustomScaleDlg->ScaleOrig()->isChecked());
    // From here a Custom pick is cancelled, from the pop-up and then from the list, and both leave
    // tag 0 and "Default".
    cancelDialogs();
    form->PrefItemClick(form->Action(QStringLiteral("ScaleCustomItem")));
    EXPECT_EQ(tag("PrefScale"), 0);
    ChooseDlg->SizeComboChange(TChooseDlg::CustomItem);
    EXPECT_EQ(tag("PrefScale"), 0);
    EXPECT_EQ(ChooseDlg->SizeCombo()->currentText(), QStringLiteral("Default"));
}

// A 4000 x 2660 picture cut for about 1000 pieces: at 300% of the original image the load is
// refused with a message, at 50% it is not. The second argument is 0 in each call.
TEST_F(ChooseOptions, ACustomSizeBeyondTheGamesLimitsIsRefusedBeforeLoading)
{
    TJigHeader header;
    header.PicWidth = 4000;
    header.PicHeight = 2660;
    header.PieceCount = TJigsaw::GridForCount(header, 1000, 4000, 2660);
    JigsawObj->FileDialogValues.ScaleOrig = true;
    EXPECT_TRUE(form->OriginalScaleRefusal(header, 0, 300)
                    .startsWith(QStringLiteral("The pieces cannot be made at 300%")));
    EXPECT_TRUE(form->OriginalScaleRefusal(header, 0, 50).isEmpty());
    // Relative to the playing area the load fits the picture to the board.
    JigsawObj->FileDialogValues.ScaleOrig = false;
    EXPECT_TRUE(form->OriginalScaleRefusal(header, 0, 300).isEmpty());
}

// A custom count of 0 still yields a playable grid: the settings' piece count, at most 4, is one
// GridForCount reproduces exactly, with at least one column and one row.
TEST_F(ChooseOptions, ACustomCountOfNoneOpensTheSmallestGrid)
{
    OptionsStore.SetInt(S::CustomNumber, 0);
    form->setTag(QStringLiteral("PrefDifficulty"), TChooseDlg::CustomItem);
    TJigHeader header;
    header.PicWidth = 640;
    header.PicHeight = 480;
    header.PieceCount = TJigsaw::GridForCount(header, 100, 640, 480);
    const TJigsaw::TPlaySettings s = TJigsaw::GetPlaySettings(header, false, 40);
    TJigHeader grid = header;
    EXPECT_EQ(TJigsaw::GridForCount(grid, s.Pieces, 640, 480), s.Pieces);
    EXPECT_GE(grid.Cols, 1);
    EXPECT_GE(grid.Rows, 1);
    EXPECT_LE(s.Pieces, 4);
}

// The preference is set back to false at the end because OptionsStore is not a fixture member.
TEST_F(ChooseOptions, TheChooseButtonShowsTheChooserWhenThePreferencesSaySo)
{
    OptionsStore.SetBool(S::ChooseBar, true);
    form->PrefBtnClick();
    EXPECT_TRUE(ChooseDlg->isVisible());
    EXPECT_TRUE(form->ChooseWanted);
    ChooseDlg->close();
    EXPECT_FALSE(ChooseDlg->isVisible());
    EXPECT_FALSE(form->ChooseWanted);
    OptionsStore.SetBool(S::ChooseBar, false);
}

// The fixture's form and startup are dropped, Config.ini is rewritten, and a fresh startup and
// form are built, so the values checked come from that file. An area size of 0 there leaves
// AreaScale at 40.
TEST_F(ChooseOptions, TheCustomSizeComesBackWithItsReferenceAndTheChoosersPlace)
{
    form.reset();
    Startup.reset();
    {
        QFile file(UserDataFolder() + QStringLiteral("Config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\nCustom Size=200\nCustom Size (Area)=0\nCustom Original Scaling=1\n"
                   "Choose toolbar X=140\nChoose toolbar Y=90\n");
    }
    Startup = std::make_unique<TStartup>();
    form = std::make_unique<TMainForm>();
    CreateStartupForms(form.get());
    showForm();
    EXPECT_EQ(CustomScaleDlg->OrigScale, 200);
    EXPECT_EQ(CustomScaleDlg->AreaScale, 40); // not chosen yet
    EXPECT_TRUE(CustomScaleDlg->ScaleOrig()->isChecked());
    EXPECT_EQ(ChooseDlg->pos(), QPoint(140, 90));
    // Opening a jigsaw at the custom size takes it relative to the original image.
    EXPECT_EQ(form->CustomScale(), 200);
    EXPECT_TRUE(JigsawObj->FileDialogValues.ScaleOrig);
}

// Each key is read back with a default that cannot be the written value, so a key that was not
// written fails the check.
TEST_F(ChooseOptions, TheCustomSizeAndTheChoosersPlaceAreKept)
{
    CustomScaleDlg->OrigScale = 250;
    CustomScaleDlg->AreaScale = 70;
    CustomScaleDlg->SetScaleOrig(true);
    ChooseDlg->move(140, 160);
    ASSERT_TRUE(form->WriteConfig());
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    EXPECT_EQ(written.ReadInteger("Options", "Custom Size", -1), 250);
    EXPECT_EQ(written.ReadInteger("Options", "Custom Size (Area)", -1), 70);
    EXPECT_TRUE(written.ReadBool("Options", "Custom Original Scaling", false));
    EXPECT_EQ(written.ReadInteger("Options", "Choose toolbar X", -1), 140);
    EXPECT_EQ(written.ReadInteger("Options", "Choose toolbar Y", -1), 160);
}

} // namespace
