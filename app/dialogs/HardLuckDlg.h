#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class THardLuckDlg;
}

class QLabel;

// "Time limit": shown once when the time limit of the jigsaw in play runs
// out, with how far the player got. Closed with its close box.
class THardLuckDlg : public QDialog {
    Q_OBJECT
public:
    explicit THardLuckDlg(QWidget* parent = nullptr);
    ~THardLuckDlg() override;

    QLabel* Label1() const;
    QLabel* Label2() const;
    QLabel* JigStatus() const;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::THardLuckDlg> ui;
};
