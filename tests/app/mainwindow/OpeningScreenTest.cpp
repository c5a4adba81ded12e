// The opening screen's commands on the offscreen window: the control panel,
// playing the selected jigsaw and going back with its game saved, deleting
// and starting over, the folder commands with their dialog, the zoom
// controls and a failed screen capture.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/NewFolderDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/widgets/MyButton.h"
#include "core/CtrlPanel.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs an action once, from the event loop, after the widget's first resize:
// the events a moving panel's next frame lets through.
class FirstResizeHook : public QObject {
public:
    // Installs itself as an event filter on the widget. It stays in effect until the first resize.
    FirstResizeHook(QWidget* widget, std::function<void()> action) : action(std::move(action))
    {
        widget->installEventFilter(this);
    }
    // On the first Resize, the hook removes itself and posts the action with a zero-delay single
    // shot. The action therefore runs from the event loop after that resize has been handled, not
    // inside it. It returns false, so the widget still receives the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !posted) {
            posted = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, action);
        }
        return false;
    }

private:
    std::function<void()> action;
    // Ensures the action is posted once, even if another resize arrives.
    bool posted = false;
};

// The constructor shows an empty library. The destructor clears RunFolderDialog, because the
// answerer set by answerFolderDialog captures this fixture.
class OpeningScreen : public MainFormTest {
protected:
    OpeningScreen() { library = showWithEmptyLibrary(); }
    ~OpeningScreen() override { TMainForm::RunFolderDialog = {}; }

    // A small jigsaw written into the library folder (path relative to it).
    void makeJigsaw(const QString& relative, const QString& title)
    {
        // Afterwards, Clear and jmChoose put the jigsaw object back on the opening screen before
        // any reload.
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, library + relative, title));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
    }
    // The library read again from the disk.
    void reload()
    {
        // Rereads the library from disk, then lets the resulting repaint happen.
        ReloadLibrary(true);
        QCoreApplication::processEvents();
    }
    // Selects jigsaws as a click would: the last one given is the current one.
    void select(std::initializer_list<TJigNode*> nodes)
    {
        // Each node is marked selected, and CurrentNode ends at the last one given. For example,
        // select({a, b}) makes b current, which is why the delete prompt names "B".
        for (TJigNode* node : nodes) {
            ASSERT_NE(node, nullptr);
            node->Selected = true;
            JigFolders->CurrentNode = node;
        }
        // The panel shows the selection (and enables Play) when it paints.
        form->CtrlPanel->repaint();
    }
    // Searches only the root folder's jigsaws, and gives null when the file is not listed.
    TJigNode* rootNode(const char* fileName) const
    {
        return JigFolders->Root()->FindNodeByFileName(QString::fromLatin1(fileName));
    }
    // qobject_cast gives null when the named control is not a T.
    template <typename T = QWidget> T* control(const char* name) const
    {
        return qobject_cast<T*>(form->Control(QString::fromLatin1(name)));
    }
    // Events are processed after the click, so work it queued has run before the checks.
    void click(const char* name)
    {
        QWidget* button = control(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Answers the folder-name dialog: shows it, types the name, presses OK
    // and, when it stays open, Cancel. seen gets the proposed name.
    void answerFolderDialog(const QString& name)
    {
        // Replaces the modal run of the folder dialog. It records the proposed name, types the
        // given one and clicks OK. If OK refused the name and the dialog stays visible, Cancel
        // follows, so the result is Rejected.
        TMainForm::RunFolderDialog = [this, name](TNewFolderDlg& dialog) {
            dialog.show();
            proposed << dialog.Text();
            dialog.Edit()->setText(name);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
            if (dialog.isVisible())
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn")),
                                  Qt::LeftButton);
            return dialog.result();
        };
    }
    // Folder names are looked up with a trailing '/'.
    TJigFolder* folderNamed(const QString& name) const { return JigFolders->FindFolderByName(name + '/'); }
    // Where the folder pop-up menu would be opened over the folder's icon.
    void pointAtIcon(const TJigFolder* folder)
    {
        ASSERT_NE(folder, nullptr);
        const TJigFolderIcon* icon = folder->Icon;
        // The point is the middle of an fw-wide strip, a third of the bitmap width, centred in the
        // icon, at half the bitmap height. For example, Left 100, Width 90 and fw 30 give x = 100
        // + 30 + 15 = 145.
        const int fw = JigFolders->IconBitmap.Width / 3;
        form->FolderPopupPoint = QPoint(icon->Left + (icon->Width - fw) / 2 + fw / 2,
                                        icon->Top + JigFolders->IconBitmap.Height / 2);
        // Confirms the point hits this folder, so the pop-up commands act on it.
        ASSERT_EQ(JigFolders->FolderForCommand(form->FolderPopupPoint.x(), form->FolderPopupPoint.y()),
                  folder);
    }

    QString library;
    // Each name the folder dialog proposed, one entry per run.
    QStringList proposed;
};

} // namespace

