#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TBuddyEditDlg;
}

class QLabel;
class QLineEdit;
class QPushButton;

// "Add a new jigsaw buddy", or in edit mode "Edit a jigsaw buddy" for the row
// selected in the buddies dialog.
class TBuddyEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3024;

    explicit TBuddyEditDlg(QWidget* parent = nullptr);
    ~TBuddyEditDlg() override;

    // Set by the opener before FormShow.
    bool EditMode = false;

    QLabel* ActionLab() const;
    QLineEdit* UserEdit() const;
    QLineEdit* NameEdit() const;
    QPushButton* AddBtn() const;

    void FormShow();
    void AddBtnClick();
    void EditBtnClick();

private:
    std::unique_ptr<Ui::TBuddyEditDlg> ui;
    bool applies = false; // AddBtn runs EditBtnClick
};
