#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TLoginMailboxDlg;
}

class QLabel;
class QLineEdit;
class QPushButton;

// "Create new mailbox or login": logs in to an existing jigsaw mailbox, asks
// for a new password, or opens the registration dialog. Closes with OK once
// an identity is stored.
class TLoginMailboxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3022;

    explicit TLoginMailboxDlg(QWidget* parent = nullptr);
    ~TLoginMailboxDlg() override;

    QLineEdit* EmailEdit() const;
    QLineEdit* PassEdit() const;
    QPushButton* LoginBtn() const;
    QPushButton* CreateBtn() const;
    QLabel* ForgotLab() const;

    void FormShow();
    void LoginBtnClick();
    void ForgotLabClick();
    void CreateBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TLoginMailboxDlg> ui;
};

// Shows the login dialog modally, owned by the owner; true when it closed with OK.
bool ShowLogin(QWidget* owner);
