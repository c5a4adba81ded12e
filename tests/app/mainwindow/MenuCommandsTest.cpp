// The menu table's commands on the real main window: every item has a
// command or says why it waits, check items change once, and the play
// menu's own commands (colours, ghost buttons, trays, web links).
#include "MainFormFixture.h"
#include "common/UrlCatcher.h"

#include "app/dialogs/ColorDlg.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "core/Config.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "engine/Undo.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The menu walk skips actions that are separators or open a submenu. Only the remaining items must
// have a command, a lock reason, or be hidden for good.
bool isSeparatorOrSubmenu(const QAction* item)
{
    return item->isSeparator() || item->menu();
}

// The main window in play with a small jigsaw of two trays.
class PlayMenu : public MainFormTest {
protected:
    // Holds the saved jigsaw file for one test; QTemporaryDir removes the folder and its contents
    // when the fixture is destroyed.
    QTemporaryDir folder;

    // Order matters here. The picture and header are made in create mode, the file is saved, and
    // only then are the options set and the game switched to play mode and loaded. A fatal
    // assertion in SetUp stops the test body from running, so later tests never work on a
    // half-built board.
    void SetUp() override
    {
        showForm();
        TJigsaw& jigsaw = *JigsawObj;
        QImage picture(200, 160, QImage::Format_ARGB32);
        picture.fill(qRgb(40, 120, 200));
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        // Fixes the random seed before the header is made, so each run starts from the same seed.
        RandSeed = 7;
        jigsaw.NewHeader(12, 4, 0, 1);
        // Replaces the header's piece count with the grid GridForCount picks for about 12 pieces
        // on the 200 by 160 picture.
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, picture.width(), picture.height());
        const QString path = folder.filePath(QStringLiteral("plain.jsm"));
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(path, QStringLiteral("Plain"), QString(), QString()));
        // ScaleOrig together with unscaledPercent at load keeps the picture at its own size.
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.TrayOptions.InitialTrays = 2;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(path, true, 0, 0, unscaledPercent, 1, -1));
        // Resizing and then processing pending events lets the layout settle before the tray count
        // is checked.
        form->FormResize();
        QCoreApplication::processEvents();
        // Two initial trays are asked for, yet at least three entries of Trays are required; the
        // tests below use trays numbered 1 and 2.
        ASSERT_GE(jigsaw.Trays.size(), 3u);
    }

    // Clears the colour-dialog answerer so a lambda set by one test, which may capture that test's
    // locals by reference, never answers a dialog in a later test.
    void TearDown() override { ColorDialog1::SetAnswerer({}); }

    // Looks a tray up by its number rather than by its index in Trays.
    TBox* tray(int number) { return JigsawObj->TrayByNumber(number); }
};

} // namespace

// Walks the whole menu table: every item exists; every item that can be
// chosen has a command connected, and every other one is disabled with the
// reason the table gives, or hidden for good on this platform. The window
// cannot enable a locked item, nor show a hidden-for-good one.
TEST_F(MainFormTest, EveryMenuItemHasACommandOrSaysWhyNot)
{
    showForm();
    const QStringList names = TMainForm::MenuItemNames();
    // Guards the walk: with an empty or cut-short name list the loop would check nothing and pass.
    ASSERT_GT(names.size(), 100);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QObject* component = form->Component(name);
        ASSERT_NE(component, nullptr);
        QAction* item = form->Action(name);
        ASSERT_NE(item, nullptr);
        if (isSeparatorOrSubmenu(item))
            continue;
        // A visible item must show text; an empty text is allowed only on a hidden item.
        EXPECT_FALSE(item->text().isEmpty() && item->isVisible());
        const QString tableReason = TMainForm::MenuItemReason(name);
        const QString lock = CommandLockReason(item);
        const bool hiddenForGood = item->property(NotOnPlatformProperty).toBool();
        // When the table gives a reason, the lock on the action must carry that exact text, and
        // the status tip must show it to the player.
        if (!tableReason.isEmpty()) {
            EXPECT_EQ(lock, tableReason);
            EXPECT_EQ(item->statusTip(), lock);
        }
        if (!lock.isEmpty()) {
            EXPECT_FALSE(form->isEnabled(name));
            // Tries to enable the locked item directly; setEnabled on the form must refuse while
            // the lock reason stands.
            form->setEnabled(name, true);
            EXPECT_FALSE(form->isEnabled(name)) << "a locked item was enabled";
        } else if (hiddenForGood) {
            form->setVisible(name, true);
            EXPECT_FALSE(item->isVisible());
        } else {
            // CommandCountOf counts the commands connected to the action; zero means choosing the
            // item would do nothing.
            EXPECT_GT(CommandCountOf(item), 0) << "an item that can be chosen does nothing";
        }
    }
}

