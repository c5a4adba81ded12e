// The dialogs of play and help opened from the main window: the time limit,
// tips, quick help, the about boxes, the places to look for pictures, the
// play tick's congratulations and time's-up windows, and editing a library
// jigsaw's details or its design.
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/AboutJigDlg.h"
#include "app/dialogs/CongratsDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/HardLuckDlg.h"
#include "app/dialogs/NewDlg.h"
#include "app/dialogs/PicFoldersDlg.h"
#include "app/dialogs/QuickHelpDlg.h"
#include "app/dialogs/TimerDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/OptionsStore.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>
#include <limits>

namespace {

using S = TSetting;

const QString lookIn = QStringLiteral("Look in ");

// The board waits while one of its dialogs is open and takes input again afterwards.
class TBoardDialogState {
public:
    // Puts the board in dsModal for the life of this object and records the state it had before,
    // so board input waits while a dialog runs.
    TBoardDialogState()
    {
        if (JigsawObj) {
            previous = JigsawObj->DragState;
            JigsawObj->DragState = dsModal;
        }
    }
    // Restores the recorded state only if the board is still dsModal; any other state set while
    // the dialog was open is kept.
    ~TBoardDialogState()
    {
        if (JigsawObj && JigsawObj->DragState == dsModal)
            JigsawObj->DragState = previous;
    }
    // Copies are deleted so that only one object can restore the recorded state.
    TBoardDialogState(const TBoardDialogState&) = delete;
    TBoardDialogState& operator=(const TBoardDialogState&) = delete;

private:
    // Stays dsIdle when there was no board at construction.
    TDragState previous = dsIdle;
};

bool sameFile(const QString& a, const QString& b)
{
    // Empty paths never match, so an empty OpenJigsawPath or an absent saved game never counts as
    // the same file. Comparing absolute paths lets relative and absolute spellings of one file
    // match.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

int32_t clampedSeconds(uint32_t seconds)
{
    // Caps the value instead of letting it wrap negative: 4,000,000,000 seconds becomes
    // 2,147,483,647.
    return static_cast<int32_t>(std::min<uint32_t>(seconds, std::numeric_limits<int32_t>::max()));
}

// The folder's selected jigsaws, the current one counted when it is not among them.
size_t selectedCount(const TJigFolder& folder, const TJigNode* current)
{
    // Examples: three selected with the current one among them gives 3; one other selected and the
    // current one not selected gives 2; nothing selected gives 1, which is the current jigsaw
    // alone.
    size_t count = 0;
    bool currentSelected = false;
    for (const auto& node : folder.Nodes)
        if (node->Selected) {
            ++count;
            currentSelected = currentSelected || node.get() == current;
        }
    return currentSelected ? count : count + 1;
}

} // namespace

// Two pairs of items share a handler: both about items open HelpAbout, and both preference items
// open AdvOptionsClick.
void TMainForm::ConnectGameDialogs()
{
    const auto item = [this](const char* name) { return Action(QString::fromLatin1(name)); };
    connect(item("Timelimit"), &QAction::triggered, this, &TMainForm::TimelimitClick);
    connect(item("MoreTips"), &QAction::triggered, this, &TMainForm::MoreTipsClick);
    connect(item("HelpQuickItem"), &QAction::triggered, this, &TMainForm::HelpQuickItemClick);
    connect(item("HelpAboutItem"), &QAction::triggered, this, &TMainForm::HelpAbout);
    connect(item("AppAboutCmd"), &QAction::triggered, this, &TMainForm::HelpAbout);
    connect(item("HelpAboutJigItem"), &QAction::triggered, this, &TMainForm::HelpAboutJigItemClick);
    connect(item("PicItemAdd"), &QAction::triggered, this, &TMainForm::PicItemAddClick);
    connect(item("NodeEditItem"), &QAction::triggered, this, &TMainForm::EditJigsawClick);
    connect(item("AdvOptions"), &QAction::triggered, this, &TMainForm::AdvOptionsClick);
    connect(item("AppPrefCmd"), &QAction::triggered, this, &TMainForm::AdvOptionsClick);
}

// --- The play tick's dialogs.

void TMainForm::RunPlayDialog(const QString& name)
{
    // The board stays dsModal for the whole call; a name other than the two listed shows no
    // dialog.
    const TBoardDialogState modal;
    if (name == QLatin1String("TCongratsDlg")) {
        TCongratsDlg dialog(this);
        ExecDialog(dialog);
    } else if (name == QLatin1String("THardLuckDlg")) {
        THardLuckDlg dialog(this);
        ExecDialog(dialog);
    }
}

// --- The time limit.

void TMainForm::TimelimitClick()
{
    // The time limit belongs to the game in play, so the command does nothing on the opening
    // screen or in create mode.
    if (!JigsawObj || !JigsawObj->IsPlaying())
        return;
    TTimerDlg dialog(this);
    dialog.TimEnable()->setChecked(JigPlayRecord.AlarmOn != 0);
    dialog.TimCountDown()->setChecked(JigPlayRecord.CountDown != 0);
    // Count up is checked exactly when counting down is off, so one of the two radio buttons is
    // always set.
    dialog.TimCountUp()->setChecked(JigPlayRecord.CountDown == 0);
    dialog.ElapsedSeconds = clampedSeconds(JigHeader.SecondsPlayed);
    dialog.LimitSeconds = clampedSeconds(JigPlayRecord.AlarmTime);
    bool accepted = false;
    {
        // The inner scope ends the modal state before the new limit is applied.
        const TBoardDialogState modal;
        accepted = ExecDialog(dialog) == QDialog::Accepted;
    }
    // The board may have been left while the dialog was open.
    if (!accepted || !JigsawObj || !JigsawObj->IsPlaying())
        return;
    // The caption and TimPaintBox are refreshed from JigPlayRecord after SetTimeLimit has changed
    // it.
    JigsawObj->SetTimeLimit(dialog.TimEnable()->isChecked(), dialog.TimCountDown()->isChecked(),
                            dialog.AlarmTime());
    JigsawObj->UpdateTimerHint();
    showTimerCaption(TJigsaw::TimerCaption(JigHeader, JigPlayRecord, OptionsStore.Bool(S::TimerSeconds)),
                     JigPlayRecord.AlarmOn != 0);
    invalidateRect(QStringLiteral("TimPaintBox"), QRect());
}

// --- Tips.

void TMainForm::MoreTipsClick()
{
    if (!TipDlg)
        return;
    TipDlg->show();
    TipDlg->raise();
}

void TMainForm::ShowTipsForOpenedJigsaw()
{
    // Tips open by themselves only when the TipDisplay option is on and no demo is running.
    if (TipDlg && OptionsStore.Bool(S::TipDisplay) && !DemoRunning)
        MoreTipsClick();
}

// --- Help.

void TMainForm::HelpQuickItemClick()
{
    TQuickHelpDlg dialog(this);
    ExecDialog(dialog);
}

void TMainForm::HelpAbout()
{
    TAboutBox dialog(this);
    ExecDialog(dialog);
}

void TMainForm::HelpAboutJigItemClick()
{
    if (!JigsawObj || !JigsawObj->IsPlaying())
        return;
    TAboutJigDlg dialog(this);
    // The about box can ask to edit the jigsaw's details through this callback.
    dialog.OnEditDetails = [this] { EditDetails(); };
    const TBoardDialogState modal;
    ExecDialog(dialog);
}

// --- Places to look for pictures.

void TMainForm::PicItemAddClick()
{
    TPicFoldersDlg dialog(this);
    // Only edits 1 to EditCount are filled from the PicItem actions' data; PicItem0, the pictures
    // folder, is not offered here.
    for (int i = 1; i <= TPicFoldersDlg::EditCount; ++i)
        if (const QAction* item = Action(QStringLiteral("PicItem%1").arg(i)))
            dialog.PicEdit(i)->setText(item->data().toString());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    for (int i = 1; i <= TPicFoldersDlg::EditCount; ++i) {
        const QString folder = dialog.Folder(i);
        SetPicFolderItem(Action(QStringLiteral("PicItem%1").arg(i)), folder);
        // Edit i writes the setting i − 1 places after PicFolder1; for example, edit 3 writes the
        // setting two past it.
        OptionsStore.SetText(static_cast<TSetting>(static_cast<int>(S::PicFolder1) + i - 1), folder);
    }
}

// --- Editing a library jigsaw.

void TMainForm::EditDetails()
{
    TJigNode* node = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!node || !NewDlg)
        return;
    const QString path = node->GetPath();
    const QString savedGame = node->HasSavedGame() ? node->SavedGamePath() : QString();
    TJigHeader shown;
    // If the library file's header cannot be read, the dialog starts from the header of the jigsaw
    // in hand.
    if (!ReadLibraryHeader(path, shown))
        shown = JigHeader;
    QString title;
    QString creator;
    QString description;
    bool edited = false;
    // The callback returns false when the player cancels. On acceptance it copies the answers out
    // so they can be used after the call.
    const TJigResult result = TJigsaw::EditDetails(
        path, savedGame,
        [&](QString& t, QString& c, QString& d) {
            if (!NewDlg->AskDetails(shown, t, c, d))
                return false;
            title = t;
            creator = c;
            description = d;
            return true;
        },
        &edited);
    // Nothing in the program or the library changes unless the details were actually written.
    if (edited) {
        AddToMru(path, title);
        // The jigsaw in play keeps the new details: the about box shows them
        // and the next save of the game writes them, not the old ones.
        if (JigsawObj && JigsawObj->IsPlaying() &&
            (sameFile(OpenJigsawPath, path) || sameFile(OpenJigsawPath, savedGame))) {
            TJigsaw::SetHeaderDetails(JigHeader, title, creator, description);
            setWindowTitle(FormatTitle(JigHeader.Title.toQString()));
        }
        // PanelChanged makes PaintInfoPanel draw the heading again, and freeing the thumbnail
        // makes it be built anew with the new title.
        JigFolders->PanelChanged = true;
        node->FreeThumbnail();
        if (JigsawObj && JigsawObj->IsChoosing())
            JigsawObj->RepaintRect(node->BoundsRect());
        invalidateRect(QStringLiteral("PaintBox1"), QRect());
        if (CtrlPanel)
            CtrlPanel->update();
    }
    // The result is reported whether or not anything was edited.
    ReportJigsawResult(result);
}

