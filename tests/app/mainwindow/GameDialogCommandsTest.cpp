// The main window's commands that open the dialogs of play and help: the
// menu items, the play tick's dialogs, the time limit of the jigsaw in play,
// tips when a jigsaw opens, the places to look for pictures, and editing a
// library jigsaw's details or its design.
#include "MainFormFixture.h"

#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/NewDlg.h"
#include "app/dialogs/PicFoldersDlg.h"
#include "app/dialogs/TimerDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/TimeEdit.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

using S = TSetting;

// Every dialog the window runs goes through a runner that records its objectName, shows it without
// a modal loop and returns answerDialog's result, so each test scripts its answers by replacing
// answerDialog. Each test starts from four sample jigsaws in a fresh jigsaws folder.
class GameDialogCommands : public MainFormTest {
protected:
    // Each dialog the window runs, by objectName; the answer decides its result.
    QStringList dialogs;
    // By default every dialog is rejected, so a command whose dialog a test does not script is
    // cancelled.
    std::function<int(QDialog&)> answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // Taken when the fixture is built and written back in TearDown, because tests change the tip
    // setting and the recent files.
    const TOptionsStore savedOptions = OptionsStore;

    void SetUp() override
    {
        // The jigsaws folder and the saved folder and node layouts are cleared, so nothing from an
        // earlier run reaches the library.
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder());
        for (const char* name : {"Folders.ini", "Nodes.ini"})
            QFile::remove(UserDataFolder() + QLatin1String(name));
        // Started has both a jigsaw and a saved game, and Secret carries a mystery mark; the edit
        // tests rely on each.
        writeJigsaw(QStringLiteral("Harbour.jsm"), QStringLiteral("Harbour"), false);
        writeJigsaw(QStringLiteral("Started.jsm"), QStringLiteral("Started"), false);
        writeJigsaw(QStringLiteral("Started.jss"), QStringLiteral("Started"), true);
        writeJigsaw(QStringLiteral("Secret.jsm"), QStringLiteral("Secret"), false, true);
        // Set before the startup forms are made, so any dialog they run is also recorded and
        // answered.
        SetDialogRunner([this](QDialog& dialog) {
            dialogs << dialog.objectName();
            // Shown without a modal loop, as the player would see it.
            dialog.show();
            return answerDialog(dialog);
        });
        CreateStartupForms(form.get());
        form->PlaceWindow({40, 30, 1100, 760, 0});
        showForm();
        ASSERT_TRUE(JigFolders);
    }

    void TearDown() override
    {
        // The form is destroyed first, and only then is the runner cleared, since the runner
        // captures this fixture.
        form.reset();
        SetDialogRunner({});
        OptionsStore = savedOptions;
        QDir(JigsawsFolder()).removeRecursively();
    }

    // savedGame picks the sample's saved-game form, and mystery sets its MysteryMark. If the file
    // cannot be opened, the ASSERT fails the test and returns from here.
    static void writeJigsaw(const QString& name, const QString& title, bool savedGame, bool mystery = false)
    {
        JigFileSample::Sample s = JigFileSample::makeSample(savedGame);
        s.header.Title.assign(title);
        if (mystery)
            s.header.MysteryMark = 0x0BAFF1ED;
        QFile file(JigsawsFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JigFileSample::writeSample(s));
    }

    // Every root node's Selected flag is first set to alsoOthers. With alsoOthers true, all four
    // jigsaws end up selected, which gives the "more than one" case. A name with no node gives
    // null, with the flags already changed.
    TJigNode* select(const char* fileName, bool alsoOthers = false)
    {
        TJigNode* node = JigFolders->Root()->FindNodeByFileName(QString::fromLatin1(fileName));
        for (const auto& other : JigFolders->Root()->Nodes)
            other->Selected = alsoOthers;
        if (node) {
            node->Selected = true;
            JigFolders->CurrentNode = node;
        }
        return node;
    }

    // Gives an empty string when the header cannot be read, so a failed read shows up as a title
    // mismatch.
    static QString titleOnDisk(const QString& path)
    {
        TJigHeader header;
        return ReadLibraryHeader(path, header) ? header.Title.toQString() : QString();
    }

    // Plays the library's jigsaw; true once the board is in play.
    bool play(const char* fileName)
    {
        // OpenSelected acts on the selected node, so the selection comes first. Events are then
        // run so the board can reach play before IsPlaying is read.
        if (!select(fileName))
            return false;
        form->OpenSelected(true);
        QCoreApplication::processEvents();
        return JigsawObj->IsPlaying();
    }

    // The details dialog answers with a new title.
    static int renameTo(QDialog& dialog, const QString& title)
    {
        // Gives mrYes as the dialog's result, the answer that keeps the edit.
        dialog.findChild<QLineEdit*>(QStringLiteral("EditTitle"))->setText(title);
        return TNewDlg::mrYes;
    }
};

