/*
 * Runs one jigsaw transfer inside a modal progress dialog. Showing the dialog queues StartTransfer
 * once, which either uploads CurrentFile or fetches the waiting jigsaws through MailBoxThread,
 * then accepts the dialog. Both paths report progress through SocketStatus, which updates the
 * labels and bar and pumps events, so the Stop button and reject can set Stopped while the
 * transfer is still running. Fetch and Sending mark a transfer in progress, so reject stops it
 * instead of closing. Messages gathers what the transfer reported, and FetchWaitingJigsaws shows
 * it after the dialog is freed.
 */
#include "app/dialogs/TransferDlg.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/Jigsaw.h"
#include "engine/Move.h"
#include "library/Library.h"
#include "online/JigsawFetch.h"
#include "online/MailBox.h"
#include "ui_TransferDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The library learns of the new folder: its icon goes to the desk's middle.
void addInboxToLibrary()
{
    if (!JigFolders)
        return;
    // AddFolder may give no folder, and a folder may have no icon, so both are checked before the
    // icon is centred: a 1600x1200 desk puts it at 800,600.
    TJigFolder* folder = JigFolders->AddFolder(QStringLiteral("In box"));
    JigFolders->LayoutFolderButtons();
    if (folder && folder->Icon)
        folder->Icon->SetPosition(JigConfig.DeskWidth / 2, JigConfig.DeskHeight / 2);
    if (MainForm)
        MainForm->FolderSizerChange();
}

// The library lists a fetched jigsaw. While a jigsaw is played only the
// library's model changes: nothing of it is drawn over the board.
QString showInLibrary(const QString& path)
{
    if (!JigFolders)
        return {};
    TJigFolder* folder = JigFolders->FindFolderForFile(path);
    // A saved file outside every library folder is not listed, and the returned text names where
    // it went relative to the library root; an empty string means it is listed.
    if (!folder)
        return FetchText::NotInLibrary(path, JigFolders->Root()->GetPath());
    // The folder's nodes are reloaded so the saved file is in the library's model.
    folder->LoadNodes(true);
    // The folder is opened and the whole board rect repainted only in the choosing state;
    // otherwise the change stays in the model.
    if (JigsawObj && JigsawObj->IsChoosing()) {
        folder->OpenFolder(false);
        if (BoardBitmap)
            JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    }
    return {};
}

} // namespace

TTransferDlg::TTransferDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TTransferDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    connect(ui->StopBtn, &QPushButton::clicked, this, &TTransferDlg::StopBtnClick);
}

TTransferDlg::~TTransferDlg() = default;

QLabel* TTransferDlg::Label1() const
{
    return ui->Label1;
}
QLabel* TTransferDlg::Label2() const
{
    return ui->Label2;
}
QProgressBar* TTransferDlg::ProgressBar() const
{
    return ui->ProgressBar;
}
QPushButton* TTransferDlg::StopBtn() const
{
    return ui->StopBtn;
}

void TTransferDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TTransferDlg::FormShow()
{
    // Started makes the transfer run once per dialog, however often FormShow is reached.
    if (Started)
        return;
    Started = true;
    // The zero-delay timer runs StartTransfer from the event loop after showEvent returns, so the
    // dialog is up before the blocking transfer begins.
    QTimer::singleShot(0, this, &TTransferDlg::StartTransfer);
}

void TTransferDlg::StartTransfer()
{
    if (SendMode)
        SendNow();
    else
        FetchJigsaws();
    // The modal loop ends whether the transfer succeeded, failed or was stopped; the outcome is
    // left in Messages.
    accept();
}

void TTransferDlg::FetchJigsaws()
{
    // With no mailbox thread nothing is fetched, Messages is unchanged, and the dialog still
    // closes.
    if (!MailBoxThread)
        return;
    TJigsawFetch::THooks hooks;
    // Each progress call records the total and the file name before SocketStatus draws them; it
    // returns false once Stopped is set.
    hooks.Progress = [this](int64_t done, int64_t total, const QString& file) {
        TotalBytes = total;
        CurrentFile = file;
        SocketStatus(done);
        return !Stopped;
    };
    hooks.InboxCreated = addInboxToLibrary;
    hooks.FileSaved = showInLibrary;
    TJigsawFetch fetch(*MailBoxThread, hooks);
    // Fetch points at the stack object only while FetchJigsaws runs, so StopBtnClick and reject,
    // reached through the events SocketStatus pumps, can stop it; it is cleared before fetch goes
    // out of scope.
    Fetch = &fetch;
    Stopped = false;
    const TJigsawFetch::TOutcome outcome = fetch.FetchJigsaws();
    Fetch = nullptr;
    // The fetch's messages replace Messages rather than adding to it.
    Messages = outcome.Messages;
    if (MailBoxThread)
        MailBoxThread->ShowWaitingCount();
}

