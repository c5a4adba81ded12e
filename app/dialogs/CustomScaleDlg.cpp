// "Custom jigsaw size setting": the custom picture size and what it is
// measured against, the playing area or the original image.
#include "app/dialogs/CustomScaleDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"

#include "ui_CustomScaleDlg.h"

#include <QApplication>
#include <QLocale>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

TCustomScaleDlg* CustomScaleDlg = nullptr;

namespace {

constexpr int customScaleHelpContext = 3200;
constexpr int trackBarHelpContext = 3201;
constexpr int scaleOrigHelpContext = 3202;
constexpr int scaleAreaHelpContext = 3203;
constexpr int percentPerStep = 10;
// From this share of the playing area on, pictures are larger than the board.
constexpr int areaWarningPercent = 100;
// The warning colour ($0000FF, a toolkit colour: red).
const QColor warningColour(0xFF, 0x00, 0x00);

struct TScaleRange {
    int min;
    int max;
    int small;
    int standard;
    int large;
};

constexpr TScaleRange areaRange{1, 12, 20, 40, 50};
constexpr TScaleRange origRange{2, 30, 50, 100, 150};

QString percentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

// A whole number with the locale's thousands separator.
QString wholeNumber(int value)
{
    return QLocale().toString(value);
}

} // namespace

TCustomScaleDlg::TCustomScaleDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TCustomScaleDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("CustomScaleDlg"));
    SetHelpContext(this, customScaleHelpContext);
    SetHelpContext(ui->TrackBar1, trackBarHelpContext);
    SetHelpContext(ui->ScaleOrig, scaleOrigHelpContext);
    SetHelpContext(ui->ScaleArea, scaleAreaHelpContext);
    ApplyDialogFont(this);
    ArrangeDialogButtons(this);
    InstallSkinBackground(this);
    // The radio buttons act on the player's click only.
    connect(ui->ScaleArea, &QRadioButton::clicked, this, &TCustomScaleDlg::RadioScaleClick);
    connect(ui->ScaleOrig, &QRadioButton::clicked, this, &TCustomScaleDlg::RadioScaleClick);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TCustomScaleDlg::TrackBar1Change);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(customScaleHelpContext); });
}

TCustomScaleDlg::~TCustomScaleDlg()
{
    if (CustomScaleDlg == this)
        CustomScaleDlg = nullptr;
}

QRadioButton* TCustomScaleDlg::ScaleArea() const
{
    return ui->ScaleArea;
}

QRadioButton* TCustomScaleDlg::ScaleOrig() const
{
    return ui->ScaleOrig;
}

QSlider* TCustomScaleDlg::TrackBar1() const
{
    return ui->TrackBar1;
}

QLabel* TCustomScaleDlg::Label2() const
{
    return ui->Label2;
}

QLabel* TCustomScaleDlg::Scale() const
{
    return ui->Scale;
}

int TCustomScaleDlg::GetScale() const
{
    return ui->TrackBar1->value() * percentPerStep;
}

void TCustomScaleDlg::SetScale(int percent)
{
    ui->TrackBar1->setValue(
        std::clamp(percent / percentPerStep, ui->TrackBar1->minimum(), ui->TrackBar1->maximum()));
}

void TCustomScaleDlg::UpdateControls()
{
    const bool original = ui->ScaleOrig->isChecked();
    ui->ScaleArea->setChecked(!original);
    const TScaleRange& range = original ? origRange : areaRange;
    {
        // The range of one reference must not clamp into the other's stored value.
        const QSignalBlocker blocker(ui->TrackBar1);
        ui->TrackBar1->setRange(range.min, range.max);
        SetScale(original ? OrigScale : AreaScale);
    }
    SetHint(ui->TrackBar1, QStringLiteral("Small=%1% Default=%2% Large=%3%")
                               .arg(range.small)
                               .arg(range.standard)
                               .arg(range.large));
    ui->Label2->setText(
        QStringLiteral("between %1% and %2%:")
            .arg(wholeNumber(range.min * percentPerStep), wholeNumber(range.max * percentPerStep)));
    TrackBar1Change();
    StoreReference();
}

void TCustomScaleDlg::SetScaleOrig(bool on)
{
    // The two radio buttons exclude each other: checking one unchecks the other.
    (on ? ui->ScaleOrig : ui->ScaleArea)->setChecked(true);
    StoreReference();
}

void TCustomScaleDlg::TrackBar1Change()
{
    const int percent = GetScale();
    QPalette palette = ui->Scale->palette();
    palette.setColor(QPalette::WindowText, QApplication::palette(ui->Scale).color(QPalette::WindowText));
    ui->Scale->setText(percentText(percent));
    if (ui->ScaleOrig->isChecked()) {
        OrigScale = percent;
    } else {
        AreaScale = percent;
        if (percent >= areaWarningPercent)
            palette.setColor(QPalette::WindowText, warningColour);
    }
    ui->Scale->setPalette(palette);
}

void TCustomScaleDlg::RadioScaleClick()
{
    UpdateControls();
}

void TCustomScaleDlg::CancelBtnClick()
{
    // A cancelled dialog leaves the playing area as the reference.
    SetScaleOrig(false);
    UpdateControls();
}

void TCustomScaleDlg::reject()
{
    // The Cancel button, Escape and the close box alike.
    CancelBtnClick();
    QDialog::reject();
}

void TCustomScaleDlg::FormShow()
{
    ApplyDialogFont(this);
    UpdateControls();
}

void TCustomScaleDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TCustomScaleDlg::StoreReference() const
{
    if (JigsawObj)
        JigsawObj->FileDialogValues.ScaleOrig = ui->ScaleOrig->isChecked();
}
