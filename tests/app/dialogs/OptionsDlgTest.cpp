// The preferences dialog: its pages and controls, the settings store behind
// every control, Save and Cancel, and the pages' own commands.
#include "MainFormFixture.h"
#include "common/FakeSoundDevice.h"

#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/OptionsPages.h"
#include "app/widgets/Controls.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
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
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using S = TSetting;
using B = TOptionBinding;

class OptionsDlgTest : public MainFormTest {
protected:
    OptionsDlgTest()
    {
        showWithEmptyLibrary();
        dlg = OptionsDlg;
    }
    ~OptionsDlgTest() override
    {
        TOptionsDlg::ChooseFile = {};
        ColorDialog1::SetAnswerer({});
    }
    void open()
    {
        dlg->show();
        QCoreApplication::processEvents();
    }
    void save() { dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); }
    void cancel() { dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); }
    QAbstractButton* check(const char* name) { return dlg->Button(QLatin1String(name)); }
    QComboBox* combo(const char* name) { return dlg->Combo(QLatin1String(name)); }

    // Gives a bound control another value; returns the number the store should hold.
    int change(const TOptionControlDef& def)
    {
        const QString name = QLatin1String(def.name);
        if (QAbstractButton* button = dlg->Button(name)) {
            if (auto* radio = qobject_cast<QRadioButton*>(button); radio && radio->isChecked()) {
                // A radio button goes off when the other one of its group is chosen.
                for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
                    if (other != radio)
                        other->setChecked(true);
            } else {
                button->setChecked(!button->isChecked());
            }
            return button->isChecked() ? 1 : 0;
        }
        if (QComboBox* box = dlg->Combo(name)) {
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
            return box->currentIndex();
        }
        QSpinBox* spin = dlg->Spin(name);
        spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
        return spin->value();
    }

    TOptionsDlg* dlg = nullptr;
};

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
        EXPECT_EQ(HelpContextOf(pages->widget(i)), OptionPageHelp[i]);
    }
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Display");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->text(), "Save");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->text(), "Cancel");
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("HelpBtn"))->text(), "Help");
    EXPECT_EQ(combo("SoundList")->itemText(0), "<none>");
    EXPECT_EQ(combo("SoundList")->count(), 13);
    EXPECT_EQ(combo("MagCombo")->itemText(2), "3 x");
    EXPECT_EQ(combo("SnapDist")->itemText(4), "Very Fine");
    EXPECT_EQ(dlg->Spin(QStringLiteral("BoxCreate"))->maximum(), 99);
    EXPECT_EQ(dlg->Spin(QStringLiteral("AutoTime"))->minimum(), 1);
    for (const TOptionControlDef& def : OptionControls()) {
        QWidget* control = dlg->Control(QLatin1String(def.name));
        ASSERT_TRUE(control) << def.name;
        if (def.helpContext != 0)
            EXPECT_EQ(HelpContextOf(control), def.helpContext) << def.name;
    }
    EXPECT_EQ(dlg->Control(QStringLiteral("PreviewSound"))->toolTip(), "Preview sound effect");
    // The laid-out defaults of a first start.
    EXPECT_TRUE(check("BKGJigsaw")->isChecked());
    EXPECT_TRUE(check("BandInclude")->isChecked());
    EXPECT_FALSE(check("BandOmit")->isChecked());
    EXPECT_TRUE(check("MagLens")->isChecked());
    EXPECT_EQ(combo("SnapDist")->currentIndex(), 2);
    EXPECT_EQ(combo("MagCombo")->currentIndex(), 1);
    dlg->reject();
}

// Every control bound to the store: changed in the dialog, in the store at
// once, in "Config.ini" after closing and read back from it.
TEST_F(OptionsDlgTest, EveryBoundControlReachesTheStoreAndTheSettingsFile)
{
    open();
    std::vector<std::pair<TSetting, int>> expected;
    for (const TOptionControlDef& def : OptionControls()) {
        if (def.binding != B::AtOnce)
            continue;
        const int value = change(def);
        EXPECT_EQ(OptionsStore.Int(def.setting), value) << def.name;
        expected.emplace_back(def.setting, value);
    }
    save();
    form->close();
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
    ColorDialog1::SetAnswerer([](uint32_t& colour) {
        colour = 0x123456;
        return true;
    });
    dlg->TrayChooseClick();
    ASSERT_EQ(OptionsStore.Colour(S::TrayColor), 0x123456u);
    cancel();
    for (const auto& [setting, value] : before)
        EXPECT_EQ(OptionsStore.Int(setting), value) << SettingDef(setting).key;
    EXPECT_EQ(OptionsStore.Colour(S::TrayColor), trayBefore);
    EXPECT_EQ(ActionKey, OptionsStore.Bool(S::ActionKeyIsCtrl) ? ActionKeyCtrl : ActionKeyAlt);
}

