#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TTipDlg;
}

class QCheckBox;
class QLabel;
class QRadioButton;

// "Tip of the jigsaw": one tip at a time from the beginners' or the experts'
// tip file, browsed both ways round. Made at start-up and kept; shown
// without a modal loop and on top of the main window.
class TTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTipDlg(QWidget* parent = nullptr);
    ~TTipDlg() override;

    // The tip files of the resources folder, one tip a line.
    static constexpr char BeginnerTipsFile[] = "tips.txt";
    static constexpr char ExpertTipsFile[] = "tipsexp.txt";

    QLabel* TipLabel() const;
    QRadioButton* TipBeg() const;
    QRadioButton* TipExp() const;
    QCheckBox* NoShow() const;
    // The lines of the tip file while the window is shown.
    const std::optional<QStringList>& Tips() const { return tips; }

    // Tells the main window whether its "Jigsaw tips..." item may be chosen.
    std::function<void(bool enabled)> OnMoreTipsEnabled;

    void FormShow();
    // Shows the tip at the settings' tip number, wrapping it round first.
    void ShowTip();
    void NextBtnClick();
    void PrevBtnClick();
    void TipClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TTipDlg> ui;
    std::optional<QStringList> tips;
    void loadTips();
    void setMoreTipsEnabled(bool enabled);
};

extern TTipDlg* TipDlg;
