// The preferences dialog: its pages and controls, the settings store behind
// every control, Save and Cancel, and the pages' own commands.
#include "MainFormFixture.h"
#include "PlayingFormFixture.h"
#include "common/FakeSoundDevice.h"

#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/OptionsPages.h"
#include "app/widgets/Controls.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/SaveFiles.h"
#include "core/Skin.h"
#include "core/Sounds.h"
#include "engine/CustPiece.h"
#include "engine/Jigsaw.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/qtestspontaneevent.h>

namespace {

using S = TSetting;
using B = TOptionBinding;

// Fixture for the preferences dialog. Each test gets a main window shown over an empty library and
// the global dialog in dlg. The helpers open, save and cancel it the way a player would, and find
// its bound controls by the names used in the control table.
class OptionsDlgTest : public MainFormTest {
protected:
    // dlg is copied from OptionsDlg only after the window has been shown over an empty library,
    // and the first test asserts that it is set.
    OptionsDlgTest()
    {
        showWithEmptyLibrary();
        dlg = OptionsDlg;
    }
    // The file chooser and the colour dialog answerer are global hooks that tests replace.
    // Clearing both keeps one test's canned answers away from the next test's clicks.
    ~OptionsDlgTest() override
    {
        TOptionsDlg::ChooseFile = {};
        ColorDialog1::SetAnswerer({});
    }
    // After show, pending events are run so that anything queued by showing the dialog is finished
    // before the test reads or changes a control.
    void open()
    {
        dlg->show();
        QCoreApplication::processEvents();
    }
    // Save and Cancel click the dialog's own OKBtn and CancelBtn, so the dialog's handlers for
    // those buttons run exactly as they would for a player.
    void save() { dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); }
    void cancel() { dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); }
    // These three finders pass the control table's char names to the dialog's lookups. change()
    // depends on a lookup of the wrong kind giving null, so it can try the next kind.
    QAbstractButton* check(const char* name) { return dlg->Button(QLatin1String(name)); }
    QComboBox* combo(const char* name) { return dlg->Combo(QLatin1String(name)); }
    TRadioGroup* group(const char* name) { return dlg->RadioGroup(QLatin1String(name)); }

    // Gives a bound control another value; returns the number the store should hold.
    int change(const TOptionControlDef& def)
    {
        const QString name = QLatin1String(def.name);
        // The control kinds are tried in order: button, then radio group, then combo. Any name
        // found as none of these is taken to be a spin box.
        if (QAbstractButton* button = dlg->Button(name)) {
            // A checked auto-exclusive radio button cannot be switched off with setChecked(false).
            // The other radio buttons under the same parent are checked instead, which turns this
            // one off.
            if (auto* radio = qobject_cast<QRadioButton*>(button); radio && radio->isChecked()) {
                // A radio button goes off when the other one of its group is chosen.
                for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
                    if (other != radio)
                        other->setChecked(true);
            } else {
                button->setChecked(!button->isChecked());
            }
            // The button's state after the flip becomes 1 or 0, which is the number the store
            // keeps for a bool setting.
            return button->isChecked() ? 1 : 0;
        }
        if (TRadioGroup* choice = dlg->RadioGroup(name)) {
            // The group steps to its next item and wraps. With three items, index 1 goes to 2 and
            // index 2 goes back to 0.
            choice->SetItemIndex((choice->ItemIndex() + 1) % choice->Count());
            return choice->ItemIndex();
        }
        if (QComboBox* box = dlg->Combo(name)) {
            // The combo steps the same way. With SoundList's 13 items, index 12 wraps to 0.
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
            return box->currentIndex();
        }
        QSpinBox* spin = dlg->Spin(name);
        // A spin box at its maximum wraps to its minimum; any other value goes up by one. For
        // BoxCreate, whose maximum is 99, 99 becomes the minimum and 5 becomes 6.
        spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
        return spin->value();
    }

    // This is the dialog that the main window's setup made. The fixture only points at it and
    // never deletes it.
    TOptionsDlg* dlg = nullptr;
};

