#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TTrayDlg;
}

class QLineEdit;

// "Tray Description": the name of the tray the tray menu was opened on.
// Made for one showing and freed afterwards.
class TTrayDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTrayDlg(QWidget* parent = nullptr);
    ~TTrayDlg() override;

    // The edit box holding the name.
    QLineEdit* Descrip() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TTrayDlg> ui;
};