TEST_F(OptionsDlgTest, TheTwoWindowFlagsAndTheSnapDistanceWaitForSave)
{
    open();
    check("TrailFixChk")->setChecked(true);
    combo("MouseAction")->setCurrentIndex(1);
    combo("SnapDist")->setCurrentIndex(4);
    cancel();
    EXPECT_FALSE(form->SuppressTrails);
    EXPECT_FALSE(form->AltRight);
    EXPECT_EQ(OptionsStore.Int(S::SnapDistance), 2);

    open();
    EXPECT_FALSE(check("TrailFixChk")->isChecked());
    EXPECT_EQ(combo("SnapDist")->currentIndex(), 2);
    check("TrailFixChk")->setChecked(true);
    combo("MouseAction")->setCurrentIndex(1);
    combo("SnapDist")->setCurrentIndex(4);
    save();
    EXPECT_TRUE(form->SuppressTrails);
    EXPECT_TRUE(form->AltRight);
    EXPECT_EQ(OptionsStore.Int(S::SnapDistance), 4);
}

TEST_F(OptionsDlgTest, CancelReloadsTheSkinButKeepsChosenFilesAndTheMagnifier)
{
    ASSERT_TRUE(Skin);
    open();
    check("SkinChk")->setChecked(false);
    EXPECT_FALSE(Skin->SkinChecked);
    cancel();
    EXPECT_TRUE(Skin->SkinChecked);
    EXPECT_TRUE(OptionsStore.Bool(S::SkinsEnabled));

    // A readable picture becomes the skin and stays after Cancel; an
    // unreadable one keeps the old skin and says why.
    const QString picture = UserDataFolder() + QStringLiteral("myskin.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString junk = UserDataFolder() + QStringLiteral("junk.jpg");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    open();
    const TSetting skinSetting = Skin->DarkMode ? S::DarkSkinFile : S::SkinFile;
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return picture; };
    dlg->SkinBrowseClick();
    EXPECT_EQ(OptionsStore.Text(skinSetting), picture);
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return junk; };
    messages.clear();
    dlg->SkinBrowseClick();
    EXPECT_EQ(OptionsStore.Text(skinSetting), picture);
    EXPECT_EQ(messages.size(), 1);
    combo("MagCombo")->setCurrentIndex(2);
    EXPECT_EQ(form->LoupeRatio, 300);
    EXPECT_EQ(LoupeForm->windowTitle(), "Loupe: 3 x");
    check("MagWindow")->setChecked(true);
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
    auto fake = std::make_shared<FakeSoundState>();
    GameSounds = std::make_unique<TSounds>(std::make_unique<FakeSoundDevice>(fake));
    const QString wave = UserDataFolder() + QStringLiteral("mine.wav");
    GameSounds->Events = {wave, "0", "3", "4", "5", "6"};
    form->setChecked(QStringLiteral("Sound"), false);
    open();
    auto* events = dlg->findChild<QListWidget*>(QStringLiteral("SndEventList"));
    events->setCurrentRow(0);
    EXPECT_EQ(combo("SoundList")->currentText(), wave);
    events->setCurrentRow(1);
    EXPECT_EQ(combo("SoundList")->currentText(), "<none>");
    combo("SoundList")->setCurrentIndex(7);
    EXPECT_EQ(dlg->WorkSounds[1], "7");
    // The sound switch is off, and the preview still plays.
    fake->calls.clear();
    dlg->PreviewSoundClick();
    EXPECT_EQ(fake->count("play"), 1);
    // Nothing reaches the game before Save.
    EXPECT_EQ(GameSounds->Events[1], "0");
    answer = QMessageBox::Yes;
    dlg->SndDefaultsClick();
    EXPECT_EQ(dlg->WorkSounds, QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(combo("SoundList")->currentIndex(), 2);
    TOptionsDlg::ChooseFile = [&](const QString&, const QString&, const QString&) { return wave; };
    dlg->SndBrowseClick();
    EXPECT_EQ(dlg->WorkSounds[1], wave);
    save();
    EXPECT_EQ(GameSounds->Events, QStringList({"1", wave, "3", "4", "5", "6"}));
}