TEST_F(OpeningScreen, MoreButtonOpensAndClosesThePanelAndAClickWhileItMovesWaits)
{
    ASSERT_TRUE(CtrlPanelObj);
    QWidget* panel = control("CtrlPanel");
    ASSERT_TRUE(panel->isVisible());
    // Checks every visible sign of the state: the flag, the height, the arrow, the three controls
    // shown only when open, and that no animation is left running.
    const auto expectOpen = [&](bool open) {
        EXPECT_EQ(CtrlPanelObj->Open, open);
        EXPECT_EQ(panel->height(), open ? TCtrlPanel::OpenHeightPixels : TCtrlPanel::ClosedHeightPixels);
        EXPECT_EQ(control<QToolButton>("MoreBtn")->text(), open ? "^" : "v");
        EXPECT_EQ(control("PaintBox2")->isVisible(), open);
        EXPECT_EQ(control("NodeSizer")->isVisible(), open);
        EXPECT_EQ(control("FolderSizer")->isVisible(), open);
        EXPECT_FALSE(CtrlPanelObj->Animating());
    };
    // A first start shows the panel closed, as the settings' default says.
    expectOpen(false);
    // expectOpen(true) runs straight after this click, so the panel has finished moving once the
    // click's events are processed.
    click("MoreBtn");
    expectOpen(true);
    // Nothing of the panel covers its zoom controls and tidy buttons.
    for (const char* name : {"NodeSizer", "FolderSizer", "TidyNodeBtn", "TidyFolderBtn"})
        EXPECT_EQ(panel->childAt(control(name)->geometry().center()), control(name)) << name;

    // A second click while the panel closes: it finishes closing, then opens.
    // The click comes at the animation's first step, however slow the machine.
    QList<int> heightsAtClick;
    // Fires at the first resize of the closing animation, records the panel's height there, and
    // clicks MoreBtn while the panel is moving.
    FirstResizeHook clickWhileMoving(panel, [&] {
        heightsAtClick << panel->height();
        EXPECT_TRUE(CtrlPanelObj->Animating());
        QTest::mouseClick(control("MoreBtn"), Qt::LeftButton);
    });
    click("MoreBtn");
    ASSERT_EQ(heightsAtClick.size(), 1);
    // A height strictly between closed and open shows that the click came during the move.
    EXPECT_GT(heightsAtClick[0], TCtrlPanel::ClosedHeightPixels);
    EXPECT_LT(heightsAtClick[0], TCtrlPanel::OpenHeightPixels);
    // The panel ends open, so the click made during the close was kept and acted on once the close
    // finished.
    expectOpen(true);

    click("MoreBtn");
    expectOpen(false);
}

TEST_F(OpeningScreen, PanelStateAndZoomControlsAreKeptInTheSettings)
{
    // SetOpenNow closes the panel without animating.
    CtrlPanelObj->SetOpenNow(false);
    control<QSlider>("NodeSizer")->setValue(2);
    control<QSlider>("FolderSizer")->setValue(9);
    ASSERT_TRUE(form->WriteConfig());
    TIniFile ini(UserDataFolder() + QStringLiteral("Config.ini"));
    // The -1 defaults make a missing key fail the checks.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("NodeSizerPos"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("FolderSizerPos"), -1), 9);
    // The default true makes a missing key fail this check as well.
    EXPECT_FALSE(
        ini.ReadBool(QStringLiteral("Options"), QStringLiteral("JigPanel description visible"), true));
}

