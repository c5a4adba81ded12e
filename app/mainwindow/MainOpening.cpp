// The opening screen's jigsaw commands: playing the library's current
// jigsaw or resuming its saved game, deleting and starting over the
// selected jigsaws, the recent files, and going back to the opening screen
// from play or create mode with the game saved.
#include "BuildInfo.h"
#include "app/Startup.h"
#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/SolveDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyButton.h"
#include "app/widgets/MyPanel.h"
#include "core/CtrlPanel.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How often a background save's failure looks again for a moment to be shown.
constexpr int pendingSaveRetryMs = 100;

const QString jigsawExtension = QStringLiteral("jsm");
const QString savedGameExtension = QStringLiteral("jss");
const QString deleteFailedMessage =
    QStringLiteral("The delete failed for some reason. Check that you have write access for this folder.");

QString unreadableJigsawMessage(const QString& path)
{
    return QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has not been installed "
                          "correctly.")
        .arg(path);
}

// The title of the jigsaw at path as its header gives it; empty when unreadable.
QString titleOf(const QString& path)
{
    TJigHeader header;
    return ReadLibraryHeader(path, header) ? header.Title.toQString() : QString();
}

// The selected jigsaws of a folder in list order.
// The folder's selected jigsaws, with the current one first when it is not
// among them: the one a question names is always acted on.
std::vector<TJigNode*> selectedNodes(const TJigFolder& folder, TJigNode* current)
{
    std::vector<TJigNode*> selected;
    for (TJigNode* node : folder.SortedNodes())
        if (node->Selected)
            selected.push_back(node);
    if (std::find(selected.begin(), selected.end(), current) == selected.end())
        selected.insert(selected.begin(), current);
    return selected;
}

void repaintBox(const TJigNode& box)
{
    if (JigsawObj && JigsawObj->IsChoosing())
        JigsawObj->RepaintRect(box.BoundsRect());
}

} // namespace

void TMainForm::ConnectOpeningScreenCommands()
{
    const auto button = [this](const char* name) {
        return qobject_cast<QAbstractButton*>(Control(QString::fromLatin1(name)));
    };
    const auto item = [this](const char* name) { return Action(QString::fromLatin1(name)); };
    connect(button("MoreBtn"), &QAbstractButton::clicked, this, &TMainForm::MoreBtnClick);
    connect(button("PlayBtn"), &QAbstractButton::clicked, this, &TMainForm::PlayBtnClick);
    connect(item("NodePlayItem"), &QAction::triggered, this, &TMainForm::PlayBtnClick);
    connect(item("NodeDeleteItem"), &QAction::triggered, this, &TMainForm::DeleteJigsawClick);
    connect(item("NodeStartOverItem"), &QAction::triggered, this, &TMainForm::StartoverClick);
    connect(item("OpenItem"), &QAction::triggered, this, &TMainForm::OpenItemClick);
    connect(button("SpeedBack"), &QAbstractButton::clicked, this, &TMainForm::BackBtnClick);
    for (int number = 1; number <= 8; ++number)
        connect(Action(QStringLiteral("MRU%1").arg(number)), &QAction::triggered, this,
                [this, number] { MRU1Click(number); });

    connect(item("FolderOpenItem"), &QAction::triggered, this, &TMainForm::OpenFolderClick);
    connect(item("FolderRenameItem"), &QAction::triggered, this, &TMainForm::RenameFolderClick);
    connect(item("FolderDeleteItem"), &QAction::triggered, this, &TMainForm::DeleteFolderClick);
    connect(item("NewFolderItem"), &QAction::triggered, this, &TMainForm::NewFolderClick);
    // The folder commands act where their pop-up menu was opened.
    for (const char* popup : {"PopupFolder", "PopupChooser"})
        if (QMenu* menu = Menu(QString::fromLatin1(popup)))
            connect(menu, &QMenu::aboutToShow, this,
                    [this] { FolderPopupPoint = PaintBox1->mapFromGlobal(QCursor::pos()); });

    for (QObject* sender :
         {static_cast<QObject*>(item("TidyPrimaryItem")), static_cast<QObject*>(button("TidyNodeBtn")),
          static_cast<QObject*>(button("TidyFolderBtn"))}) {
        if (auto* action = qobject_cast<QAction*>(sender))
            connect(action, &QAction::triggered, this, [this, sender] { TidyScreenClick(sender); });
        else if (auto* b = qobject_cast<QAbstractButton*>(sender))
            connect(b, &QAbstractButton::clicked, this, [this, sender] { TidyScreenClick(sender); });
    }
    for (const char* demo : {"DemoItem", "PrefDemo", "FolderDemoItem", "ChooserDemoItem"})
        if (QAction* action = item(demo))
            connect(action, &QAction::triggered, this, &TMainForm::DemoClick);
    connect(item("Import"), &QAction::triggered, this, &TMainForm::ImportClick);
    connect(item("Reinstall"), &QAction::triggered, this, &TMainForm::ReinstallClick);
    ConnectChooseMenu();
    connect(qobject_cast<QSlider*>(Control(QStringLiteral("NodeSizer"))), &QSlider::valueChanged, this,
            &TMainForm::NodeSizerChange);
    connect(qobject_cast<QSlider*>(Control(QStringLiteral("FolderSizer"))), &QSlider::valueChanged, this,
            &TMainForm::FolderSizerChange);
}