// Each tool-bar button runs a command or is locked like the item it stands for.
TEST_F(MainFormTest, EveryToolBarButtonHasACommandOrIsLocked)
{
    showForm();
    // Only buttons placed directly on the SpeedBar are checked, not widgets nested inside them.
    for (QToolButton* button : form->SpeedBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(button->objectName().toStdString());
        if (button->property(NotOnPlatformProperty).toBool()) {
            form->setVisible(button->objectName(), true);
            // isHidden reports an explicit hide, so the check holds whether or not the bar itself
            // is on screen.
            EXPECT_TRUE(button->isHidden());
            continue;
        }
        if (!CommandLockReason(button).isEmpty()) {
            form->setEnabled(button->objectName(), true);
            EXPECT_FALSE(button->isEnabled());
            continue;
        }
        EXPECT_GT(CommandCountOf(button), 0);
    }
}

// The toolkit checks and unchecks a check item before its command runs; the
// command must not change the mark again.
TEST_F(MainFormTest, CheckItemsChangeOnceWhenChosen)
{
    showForm();
    const char* items[] = {"Toolbar",     "Statusbar",   "Traybar",   "Loupe",   "Ghostpicture",
                           "SortByShape", "SortByColor", "ShowTimer", "ShowNum", "Sound"};
    for (const char* name : items) {
        SCOPED_TRACE(name);
        QAction* item = form->Action(QString::fromLatin1(name));
        // QAction::trigger does nothing on a disabled action, so each item is enabled first.
        item->setEnabled(true);
        const bool before = item->isChecked();
        // Two triggers must flip the mark and then restore it. A command that set the mark again
        // itself would leave it unchanged after the first trigger, and the first expectation would
        // fail. The loop also leaves each item as it found it.
        item->trigger();
        EXPECT_EQ(item->isChecked(), !before);
        item->trigger();
        EXPECT_EQ(item->isChecked(), before);
    }
}

TEST_F(MainFormTest, SoundButtonAndItemAgree)
{
    showForm();
    auto* button = qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedSound")));
    // The button is first matched to the item, so the click must leave the button, the item and
    // JigConfig.Sound all off.
    button->setChecked(form->isChecked(QStringLiteral("Sound")));
    button->click();
    EXPECT_FALSE(form->isChecked(QStringLiteral("Sound")));
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(JigConfig.Sound);
    // Triggering the item from the menu must also carry the change back to the tool-bar button.
    form->Action(QStringLiteral("Sound"))->trigger();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(JigConfig.Sound);
}

TEST_F(MainFormTest, MysteryModeAsksAndKeepsBothItemsAlike)
{
    showForm();
    // `answer` is the reply the fixture gives to the next message box. With No, Mystery Mode stays
    // off.
    answer = QMessageBox::No;
    form->Action(QStringLiteral("Mystery"))->trigger();
    EXPECT_FALSE(form->isChecked(QStringLiteral("Mystery")));
    answer = QMessageBox::Yes;
    // Turning the mode on through the preferences item must tick both Mystery items and clear the
    // ghost picture.
    form->Action(QStringLiteral("PrefMystery"))->trigger();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Mystery")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("PrefMystery")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("Ghostpicture")));
    // Turning the ghost on (in play) asks to leave Mystery Mode; No leaves everything.
    form->setEnabled(QStringLiteral("Ghostpicture"), true);
    answer = QMessageBox::No;
    form->Action(QStringLiteral("Ghostpicture"))->trigger();
    EXPECT_FALSE(form->isChecked(QStringLiteral("Ghostpicture")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("Mystery")));
    answer = QMessageBox::Yes;
    form->Action(QStringLiteral("Ghostpicture"))->trigger();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Ghostpicture")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("Mystery")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("PrefMystery")));
}

