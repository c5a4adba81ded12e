#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TEditMailBoxDlg;
}

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Edit my jigsaw mailbox profile": the mailbox's status, new account
// details, the schedule of the check for waiting jigsaws, and deleting the
// mailbox. The schedule is kept however the dialog closes.
class TEditMailBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3025;
    // The check schedule items of ChkRadio.
    enum { ChkNever = 0, ChkAtStart = 1, ChkEvery = 2 };

    explicit TEditMailBoxDlg(QWidget* parent = nullptr);
    ~TEditMailBoxDlg() override;

    QLabel* MBStatusLab() const;
    QLineEdit* UserEdit() const;
    QLineEdit* PassEdit() const;
    QLineEdit* EmailEdit() const;
    QLineEdit* NameEdit() const;
    QLineEdit* DaysEdit() const;
    QCheckBox* ContactCheckBox() const;
    QPushButton* DeleteBtn() const;
    int ChkRadioIndex() const;
    void SetChkRadioIndex(int index);

    void FormShow();
    void ShowStatus();
    void UpdateBtnClick();
    void DeleteBtnClick();
    void ChkRadioClick();
    void FormClose();

    // The days typed: 2 when not a number, at least 1.
    static int DaysFromText(const QString& text);

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::TEditMailBoxDlg> ui;
    QButtonGroup* chkRadio = nullptr;
};

// The open profile dialog, if any.
extern TEditMailBoxDlg* EditMailBoxDlg;

// Shows the profile dialog modally, owned by the owner, and frees it.
void ShowEditMailBox(QWidget* owner);
