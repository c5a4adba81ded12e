#pragma once

#include "engine/JigResult.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QRadioButton;
class QToolButton;
class TPaintBox;

namespace Ui {
class TPieceSizeDlg;
}

// "Set Piece Size and Shape": the piece scale, oddness, fun pieces and style
// of the jigsaw in play, with a sample piece. Apply rescales at once; OK
// applies what is left; only the Cancel button ends with Rejected, and the
// caller then puts the jigsaw back as it was. The close box keeps what was
// applied without applying the rest.
class TPieceSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPieceSizeDlg(QWidget* parent = nullptr);
    ~TPieceSizeDlg() override;

    // The result the Cancel button asks for; done turns it into Rejected.
    static constexpr int AbortResult = 3;
    // The step of the size bar in percent, and its range in steps.
    static constexpr int ScaleStepPercent = 5;
    static constexpr int MinScalePercent = 10;
    static constexpr int MaxScalePercent = 300;

    // 1 classic .. 6 mixture.
    int32_t Style = 1;
    // A value has changed since the last apply.
    bool Changed = false;

    int32_t GetStyle();
    void SetStyle(int32_t value);

    // The scale the size bar stands for, in percent.
    int32_t ChosenScale() const;

    void FormShow();
    // Any of the three bars moved.
    void ScrollScaleChange();
    void PaintBox1Paint(QPainter& canvas);
    void BtnPieceClick(int32_t style);
    void StyleLedClick(int32_t style);
    void ApplyBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

    // Rescales the jigsaw in play, with the board's result; a test stands in
    // for the board to run out of memory. An empty one brings the board back.
    using TRescaler = std::function<TJigResult(int32_t scale)>;
    static void SetRescaler(TRescaler rescaler);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    // The three value labels from the bars.
    void ShowLabels();

    std::unique_ptr<Ui::TPieceSizeDlg> ui;
    std::array<QToolButton*, 7> StyleButtons{};
    std::array<QRadioButton*, 7> StyleLeds{};
};

extern TPieceSizeDlg* PieceSizeDlg;
