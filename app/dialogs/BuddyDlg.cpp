/*
 * Lists the buddies kept by the mail-box thread and lets the player search, add, edit or delete
 * them. The dialog publishes itself in BuddyDlg so the buddy editor can read its selected row.
 * Each change rebuilds the list from MailBoxThread, which clears the selection and disables Edit
 * and Delete until a row is picked again.
 */
#include "app/dialogs/BuddyDlg.h"

#include "app/dialogs/BuddyEditDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "online/MailBox.h"
#include "ui_BuddyDlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

TBuddyDlg* BuddyDlg = nullptr;

TBuddyDlg::TBuddyDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TBuddyDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, &TBuddyDlg::ListView1Change);
    connect(ui->ListView1, &QTreeWidget::itemDoubleClicked, this, &TBuddyDlg::ListView1DblClick);
    connect(ui->SearchEdit, &QLineEdit::textChanged, this, &TBuddyDlg::SearchEditChange);
    connect(ui->AddBuddyBtn, &QToolButton::clicked, this, [this] { BuddyBtnClick(ui->AddBuddyBtn); });
    connect(ui->EditBuddyBtn, &QToolButton::clicked, this, [this] { BuddyBtnClick(ui->EditBuddyBtn); });
    connect(ui->DeleteBuddyBtn, &QToolButton::clicked, this, &TBuddyDlg::DeleteBuddyBtnClick);
    ui->ListView1->installEventFilter(this);
    ui->SearchEdit->installEventFilter(this);
    BuddyDlg = this;
}

TBuddyDlg::~TBuddyDlg()
{
    // Cleared only while it still points here, so freeing an older dialog cannot blank a newer
    // one's entry.
    if (BuddyDlg == this)
        BuddyDlg = nullptr;
}

QTreeWidget* TBuddyDlg::ListView1() const
{
    return ui->ListView1;
}
QLineEdit* TBuddyDlg::SearchEdit() const
{
    return ui->SearchEdit;
}
QToolButton* TBuddyDlg::AddBuddyBtn() const
{
    return ui->AddBuddyBtn;
}
QToolButton* TBuddyDlg::EditBuddyBtn() const
{
    return ui->EditBuddyBtn;
}
QToolButton* TBuddyDlg::DeleteBuddyBtn() const
{
    return ui->DeleteBuddyBtn;
}

QTreeWidgetItem* TBuddyDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ui->ListView1->selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void TBuddyDlg::FormShow()
{
    // The list is filled before the search runs so that any text already typed selects among the
    // fresh rows.
    FillList();
    SearchEditChange();
    // Typing goes to the search at once.
    ui->SearchEdit->setFocus();
}

void TBuddyDlg::FillList()
{
    ui->ListView1->clear();
    // Clearing the list removes any selection, so Edit and Delete start disabled; without the
    // mail-box thread the list stays empty.
    ui->EditBuddyBtn->setEnabled(false);
    ui->DeleteBuddyBtn->setEnabled(false);
    if (!MailBoxThread)
        return;
    // The buddies are kept sorted by their lines, which begin with the user name.
    for (const QString& line : MailBoxThread->Buddies.Lines())
        new QTreeWidgetItem(ui->ListView1, {TBuddies::UserPart(line), TBuddies::NamePart(line)});
}

void TBuddyDlg::ListView1Change()
{
    const bool chosen = !ui->ListView1->selectedItems().isEmpty();
    ui->EditBuddyBtn->setEnabled(chosen);
    ui->DeleteBuddyBtn->setEnabled(chosen);
}

void TBuddyDlg::SearchEditChange()
{
    const QString typed = ui->SearchEdit->text();
    // An empty search leaves nothing selected. For example, with rows "andy" then "anna", typing
    // "an" matches both and selects "anna", the later row. Typing "x" matches neither and leaves
    // nothing selected.
    ui->ListView1->clearSelection();
    if (typed.isEmpty())
        return;
    // Only one row can be selected: the last that matches.
    QTreeWidgetItem* match = nullptr;
    for (int i = 0; i < ui->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->ListView1->topLevelItem(i);
        if (TBuddies::BeginsWith(row->text(UserColumn), typed) ||
            TBuddies::BeginsWith(row->text(NameColumn), typed))
            match = row;
    }
    if (!match)
        return;
    // Making the row current also selects it, which runs ListView1Change and enables Edit and
    // Delete.
    ui->ListView1->setCurrentItem(match);
    ui->ListView1->scrollToItem(match);
}

void TBuddyDlg::ListView1DblClick()
{
    closeOnChosenRow();
}

void TBuddyDlg::closeOnChosenRow()
{
    if (SelectedRow())
        accept();
}

bool TBuddyDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ui->ListView1 || watched == ui->SearchEdit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            closeOnChosenRow();
            // Enter is swallowed even when it does not close the dialog, so the dialog's own Enter
            // handling never runs in these two widgets.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBuddyDlg::BuddyBtnClick(const QObject* sender)
{
    auto editor = std::make_unique<TBuddyEditDlg>(this);
    // EditMode must be set before FormShow, which reads it. The list is rebuilt afterwards,
    // whatever the editor's result.
    editor->EditMode = sender == ui->EditBuddyBtn;
    editor->FormShow();
    ExecDialog(*editor);
    FillList();
}

void TBuddyDlg::DeleteBuddyBtnClick()
{
    QTreeWidgetItem* row = SelectedRow();
    // The buddy is removed by both user name and full name, and only after the player answers Yes;
    // the list is rebuilt in every case.
    if (row && MailBoxThread) {
        const QString user = row->text(UserColumn);
        const QString fullName = row->text(NameColumn);
        if (MessageDlg(QStringLiteral("Are you sure you wish to remove %1 (%2) from your list of buddies?")
                           .arg(user, fullName),
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes)
            MailBoxThread->Buddies.DeleteBuddy(user, fullName);
    }
    FillList();
}

void ShowBuddies(QWidget* owner)
{
    auto dialog = std::make_unique<TBuddyDlg>(owner);
    // FormShow fills the list and applies any search before the modal run; the dialog is freed on
    // return.
    dialog->FormShow();
    ExecDialog(*dialog);
}
