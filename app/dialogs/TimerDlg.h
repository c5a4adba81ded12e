#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class TTimerDlg;
}

class QCheckBox;
class QRadioButton;
class TTimeEdit;

// "Current jigsaw timer": the time limit of the jigsaw in play, whether it
// rings and which way the timer counts. Made for one showing and freed.
class TTimerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTimerDlg(QWidget* parent = nullptr);
    ~TTimerDlg() override;

    // The play time when the dialog opens and the limit being edited. The
    // limit is not bounded while the player edits it (below zero it has
    // expired), only what the edit shows and what the game takes.
    int32_t ElapsedSeconds = 0;
    int32_t LimitSeconds = 0;

    QCheckBox* TimEnable() const;
    QRadioButton* TimCountUp() const;
    QRadioButton* TimCountDown() const;
    TTimeEdit* TimEdit() const;
    // The limit for the game: LimitSeconds within 0 .. 99:59:59.
    uint32_t AlarmTime() const;

    void FormShow();
    void TimEnableClick();
    void TimEditKeyUp();
    void TimEditClick();
    void TimSpinClick(bool up);
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TTimerDlg> ui;
};