QString TMainForm::FormatTitle(const QString& title) const
{
    const QString product = Startup ? Startup->Title() : QString::fromUtf8(BuildInfo::Title);
    return QStringLiteral("%1 - %2").arg(title, product);
}

void TMainForm::PlayBtnClick()
{
    OpenSelected(false);
}

QString TMainForm::OriginalScaleRefusal(const TJigHeader& header, int32_t pieces, int32_t scale) const
{
    // A size relative to the playing area is fitted to the board when the
    // jigsaw loads; one relative to the original image is taken as it is,
    // and may ask for a picture larger than the game holds.
    if (!JigsawObj || !JigsawObj->FileDialogValues.ScaleOrig || scale == 0)
        return {};
    TJigHeader grid = header;
    if (pieces > 0)
        grid.PieceCount = TJigsaw::GridForCount(grid, pieces, header.PicWidth, header.PicHeight);
    return TJigsaw::RescaleRefusal(grid, scale);
}

void TMainForm::OpenSelected(bool keep)
{
    if (LeaveAfterAnimation([this, keep] { OpenSelected(keep); }))
        return;
    TJigNode* node = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!node || !JigsawObj || !BoardReady || !JigsawObj->CanFreeBoxes())
        return;
    if (!SaveGameBeforeLeaving())
        return;
    node->FreeThumbnail();
    JigFolders->PanelChanged = true;
    const QString path = node->GetPath();
    if (!node->HasSavedGame() || DemoRunning) {
        TJigHeader header;
        if (!ReadLibraryHeader(path, header) || !TJigsaw::IsValidHeader(header)) {
            ShowMessage(unreadableJigsawMessage(path));
            return;
        }
        if (!DemoRunning)
            AddToMru(path, header.Title.toQString());
        TJigsaw::TPlaySettings s = TJigsaw::GetPlaySettings(header, keep, CustomScale());
        if (s.Pieces == header.PieceCount)
            s.Pieces = 0; // as made: the file's own grid and seed
        if (const QString refusal = OriginalScaleRefusal(header, s.Pieces, s.Scale); !refusal.isEmpty()) {
            ShowMessage(refusal);
            return;
        }
        OpenJigsaw(path, s.Pieces, s.Scale, s.Style, s.FunAmount);
    } else {
        AddToMru(path, titleOf(path));
        OpenJigsaw(node->SavedGamePath(), 0, 0, 0, 0);
    }
}