// Leaving Mystery Mode gives the ghost picture back as it was when the mode
// hid it: on when it was on, off when the player had it off.
TEST_F(MainFormTest, LeavingMysteryModeBringsTheGhostBack)
{
    showForm();
    answer = QMessageBox::Yes;
    // Runs once with the ghost on and once with it off. Each pass ends with Mystery off, so the
    // next pass starts clean.
    for (const bool ghost : {true, false}) {
        form->setChecked(QStringLiteral("Ghostpicture"), ghost);
        form->Action(QStringLiteral("Mystery"))->trigger();
        ASSERT_TRUE(form->isChecked(QStringLiteral("Mystery")));
        EXPECT_FALSE(form->isChecked(QStringLiteral("Ghostpicture")));
        form->Action(QStringLiteral("Mystery"))->trigger();
        ASSERT_FALSE(form->isChecked(QStringLiteral("Mystery")));
        EXPECT_EQ(form->isChecked(QStringLiteral("Ghostpicture")), ghost);
    }
}

TEST_F(MainFormTest, OutlineItemsSetTheStyleNumber)
{
    const char* styles[] = {"OutlineNone", "OutlineFoil", "OutlinePaper", "OutlineCard", "OutlineWood"};
    // Goes from Wood down to None, so each trigger changes the style. The tag equals the array
    // index: None 0, Foil 1, Paper 2, Card 3, Wood 4. AntiAlias must stay checked after every
    // change.
    for (int i = 4; i >= 0; --i) {
        form->Action(QString::fromLatin1(styles[i]))->trigger();
        EXPECT_EQ(form->tag(QStringLiteral("Outlines")), i);
        EXPECT_TRUE(form->isChecked(QString::fromLatin1(styles[i])));
    }
    EXPECT_TRUE(form->isChecked(QStringLiteral("AntiAlias")));
}

TEST(ColourChoice, ChannelsWithinTwoMatch)
{
    using MenuCommands::ColourChoiceFor;
    // Each channel of the contrasting colour is 0xFF minus the matching one: 0xFF-0x40=0xBF,
    // 0xFF-0x60=0x9F, 0xFF-0x80=0x7F.
    const uint32_t matching = 0x406080;
    const uint32_t contrasting = 0xBF9F7F;
    struct TCase {
        uint32_t colour;
        int choice;
    } cases[] = {
        {0x406080, 1}, {0x426282, 1}, {0x3E5E7E, 1}, {0x436080, 0}, {0x406083, 0},
        {0xBF9F7F, 2}, {0xC1A181, 2}, {0xBF9F7C, 0}, {0xFFFFFF, 0},
    };
    // Worked cases: 0x426282 and 0x3E5E7E are 2 off in each channel, giving 1. 0x436080 (red +3)
    // and 0x406083 (blue +3) give 0. 0xC1A181 is 2 above the contrasting colour, giving 2, while
    // 0xBF9F7C (blue -3) gives 0. White is far from both, giving 0.
    for (const TCase& c : cases)
        EXPECT_EQ(ColourChoiceFor(c.colour, matching, contrasting), c.choice) << std::hex << c.colour;
}