TEST_F(OpeningScreen, ThumbnailAndIconSizesFollowTheirControls)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Birds")));
    reload();
    TJigNode* node = rootNode("cyan.jsm");
    ASSERT_NE(node, nullptr);
    // Index 0, a middle index and index 10 are tried.
    for (const int index : {0, 7, 10}) {
        control<QSlider>("NodeSizer")->setValue(index);
        EXPECT_EQ(JigFolders->Root()->NodeSizeIndex, index);
        EXPECT_EQ(node->Width, NodeSizeFor(index).Width);
        EXPECT_EQ(node->Height, NodeSizeFor(index).Height);
        // The desk was drawn again with a thumbnail of the new size.
        ASSERT_NE(node->Thumbnail, nullptr);
        // A thumbnail as wide as the node's client area shows the desk was redrawn at the new
        // size.
        EXPECT_EQ(node->ThumbWidth, node->ClientRect().width());
    }
    const TJigFolderIcon* icon = folderNamed(QStringLiteral("Birds"))->Icon;
    int lastHeight = 0;
    // Rising positions must give strictly taller icon bitmaps. The icon's height is the bitmap
    // plus the name band.
    for (const int position : {2, 6, 10}) {
        control<QSlider>("FolderSizer")->setValue(position);
        EXPECT_GT(JigFolders->IconBitmap.Height, lastHeight) << position;
        EXPECT_EQ(icon->Height, JigFolders->IconBitmap.Height + iconNameBandPixels);
        EXPECT_GE(icon->Width, iconMinWidthPixels);
        lastHeight = JigFolders->IconBitmap.Height;
    }
}

TEST_F(OpeningScreen, PlayTheSelectedJigsawAndGoBackWithItsGameSaved)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    reload();
    // Nothing selected: Play does nothing.
    click("PlayBtn");
    EXPECT_TRUE(JigsawObj->IsChoosing());

    select({rootNode("cyan.jsm")});
    click("PlayBtn");
    // Any message the open produced is printed if it fails.
    ASSERT_TRUE(JigsawObj->IsPlaying()) << messages.join('\n').toStdString();
    EXPECT_FALSE(form->Resumed);
    EXPECT_EQ(form->OpenJigsawPath, QFileInfo(library + "cyan.jsm").absoluteFilePath());
    EXPECT_FALSE(control("CtrlPanel")->isVisible());
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Cyan - ")));
    // Entry 1 holds the jigsaw just opened.
    EXPECT_EQ(OptionsStore.RecentFiles.Entry(1).Path, library + "cyan.jsm");

    // The player moves a piece; Back saves the game beside the jigsaw.
    EXPECT_FALSE(JigsawObj->Modified);
    // A piece on top where it lies, and not under a tray (the layout is random).
    size_t grabbed = 0;
    QPoint from(-1, -1);
    // Searches the pieces for one point, starting a quarter of the way into the piece, where that
    // piece is on top and the board tray is under it. The loops stop once a point is found, so
    // grabbed is that piece's index.
    for (size_t k = 0; k < JigsawObj->Pieces.size() && from.x() < 0; ++k) {
        const TFormPiece& p = *JigsawObj->Pieces[k];
        for (int32_t y = p.Y + p.Height / 4; y < p.Y + p.Height && from.x() < 0; ++y)
            for (int32_t x = p.X + p.Width / 4; x < p.X + p.Width && from.x() < 0; ++x)
                if (JigsawObj->Board()->PieceAt(x, y, true) == &p &&
                    JigsawObj->TrayAt(x, y) == JigsawObj->Board())
                    from = QPoint(x, y);
        grabbed = k;
    }
    ASSERT_GE(from.x(), 0);
    // The drop lands 37 to the right of and 23 below the grab point.
    const QPoint to = from + QPoint(37, 23);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, from);
    QCursor::setPos(form->PaintBox1->mapToGlobal(to));
    QTest::mouseMove(form->PaintBox1, to);
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(JigsawObj->Modified) << "a drop changes the game";
    // The position after the drop is kept, to compare after the saved game is resumed.
    const int32_t movedX = JigsawObj->Pieces[grabbed]->X;
    const int32_t movedY = JigsawObj->Pieces[grabbed]->Y;
    // Going back saves the game beside the jigsaw as cyan.jss.
    click("SpeedBack");
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_TRUE(control("CtrlPanel")->isVisible());
    EXPECT_TRUE(QFileInfo::exists(library + "cyan.jss"));
    EXPECT_TRUE(rootNode("cyan.jsm")->HasSavedGame());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Playing it again resumes the saved game.
    click("PlayBtn");
    ASSERT_TRUE(JigsawObj->IsPlaying());
    EXPECT_TRUE(form->Resumed);
    // A resumed game is opened from the .jss file, not from the .jsm.
    EXPECT_EQ(form->OpenJigsawPath, QFileInfo(library + "cyan.jss").absoluteFilePath());
    EXPECT_EQ(JigsawObj->Pieces[grabbed]->X, movedX);
    EXPECT_EQ(JigsawObj->Pieces[grabbed]->Y, movedY);
    click("SpeedBack");
    EXPECT_TRUE(JigsawObj->IsChoosing());
}

