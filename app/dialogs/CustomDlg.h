#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TCustomDlg;
}

class QLineEdit;

// "Custom difficulty setting": the piece count of the "Custom..." choice of
// the play options (the setting "Custom Number").
class TCustomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCustomDlg(QWidget* parent = nullptr);
    ~TCustomDlg() override;

    // The largest piece count that can be asked for.
    static constexpr int MaxCustomNumber = 65535;

    QLineEdit* CustomEdit() const;
    // The count typed: 0 when the text is not a number, at most MaxCustomNumber.
    static int ParseCustomNumber(const QString& text);

    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TCustomDlg> ui;
};

// The instance made at start-up; the chooser and the Choose menu make a fresh
// one for each choice.
extern TCustomDlg* CustomDlg;
