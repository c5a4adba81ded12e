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
    void FormClose();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::TSendJigsawDlg> ui;
};

// Sends the library's current jigsaw: the send dialog with an identity, the
// login dialog without one.
void SendCurrentJigsaw(QWidget* owner);