TEST_F(OpeningScreen, RecentFileItemFindsTheJigsawInItsFolder)
{
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Birds")));
    makeJigsaw(QStringLiteral("Birds/gull.jsm"), QStringLiteral("Gull"));
    reload();
    // The entry just added becomes the MRU1 item.
    form->AddToMru(library + "Birds/gull.jsm", QStringLiteral("Gull"));
    form->Action(QStringLiteral("MRU1"))->trigger();
    ASSERT_TRUE(JigsawObj->IsPlaying()) << messages.join('\n').toStdString();
    EXPECT_EQ(JigFolders->CurrentNode, folderNamed(QStringLiteral("Birds"))->FindNodeByFileName("gull.jsm"));
    form->BackBtnClick();

    // Gone from the disk: the item says so and nothing opens.
    QFile::remove(library + "Birds/gull.jsm");
    form->Action(QStringLiteral("MRU1"))->trigger();
    EXPECT_TRUE(JigsawObj->IsChoosing());
    ASSERT_FALSE(messages.isEmpty());
    // The message names the full path of the missing file.
    EXPECT_EQ(messages.last(), QStringLiteral("File %1 could not be found.").arg(library + "Birds/gull.jsm"));
}

TEST_F(OpeningScreen, DeleteAsksFirstAndRemovesOnlyTheSelectedJigsaws)
{
    for (const char* name : {"a", "b", "c"})
        makeJigsaw(QString::fromLatin1(name) + ".jsm", QString::fromLatin1(name).toUpper());
    // A saved game of b, and a file the library does not list.
    ASSERT_TRUE(QFile::copy(library + "b.jsm", library + "b.jss"));
    // The .bak file is not listed by the library, so deleting the selection must leave it alone.
    ASSERT_TRUE(QFile::copy(library + "a.jsm", library + "a.jsm.bak"));
    reload();
    select({rootNode("a.jsm"), rootNode("b.jsm")});

    // answer is the stubbed reply to the prompt. With Cancel, nothing is deleted. The prompt names
    // the current jigsaw, B, and counts the one other.
    answer = QMessageBox::Cancel;
    form->Action(QStringLiteral("NodeDeleteItem"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("AND 1 OTHER SELECTED JIGSAW(S)!")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"B\"\n(file: b.jsm)")));
    EXPECT_TRUE(QFileInfo::exists(library + "a.jsm"));
    EXPECT_TRUE(QFileInfo::exists(library + "b.jsm"));

    answer = QMessageBox::Ok;
    form->Action(QStringLiteral("NodeDeleteItem"))->trigger();
    // Deleting b.jsm also removes its saved game, b.jss.
    for (const char* gone : {"a.jsm", "b.jsm", "b.jss"})
        EXPECT_FALSE(QFileInfo::exists(library + gone)) << gone;
    for (const char* kept : {"c.jsm", "a.jsm.bak"})
        EXPECT_TRUE(QFileInfo::exists(library + kept)) << kept;
    EXPECT_EQ(JigFolders->CurrentNode, nullptr);
    ASSERT_EQ(JigFolders->Root()->Nodes.size(), 1u);
    EXPECT_EQ(JigFolders->Root()->Nodes[0]->FileName, "c.jsm");
}