// This test checks the dialog's title, its five tabs with their help contexts, its buttons, the
// texts of several lists, and the defaults of a first start.
TEST_F(OptionsDlgTest, OpensOnDisplayWithItsPagesButtonsAndControls)
{
    ASSERT_TRUE(dlg);
    open();
    EXPECT_EQ(dlg->windowTitle(), "Preferences");
    const auto* pages = dlg->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    const QStringList names = {"Sounds", "Fun pieces", "Display", "Mouse", "Misc"};
    ASSERT_EQ(pages->count(), names.size());
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->tabText(i), names[i]);
        // Each tab's help context must match OptionPageHelp at the same index, so the tab order
        // and that table have to change together.
        EXPECT_EQ(HelpContextOf(pages->widget(i)), OptionPageHelp[i]);
    }
    // The dialog opens on Display, which is index 2 of the five names, not on the first tab.
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Display");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->text(), "Save");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->text(), "Cancel");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("HelpBtn"))->text(), "Help");
    EXPECT_EQ(combo("SoundList")->itemText(0), "<none>");
    EXPECT_EQ(combo("SoundList")->count(), 13);
    EXPECT_EQ(combo("MagCombo")->itemText(2), "3 x");
    EXPECT_EQ(group("SnapDist")->title(), "Snap distance");
    EXPECT_EQ(group("SnapDist")->Item(4)->text(), "Very Fine");
    EXPECT_EQ(group("MouseAction")->Item(1)->text(), "Alternative");
    EXPECT_EQ(group("BKGMethod")->Item(2)->text(), "Auto (contrasting color)");
    EXPECT_EQ(dlg->Spin(QStringLiteral("BoxCreate"))->maximum(), 99);
    EXPECT_EQ(dlg->Spin(QStringLiteral("AutoTime"))->minimum(), 1);
    // Every control in the table must exist in the dialog. Help contexts are only compared where
    // the table gives a nonzero one.
    for (const TOptionControlDef& def : OptionControls()) {
        QWidget* control = dlg->Control(QLatin1String(def.name));
        ASSERT_TRUE(control) << def.name;
        if (def.helpContext != 0) {
            EXPECT_EQ(HelpContextOf(control), def.helpContext) << def.name;
        }
    }
    EXPECT_EQ(dlg->Control(QStringLiteral("PreviewSound"))->toolTip(), "Preview sound effect");
    // The laid-out defaults of a first start.
    EXPECT_TRUE(check("BKGJigsaw")->isChecked());
    EXPECT_TRUE(check("BandInclude")->isChecked());
    EXPECT_FALSE(check("BandOmit")->isChecked());
    EXPECT_TRUE(check("MagLens")->isChecked());
    EXPECT_EQ(group("SnapDist")->ItemIndex(), 2);
    EXPECT_EQ(group("BKGMethod")->ItemIndex(), 0);
    EXPECT_EQ(group("MouseAction")->ItemIndex(), 0);
    EXPECT_EQ(combo("MagCombo")->currentIndex(), 1);
    // The dialog takes the skin colour.
    ASSERT_TRUE(Skin);
    // The dialog's window colour must equal the skin colour after conversion to a QColor.
    EXPECT_EQ(dlg->palette().color(QPalette::Window), ColorDialog1::ToQColor(Skin->GetColor()));
    // reject closes the dialog without running Save's handler.
    dlg->reject();
}

// Every control bound to the store: changed in the dialog, in the store at
// once, in "Config.ini" after closing and read back from it.
TEST_F(OptionsDlgTest, EveryBoundControlReachesTheStoreAndTheSettingsFile)
{
    open();
    // This records each setting with the number its changed control should have left in the store.
    std::vector<std::pair<TSetting, int>> expected;
    for (const TOptionControlDef& def : OptionControls()) {
        // Only AtOnce controls are expected in the store straight away. Controls of the other
        // bindings wait for Save and are covered elsewhere.
        if (def.binding != B::AtOnce)
            continue;
        const int value = change(def);
        // The store must already hold the new value here, before Save is pressed.
        EXPECT_EQ(OptionsStore.Int(def.setting), value) << def.name;
        expected.emplace_back(def.setting, value);
    }
    save();
    // The settings file is expected to be written by the time the window has closed after Save.
    form->close();
    // A fresh store reads the file back, so the values come from disk and not from the live store.
    TOptionsStore reread;
    reread.Read(TIniFile(UserDataFolder() + QStringLiteral("Config.ini")));
    for (const auto& [setting, value] : expected)
        EXPECT_EQ(reread.Int(setting), value) << SettingDef(setting).key;
}

TEST_F(OptionsDlgTest, CancelPutsBackEverySnapshotValue)
{
    open();
    std::vector<std::pair<TSetting, int>> before;
    for (const TOptionControlDef& def : OptionControls())
        // The magnifier takes effect at once and stays.
        if (def.binding == B::AtOnce && def.setting != S::MagLens) {
            before.emplace_back(def.setting, OptionsStore.Int(def.setting));
            change(def);
        }
    const uint32_t trayBefore = OptionsStore.Colour(S::TrayColor);
    // The answerer stands in for the colour dialog. It writes 0x123456 into the colour and returns
    // true, as if OK had been pressed.
    ColorDialog1::SetAnswerer([](uint32_t& colour) {
        colour = 0x123456;
        return true;
    });
    // The tray colour reaches the store as soon as it is chosen, which makes it one of the values
    // Cancel has to undo.
    dlg->TrayChooseClick();
    ASSERT_EQ(OptionsStore.Colour(S::TrayColor), 0x123456u);
    cancel();
    for (const auto& [setting, value] : before)
        EXPECT_EQ(OptionsStore.Int(setting), value) << SettingDef(setting).key;
    EXPECT_EQ(OptionsStore.Colour(S::TrayColor), trayBefore);
    // After Cancel, the global ActionKey must agree with the restored ActionKeyIsCtrl setting:
    // Ctrl when it is true, Alt otherwise.
    EXPECT_EQ(ActionKey, OptionsStore.Bool(S::ActionKeyIsCtrl) ? ActionKeyCtrl : ActionKeyAlt);
}

