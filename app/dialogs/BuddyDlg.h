#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TBuddyDlg;
}

class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "My jigsaw buddies": the player's list of buddies to send jigsaws to, with
// an incremental search. It has no OK button: the window's close button, a
// double click or Enter on a row close it, and the opener reads the row
// chosen.
class TBuddyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3024;
    enum { UserColumn = 0, NameColumn = 1 };

    explicit TBuddyDlg(QWidget* parent = nullptr);
    ~TBuddyDlg() override;

    QTreeWidget* ListView1() const;
    QLineEdit* SearchEdit() const;
    QToolButton* AddBuddyBtn() const;
    QToolButton* EditBuddyBtn() const;
    QToolButton* DeleteBuddyBtn() const;
    // The selected row when exactly one is selected, else none.
    QTreeWidgetItem* SelectedRow() const;

    void FormShow();
    void FillList();
    void ListView1Change();
    void SearchEditChange();
    void ListView1DblClick();
    // New and Edit: the buddy editor, editing when the sender is EditBuddyBtn.
    void BuddyBtnClick(const QObject* sender);
    void DeleteBuddyBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the dialog when exactly one row is selected.
    void closeOnChosenRow();

    std::unique_ptr<Ui::TBuddyDlg> ui;
};

// The open buddies dialog, if any; the buddy editor reads its selected row.
extern TBuddyDlg* BuddyDlg;

// Shows the buddies dialog modally, owned by the owner, and frees it.
void ShowBuddies(QWidget* owner);