TEST_F(OpeningScreen, StartOverRemovesOnlyTheSavedGames)
{
    makeJigsaw(QStringLiteral("a.jsm"), QStringLiteral("A"));
    reload();
    select({rootNode("a.jsm")});
    // a has no .jss yet, so nothing is started and the command only reports that.
    form->Action(QStringLiteral("NodeStartOverItem"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("You have not selected any started jigsaws.")));

    // Copying the jigsaw to a.jss gives it a saved game for Start over to remove.
    ASSERT_TRUE(QFile::copy(library + "a.jsm", library + "a.jss"));
    answer = QMessageBox::Ok;
    form->Action(QStringLiteral("NodeStartOverItem"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(library + "a.jss"));
    EXPECT_TRUE(QFileInfo::exists(library + "a.jsm"));
}

TEST_F(OpeningScreen, FolderNameDialogRefusesBadNamesAndKeepsReturnOutOfTheName)
{
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Birds")));
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Fish")));
    TNewFolderDlg dialog(form.get());
    dialog.FolderPath = library + "Birds";
    dialog.show();
    EXPECT_EQ(dialog.Text(), "Birds");
    EXPECT_EQ(dialog.Edit()->selectedText(), "Birds");
    // Saves a picture of the dialog when the environment variable gives a path.
    if (const QByteArray shot = qgetenv("TESSELLORA_TEST_SHOT"); !shot.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(shot));
    QLineEdit* edit = dialog.Edit();
    // Return does not accept the dialog. It stays open and the name is unchanged.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edit->text(), "Birds");

    const QString exists =
        QStringLiteral("A folder with that name already exists, please choose another name.");
    const QString invalid =
        QStringLiteral("That name contains invalid characters.\nPlease choose a name without the following "
                       "characters: /:");
    // Each refused name with the single message it must give. "." and ".." count as existing
    // names, and so does the folder's own name.
    const struct {
        const char* name;
        QString message;
    } refused[] = {
        {"", QStringLiteral("Please enter a new folder name or press Cancel.")},
        {"a/b", invalid},
        {"12:30", invalid},
        {".", exists},
        {"..", exists},
        {"Fish", exists},
        {"Birds", exists}, // its own name too
    };
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"));
    for (const auto& r : refused) {
        messages.clear();
        edit->setText(QString::fromLatin1(r.name));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << r.name;
        EXPECT_EQ(messages, QStringList{r.message}) << r.name;
    }
    // The name field takes at most 32 characters.
    EXPECT_EQ(edit->maxLength(), 32);
    messages.clear();
    edit->setText(QStringLiteral("Seabirds"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
    // Nothing here touched the disk.
    EXPECT_FALSE(QFileInfo::exists(library + "Seabirds"));
}

TEST_F(OpeningScreen, NewFolderIsProposedUntitledAndMadeWhereThePopUpOpened)
{
    reload();
    // The pop-up point is where the new folder's icon is placed, so both folders land at (300,
    // 200).
    form->FolderPopupPoint = QPoint(300, 200);
    for (const char* name : {"Holidays", "Trips"}) {
        answerFolderDialog(QString::fromLatin1(name));
        form->Action(QStringLiteral("NewFolderItem"))->trigger();
        ASSERT_TRUE(QFileInfo(library + name).isDir()) << name;
        TJigFolder* folder = folderNamed(QString::fromLatin1(name));
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->Icon->Left, 300);
        EXPECT_EQ(folder->Icon->Top, 200);
    }
    // Each run proposed "untitled folder", because no folder of that name existed at the time.
    EXPECT_EQ(proposed, (QStringList{"untitled folder", "untitled folder"}));
    proposed.clear();
    // With "untitled folder" and "untitled folder 1" both present, the next proposal is "untitled
    // folder 2".
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("untitled folder")));
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("untitled folder 1")));
    const size_t items = JigFolders->Items.size();
    // ".." is refused, so the answerer presses Cancel and nothing is made.
    answerFolderDialog(QStringLiteral(".."));
    messages.clear();
    form->Action(QStringLiteral("NewFolderItem"))->trigger();
    EXPECT_EQ(proposed, QStringList{"untitled folder 2"});
    EXPECT_EQ(JigFolders->Items.size(), items) << "a refused name makes nothing";
    EXPECT_FALSE(QFileInfo::exists(library + "untitled folder 2"));
}