// The window system showing the open dialog again (restored from
// minimised, back from another desktop) does not take a new snapshot:
// Cancel still goes back to the values it was opened with.
TEST_F(OptionsDlgTest, ShownAgainByTheWindowSystemCancelStillGoesBackToTheOpeningValues)
{
    open();
    const bool before = check("BoxGradient")->isChecked();
    check("BoxGradient")->setChecked(!before);
    QShowEvent shownAgain;
    // Marking the event spontaneous makes the dialog treat it as coming from the window system and
    // not as a second show by the program.
    QSpontaneKeyEvent::setSpontaneous(&shownAgain);
    // Delivered as the window system's own (sendEvent would mark it the program's).
    QCoreApplication::instance()->notify(dlg, &shownAgain);
    cancel();
    EXPECT_EQ(check("BoxGradient")->isChecked(), before);
    EXPECT_EQ(OptionsStore.Bool(S::BoxGradient), before);
}

// Trail suppression, the alternative mouse action and the snap distance do not change when
// clicked. Cancel discards them and only Save applies them; for example, the snap distance goes
// from 2 to 4 only after Save.
TEST_F(OptionsDlgTest, TheTwoWindowFlagsAndTheSnapDistanceWaitForSave)
{
    open();
    check("TrailFixChk")->setChecked(true);
    group("MouseAction")->Item(1)->click();
    group("SnapDist")->Item(4)->click();
    cancel();
    EXPECT_FALSE(form->SuppressTrails);
    EXPECT_FALSE(form->AltRight);
    EXPECT_EQ(OptionsStore.Int(S::SnapDistance), 2);

    open();
    // After a Cancel, the reopened dialog shows the stored values, not the clicks that were thrown
    // away.
    EXPECT_FALSE(check("TrailFixChk")->isChecked());
    EXPECT_EQ(group("SnapDist")->ItemIndex(), 2);
    check("TrailFixChk")->setChecked(true);
    group("MouseAction")->Item(1)->click();
    group("SnapDist")->Item(4)->click();
    save();
    EXPECT_TRUE(form->SuppressTrails);
    EXPECT_TRUE(form->AltRight);
    EXPECT_EQ(OptionsStore.Int(S::SnapDistance), 4);
}

TEST_F(OptionsDlgTest, CancelReloadsTheSkinButKeepsChosenFilesAndTheMagnifier)
{
    ASSERT_TRUE(Skin);
    open();
    // Unchecking SkinChk switches the skin off straight away, and Cancel switches it back on in
    // both the skin and the store.
    check("SkinChk")->setChecked(false);
    EXPECT_FALSE(Skin->SkinChecked);
    cancel();
    EXPECT_TRUE(Skin->SkinChecked);
    EXPECT_TRUE(OptionsStore.Bool(S::SkinsEnabled));

    // A readable picture becomes the skin and stays after Cancel; an
    // unreadable one keeps the old skin and says why.
    const QString picture = UserDataFolder() + QStringLiteral("myskin.png");
    // An 8 by 8 picture saved as PNG gives the browse button a readable file.
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString junk = UserDataFolder() + QStringLiteral("junk.jpg");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This file has a picture's extension but its contents are not a picture.
        file.write("not a picture");
    }
    open();
    // The skin file setting depends on dark mode, so the test follows whichever one the skin is
    // using.
    const TSetting skinSetting = Skin->DarkMode ? S::DarkSkinFile : S::SkinFile;
    // ChooseFile replaces the file dialog. Here it returns the readable picture.
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return picture; };
    dlg->SkinBrowseClick();
    EXPECT_EQ(OptionsStore.Text(skinSetting), picture);
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return junk; };
    messages.clear();
    // The unreadable file leaves the stored skin at the picture and shows exactly one message.
    dlg->SkinBrowseClick();
    EXPECT_EQ(OptionsStore.Text(skinSetting), picture);
    EXPECT_EQ(messages.size(), 1);
    // Item 2 of the magnifier list sets the ratio to 300 and the loupe caption to "3 x" straight
    // away.
    combo("MagCombo")->setCurrentIndex(2);
    EXPECT_EQ(form->LoupeRatio, 300);
    EXPECT_EQ(LoupeForm->windowTitle(), "Loupe: 3 x");
    check("MagWindow")->setChecked(true);
    // MagWindow was chosen, so MagLens reads false. After Cancel the picture, the ratio of 300 and
    // that choice all remain, and reopening shows them.
    cancel();
    EXPECT_EQ(OptionsStore.Text(skinSetting), picture);
    EXPECT_EQ(form->LoupeRatio, 300);
    EXPECT_FALSE(OptionsStore.Bool(S::MagLens));
    open();
    EXPECT_EQ(combo("MagCombo")->currentIndex(), 2);
    EXPECT_TRUE(check("MagWindow")->isChecked());
    dlg->reject();
}

