#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Ui {
class TTransferDlg;
}

class QLabel;
class QProgressBar;
class QPushButton;
class TJigsawFetch;

// "Transferring jigsaws...": fetches the waiting jigsaws into "In box", or
// sends one jigsaw, while
// showing the bytes moved, with a Stop button. Made by its opener, shown
// modally and freed after use. The transfer pumps messages as it goes, so the
// dialogs behind it take no input and Stop answers at once.
class TTransferDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTransferDlg(QWidget* parent = nullptr);
    ~TTransferDlg() override;

    int64_t TotalBytes = 0;
    int64_t DoneBytes = 0;
    bool Stopped = false;
    bool SendMode = false;
    QString CurrentFile;
    QString Recipient;
    QString Subject;
    bool Mystery = false;
    // What the transfer had to say, shown by the opener once the dialog is gone.
    QStringList Messages;

    QLabel* Label1() const;
    QLabel* Label2() const;
    QProgressBar* ProgressBar() const;
    QPushButton* StopBtn() const;

    void FormShow();
    void StartTransfer();
    void FetchJigsaws();
    // Sends CurrentFile; closes the dialog at its end.
    void SendNow();
    // One upload of the file at the path, or the probe (an empty file named
    // "nul") for an empty path; the reply code, empty when no answer came.
    QString DoSend(const QString& path);
    // The progress hook: shows the bytes moved and lets the window answer.
    void SocketStatus(int64_t doneBytes);
    void StopBtnClick();

    // The bar's position for a share of the bytes, within 0..1000.
    static int BarPosition(int64_t done, int64_t total);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TTransferDlg> ui;
    TJigsawFetch* Fetch = nullptr; // the fetch in progress, for Stop
    bool Sending = false;
    bool Started = false;
};

// Fetches every waiting jigsaw in a transfer dialog owned by the owner, then
// shows what it had to say.
void FetchWaitingJigsaws(QWidget* owner);
