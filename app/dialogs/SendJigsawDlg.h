#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TSendJigsawDlg;
}

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Send this jigsaw": the recipient, subject and Mystery Mode for one library
// jigsaw. A probe without the file first lets the server refuse a wrong
// login, an unknown recipient or a mailbox not activated before the jigsaw
// travels; then a transfer dialog uploads it.
class TSendJigsawDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3021;

    explicit TSendJigsawDlg(QWidget* parent = nullptr);
    ~TSendJigsawDlg() override;

    // The jigsaw to send, set by the opener before FormShow.
    QString JigsawPath;
    QString JigsawTitle;

    QComboBox* SendTo() const;
    QLineEdit* SubjectEdit() const;
    QCheckBox* Mystery() const;

    void FormShow();
    void SendBtnClick();
    // Picks the recipient from the buddies dialog.
    void BuddyBtnClick();
    void ProfileBtnClick();
    void FormClose();

protected:
    void done(int result) override;
    void reject() override;

private:
    // SendTo's items: the buddies' user names; the text typed stays.
    void fillSendTo();
    // The probe lets the window repaint; meanwhile only Cancel answers, and stops it.
    void setProbing(bool probing);

    std::unique_ptr<Ui::TSendJigsawDlg> ui;
    class TTransferDlg* probe = nullptr; // the transfer that runs the probe
    bool cancelled = false;
};

// Sends the library's current jigsaw: the send dialog with an identity, the
// login dialog without one.
void SendCurrentJigsaw(QWidget* owner);