bool TMainForm::OpenJigsaw(const QString& path, int32_t count, int32_t scale, int32_t style, int32_t fun)
{
    if (!JigsawObj)
        return false;
    const QString extension = QFileInfo(path).suffix().toLower();
    if (!TJigsaw::IsValidJigsaw(path)) {
        ShowMessage(unreadableJigsawMessage(path));
        return false;
    }
    if (CtrlPanel) {
        CtrlPanel->hide();
        parkControl(CtrlPanel->objectName());
    }
    if (ChooseDlg)
        ChooseDlg->hide();
    Resumed = extension == savedGameExtension;
    if (Resumed) {
        // The saved game's own settings apply.
        count = 0;
        scale = 0;
        style = 0;
        fun = -1;
    }
    OpenJigsawPath = QFileInfo(path).absoluteFilePath();
    JigsawObj->SetMode(jmPlay);
    // The tray bar holds the game's trays in play, never the library's folders.
    if (JigFolders)
        JigFolders->HideFolderButtons();
    // The bars that come with play change the board control's size first.
    FormResize();
    if (!OpenJigsawCommand(*JigsawObj, path, extension == jigsawExtension, count,
                           tag(QStringLiteral("PrefDifficulty")), scale, style, fun)) {
        // The board is empty again: the opening screen comes back.
        OpenJigsawPath.clear();
        ReturnToOpeningScreen();
        return false;
    }
    JigsawObj->MarkSaved();
    JigsawObj->ResetShownSolved();
    setWindowTitle(FormatTitle(JigHeader.Title.toQString()));
    if (isChecked(QStringLiteral("Mystery")) || TJigsaw::IsMystery(JigHeader)) {
        setChecked(QStringLiteral("Picture"), false);
        setChecked(QStringLiteral("Ghostpicture"), false);
    }
    JigsawObj->SyncPlaySettings();
    // The magnifier comes with the game when it is switched on.
    if (isChecked(QStringLiteral("Loupe")) && OptionsStore.Bool(TSetting::MagLens) && LensPanel) {
        unparkControl(LensPanel->objectName());
        LensPanel->show();
        PlaceLens(TRect::fromQRect(LensPanel->geometry()));
    }
    ShowPictureWindowsForPlay();
    FormResize();
    SettleRotationQuestion();
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
    ShowTipsForOpenedJigsaw();
    return true;
}

bool TMainForm::SaveGameBeforeLeaving()
{
    if (!JigFolders || !JigsawObj || !JigsawObj->IsPlaying())
        return true;
    const TJigResult saved = JigFolders->SaveCurrentGame();
    pendingSaveFailure.clear();
    return ReportJigsawResult(saved);
}

void TMainForm::ReportBackgroundSave(const TJigResult& result)
{
    if (result)
        return;
    pendingSaveFailure = result.message();
    QTimer::singleShot(0, this, &TMainForm::ShowPendingSaveFailure);
}

void TMainForm::ShowPendingSaveFailure()
{
    if (pendingSaveFailure.isEmpty())
        return;
    // A finish call can run inside a wait for saves, a drag or another box.
    const bool busy =
        tickMessageShown || (JigsawObj && (JigsawObj->WaitingForSaves() || !JigsawObj->CanFreeBoxes()));
    if (busy) {
        QTimer::singleShot(pendingSaveRetryMs, this, &TMainForm::ShowPendingSaveFailure);
        return;
    }
    ShowMessage(std::exchange(pendingSaveFailure, QString()));
}

