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

// "Transferring jigsaws...": fetches the waiting jigsaws into "In box" while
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
    // What the transfer had to say, shown by the opener once the dialog is gone.
    QStringList Messages;

    QLabel* Label1() const;
    QLabel* Label2() const;
    QProgressBar* ProgressBar() const;
    QPushButton* StopBtn() const;

    void FormShow();
    void StartTransfer();
    void FetchJigsaws();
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
    bool Started = false;
};

// Fetches every waiting jigsaw in a transfer dialog owned by the owner, then
// shows what it had to say.
void FetchWaitingJigsaws(QWidget* owner);
