#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TCustomScaleDlg;
}

class QLabel;
class QRadioButton;
class QSlider;

// "Custom jigsaw size setting": the "Custom..." picture size of the play
// options, a percentage of the playing area or of the original image.
class TCustomScaleDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCustomScaleDlg(QWidget* parent = nullptr);
    ~TCustomScaleDlg() override;

    // The last percentage chosen for each reference ("Custom Size" and
    // "Custom Size (Area)").
    int OrigScale = 100;
    int AreaScale = 40;

    QRadioButton* ScaleArea() const;
    QRadioButton* ScaleOrig() const;
    QSlider* TrackBar1() const;
    QLabel* Label2() const;
    QLabel* Scale() const;

    // The track bar's position in percent.
    int GetScale() const;
    // The position for a percentage, kept within the track bar's range.
    void SetScale(int percent);
    // The reference's range, hint and stored value onto the controls.
    void UpdateControls();
    // The reference: the original image (on) or the playing area.
    void SetScaleOrig(bool on);

    void TrackBar1Change();
    void RadioScaleClick();
    void CancelBtnClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // The board reads the reference when a jigsaw is opened.
    void StoreReference() const;

    std::unique_ptr<Ui::TCustomScaleDlg> ui;
};

extern TCustomScaleDlg* CustomScaleDlg;