TEST(ColourChoice, CustomColoursRoundTrip)
{
    // The defaults are twenty "Name=hex" entries keyed ColorA to ColorT.
    const QStringList defaults = ColorDialog1::DefaultCustomColors();
    ASSERT_EQ(defaults.size(), 20);
    EXPECT_EQ(defaults.first(), "ColorA=000000");
    EXPECT_EQ(defaults.last(), "ColorT=A4A0A0");
    // "ColorB=0000FF" loads as red, so the stored hex is read with blue first. The unreadable
    // ColorC value leaves slot 2 at its default, and the unrelated key is ignored.
    ColorDialog1::LoadCustomColors({"ColorB=0000FF", "ColorC=nonsense", "Other=1"});
    EXPECT_EQ(QColorDialog::customColor(1), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0x80, 0, 0)); // the default
    // Storing writes the dialog's current ColorB over the stale one, keeps unrelated keys, and
    // adds ColorA, which was missing from the input.
    const QStringList stored = ColorDialog1::StoreCustomColors({"ColorB=000000", "Other=1", "ColorT=A4A0A0"});
    EXPECT_TRUE(stored.contains("ColorB=0000FF"));
    EXPECT_TRUE(stored.contains("Other=1"));
    EXPECT_TRUE(stored.contains("ColorT=A4A0A0"));
    EXPECT_TRUE(stored.contains("ColorA=000000"));
}

TEST_F(MainFormTest, GhostButtonsStepTheLevelWithinItsRange)
{
    showForm();
    form->setEnabled(QStringLiteral("SpeedGhost"), true);
    auto* on = qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedGhostOn")));
    auto* off = qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedGhostOff")));
    // With the ghost off a press only turns it on.
    form->setChecked(QStringLiteral("Ghostpicture"), false);
    // Level and buttons are set together so the buttons' enabled state starts in step with the
    // level.
    form->GhostLevel = 9;
    form->UpdateGhostButtons(9);
    on->click();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Ghostpicture")));
    EXPECT_EQ(form->GhostLevel, 9);
    // The second press raises 9 to 10. The test then expects 10 to be the top, with the up button
    // disabled; the config is updated too.
    on->click();
    EXPECT_EQ(form->GhostLevel, 10);
    EXPECT_EQ(JigConfig.GhostLevel, 10);
    EXPECT_FALSE(on->isEnabled());
    EXPECT_TRUE(off->isEnabled());
    // From 2, one press down gives 1, which the test treats as the bottom, disabling the down
    // button.
    form->GhostLevel = 2;
    form->UpdateGhostButtons(2);
    off->click();
    EXPECT_EQ(form->GhostLevel, 1);
    EXPECT_FALSE(off->isEnabled());
    // Mystery Mode keeps the ghost as it is.
    form->setChecked(QStringLiteral("Mystery"), true);
    // With Mystery Mode checked, a press of the up button must leave the level at 1.
    form->UpdateGhostButtons(1);
    on->click();
    EXPECT_EQ(form->GhostLevel, 1);
}

TEST_F(MainFormTest, WebLinksOpenOnlyHttpsAfterYes)
{
    // Catches the listed URL schemes so nothing is really opened; every address passed on is
    // recorded in `opened`.
    UrlCatcher catcher({QStringLiteral("https"), QStringLiteral("http")});
    // With No at the prompt, neither command opens anything, yet each shows exactly one question.
    answer = QMessageBox::No;
    form->Action(QStringLiteral("WebLink"))->trigger();
    form->Action(QStringLiteral("JigSearch"))->trigger();
    EXPECT_TRUE(catcher.opened.isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Press 'Yes' to visit the Tessellora web site.");
    EXPECT_EQ(messages[1], "Press 'Yes' to search for more jigsaws at the Tessellora web site.");
    answer = QMessageBox::Yes;
    form->Action(QStringLiteral("WebLink"))->trigger();
    form->Action(QStringLiteral("JigSearch"))->trigger();
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0].toString(), "https://www.tessellora.example/");
    EXPECT_EQ(catcher.opened[1].toString(), "https://www.tessellora.example/jigs.htm");
}