void TTransferDlg::SendNow()
{
    // A reply code of "0" is the only outcome that adds the success line; other outcomes leave
    // only what DoSend added.
    if (DoSend(CurrentFile) == u"0")
        Messages << QStringLiteral("Your jigsaw has been sent successfully.");
}

QString TTransferDlg::DoSend(const QString& path)
{
    if (!MailBoxThread)
        return {};
    QByteArray bytes;
    QString title;
    QString name = QStringLiteral("nul");
    if (!path.isEmpty()) {
        QFile file(path);
        // A file over the mailbox's size limit is refused before reading, with the same read-error
        // message as a file that cannot be opened.
        if (!file.open(QIODevice::ReadOnly) || file.size() > TMailBox::MaxJigsawBytes) {
            Messages << JigReadErrorMessage(path, file.errorString());
            return {};
        }
        bytes = file.readAll();
        TJigHeader header;
        // A header that cannot be read leaves the title empty, and the jigsaw is still sent.
        if (TJigsaw::ReadHeader(path, header))
            title = header.Title.toQString();
        // The file name only: the sender's folders are none of the server's business.
        name = QFileInfo(path).fileName();
    }
    // The counters are reset so the bar starts at 0 of the file's size, and Sending lets reject
    // stop this upload.
    DoneBytes = 0;
    TotalBytes = bytes.size();
    CurrentFile = name;
    Stopped = false;
    Sending = true;
    const TMailResult result =
        MailBoxThread->SendJigsaw(Recipient, Subject, title, Mystery, name, bytes,
                                  static_cast<uint32_t>(LcgRandom(0x7FFFFFFF)), [this](int64_t moved) {
                                      SocketStatus(moved);
                                      return !Stopped;
                                  });
    Sending = false;
    // A stopped upload adds none of the mailbox's messages.
    if (!Stopped)
        Messages << result.Messages;
    // With no answer the result is empty, which SendNow never takes for success.
    return result.Answered ? ReplyCode(result.Reply) : QString();
}

int TTransferDlg::BarPosition(int64_t done, int64_t total)
{
    if (total <= 0)
        return 0;
    // The share is scaled to thousandths and rounded: 512 of 2048 bytes gives 250. Done above
    // total is held at 1000, and a zero or negative total gives 0 instead of dividing by zero.
    const double share = static_cast<double>(done) / static_cast<double>(total) * 1000.0;
    return static_cast<int>(std::clamp(std::lround(share), 0L, 1000L));
}

void TTransferDlg::SocketStatus(int64_t doneBytes)
{
    DoneBytes = doneBytes;
    ui->Label1->setText(QStringLiteral("File %1").arg(CurrentFile));
    // Byte counts show in whole thousands, truncated: 1999 bytes shows as 1.
    ui->Label2->setText(QStringLiteral("%1/%2 kB").arg(DoneBytes / 1000).arg(TotalBytes / 1000));
    ui->ProgressBar->setValue(BarPosition(DoneBytes, TotalBytes));
    // Pumping events keeps the dialog drawn and lets Stop clicks and reject arrive during the
    // blocking transfer.
    QCoreApplication::processEvents();
}

void TTransferDlg::StopBtnClick()
{
    // Stopped makes the next progress hook return false, and a running fetch is also told
    // directly.
    Stopped = true;
    if (Fetch)
        Fetch->Stop();
}

void TTransferDlg::reject()
{
    // Escape or the close button stop the transfer; it closes the dialog itself.
    if (Fetch || Sending) {
        // The dialog stays open while the transfer stops; StartTransfer accepts it once the
        // transfer returns.
        StopBtnClick();
        return;
    }
    QDialog::reject();
}

void FetchWaitingJigsaws(QWidget* owner)
{
    // Messages are copied out and the dialog is freed before any message box shows, so no transfer
    // window stays behind them.
    auto dialog = std::make_unique<TTransferDlg>(owner);
    dialog->SendMode = false;
    dialog->exec();
    const QStringList messages = dialog->Messages;
    dialog.reset();
    for (const QString& message : messages)
        ShowMessage(message);
}
