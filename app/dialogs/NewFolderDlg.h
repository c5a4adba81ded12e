#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class TNewFolderDlg;
}

class QLineEdit;

// "Choose a new folder name": asks for the name of a new library folder or
// the new name of one. The caller sets FolderPath (the full path whose last
// component is the proposed name) before showing it; on OK the edit holds a
// name that is valid and free in the same parent folder. Nothing here
// touches the disk.
class TNewFolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewFolderDlg(QWidget* parent = nullptr);
    ~TNewFolderDlg() override;

    QString FolderPath;
    uint8_t Cancelled = 0;

    // The name typed.
    QString Text() const;
    QLineEdit* Edit() const;

    // Why the name cannot be used in the folder's parent folder; empty when it can.
    static QString NameProblem(const QString& name, const QString& parentFolder);

    void FormShow();
    void CancelBtnClick();
    // False (the dialog stays open, the reason shown) unless cancelled or the name can be used.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TNewFolderDlg> ui;
};