// Without a browser or file viewer (the offscreen desktop has none) each
// help and web command says that its page could not be opened, and where it is.
TEST_F(MainFormTest, PagesTheDesktopCannotOpenAreNamed)
{
    // Yes at every prompt lets each command go past the question to the attempt to open its page.
    answer = QMessageBox::Yes;
    struct Case {
        const char* item;
        const char* address; // the end of the address shown
    };
    for (const Case& c : {Case{"HelpSearchItem", ".html"}, Case{"HelpFAQ", ".html"},
                          Case{"WebLink", "https://www.tessellora.example/"},
                          Case{"JigSearch", "https://www.tessellora.example/jigs.htm"}}) {
        messages.clear();
        form->Action(QString::fromLatin1(c.item))->trigger();
        ASSERT_FALSE(messages.isEmpty()) << c.item;
        const QString said = messages.last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("The page could not be opened"))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QLatin1String(c.address))) << said.toStdString();
        // Help pages are local files: the message must put the path on its own line, starting at
        // the root.
        if (QLatin1String(c.address) == QLatin1String(".html")) {
            EXPECT_TRUE(said.contains(QStringLiteral("\n/"))) << "a file path: " << said.toStdString();
        }
    }
    // F1 opens the help of the window.
    messages.clear();
    // ShowHelpTopic must report failure and show exactly one message.
    EXPECT_FALSE(ShowHelpTopic(100));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(PlayMenu, CustomBoardColourCancelledChangesNothing)
{
    // The answerer must receive the current board colour. It then writes white but returns false,
    // so the change must be dropped.
    JigConfig.BackColor = 0x123456;
    int asked = 0;
    ColorDialog1::SetAnswerer([&asked](uint32_t& colour) {
        ++asked;
        EXPECT_EQ(colour, 0x123456u);
        colour = 0xFFFFFF;
        return false;
    });
    form->Action(QStringLiteral("Custom"))->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(JigConfig.BackColor, 0x123456u);
    ColorDialog1::SetAnswerer([](uint32_t& colour) {
        colour = 0x00FF00;
        return true;
    });
    // Custom1 is the other menu's custom item. Returning true makes the written green the board
    // colour.
    form->Action(QStringLiteral("Custom1"))->trigger();
    EXPECT_EQ(JigConfig.BackColor, 0x00FF00u);
}