TEST_F(OptionsDlgTest, TheSoundPageShowsEditsResetsAndPreviews)
{
    // The fake device records its calls in shared state that the test keeps, so plays can be
    // counted.
    auto fake = std::make_shared<FakeSoundState>();
    GameSounds = std::make_unique<TSounds>(std::make_unique<FakeSoundDevice>(fake));
    const QString wave = UserDataFolder() + QStringLiteral("mine.wav");
    GameSounds->Events = {wave, "0", "3", "4", "5", "6"};
    // The game's sound switch is turned off to show that preview ignores it.
    form->setChecked(QStringLiteral("Sound"), false);
    open();
    auto* events = dlg->findChild<QListWidget*>(QStringLiteral("SndEventList"));
    events->setCurrentRow(0);
    EXPECT_EQ(combo("SoundList")->currentText(), wave);
    events->setCurrentRow(1);
    EXPECT_EQ(combo("SoundList")->currentText(), "<none>");
    combo("SoundList")->setCurrentIndex(7);
    // Choosing index 7 for row 1 writes "7" into WorkSounds, the dialog's working copy, and leaves
    // the game's events unchanged.
    EXPECT_EQ(dlg->WorkSounds[1], "7");
    // The sound switch is off, and the preview still plays.
    fake->calls.clear();
    dlg->PreviewSoundClick();
    EXPECT_EQ(fake->count("play"), 1);
    // Nothing reaches the game before Save.
    EXPECT_EQ(GameSounds->Events[1], "0");
    // answer makes the confirmation box reply Yes.
    answer = QMessageBox::Yes;
    dlg->SndDefaultsClick();
    // After the reset, row 1 holds "2", so the list shows index 2.
    EXPECT_EQ(dlg->WorkSounds, QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(combo("SoundList")->currentIndex(), 2);
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return wave; };
    // The browse result replaces the sound of the selected row, which is row 1.
    dlg->SndBrowseClick();
    EXPECT_EQ(dlg->WorkSounds[1], wave);
    save();
    // Save copies the whole working list into the game, including the browsed path in row 1.
    EXPECT_EQ(GameSounds->Events, QStringList({"1", wave, "3", "4", "5", "6"}));
}

// The reminder appears only when the player clicks Alternative while rotation is off. It appears
// again on each such click and not at all when rotation is on.
TEST_F(OptionsDlgTest, TheAlternativeReminderComesOncePerChoiceWithRotationOff)
{
    form->setChecked(QStringLiteral("Rotation"), false);
    open();
    messages.clear();
    // Setting the index from code is not a player's choice, so no reminder is expected.
    group("MouseAction")->SetItemIndex(1);
    EXPECT_TRUE(messages.isEmpty()); // a code change is not the player's choice
    group("MouseAction")->SetItemIndex(0);
    group("MouseAction")->Item(1)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              "Alternative mouse action is enabled. Don't forget to enable \"Options/Rotating Pieces\" "
              "for piece rotation!");
    group("MouseAction")->Item(0)->click();
    EXPECT_EQ(messages.size(), 1);
    group("MouseAction")->Item(1)->click(); // each click on "Alternative" reminds again
    EXPECT_EQ(messages.size(), 2);
    // With rotation switched on, the same two clicks add no message, so the count stays at 2.
    form->setChecked(QStringLiteral("Rotation"), true);
    group("MouseAction")->Item(0)->click();
    group("MouseAction")->Item(1)->click();
    EXPECT_EQ(messages.size(), 2);
    dlg->reject();
}

// Choosing a tray colour that differs from the stored one unchecks "same as board", both in the
// dialog and in the store.
TEST_F(OptionsDlgTest, ANewDefaultTrayColourSwitchesSameAsBoardOff)
{
    open();
    ASSERT_TRUE(check("BoxMatchBG")->isChecked());
    uint32_t answerColour = OptionsStore.Colour(S::TrayColor);
    ColorDialog1::SetAnswerer([&](uint32_t& colour) {
        colour = answerColour;
        return true;
    });
    // The answerer returns the stored tray colour here, so nothing should change.
    dlg->TrayChooseClick(); // the same colour changes nothing
    EXPECT_TRUE(check("BoxMatchBG")->isChecked());
    // A different colour then switches BoxMatchBG off and stores 0x00FF00.
    answerColour = 0x00FF00;
    dlg->TrayChooseClick();
    EXPECT_FALSE(check("BoxMatchBG")->isChecked());
    EXPECT_FALSE(OptionsStore.Bool(S::BoxMatchBG));
    EXPECT_EQ(OptionsStore.Colour(S::TrayColor), 0x00FF00u);
    save();
}