void TMainForm::EditJigsawClick()
{
    TJigNode* current = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!current || !current->Parent || !JigsawObj || !JigsawObj->IsChoosing() || !GenerateDlg || !NewDlg)
        return;
    // The current jigsaw counts even when it is not selected, so this check passes when nothing
    // else is selected.
    if (selectedCount(*current->Parent, current) != 1) {
        ShowMessage(
            QStringLiteral("You have more than one jigsaw selected. Please select the one jigsaw that "
                           "you wish to edit and try again."));
        return;
    }
    // A started game can only have its title and description changed, so this path goes to
    // EditDetails instead of create mode.
    if (current->HasSavedGame()) {
        ShowMessage(QStringLiteral(
            "This jigsaw has already been started so you can only edit the title and description. If you "
            "want "
            "to redesign the pieces as well, please select 'Start Over' in the menu and try again."));
        EditDetails();
        return;
    }
    const QString path = current->GetPath();
    TJigHeader header;
    if (!ReadLibraryHeader(path, header) || !TJigsaw::IsValidHeader(header))
        return;
    // A jigsaw in mystery mode cannot have its design opened for editing.
    if (TJigsaw::IsMystery(header)) {
        ShowMessage(QStringLiteral("This jigsaw was set to Mystery Mode by the person who sent it to you and "
                                   "can't be edited."));
        return;
    }
    QImage picture;
    if (!TJigsaw::ReadPictureFromFile(path, header, picture, false) || picture.isNull()) {
        ShowMessage(QStringLiteral("File %1 could not be read.").arg(path));
        return;
    }
    // CreateJigsaw, given an empty path, uses the picture already held in JigsawObj.
    JigsawObj->Picture = picture;
    JigsawObj->Modified = false;
    const QString title = header.Title.toQString();
    CreateJigsaw(QString(), title);
    // CreateJigsaw returns without entering create mode when it has no picture, and then nothing
    // below applies.
    if (!JigsawObj->IsCreating())
        return;
    setWindowTitle(FormatTitle(title));
    const QFileInfo file(path);
    // This call is made again after CreateJigsaw's own call, so that saving goes back to the
    // jigsaw's own folder, name and creator instead of the jigsaws folder and CreatorName.
    NewDlg->Prepare(title, file.absolutePath(), header.Creator.toQString());
    NewDlg->FileName = file.fileName();
    if (auto* memo = NewDlg->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        memo->setPlainText(JigDescriptionText(header));
    GenerateDlg->SetFromHeader(header);
    // This overrides the "Make a jigsaw" title that CreateJigsaw set.
    GenerateDlg->setWindowTitle(QStringLiteral("Edit jigsaw"));
}
