/*
 * Edits the time limit of the jigsaw in play and which way its timer counts. FormShow copies
 * LimitSeconds into the time edit; key releases parse the text back into LimitSeconds, and the
 * spin steps it a minute at a time. The enable box turns all the timer controls on or off. OK
 * warns when the limit is not beyond the play time already spent; AlarmTime then gives the game
 * the limit within the edit's range.
 */
#include "app/dialogs/TimerDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/TimeEdit.h"
#include "core/Util.h"
#include "ui_TimerDlg.h"

#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int TimerDlgHelpContext = 3400;
constexpr int TimEnableHelpContext = 3450;
constexpr int TimEditHelpContext = 3451;
constexpr int TimCountHelpContext = 3452;
// Each spin step moves the limit one minute.
constexpr int32_t SpinStepSeconds = 60;

} // namespace

TTimerDlg::TTimerDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TTimerDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TimerDlg"));
    SetHelpContext(ui->TimEnable, TimEnableHelpContext);
    SetHelpContext(ui->TimEdit, TimEditHelpContext);
    // The spin shares the edit's help page.
    SetHelpContext(ui->TimSpin, TimEditHelpContext);
    SetHelpContext(ui->TimCountUp, TimCountHelpContext);
    SetHelpContext(ui->TimCountDown, TimCountHelpContext);
    SetHint(ui->TimEdit, QStringLiteral("Time limit (hours, minutes, seconds)"));
    PrepareGameDialog(this, TimerDlgHelpContext);
    ConnectHelpButton(ui->HelpBtn, TimerDlgHelpContext);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TTimerDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->TimEnable, &QCheckBox::clicked, this, &TTimerDlg::TimEnableClick);
    connect(ui->TimEdit, &TTimeEdit::keyReleased, this, &TTimerDlg::TimEditKeyUp);
    connect(ui->TimEdit, &TTimeEdit::clicked, this, &TTimerDlg::TimEditClick);
    connect(ui->TimSpin, &TUpDown::stepped, this, &TTimerDlg::TimSpinClick);
}

TTimerDlg::~TTimerDlg() = default;

QCheckBox* TTimerDlg::TimEnable() const
{
    return ui->TimEnable;
}

QRadioButton* TTimerDlg::TimCountUp() const
{
    return ui->TimCountUp;
}

QRadioButton* TTimerDlg::TimCountDown() const
{
    return ui->TimCountDown;
}

TTimeEdit* TTimerDlg::TimEdit() const
{
    return ui->TimEdit;
}

uint32_t TTimerDlg::AlarmTime() const
{
    // Clamped for the game, for example -30 gives 0 and anything above MaxSeconds gives
    // MaxSeconds.
    return static_cast<uint32_t>(std::clamp<int32_t>(LimitSeconds, 0, TTimeEdit::MaxSeconds));
}

void TTimerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TTimerDlg::FormShow()
{
    // The spin is given the edit's height.
    ui->TimSpin->setFixedHeight(ui->TimEdit->sizeHint().height());
    ui->TimEdit->SetSeconds(LimitSeconds);
    // The controls follow the enable box from the first showing.
    TimEnableClick();
}

void TTimerDlg::TimEnableClick()
{
    const bool on = ui->TimEnable->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(ui->TimLabel), static_cast<QWidget*>(ui->TimEdit),
                             static_cast<QWidget*>(ui->TimSpin), static_cast<QWidget*>(ui->TimCountUp),
                             static_cast<QWidget*>(ui->TimCountDown)})
        control->setEnabled(on);
}

void TTimerDlg::TimEditKeyUp()
{
    // The limit follows the text after each key release.
    LimitSeconds = ParseHMS(ui->TimEdit->text());
}

void TTimerDlg::TimEditClick()
{
    ui->TimEdit->setText(FixMaskedTime(ui->TimEdit->text()));
}

void TTimerDlg::TimSpinClick(bool up)
{
    // The masked text is repaired before it is read.
    ui->TimEdit->setText(FixMaskedTime(ui->TimEdit->text()));
    // The text holds the limit only while it is within what it can show;
    // beyond that the limit itself is stepped.
    const int32_t shown = ParseHMS(ui->TimEdit->text());
    // A limit of 600 shown as "00:10:00" steps up to 660; a limit of -30 is out of the edit's
    // range, so it steps from itself to 30.
    const int32_t base = LimitSeconds >= 0 && LimitSeconds <= TTimeEdit::MaxSeconds ? shown : LimitSeconds;
    LimitSeconds = base + (up ? SpinStepSeconds : -SpinStepSeconds);
    ui->TimEdit->SetSeconds(LimitSeconds);
}

void TTimerDlg::OKBtnClick()
{
    // Asks only when the timer is enabled and the limit is at or below the time already played:
    // Yes keeps the dialog open, No accepts the limit anyway.
    if (ui->TimEnable->isChecked() && LimitSeconds <= ElapsedSeconds &&
        MessageDlg(QStringLiteral("That time has already expired. Would you like to set another?"),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        return; // stays open for another limit
    accept();
}