TEST_F(OptionsDlgTest, BoardColourAndDisplayDefaultsTakeEffectAtOnce)
{
    open();
    ColorDialog1::SetAnswerer([](uint32_t& colour) {
        colour = 0x203040;
        return true;
    });
    // The board colour reaches both JigConfig and the store straight away.
    dlg->BKGChooseClick();
    EXPECT_EQ(JigConfig.BackColor, 0x203040u);
    EXPECT_EQ(OptionsStore.Colour(S::BackgroundColor), 0x203040u);

    // Several display controls are moved away from their defaults so the reset has something to
    // undo.
    for (const char* name : {"PriGradient", "SkinChk", "BigMenu"})
        check(name)->setChecked(false);
    check("ChooseBar")->setChecked(true);
    group("BKGMethod")->Item(2)->click();
    // Answering No to the reset question leaves every control as it is.
    answer = QMessageBox::No;
    dlg->DisplayDefaultsClick();
    EXPECT_FALSE(check("SkinChk")->isChecked());
    answer = QMessageBox::Yes;
    // Answering Yes checks the three boxes again, unchecks ChooseBar, sets the method back to 0,
    // and stores the default skin and texture file names.
    dlg->DisplayDefaultsClick();
    for (const char* name : {"PriGradient", "SkinChk", "BigMenu"})
        EXPECT_TRUE(check(name)->isChecked()) << name;
    EXPECT_FALSE(check("ChooseBar")->isChecked());
    EXPECT_EQ(OptionsStore.Int(S::BKGMethod), 0);
    EXPECT_TRUE(OptionsStore.Text(S::SkinFile).endsWith(TSkin::DefaultSkinFile));
    EXPECT_TRUE(OptionsStore.Text(S::TextureFile).endsWith(TSkin::DefaultTextureFile));
    // The board colour is not a snapshot value: Cancel keeps it.
    cancel();
    EXPECT_EQ(JigConfig.BackColor, 0x203040u);
}

TEST_F(OptionsDlgTest, StretchIsEnabledOnlyWithZoomAtTheEnd)
{
    // The third case repeats the first to show that false still disables Stretch after a case that
    // enabled it.
    const struct {
        bool zoomDone;
        bool stretchEnabled;
    } cases[] = {{false, false}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoomDone);
        // As stored when the dialog opens, and as clicked while it is open.
        OptionsStore.SetBool(S::ZoomDone, c.zoomDone);
        open();
        EXPECT_EQ(dlg->Control(QStringLiteral("ZoomStretch"))->isEnabled(), c.stretchEnabled);
        // Each click on ZoomDone toggles whether Stretch is enabled. Two clicks bring it back to
        // where it started.
        check("ZoomDone")->click();
        EXPECT_EQ(dlg->Control(QStringLiteral("ZoomStretch"))->isEnabled(), !c.stretchEnabled);
        check("ZoomDone")->click();
        EXPECT_EQ(dlg->Control(QStringLiteral("ZoomStretch"))->isEnabled(), c.stretchEnabled);
        dlg->reject();
    }
}

// The magnifier list on a settings file whose ratio is none of its items.
class MagnifierRatio : public MainFormTest {};