TEST_F(GameDialogCommands, HelpItemsOpenTheirDialogsAndTheQuickHelpNamesTheMenuKeys)
{
    // None of these items has a reason from MenuItemReason, and the first four are also enabled on
    // the opening screen.
    for (const char* item : {"HelpQuickItem", "AppAboutCmd", "PicItemAdd", "MoreTips", "Timelimit",
                             "HelpAboutJigItem", "NodeEditItem"})
        EXPECT_TRUE(TMainForm::MenuItemReason(QString::fromLatin1(item)).isEmpty()) << item;
    for (const char* item : {"HelpQuickItem", "AppAboutCmd", "PicItemAdd", "MoreTips"})
        EXPECT_TRUE(form->isEnabled(QString::fromLatin1(item))) << item;

    QStringList keys;
    // Only the quick help's eight key labels are collected, in the order the menu items are
    // checked below.
    answerDialog = [&](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("QuickHelpDlg"))
            for (const char* label : {"HelpLab", "HintLab", "ZoomLab", "PictureLab", "LoupeLab", "GhostLab",
                                      "UndoLab", "RedoLab"})
                keys << dialog.findChild<QLabel*>(QString::fromLatin1(label))->text();
        return int(QDialog::Rejected);
    };
    form->Action(QStringLiteral("HelpQuickItem"))->trigger();
    form->Action(QStringLiteral("AppAboutCmd"))->trigger();
    form->Action(QStringLiteral("PicItemAdd"))->trigger();
    EXPECT_EQ(dialogs, QStringList({"QuickHelpDlg", "AboutBox", "PicFoldersDlg"}));
    // The keys of the menu items; none for an item whose window is still to come.
    QStringList menuKeys{QStringLiteral("F1")};
    for (const char* item :
         {"Hint1", "Zoompicture", "Picture", "Loupe", "Ghostpicture", "UndoItem", "RedoItem"}) {
        const QAction* action = form->Action(QString::fromLatin1(item));
        menuKeys << (TMainForm::MenuItemReason(QString::fromLatin1(item)).isEmpty()
                         ? action->shortcut().toString(QKeySequence::NativeText)
                         : QString());
    }
    EXPECT_EQ(keys, menuKeys);
    // The indices follow the label order: 1 is the hint, 2 the zoom, 4 the loupe and 6 the undo.
    EXPECT_EQ(keys.at(1), "Ctrl+Shift+H");
    EXPECT_EQ(keys.at(4), "Ctrl+L");
    EXPECT_EQ(keys.at(2), "Ctrl+B");
    EXPECT_EQ(keys.at(6), "Ctrl+Z");
    EXPECT_EQ(ProgramIcon().availableSizes().size(), 9) << "16 to 512 pixels, every size of the icon theme";
}