TEST_F(OptionsDlgTest, TheAlternativeReminderComesOncePerChoiceWithRotationOff)
{
    form->setChecked(QStringLiteral("Rotation"), false);
    open();
    messages.clear();
    combo("MouseAction")->setCurrentIndex(1);
    EXPECT_TRUE(messages.isEmpty()); // a code change is not the player's choice
    emit combo("MouseAction")->activated(1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              "Alternative mouse action is enabled. Don't forget to enable \"Options/Rotating Pieces\" "
              "for piece rotation!");
    emit combo("MouseAction")->activated(0);
    form->setChecked(QStringLiteral("Rotation"), true);
    emit combo("MouseAction")->activated(1);
    EXPECT_EQ(messages.size(), 1);
    dlg->reject();
}

TEST_F(OptionsDlgTest, ANewDefaultTrayColourSwitchesSameAsBoardOff)
{
    open();
    ASSERT_TRUE(check("BoxMatchBG")->isChecked());
    uint32_t answerColour = OptionsStore.Colour(S::TrayColor);
    ColorDialog1::SetAnswerer([&](uint32_t& colour) {
        colour = answerColour;
        return true;
    });
    dlg->TrayChooseClick(); // the same colour changes nothing
    EXPECT_TRUE(check("BoxMatchBG")->isChecked());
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
    dlg->BKGChooseClick();
    EXPECT_EQ(JigConfig.BackColor, 0x203040u);
    EXPECT_EQ(OptionsStore.Colour(S::BackgroundColor), 0x203040u);

    for (const char* name : {"PriGradient", "SkinChk", "BigMenu"})
        check(name)->setChecked(false);
    check("ChooseBar")->setChecked(true);
    combo("BKGMethod")->setCurrentIndex(2);
    answer = QMessageBox::No;
    dlg->DisplayDefaultsClick();
    EXPECT_FALSE(check("SkinChk")->isChecked());
    answer = QMessageBox::Yes;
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

// The board's copy of the tray preferences starts from the settings file.
TEST_F(MainFormTest, TheBoardTakesTheStoredTrayPreferencesAtStart)
{
    const QString config = UserDataFolder() + QStringLiteral("Config.ini");
    form.reset();
    Startup.reset();
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Advanced options]\nBoxCreate=7\nBandEnclose=1\nBoxMatchBG=0\n");
    }
    Startup = std::make_unique<TStartup>();
    form = std::make_unique<TMainForm>();
    showForm();
    ASSERT_TRUE(JigsawObj);
    EXPECT_EQ(JigsawObj->TrayOptions.InitialTrays, 7);
    EXPECT_TRUE(JigsawObj->TrayOptions.BandEnclose);
    EXPECT_FALSE(JigsawObj->TrayOptions.MatchBoard);
    QFile::remove(config);
}

TEST_F(OptionsDlgTest, TheFunPageFlipsOnlyTemplatesAndSaveKeepsTheChoice)
{
    open();
    const int count = int(Templates.List.size());
    ASSERT_GT(count, 0);
    ASSERT_EQ(int(dlg->FunSelection.size()), count);
    auto* cells = dlg->findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
    const int columns = cells->columnCount();
    // A click below the last template changes nothing.
    const std::vector<uint8_t> before = dlg->FunSelection;
    dlg->DrawGrid1MouseDown(columns - 1, count / columns + 1);
    EXPECT_EQ(dlg->FunSelection, before);
    EXPECT_FALSE(dlg->FunChanged);
    dlg->DrawGrid1MouseDown(0, 0);
    EXPECT_NE(dlg->FunSelection[0], before[0]);
    EXPECT_TRUE(dlg->FunChanged);
    dlg->DrawGrid1MouseMove(0, 0);
    EXPECT_TRUE(dlg->findChild<QLabel*>(QStringLiteral("NameLab"))->text().startsWith(QLatin1Char('\'')));
    EXPECT_TRUE(dlg->findChild<QLabel*>(QStringLiteral("NodeLab"))->text().startsWith("Vectors: "));
    dlg->SelectNoneClick();
    save();
    EXPECT_TRUE(Templates.List.empty());
    EXPECT_EQ(Templates.Disabled.size(), count);
    // The next showing finds every template again, all switched off.
    open();
    EXPECT_EQ(int(dlg->FunSelection.size()), count);
    EXPECT_EQ(std::count(dlg->FunSelection.begin(), dlg->FunSelection.end(), 0), count);
    dlg->SelectAllClick();
    save();
    EXPECT_EQ(int(Templates.List.size()), count);
}

} // namespace