TEST_F(MagnifierRatio, ARatioOfNoneOfTheItemsShowsTheListsChoiceEverywhere)
{
    // The window opens "Config.ini" when it is made: made again on this one.
    form.reset();
    {
        QFile config(UserDataFolder() + QStringLiteral("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // A ratio of 250 matches none of the list's items, where "3 x" goes with 300.
        config.write("[Options]\r\nLoupeRatio=250\r\n");
    }
    form = std::make_unique<TMainForm>();
    showWithEmptyLibrary();
    ASSERT_TRUE(OptionsDlg && LoupeForm);
    // The window keeps the odd ratio exactly as it read it.
    EXPECT_EQ(form->LoupeRatio, 250);
    auto* magnifier = OptionsDlg->Combo(QStringLiteral("MagCombo"));
    // The list starts at "2 x", as the loupe's caption says.
    EXPECT_EQ(LoupeForm->windowTitle(), "Loupe: 2 x");
    OptionsDlg->show();
    // The list shows "2 x", but the ratio stays at 250 until the player picks an item.
    EXPECT_EQ(magnifier->currentText(), "2 x");
    EXPECT_EQ(form->LoupeRatio, 250);
    // Picking item 2 sets the ratio to 300 and updates the loupe caption.
    magnifier->setCurrentIndex(2);
    EXPECT_EQ(form->LoupeRatio, 300);
    EXPECT_EQ(LoupeForm->windowTitle(), "Loupe: 3 x");
    OptionsDlg->reject();
    // Another odd ratio keeps the last choice.
    form->LoupeRatio = 250;
    OptionsDlg->show();
    EXPECT_EQ(magnifier->currentText(), "3 x");
    EXPECT_EQ(form->LoupeRatio, 250);
    OptionsDlg->reject();
}

// The board colour each method of "How color changes" gives a jigsaw in play.
class PlayingOptions : public PlayingFormTest {};

TEST_F(PlayingOptions, EachBoardColourMethodGivesItsOwnColour)
{
    CreateStartupForms(form.get());
    openJigsaw();
    ASSERT_TRUE(OptionsDlg);
    TJigsaw& jigsaw = *JigsawObj;
    // The board colour of the record in play is 0x102030.
    JigPlayRecord.BoardColour = 0x102030;
    const uint32_t matching = jigsaw.ContrastColor(false);
    const uint32_t contrasting = jigsaw.ContrastColor(true);
    // These checks make the three colours different from each other, so each case can only pass
    // with its own method.
    ASSERT_NE(matching, contrasting);
    ASSERT_NE(matching, 0x102030u);
    ASSERT_NE(contrasting, 0x102030u);
    // BKGJigsaw is turned on so that the method decides the board colour.
    OptionsStore.SetBool(S::BKGJigsaw, true);
    OptionsDlg->show();
    const struct {
        int method;
        uint32_t colour;
    } cases[] = {{1, matching}, {2, contrasting}, {0, 0x102030u}, {2, contrasting}, {1, matching}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        OptionsDlg->RadioGroup(QStringLiteral("BKGMethod"))->Item(c.method)->click();
        // The dialog's colour and the jigsaw config must both follow the click.
        EXPECT_EQ(OptionsDlg->BackgroundColor(), c.colour);
        EXPECT_EQ(JigConfig.BackColor, c.colour);
    }
    OptionsDlg->reject();
}

// The board's copy of the tray preferences starts from the settings file.
TEST_F(MainFormTest, TheBoardTakesTheStoredTrayPreferencesAtStart)
{
    const QString config = UserDataFolder() + QStringLiteral("Config.ini");
    // Both the form and Startup are dropped before the file is written, so that the new ones read
    // it when they are made.
    form.reset();
    Startup.reset();
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The three keys become InitialTrays 7, BandEnclose true and MatchBoard false.
        file.write("[Advanced options]\nBoxCreate=7\nBandEnclose=1\nBoxMatchBG=0\n");
    }
    Startup = std::make_unique<TStartup>();
    form = std::make_unique<TMainForm>();
    showForm();
    ASSERT_TRUE(JigsawObj);
    EXPECT_EQ(JigsawObj->TrayOptions.InitialTrays, 7);
    EXPECT_TRUE(JigsawObj->TrayOptions.BandEnclose);
    EXPECT_FALSE(JigsawObj->TrayOptions.MatchBoard);
    // The file is removed afterwards so that later reads of the same data folder do not find these
    // values.
    QFile::remove(config);
}

TEST_F(OptionsDlgTest, TheFunPageFlipsOnlyTemplatesAndSaveKeepsTheChoice)
{
    open();
    const int count = int(Templates.List.size());
    ASSERT_GT(count, 0);
    // FunSelection has one entry for each template, in the grid's order.
    ASSERT_EQ(int(dlg->FunSelection.size()), count);
    auto* cells = dlg->findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
    const int columns = cells->columnCount();
    // A click below the last template changes nothing.
    const std::vector<uint8_t> before = dlg->FunSelection;
    // This click is on a row past the last one that holds a template. For example, 10 templates in
    // 6 columns fill rows 0 and 1, and 10/6+1 gives row 2.
    dlg->DrawGrid1MouseDown(columns - 1, count / columns + 1);
    EXPECT_EQ(dlg->FunSelection, before);
    EXPECT_FALSE(dlg->FunChanged);
    // A click on cell 0,0 flips the first template's selection and marks the page as changed.
    dlg->DrawGrid1MouseDown(0, 0);
    EXPECT_NE(dlg->FunSelection[0], before[0]);
    EXPECT_TRUE(dlg->FunChanged);
    // Hovering over a cell fills NameLab with a quoted name and NodeLab with a "Vectors: " count.
    dlg->DrawGrid1MouseMove(0, 0);
    EXPECT_TRUE(dlg->findChild<QLabel*>(QStringLiteral("NameLab"))->text().startsWith(QLatin1Char('\'')));
    EXPECT_TRUE(dlg->findChild<QLabel*>(QStringLiteral("NodeLab"))->text().startsWith("Vectors: "));
    dlg->SelectNoneClick();
    save();
    EXPECT_TRUE(Templates.List.empty());
    // Selecting none and then saving moves every template from List to Disabled.
    EXPECT_EQ(Templates.Disabled.size(), count);
    // The next showing finds every template again, all switched off.
    open();
    EXPECT_EQ(int(dlg->FunSelection.size()), count);
    // Reopening lists every template again, and each one is switched off.
    EXPECT_EQ(std::count(dlg->FunSelection.begin(), dlg->FunSelection.end(), 0), count);
    dlg->SelectAllClick();
    save();
    EXPECT_EQ(int(Templates.List.size()), count);
}

// The three radio groups: the player's click stores the item's index (at
// once, or with Save for the two that wait), Cancel puts the old one back.
TEST_F(OptionsDlgTest, RadioGroupsStoreTheChosenIndexAndCancelRestoresIt)
{
    struct Case {
        const char* name;
        TSetting setting;
        bool atOnce;
        int chosen;
    };
    // MouseAction is stored as AltRight. BKGMethod is the only one of the three that takes effect
    // straight away.
    const Case cases[] = {
        {"BKGMethod", S::BKGMethod, true, 2},
        {"MouseAction", S::AltRight, false, 1},
        {"SnapDist", S::SnapDistance, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const int before = group(c.name)->ItemIndex();
        // The chosen item must differ from the opening one, or the test could not tell that
        // anything changed.
        ASSERT_NE(before, c.chosen);
        ASSERT_EQ(OptionsStore.Int(c.setting), before);
        group(c.name)->Item(c.chosen)->click();
        // Until Save, only an AtOnce group changes the store.
        EXPECT_EQ(OptionsStore.Int(c.setting), c.atOnce ? c.chosen : before);
        cancel();
        EXPECT_EQ(OptionsStore.Int(c.setting), before);
        open();
        EXPECT_EQ(group(c.name)->ItemIndex(), before);
        group(c.name)->Item(c.chosen)->click();
        save();
        EXPECT_EQ(OptionsStore.Int(c.setting), c.chosen);
        open();
        EXPECT_EQ(group(c.name)->ItemIndex(), c.chosen);
        // The opening item is clicked and saved again, so later cases and the AltRight check start
        // from the original state.
        group(c.name)->Item(before)->click();
        save();
    }
    EXPECT_FALSE(form->AltRight);
}

// The grid's cells area keeps its width: the cells of each preview size fill
// as many columns as fit, six at the size the dialog opens with.
TEST_F(OptionsDlgTest, TheFunGridColumnsFollowThePreviewSize)
{
    open();
    const int count = int(dlg->FunSelection.size());
    ASSERT_GT(count, 0);
    auto* cells = dlg->findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
    auto* size = dlg->findChild<QSlider*>(QStringLiteral("TrackBar1"));
    // An always-on vertical bar never appears or disappears as the row count changes, so the width
    // the columns get stays fixed.
    EXPECT_EQ(cells->columnCount(), 6);
    EXPECT_EQ(cells->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const struct {
        int position, cell, columns;
    } sizes[] = {{1, 32, 12}, {2, 64, 6}, {3, 96, 4}, {4, 128, 3}, {5, 256, 1}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.position);
        size->setValue(c.position);
        EXPECT_EQ(cells->columnCount(), c.columns);
        // Rows round up. For example, 10 templates in 4 columns give (10+3)/4 = 3 rows.
        EXPECT_EQ(cells->rowCount(), (count + c.columns - 1) / c.columns);
        EXPECT_EQ(cells->columnWidth(0), c.cell);
        EXPECT_EQ(cells->rowHeight(0), c.cell);
        // The last template is in the last cell that holds one, and a click past it changes nothing.
        const std::vector<uint8_t> before = dlg->FunSelection;
        // If the count does not fill the last row, the last cell is empty and the click changes
        // nothing. If it does fill it, the click flips the last template, and the next line puts
        // the selection back.
        dlg->DrawGrid1MouseDown(c.columns - 1, cells->rowCount() - 1);
        if (count % c.columns != 0) {
            EXPECT_EQ(dlg->FunSelection, before);
        }
        dlg->FunSelection = before;
    }
    // Position 2 is the size the dialog opened with: 64-pixel cells in six columns.
    size->setValue(2);
    dlg->reject();
}

// "Pieces.ini" is written by Save; Cancel leaves the file as it was.
TEST_F(OptionsDlgTest, SaveWritesTheFunPieceChoiceAndCancelLeavesIt)
{
    ASSERT_FALSE(Templates.IniPath.isEmpty());
    const QString ini = Templates.IniPath;
    // The file starts empty, so every template starts switched on.
    ASSERT_TRUE(WriteTextLines(ini, {}));
    // This reads the file's non-empty lines, one template name per line.
    const auto lines = [&] {
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    open();
    // The first template's name is taken while List still holds it.
    const QString first = Templates.List.at(0)->Name;
    dlg->SelectNoneClick();
    cancel();
    EXPECT_TRUE(lines().isEmpty());

    open();
    // The file names the templates that are switched off. Switching off only the first one writes
    // just its name, and switching all of them on and saving empties the file again.
    dlg->DrawGrid1MouseDown(0, 0);
    save();
    EXPECT_EQ(lines(), QStringList{first});
    // A successful write leaves FunSaveFailure empty.
    EXPECT_TRUE(dlg->FunSaveFailure.isEmpty());

    open();
    dlg->SelectAllClick();
    cancel();
    EXPECT_EQ(lines(), QStringList{first});
    open();
    dlg->SelectAllClick();
    save();
    EXPECT_TRUE(lines().isEmpty());
}

// The browse buttons through the file chooser the tests answer: what each
// asks for, where it starts and what it does with the file.
TEST_F(OptionsDlgTest, BrowseButtonsAskForTheirFilesAndApplyTheChoice)
{
    ASSERT_TRUE(Skin);
    const QString picture = UserDataFolder() + QStringLiteral("chosen.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const TSetting skinSetting = Skin->DarkMode ? S::DarkSkinFile : S::SkinFile;
    struct Case {
        const char* button;
        TSetting setting; // Count: the sound of the selected event
        const char* check;
        const char* filterPart;
    };
    // Each case gives the button to click, the setting it fills, the check box the choice should
    // turn back on, and a piece of text its filter must contain.
    const Case cases[] = {
        {"SndBrowse", S::Count, nullptr, "Wave files (*.wav)"},
        {"SkinBrowse", skinSetting, "SkinChk", "*.png"},
        {"TextureBrowse", S::TextureFile, "TextureChk", "*.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        // The check box is unchecked first, so the test can see that a chosen file checks it
        // again.
        if (c.check)
            check(c.check)->setChecked(false);
        // A sound has no store text to compare against, so before stays empty for that case.
        const QString before = c.setting == S::Count ? QString() : OptionsStore.Text(c.setting);
        QString start, filter;
        QString chosen;
        // The hook records where the chooser starts and what it filters. Returning an empty chosen
        // acts as a cancelled chooser.
        TOptionsDlg::ChooseFile = [&](const QString&, const QString& from, const QString& filters) {
            start = from;
            filter = filters;
            return chosen;
        };
        // Cancelled: nothing changes.
        dlg->Button(QLatin1String(c.button))->click();
        EXPECT_TRUE(filter.contains(QLatin1String(c.filterPart))) << filter.toStdString();
        if (c.setting != S::Count) {
            EXPECT_EQ(OptionsStore.Text(c.setting), before);
            // The dialog starts at the current picture, or in its folder.
            if (QFileInfo(before).isFile()) {
                EXPECT_EQ(start, before);
            } else {
                EXPECT_TRUE(QFileInfo(start).isDir()) << start.toStdString();
            }
        }
        // On the second click the hook returns a real path: a wave path for the sound case and the
        // saved picture for the others.
        chosen = c.setting == S::Count ? UserDataFolder() + QStringLiteral("ping.wav") : picture;
        dlg->Button(QLatin1String(c.button))->click();
        if (c.setting == S::Count) {
            EXPECT_EQ(combo("SoundList")->currentText(), chosen);
            // The chosen sound goes into the working list at the event row that is currently
            // selected.
            EXPECT_EQ(dlg->WorkSounds.at(dlg->findChild<QListWidget*>("SndEventList")->currentRow()), chosen);
        } else {
            EXPECT_EQ(OptionsStore.Text(c.setting), chosen);
            EXPECT_TRUE(check(c.check)->isChecked());
            // Besides the store, the skin itself must have loaded the chosen file for the matching
            // setting.
            const QString loaded = c.setting == S::TextureFile ? Skin->TextureFile
                                   : Skin->DarkMode            ? Skin->DarkSkinFile
                                                               : Skin->SkinFile;
            EXPECT_EQ(loaded, chosen);
        }
        cancel();
    }
}

// Switching skins passes through the Sounds page and ends on Display.
TEST_F(OptionsDlgTest, TheSkinSwitchRedrawsTheTabsEndingOnDisplay)
{
    open();
    auto* pages = dlg->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // The dialog starts on Misc, index 4, so that every page change caused by the switch is
    // recorded.
    pages->setCurrentIndex(4);
    std::vector<int> shown;
    QObject::connect(pages, &QTabWidget::currentChanged, [&](int page) { shown.push_back(page); });
    check("SkinChk")->setChecked(false);
    // Unchecking the skin shows page 0 first and then page 2, the Display page.
    EXPECT_EQ(shown, (std::vector<int>{0, 2}));
    EXPECT_FALSE(Skin->SkinChecked);
    cancel();
}

} // namespace
