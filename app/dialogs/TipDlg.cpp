#include "app/dialogs/TipDlg.h"

#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "core/OptionsStore.h"
#include "core/platforms.h"
#include "ui_TipDlg.h"

#include <QFile>
#include <QPixmap>
#include <QShowEvent>

TTipDlg* TipDlg = nullptr;

namespace {

using S = TSetting;

// A tip file bigger than this is not a tip file.
constexpr qint64 MaxTipFileBytes = 1024 * 1024;

QStringList readTipFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > MaxTipFileBytes)
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // A last line break leaves no tip of its own.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TTipDlg::TTipDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TTipDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TipDlg"));
    // Set once here: changing the flags later would hide and show it again.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    ui->TipImage->setPixmap(QPixmap(QStringLiteral(":/images/TipImage.png")));
    PrepareGameDialog(this);
    ui->OKBtn->hide();
    InstallSpeedOver(this);
    connect(ui->NextBtn, &QToolButton::clicked, this, &TTipDlg::NextBtnClick);
    connect(ui->PrevBtn, &QToolButton::clicked, this, &TTipDlg::PrevBtnClick);
    connect(ui->TipBeg, &QRadioButton::clicked, this, &TTipDlg::TipClick);
    connect(ui->TipExp, &QRadioButton::clicked, this, &TTipDlg::TipClick);
}

TTipDlg::~TTipDlg()
{
    if (TipDlg == this)
        TipDlg = nullptr;
}

QLabel* TTipDlg::TipLabel() const
{
    return ui->TipLabel;
}

QRadioButton* TTipDlg::TipBeg() const
{
    return ui->TipBeg;
}

QRadioButton* TTipDlg::TipExp() const
{
    return ui->TipExp;
}

QCheckBox* TTipDlg::NoShow() const
{
    return ui->NoShow;
}

void TTipDlg::setMoreTipsEnabled(bool enabled)
{
    if (OnMoreTipsEnabled)
        OnMoreTipsEnabled(enabled);
}

void TTipDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Back after a minimised main window: the window keeps the tip it
    // showed, and the item that brings more tips stays off while it shows.
    if (ShowSetsUp(*this, *event))
        FormShow();
    else
        setMoreTipsEnabled(false);
}

void TTipDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Hidden with a minimised main window, or closed: the item comes back
    // either way, so it is never lost for the rest of the run.
    setMoreTipsEnabled(true);
}

void TTipDlg::reject()
{
    // The close box, Escape and close() all end here.
    FormClose();
    QDialog::reject();
}

void TTipDlg::FormShow()
{
    update();
    ApplyDialogFont(this);
    setMoreTipsEnabled(false);
    const bool beginner = OptionsStore.Bool(S::TipBeginner);
    ui->TipBeg->setChecked(beginner);
    ui->TipExp->setChecked(!beginner);
    loadTips();
    ShowTip();
}

void TTipDlg::loadTips()
{
    const char* file = ui->TipBeg->isChecked() ? BeginnerTipsFile : ExpertTipsFile;
    tips = readTipFile(GetResourcesDir() + QString::fromLatin1(file));
}

void TTipDlg::ShowTip()
{
    const int count = tips ? static_cast<int>(tips->size()) : 0;
    int number = OptionsStore.Int(S::TipNumber);
    if (number >= count)
        number = 0;
    else if (number < 0)
        number = count - 1;
    OptionsStore.SetInt(S::TipNumber, std::max(number, 0));
    // A missing or empty tip file shows an empty tip.
    SetPlainText(ui->TipLabel, count > 0 ? tips->at(number) : QString());
}

void TTipDlg::NextBtnClick()
{
    OptionsStore.SetInt(S::TipNumber, OptionsStore.Int(S::TipNumber) + 1);
    ShowTip();
}

void TTipDlg::PrevBtnClick()
{
    OptionsStore.SetInt(S::TipNumber, OptionsStore.Int(S::TipNumber) - 1);
    ShowTip();
}

void TTipDlg::TipClick()
{
    const bool beginner = ui->TipBeg->isChecked();
    const bool changed = beginner != OptionsStore.Bool(S::TipBeginner);
    OptionsStore.SetBool(S::TipBeginner, beginner);
    if (!changed || !isVisible() || !tips)
        return;
    OptionsStore.SetInt(S::TipNumber, 0);
    loadTips();
    ShowTip();
}

void TTipDlg::FormClose()
{
    OptionsStore.SetBool(S::TipDisplay, !ui->NoShow->isChecked());
    ui->NoShow->setChecked(false);
    tips.reset();
    OptionsStore.SetInt(S::TipNumber, OptionsStore.Int(S::TipNumber) + 1);
    setMoreTipsEnabled(true);
}