TEST_F(OpeningScreen, RenameAndDeleteAFolderFromItsPopUpMenu)
{
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Birds")));
    makeJigsaw(QStringLiteral("Birds/gull.jsm"), QStringLiteral("Gull"));
    ASSERT_TRUE(QDir(library).mkdir(QStringLiteral("Empty")));
    reload();

    pointAtIcon(folderNamed(QStringLiteral("Birds")));
    // ':' is refused, so the dialog is cancelled and Birds keeps its name.
    answerFolderDialog(QStringLiteral("Sea:birds"));
    form->Action(QStringLiteral("FolderRenameItem"))->trigger();
    EXPECT_TRUE(QFileInfo(library + "Birds").isDir()) << "a refused name renames nothing";
    answerFolderDialog(QStringLiteral("Seabirds"));
    form->Action(QStringLiteral("FolderRenameItem"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(library + "Birds"));
    EXPECT_TRUE(QFileInfo::exists(library + "Seabirds/gull.jsm"));
    ASSERT_NE(folderNamed(QStringLiteral("Seabirds")), nullptr);

    // A folder holding a jigsaw is not deleted, nor asked about.
    messages.clear();
    answer = QMessageBox::Ok;
    // The pop-up point still lies on the renamed folder. It holds a jigsaw, so the only message is
    // folderNotEmptyText and no question is asked.
    form->Action(QStringLiteral("FolderDeleteItem"))->trigger();
    EXPECT_EQ(messages, QStringList{QString::fromLatin1(folderNotEmptyText)});
    EXPECT_TRUE(QFileInfo::exists(library + "Seabirds/gull.jsm"));

    pointAtIcon(folderNamed(QStringLiteral("Empty")));
    messages.clear();
    answer = QMessageBox::Cancel;
    form->Action(QStringLiteral("FolderDeleteItem"))->trigger();
    // The delete prompt names the folder. Cancel keeps it, and Ok then removes both the directory
    // and its library entry.
    EXPECT_EQ(messages, QStringList{DeleteFolderPrompt(QStringLiteral("Empty"))});
    EXPECT_TRUE(QFileInfo(library + "Empty").isDir());
    answer = QMessageBox::Ok;
    form->Action(QStringLiteral("FolderDeleteItem"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(library + "Empty"));
    EXPECT_EQ(folderNamed(QStringLiteral("Empty")), nullptr);
}

TEST_F(OpeningScreen, FailedCaptureMakesNoJigsawOfAnOlderPicture)
{
    // A folder in the capture's place: the grab cannot be written.
    const QString capture = UserDataFolder() + "Capture.png";
    // A directory with a file inside sits where the capture image would be written, so writing it
    // fails.
    ASSERT_TRUE(QDir().mkpath(capture + "/blocker"));
    QImage older(64, 48, QImage::Format_ARGB32);
    older.fill(Qt::red);
    // A picture already in the jigsaw object must not become a jigsaw when the capture fails.
    JigsawObj->Picture = older;
    form->CreateCaptureItemClick();
    EXPECT_TRUE(form->Busy);
    // The timer is stopped and its ticks are run by hand, so the steps happen in order.
    form->CaptureTimer->stop();
    form->CaptureTimerTimer();
    // A maximised window comes back one tick later.
    if (form->CaptureStep == 2)
        form->CaptureTimerTimer();
    // Busy is cleared once the failure is reported.
    EXPECT_FALSE(form->Busy);
    EXPECT_EQ(messages, QStringList{QStringLiteral("I'm sorry, the screen capture failed.")});
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_FALSE(GenerateDlg->isVisible());
    QDir(capture).removeRecursively();
}

TEST_F(OpeningScreen, ChooseMenuKeepsEachPlayChoiceInItsSubmenusTag)
{
    QMenu* difficulty = form->Menu(QStringLiteral("PrefDifficulty"));
    QMenu* style = form->Menu(QStringLiteral("PrefStyle"));
    ASSERT_TRUE(difficulty && style);
    // Hard stores 3 in the difficulty submenu's tag, and Stars stores 4 in the style submenu's.
    form->Action(QStringLiteral("DifficultyHardItem"))->trigger();
    form->Action(QStringLiteral("StyleStarsItem"))->trigger();
    EXPECT_EQ(form->tag(QStringLiteral("PrefDifficulty")), 3);
    EXPECT_EQ(form->tag(QStringLiteral("PrefStyle")), 4);
    EXPECT_TRUE(JigFolders->PanelChanged);

    // Before the menu opens, the check marks follow the Tags, whatever was checked.
    form->setTag(QStringLiteral("PrefStyle"), 0);
    form->PopupPrefPopup();
    EXPECT_TRUE(form->isChecked(QStringLiteral("StyleDefaultItem")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("StyleStarsItem")));
    EXPECT_TRUE(form->isChecked(QStringLiteral("DifficultyHardItem")));
    // The Custom item's text shows the current CustomNumber.
    EXPECT_EQ(form->Action(QStringLiteral("DifficultyCustomItem"))->text(),
              QStringLiteral("Custom (%1 pieces)...").arg(OptionsStore.Int(TSetting::CustomNumber)));
}

TEST_F(OpeningScreen, AnUnreadableJigsawIsNamedAndTheOpeningScreenStays)
{
    {
        // 5000 'x' bytes under a jigsaw file name, which cannot be read as a jigsaw.
        QFile bad(library + "bad.jsm");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(5000, 'x'));
    }
    reload();
    select({rootNode("bad.jsm")});
    click("PlayBtn");
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_TRUE(control("CtrlPanel")->isVisible());
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has "
                                         "not been installed correctly.")
                              .arg(library + "bad.jsm")});
    // A failed open leaves no path recorded.
    EXPECT_TRUE(form->OpenJigsawPath.isEmpty());
}
