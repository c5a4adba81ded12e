#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TNewMailBoxDlg;
}

class QLineEdit;

// "Create a jigsaw mailbox": registers a new mailbox with the typed user
// name, password, e-mail and full name. The server checks the fields. Closes
// with OK on success, and also when no answer came (nothing stored then).
class TNewMailBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3020;

    explicit TNewMailBoxDlg(QWidget* parent = nullptr);
    ~TNewMailBoxDlg() override;

    QLineEdit* UserEdit() const;
    QLineEdit* PassEdit() const;
    QLineEdit* EmailEdit() const;
    QLineEdit* NameEdit() const;

    void CreateBtnClick();

private:
    std::unique_ptr<Ui::TNewMailBoxDlg> ui;
};