bool TMainForm::MayCloseWithoutSaving()
{
    if (!JigFolders || !JigsawObj || !JigsawObj->IsPlaying())
        return true;
    const TJigResult saved = JigFolders->SaveCurrentGame();
    pendingSaveFailure.clear();
    if (saved)
        return true;
    if (MessageDlg(saved.message() + QStringLiteral("\n\nQuit without saving?"), QMessageBox::Warning,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // The player chose to lose the game: closing does not try again.
    JigsawObj->Modified = false;
    return true;
}

bool TMainForm::ReturnToOpeningScreen()
{
    if (!JigsawObj)
        return true;
    // Leaving play with a game that could not be written would lose it.
    if (!SaveGameBeforeLeaving())
        return false;
    JigsawObj->StopAutoSolve();
    if (DemoRunning) {
        DemoRunning = false;
        JigsawObj->SolveGauge = nullptr;
        if (SolveDlg)
            SolveDlg->close();
    }
    if (TipDlg && TipDlg->isVisible())
        TipDlg->close();
    HidePictureWindows();
    if (LensPanel) {
        LensPanel->hide();
        parkControl(LensPanel->objectName());
    }
    if (CtrlPanel) {
        unparkControl(CtrlPanel->objectName());
        CtrlPanel->show();
    }
    JigsawObj->SetMode(jmChoose);
    setWindowTitle(Startup ? Startup->Title() : QString::fromUtf8(BuildInfo::Title));
    FormResize();
    if (ChooseWanted && ChooseDlg)
        ChooseDlg->show();
    if (JigFolders) {
        // The thumbnail of the jigsaw just played shows how far it got.
        if (JigFolders->CurrentNode)
            JigFolders->CurrentNode->FreeThumbnail();
        JigFolders->PanelChanged = true;
    }
    if (BoardBitmap)
        JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
    if (CtrlPanel)
        CtrlPanel->update();
    WriteConfig();
    WakeOnlineThreads(this);
    return true;
}

void TMainForm::DemoClick()
{
    if (DemoRunning || !JigFolders || !JigsawObj || !BoardReady || JigsawObj->Busy || !SolveDlg)
        return;
    TJigFolder* folder = JigFolders->CurrentFolder ? JigFolders->CurrentFolder : JigFolders->Root();
    if (!folder)
        return;
    ReportJigsawResult(JigFolders->SaveCurrentGame());
    folder->LoadNodes(false);
    SolveDlg->SetPosition(0);
    SolveDlg->show();
    DemoRunning = true;
    JigsawObj->SolveGauge = SolveDlg;
    const QString folderPath = folder->GetPath();
    // Round after round while the board goes on solving itself; a folder
    // with no jigsaw that opens ends it at once.
    while (folder && folder->RunDemo() && JigsawObj && JigsawObj->IsAutoSolving() && DemoRunning) {
        // The library may have been read again meanwhile: the folder is
        // looked up again by a file name inside it.
        const QString anyFileInFolder = folderPath + QStringLiteral("demo.jsm");
        folder = JigFolders ? JigFolders->FindFolderForFile(anyFileInFolder) : nullptr;
    }
    if (JigsawObj && !JigsawObj->IsChoosing())
        BackBtnClick();
    if (DemoRunning) {
        // Nothing was played: the gauge goes without the way back.
        DemoRunning = false;
        if (JigsawObj) {
            JigsawObj->StopAutoSolve();
            JigsawObj->SolveGauge = nullptr;
        }
        SolveDlg->close();
    }
}

void TMainForm::OpenItemClick()
{
    // After the menu has closed.
    QTimer::singleShot(0, this, &TMainForm::BackToOpening);
}

void TMainForm::BackToOpening()
{
    BackBtnClick();
}

void TMainForm::MRU1Click(int number)
{
    if (number < 1 || number > TRecentFiles::Count || !JigFolders)
        return;
    if (LeaveAfterAnimation([this, number] { MRU1Click(number); }))
        return;
    const QString path = OptionsStore.RecentFiles.Entry(number).Path;
    TJigFolder* folder = JigFolders->FindFolderForFile(path);
    if (!folder) {
        ShowMessage(
            QStringLiteral("Couldn't find folder %1. Folders need to be in the path %2 for the game to "
                           "find them.")
                .arg(path, JigsawsFolder()));
        return;
    }
    folder->LoadNodes(false);
    TJigNode* node = folder->FindNodeByFileName(QFileInfo(path).fileName());
    if (!node || !QFileInfo::exists(path)) {
        ShowMessage(QStringLiteral("File %1 could not be found.").arg(path));
        return;
    }
    BackBtnClick();
    if (!JigsawObj || !JigsawObj->IsChoosing())
        return; // the game in play could not be saved
    // Going back saved the game in play and may have reloaded nothing, but
    // look the jigsaw up again all the same: the library owns its nodes.
    folder = JigFolders ? JigFolders->FindFolderForFile(path) : nullptr;
    node = folder ? folder->FindNodeByFileName(QFileInfo(path).fileName()) : nullptr;
    if (!node)
        return;
    folder->OpenFolder(true);
    JigFolders->SelectFolder(folder);
    for (TJigFolder* other : JigFolders->Folders())
        for (const auto& n : other->Nodes)
            n->Selected = false;
    for (const auto& n : JigFolders->Root()->Nodes)
        n->Selected = false;
    node->Selected = true;
    JigFolders->CurrentNode = node;
    OpenSelected(false);
}

void TMainForm::DeleteJigsawClick()
{
    TJigNode* current = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!current || !current->Parent || !JigsawObj || !JigsawObj->IsChoosing())
        return;
    TJigFolder* folder = current->Parent;
    const std::vector<TJigNode*> selected = selectedNodes(*folder, current);
    const QString title = titleOf(current->GetPath());
    const QString question =
        selected.size() == 1
            ? QStringLiteral("You are about to delete the jigsaw entitled \"%1\"\n(file: %2).\n\nThis action "
                             "cannot be undone.\n\nPress Ok to delete this jigsaw.")
                  .arg(title, current->FileName)
            : QStringLiteral("You are about to delete the jigsaw entitled \"%1\"\n(file: %2).\nAND %3 OTHER "
                             "SELECTED JIGSAW(S)!\n\nThis action cannot be undone.\n\nPress Ok if you are "
                             "ABSOLUTELY SURE you wish to delete these jigsaws.")
                  .arg(title, current->FileName)
                  .arg(selected.size() - 1);
    if (MessageDlg(question, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Only the files the library listed go, one jigsaw at a time; the first
    // failure stops the rest.
    std::vector<const TJigNode*> deleted;
    for (TJigNode* node : selected) {
        const QString path = node->GetPath();
        if (!QFile::remove(path)) {
            ShowMessage(deleteFailedMessage);
            break;
        }
        RemoveFromMru(path);
        const QString saved = node->SavedGamePath();
        if (QFileInfo::exists(saved))
            QFile::remove(saved);
        deleted.push_back(node);
    }
    if (std::find(deleted.begin(), deleted.end(), JigFolders->CurrentNode) != deleted.end())
        JigFolders->CurrentNode = nullptr;
    std::erase_if(folder->Nodes, [&](const std::unique_ptr<TJigNode>& node) {
        return std::find(deleted.begin(), deleted.end(), node.get()) != deleted.end();
    });
    JigFolders->PanelChanged = true;
    repaintBox(*folder);
    if (CtrlPanel)
        CtrlPanel->update();
}

void TMainForm::StartoverClick()
{
    TJigNode* current = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!current || !current->Parent || !JigsawObj || !JigsawObj->IsChoosing())
        return;
    TJigFolder* folder = current->Parent;
    const std::vector<TJigNode*> selected = selectedNodes(*folder, current);
    std::vector<TJigNode*> started;
    for (TJigNode* node : selected)
        if (node->HasSavedGame())
            started.push_back(node);
    if (started.empty()) {
        ShowMessage(
            QStringLiteral("You have not selected any started jigsaws. Select one or more jigsaws that "
                           "you have already started and try again."));
        return;
    }
    const QString question =
        selected.size() == 1
            ? QStringLiteral(
                  "Starting over will mark this jigsaw as new and unstarted. You will lose all the "
                  "progress you have made in solving this puzzle so far.\n\nThis action cannot be "
                  "undone.\n\nPress Ok if you are ABSOLUTELY SURE you wish to make this jigsaw "
                  "un-started.")
            : QStringLiteral(
                  "You have selected %1 jigsaws to be started over. You will lose all the progress "
                  "you have made in solving these puzzles so far.\n\nThis action cannot be "
                  "undone.\n\nPress Ok if you are ABSOLUTELY SURE you wish to make these jigsaws "
                  "un-started.")
                  .arg(started.size());
    if (MessageDlg(question, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) ==
        QMessageBox::Ok) {
        for (TJigNode* node : started) {
            if (!QFile::remove(node->SavedGamePath())) {
                ShowMessage(deleteFailedMessage);
                break;
            }
            node->FreeThumbnail();
        }
    }
    JigFolders->PanelChanged = true;
    if (CtrlPanel)
        CtrlPanel->update();
    repaintBox(*folder);
}
