#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TCongratsDlg;
}

class QLabel;

// "You solved it!": shown once when the jigsaw in play is finished, with the
// time it took and how much help the player took. Closed with its close box.
class TCongratsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCongratsDlg(QWidget* parent = nullptr);
    ~TCongratsDlg() override;

    QLabel* JigStatus() const;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TCongratsDlg> ui;
};