TEST_F(PlayMenu, BoardColourChoicesAndTheirCheckMarks)
{
    // The tool-bar colour menu and the board's Board Color submenu alike.
    const struct {
        const char* item;
        bool contrasting;
    } choices[] = {{"Matching", false}, {"Matching1", false}, {"Contrasting", true}, {"Contrasting1", true}};
    // The two contrast colours must differ, or the Matching and Contrasting items could not be
    // told apart.
    ASSERT_NE(JigsawObj->ContrastColor(false), JigsawObj->ContrastColor(true));
    for (const auto& c : choices) {
        SCOPED_TRACE(c.item);
        // The board colour is reset before each choice, so each item's own effect is the one seen.
        JigConfig.BackColor = 0x010203;
        form->Action(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(JigConfig.BackColor, JigsawObj->ContrastColor(c.contrasting));
    }
    // Within 2 of the contrasting colour in each channel it shows as Contrasting.
    JigConfig.BackColor = JigsawObj->ContrastColor(true) ^ 0x010101;
    QMenu* menu = form->Menu(QStringLiteral("ColorPopup"));
    // Emitting aboutToShow makes the menu refresh its check marks from the current colour, as
    // opening it would.
    emit menu->aboutToShow();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Contrasting")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("Matching")));
    // Black is expected to match neither contrast colour, so Custom is ticked.
    JigConfig.BackColor = 0x000000;
    emit menu->aboutToShow();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Custom")));
}

// Both board-colour menus tick the item describing the board's colour, whichever
// menu chose it: the Options menu's no longer keeps a stale "Custom...".
TEST_F(PlayMenu, BoardColourMenusTickTheChosenItem)
{
    struct Case {
        const char* chosen;
        const char* optionsItem; // ticked in Options > Board Color
        const char* popupItem;   // and in the tool bar's colour menu
    };
    for (const Case& c :
         {Case{"Contrasting", "Contrasting1", "Contrasting"}, Case{"Matching1", "Matching1", "Matching"},
          Case{"Contrasting1", "Contrasting1", "Contrasting"}}) {
        // Each choice is made from one menu, then both menus are refreshed, so a mark left stale
        // in either would fail.
        form->Action(QString::fromLatin1(c.chosen))->trigger();
        emit form->Menu(QStringLiteral("BoardColor"))->aboutToShow();
        emit form->Menu(QStringLiteral("ColorPopup"))->aboutToShow();
        EXPECT_TRUE(form->isChecked(QString::fromLatin1(c.optionsItem))) << c.chosen;
        EXPECT_TRUE(form->isChecked(QString::fromLatin1(c.popupItem))) << c.chosen;
        EXPECT_FALSE(form->isChecked(QStringLiteral("Custom1"))) << c.chosen;
    }
}

TEST_F(PlayMenu, TrayColourGoesToTheTrayUnderTheMenu)
{
    TBox* second = tray(2);
    // Tray colour commands act on the current tray, here tray 2, while tray 1 keeps its own
    // colour.
    JigsawObj->SetCurrentTray(second);
    form->Action(QStringLiteral("Matching2"))->trigger();
    EXPECT_EQ(second->Colour, JigsawObj->ContrastColor(false));
    EXPECT_NE(tray(1)->Colour, second->Colour);
    // The tray icon's popup must tick its own Matching item for the colour tray 2 now has.
    emit form->Menu(QStringLiteral("PopupTrayIcon"))->aboutToShow();
    EXPECT_TRUE(form->isChecked(QStringLiteral("Matching3")));
}

TEST_F(PlayMenu, TrayCommandsRecordTheirUndoSteps)
{
    TBox* first = tray(1);
    JigsawObj->SetCurrentTray(first);
    // Each tray command is expected to add exactly one undo step.
    const int before = UndoHistory.Count;
    form->Action(QStringLiteral("TrayGetEdge"))->trigger();
    EXPECT_EQ(UndoHistory.Count, before + 1);
    ASSERT_FALSE(first->Pieces.empty());
    // They lie in rows from the tray's corner, each row within its width.
    const TRect client = first->ClientRect();
    // left and top start at the client rectangle's far corner and shrink to the smallest piece
    // position. Both must end at the client's left and top edges.
    int32_t left = client.Right;
    int32_t top = client.Bottom;
    for (const TFormPiece* piece : first->Pieces) {
        EXPECT_TRUE(piece->IsEdgePiece());
        EXPECT_GE(piece->X, client.Left);
        EXPECT_GE(piece->Y, client.Top);
        // A piece must either start a row at the left edge or end within the right edge; only a
        // row's first piece may overrun.
        EXPECT_TRUE(piece->X == client.Left || piece->X + piece->Width <= client.Right);
        left = std::min(left, piece->X);
        top = std::min(top, piece->Y);
    }
    EXPECT_EQ(left, client.Left);
    EXPECT_EQ(top, client.Top);
    // Gathering pieces into the tray must leave nothing held.
    EXPECT_EQ(JigsawObj->DragState, dsIdle);

    form->Action(QStringLiteral("TrayDrop"))->trigger();
    EXPECT_EQ(UndoHistory.Count, before + 2);
    EXPECT_TRUE(first->Pieces.empty());

    // Undo brings the edge pieces back into the tray.
    form->Action(QStringLiteral("UndoItem"))->setEnabled(true);
    form->Action(QStringLiteral("UndoItem"))->trigger();
    EXPECT_FALSE(JigsawObj->TrayByNumber(1)->Pieces.empty());
}

TEST_F(PlayMenu, DeletingATrayIsUndoneUnlessCancelled)
{
    JigsawObj->SetCurrentTray(tray(1));
    // TrayGetAll fills the tray first, so deleting it has pieces to deal with.
    form->Action(QStringLiteral("TrayGetAll"))->trigger();
    const int before = UndoHistory.Count;
    const size_t trays = JigsawObj->Trays.size();
    // Cancel must leave the tray count and undo history as they were, after the one question
    // shown.
    answer = QMessageBox::Cancel;
    form->Action(QStringLiteral("TrayDelete"))->trigger();
    EXPECT_EQ(JigsawObj->Trays.size(), trays);
    EXPECT_EQ(UndoHistory.Count, before);
    ASSERT_EQ(messages.size(), 1);
    // Ok removes one tray and records one undo step.
    answer = QMessageBox::Ok;
    form->Action(QStringLiteral("TrayDelete"))->trigger();
    EXPECT_EQ(JigsawObj->Trays.size(), trays - 1);
    EXPECT_EQ(UndoHistory.Count, before + 1);
}

TEST_F(PlayMenu, SelectingATraysPiecesHoldsThem)
{
    JigsawObj->SetCurrentTray(tray(2));
    form->Action(QStringLiteral("TrayGetAll"))->trigger();
    const size_t count = tray(2)->Pieces.size();
    ASSERT_GT(count, 0u);
    form->Action(QStringLiteral("TraySelectAll"))->trigger();
    // Selecting all of a tray's pieces puts them in the hold state, with every one of them in
    // DragList.
    EXPECT_EQ(JigsawObj->DragState, dsHolding);
    EXPECT_EQ(JigsawObj->DragList.size(), count);
}

TEST_F(PlayMenu, NewTrayAddsATray)
{
    const size_t trays = JigsawObj->Trays.size();
    // The menu item and the tool-bar button must each add exactly one tray.
    form->Action(QStringLiteral("NewTray"))->trigger();
    EXPECT_EQ(JigsawObj->Trays.size(), trays + 1);
    qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedNewBox")))->click();
    EXPECT_EQ(JigsawObj->Trays.size(), trays + 2);
}

// In play the tray bar's arrows and tray buttons follow it to a side and back.
TEST_F(PlayMenu, TrayBarTurnsItsButtonsWithItsSide)
{
    form->BoxBar->show();
    // The bar is shown and its visibility applied, so the button layout is computed for a visible
    // bar.
    ApplyBarVisibility(form->BoxBar);
    const auto bounds = [this](const QString& name) { return form->Control(name)->geometry(); };
    const auto shown = [this](const char* name) {
        return !form->Control(QString::fromLatin1(name))->isHidden();
    };
    // A drop 5 pixels from the board's right edge docks the bar on the right. It becomes 30 wide
    // with up and down arrows 8 pixels from each end. Tray button 1 starts at y 38, which is 8 +
    // 23 + 7, and is 23 by 46.
    form->PaintBox1DragDrop(form->BoxBar, form->PaintBox1->width() - 5, 200);
    const int h = form->BoxBar->height();
    EXPECT_EQ(form->BoxBar->width(), 30);
    EXPECT_TRUE(shown("SpeedBoxUp") && shown("SpeedBoxDown"));
    EXPECT_FALSE(shown("SpeedBoxLeft") || shown("SpeedBoxRight"));
    EXPECT_EQ(bounds(QStringLiteral("SpeedBoxUp")), QRect(4, 8, 23, 23));
    EXPECT_EQ(bounds(QStringLiteral("SpeedBoxDown")), QRect(4, h - 23 - 8, 23, 23));
    EXPECT_EQ(bounds(TrayButtonName(1)), QRect(4, 38, 23, 46));

    // A drop near the bottom docks it there. The height becomes 30, the right arrow sits at w -
    // 31, and tray button 1 turns to 46 by 23 at x 38.
    form->PaintBox1DragDrop(form->BoxBar, 200, form->PaintBox1->height() - 5);
    const int w = form->BoxBar->width();
    EXPECT_EQ(form->BoxBar->height(), 30);
    EXPECT_TRUE(shown("SpeedBoxLeft") && shown("SpeedBoxRight"));
    EXPECT_EQ(bounds(QStringLiteral("SpeedBoxRight")), QRect(w - 23 - 8, 4, 23, 23));
    EXPECT_EQ(bounds(TrayButtonName(1)), QRect(38, 4, 46, 23));
}

// Remaking the pieces for another outline lets the toolkit process events:
// the command does it, so a paint never does it half-way.
TEST_F(PlayMenu, OutlineStylesRemakeThePiecesBeforeThePaint)
{
    // Wood appears twice, so every trigger changes the style from the one before.
    const char* styles[] = {"OutlineWood", "OutlineFoil", "OutlineNone", "OutlineWood", "OutlinePaper"};
    for (const char* style : styles) {
        SCOPED_TRACE(style);
        form->Action(QString::fromLatin1(style))->trigger();
        EXPECT_EQ(JigConfig.OutlineMode, form->tag(QStringLiteral("Outlines")));
        // repaint paints at once. A paint that found the pieces only half remade would show up
        // here, not after the loop.
        form->PaintBox1->repaint();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainFormTest, MenuIconsSwitchBetweenTheBigAndSmallLists)
{
    const auto iconPixels = [this](const char* item) {
        const QIcon icon = form->Action(QString::fromLatin1(item))->icon();
        return icon.availableSizes().isEmpty() ? 0 : icon.availableSizes().first().width();
    };
    const auto menuPixels = [this](const char* menu) {
        return form->Menu(QString::fromLatin1(menu))->property(MenuIconPixelsProperty).toInt();
    };
    // Menu-bar menus get the big list and popups the small one; the second half swaps them. The
    // sizes read are 24 and 16 pixels.
    form->SetBigMenuIcons(true);
    form->SetBigPopupIcons(false);
    EXPECT_EQ(menuPixels("ViewMenu"), 24);
    EXPECT_EQ(iconPixels("Ghostpicture"), 24);
    EXPECT_EQ(menuPixels("PopupPlay"), 16);
    EXPECT_EQ(menuPixels("BoardColor"), 16);
    EXPECT_EQ(iconPixels("ArrangeAtEdge2"), 16);
    // The style gives each menu its list's size.
    EXPECT_EQ(form->Menu(QStringLiteral("ViewMenu"))
                  ->style()
                  ->pixelMetric(QStyle::PM_SmallIconSize, nullptr, form->Menu(QStringLiteral("ViewMenu"))),
              24);
    form->SetBigMenuIcons(false);
    form->SetBigPopupIcons(true);
    EXPECT_EQ(menuPixels("ViewMenu"), 16);
    EXPECT_EQ(iconPixels("Ghostpicture"), 16);
    EXPECT_EQ(menuPixels("PopupTray"), 24);
    EXPECT_EQ(iconPixels("TrayColor"), 24);
}

// A window short-cut typed on the board runs its command once; the board's
// own key handling still sees the key.
TEST_F(MainFormTest, ShortcutsOnTheBoardRunOnce)
{
    showForm();
    // Activating the window lets the window short-cut reach the board.
    form->activateWindow();
    form->setEnabled(QStringLiteral("Ghostpicture"), true);
    QStringList calls;
    // The trace records the board's own input calls; it is cleared before the checks so the lambda
    // never outlives `calls`.
    TMainForm::BoardInputTrace = [&calls](const QString& call) { calls << call; };
    const bool before = form->isChecked(QStringLiteral("Ghostpicture"));
    // Ctrl+G must flip the ghost picture once; running the command twice would leave the mark as
    // it was.
    QTest::keyClick(form->PaintBox1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(form->isChecked(QStringLiteral("Ghostpicture")), !before);
    // A plain Shift press must still reach the board's key handling, which records ShowMouseHint.
    QTest::keyClick(form->PaintBox1, Qt::Key_Shift);
    TMainForm::BoardInputTrace = {};
    EXPECT_TRUE(calls.filter(QStringLiteral("ShowMouseHint")).size() >= 1);
}

TEST_F(MainFormTest, GhostButtonTogglesItsItemOnce)
{
    showForm();
    form->setEnabled(QStringLiteral("SpeedGhost"), true);
    form->setEnabled(QStringLiteral("Ghostpicture"), true);
    auto* button = qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedGhost")));
    const bool before = form->isChecked(QStringLiteral("Ghostpicture"));
    // Two clicks must flip the item and then restore it, one change per click.
    button->click();
    EXPECT_EQ(form->isChecked(QStringLiteral("Ghostpicture")), !before);
    button->click();
    EXPECT_EQ(form->isChecked(QStringLiteral("Ghostpicture")), before);
}