TEST_F(GameDialogCommands, ThePlayTickOpensCongratulationsAndTimesUp)
{
    QStringList texts;
    answerDialog = [&](QDialog& dialog) {
        // Each dialog's status text is captured while the board is held in the modal drag state.
        texts << dialog.findChild<QLabel*>(QStringLiteral("JigStatus"))->text();
        EXPECT_EQ(JigsawObj->DragState, dsModal) << "the board waits under the dialog";
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(play("Harbour.jsm"));
    // 61 seconds gives "1 minutes and 1 seconds" in the congratulations. The hard-luck text counts
    // 5 solved pieces.
    JigHeader.SecondsPlayed = 61;
    JigHeader.SolvedCount = 5;
    form->showPlayDialog(QStringLiteral("TCongratsDlg"));
    form->showPlayDialog(QStringLiteral("THardLuckDlg"));
    // Only the last two names are compared, since opening the jigsaw may already have recorded
    // others.
    EXPECT_EQ(dialogs.mid(dialogs.size() - 2), QStringList({"CongratsDlg", "HardLuckDlg"}));
    EXPECT_EQ(texts.at(texts.size() - 2),
              QStringLiteral("You solved all %1 pieces in 1 minutes and 1 seconds without cheating!")
                  .arg(JigHeader.PieceCount));
    EXPECT_EQ(
        texts.last(),
        QStringLiteral("You have solved 5 out of %1 pieces without cheating!").arg(JigHeader.PieceCount));
    // Once both dialogs return, the board leaves the modal state.
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
}

TEST_F(GameDialogCommands, TheGameTakesTheTimeLimitWithinWhatItCanHold)
{
    ASSERT_TRUE(play("Harbour.jsm"));
    // With 100 seconds played, each limit is judged against this: 300 is still ahead, while 100 is
    // reached and rings at once.
    JigHeader.SecondsPlayed = 100;
    struct TCase {
        const char* typed;
        int downSteps;
        QMessageBox::StandardButton answer;
        uint32_t alarmTime;
        bool rung;
    };
    // The first case is answered Yes and keeps its 300 seconds unrung. The other two are answered
    // No and are given a limit the game has already passed, so they count as rung.
    const TCase cases[] = {
        {"00:05:00", 0, QMessageBox::Yes, 300, false},
        // Stepped below zero, then kept when asked: the game gets 0, already rung.
        {"00:00:30", 2, QMessageBox::No, 0, true},
        {"00:01:40", 0, QMessageBox::No, 100, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fixture's message-box reply, given to any question raised while the timer dialog
        // runs.
        answer = c.answer;
        // c is captured by reference, which holds because the command runs the dialog within this
        // iteration. The steps tick the alarm, choose count-down, type the time, fire key-up so
        // the typed text is taken, step down, then press OK.
        answerDialog = [&](QDialog& dialog) {
            auto& timer = static_cast<TTimerDlg&>(dialog);
            timer.TimEnable()->setChecked(true);
            timer.TimEnableClick();
            timer.TimCountDown()->setChecked(true);
            timer.TimEdit()->setText(QString::fromLatin1(c.typed));
            timer.TimEditKeyUp();
            for (int i = 0; i < c.downSteps; ++i)
                timer.TimSpinClick(false);
            timer.OKBtnClick();
            // The dialog's own result after OKBtnClick is passed back, so the command treats it as
            // OK or cancel.
            return timer.result();
        };
        form->Action(QStringLiteral("Timelimit"))->trigger();
        EXPECT_EQ(dialogs.last(), "TimerDlg");
        EXPECT_TRUE(JigPlayRecord.AlarmOn);
        EXPECT_TRUE(JigPlayRecord.CountDown);
        EXPECT_EQ(JigPlayRecord.AlarmTime, c.alarmTime);
        EXPECT_EQ(JigPlayRecord.AlarmRung != 0, c.rung);
    }
    // Cancel changes nothing.
    answerDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // After a cancel, the limit stays at the last case's 100.
    form->Action(QStringLiteral("Timelimit"))->trigger();
    EXPECT_EQ(JigPlayRecord.AlarmTime, 100u);
}

TEST_F(GameDialogCommands, TipsComeWithAJigsawAndTheItemIsNeverLost)
{
    ASSERT_TRUE(TipDlg);
    // Turned on so that opening the jigsaw shows a tip.
    OptionsStore.SetBool(S::TipDisplay, true);
    ASSERT_TRUE(play("Harbour.jsm"));
    EXPECT_TRUE(TipDlg->isVisible());
    // The item is off while the tip window is showing, and comes back whenever the window goes.
    EXPECT_FALSE(form->isEnabled(QStringLiteral("MoreTips")));
    // Minimised: the window goes and the item comes back.
    form->showMinimized();
    // The state-change handler is called by hand after each change of window state, so the form
    // reacts to it here.
    form->FormWindowStateChange();
    EXPECT_FALSE(TipDlg->isVisible());
    EXPECT_TRUE(form->isEnabled(QStringLiteral("MoreTips")));
    form->showNormal();
    form->FormWindowStateChange();
    EXPECT_TRUE(TipDlg->isVisible());
    // Back to the opening screen closes it.
    form->BackBtnClick();
    EXPECT_FALSE(TipDlg->isVisible());
    EXPECT_TRUE(form->isEnabled(QStringLiteral("MoreTips")));
    form->Action(QStringLiteral("MoreTips"))->trigger();
    EXPECT_TRUE(TipDlg->isVisible());
    // Ticking the box and closing the window turns the setting off, so the next play shows no tip.
    TipDlg->NoShow()->setChecked(true);
    TipDlg->close();
    EXPECT_FALSE(OptionsStore.Bool(S::TipDisplay));
    ASSERT_TRUE(play("Harbour.jsm"));
    EXPECT_FALSE(TipDlg->isVisible()) << "switched off";
}

TEST_F(GameDialogCommands, APictureFolderWithAnAmpersandRoundTrips)
{
    const QString folder = QStringLiteral("/tmp/Tom & Jerry");
    answerDialog = [&](QDialog& dialog) {
        auto& places = static_cast<TPicFoldersDlg&>(dialog);
        places.PicEdit(1)->setText(folder);
        return int(QDialog::Accepted);
    };
    form->Action(QStringLiteral("PicItemAdd"))->trigger();
    QAction* item = form->Action(QStringLiteral("PicItem1"));
    EXPECT_TRUE(item->isVisible());
    // The folder is stored with a trailing slash. The menu text doubles the '&', since a single
    // one in an action's text marks a shortcut letter.
    EXPECT_EQ(item->data().toString(), folder + '/');
    EXPECT_EQ(item->text(), "Look in /tmp/Tom && Jerry/");
    EXPECT_FALSE(form->Action(QStringLiteral("PicItem2"))->isVisible());
    ASSERT_TRUE(form->WriteConfig());
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    // The folder is written to Config.ini as typed, with a single '&'.
    EXPECT_EQ(written.ReadString("Picture Folders", "PicFolder1", QString()), folder + '/');

    // Shown again, the edit holds the folder as written.
    QString shown;
    answerDialog = [&](QDialog& dialog) {
        shown = static_cast<TPicFoldersDlg&>(dialog).PicEdit(1)->text();
        return int(QDialog::Rejected);
    };
    form->Action(QStringLiteral("PicItemAdd"))->trigger();
    EXPECT_EQ(shown, folder + '/');
}

TEST_F(GameDialogCommands, EditJigsawRefusesOrEditsAsTheJigsawAllows)
{
    // Two selected.
    select("Harbour.jsm", true);
    form->Action(QStringLiteral("NodeEditItem"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(),
              "You have more than one jigsaw selected. Please select the one jigsaw that you "
              "wish to edit and try again.");
    EXPECT_TRUE(JigsawObj->IsChoosing());

    // A mystery jigsaw.
    select("Secret.jsm");
    form->Action(QStringLiteral("NodeEditItem"))->trigger();
    EXPECT_EQ(messages.last(),
              "This jigsaw was set to Mystery Mode by the person who sent it to you and can't "
              "be edited.");
    EXPECT_TRUE(JigsawObj->IsChoosing());

    // A started one: only its details, in the jigsaw and its saved game.
    answerDialog = [](QDialog& dialog) { return renameTo(dialog, QStringLiteral("Renamed")); };
    // A jigsaw with a saved game allows only its details. The new title is written to both files
    // and to the first recent-files entry.
    select("Started.jsm");
    form->Action(QStringLiteral("NodeEditItem"))->trigger();
    EXPECT_TRUE(messages.last().startsWith("This jigsaw has already been started so you can only edit"));
    EXPECT_EQ(dialogs.last(), "NewDlg");
    EXPECT_EQ(titleOnDisk(JigsawsFolder() + "Started.jsm"), "Renamed");
    EXPECT_EQ(titleOnDisk(JigsawsFolder() + "Started.jss"), "Renamed");
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_EQ(OptionsStore.RecentFiles.Entry(1).Title, "Renamed");
}

TEST_F(GameDialogCommands, EditJigsawOpensAFreshOneForRedesignWithItsOwnCut)
{
    // Neither started nor a mystery, so the jigsaw opens in the generate dialog for redesign.
    select("Harbour.jsm");
    form->Action(QStringLiteral("NodeEditItem"))->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(JigsawObj->IsCreating());
    ASSERT_TRUE(GenerateDlg->isVisible());
    EXPECT_EQ(GenerateDlg->windowTitle(), "Edit jigsaw");
    EXPECT_TRUE(form->windowTitle().startsWith("Harbour - "));
    // The dialog and the preview's header take the seed, piece count, style and irregularity of
    // the sample file, not fresh values.
    EXPECT_EQ(GenerateDlg->Seed, 0x12345678u);
    EXPECT_EQ(GenerateDlg->PieceCount, 12);
    EXPECT_EQ(GenerateDlg->Style, 2);
    EXPECT_EQ(GenerateDlg->findChild<QScrollBar*>(QStringLiteral("OddScrollBar"))->value(), 4);
    EXPECT_EQ(GenerateDlg->findChild<QScrollBar*>(QStringLiteral("CustScrollBar"))->value(), 3);
    EXPECT_FALSE(GenerateDlg->CropItem->isChecked());
    // The preview is cut from the jigsaw's own seed.
    EXPECT_EQ(JigHeader.Seed, 0x12345678u);
    EXPECT_EQ(JigHeader.PieceCount, 12);
    EXPECT_EQ(JigHeader.Irregularity, 4);
    EXPECT_EQ(NewDlg->FileName, "Harbour.jsm");
    // Closing the generate dialog goes back to the opening screen.
    GenerateDlg->close();
    EXPECT_TRUE(JigsawObj->IsChoosing());
}

TEST_F(GameDialogCommands, EditingFromTheAboutBoxShowsAndKeepsTheNewTitle)
{
    ASSERT_TRUE(play("Harbour.jsm"));
    QString shownAfterEdit;
    // The about box triggers its Edit1 action, which runs the details dialog inside it, and reads
    // the title label once that returns. The details dialog itself is answered with the new title.
    answerDialog = [&](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("NewDlg"))
            return renameTo(dialog, QStringLiteral("Harbour at dusk"));
        dialog.findChild<QAction*>(QStringLiteral("Edit1"))->trigger();
        shownAfterEdit = dialog.findChild<QLabel*>(QStringLiteral("TitleName"))->text();
        return int(QDialog::Rejected);
    };
    form->Action(QStringLiteral("HelpAboutJigItem"))->trigger();
    // The about box is recorded first, because the details dialog is run from inside it.
    EXPECT_EQ(dialogs, QStringList({"AboutJigDlg", "NewDlg"}));
    EXPECT_EQ(shownAfterEdit, "Harbour at dusk");
    EXPECT_EQ(JigHeader.Title.toQString(), "Harbour at dusk");
    EXPECT_TRUE(form->windowTitle().startsWith("Harbour at dusk - "));
    EXPECT_EQ(titleOnDisk(JigsawsFolder() + "Harbour.jsm"), "Harbour at dusk");
    // The next save of the game keeps it.
    JigsawObj->Modified = true;
    form->BackBtnClick();
    const QString saved = SavedGamePathOf(JigsawsFolder() + "Harbour.jsm");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(titleOnDisk(saved), "Harbour at dusk");
}

} // namespace
