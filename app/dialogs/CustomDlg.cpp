// "Custom difficulty setting": the piece count typed for the "Custom..."
// number of pieces.
#include "app/dialogs/CustomDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/OptionsStore.h"
#include "core/Util.h"

#include "ui_CustomDlg.h"

#include <QRegularExpressionValidator>
#include <QShowEvent>

#include <algorithm>

// Cleared by the destructor only when it still points at the instance being destroyed.
TCustomDlg* CustomDlg = nullptr;

namespace {

constexpr int customDlgHelpContext = 3100;
constexpr int customEditHelpContext = 3101;

} // namespace

TCustomDlg::TCustomDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TCustomDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("CustomDlg"));
    SetHelpContext(this, customDlgHelpContext);
    SetHelpContext(ui->CustomEdit, customEditHelpContext);
    // Digits only, at most five of them.
    ui->CustomEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ui->CustomEdit));
    ApplyDialogFont(this);
    ArrangeDialogButtons(this);
    InstallSkinBackground(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TCustomDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(customDlgHelpContext); });
}

TCustomDlg::~TCustomDlg()
{
    // Destroying one of the fresh per-choice dialogs leaves the start-up instance in place.
    if (CustomDlg == this)
        CustomDlg = nullptr;
}

QLineEdit* TCustomDlg::CustomEdit() const
{
    return ui->CustomEdit;
}

int TCustomDlg::ParseCustomNumber(const QString& text)
{
    bool isNumber = false;
    // Empty text gives 0. The validator allows up to 99999, which is clamped to 65535 below.
    const qlonglong number = text.trimmed().toLongLong(&isNumber);
    if (!isNumber || number < 0)
        return 0;
    return static_cast<int>(std::min<qlonglong>(number, MaxCustomNumber));
}

void TCustomDlg::FormShow()
{
    ui->CustomEdit->setText(QString::number(OptionsStore.Int(TSetting::CustomNumber)));
    // Selecting the whole text lets typing replace the stored count.
    ui->CustomEdit->selectAll();
    ui->CustomEdit->setFocus();
}

void TCustomDlg::OKBtnClick()
{
    // The setting changes only on OK; Cancel and Escape leave it as it was.
    OptionsStore.SetInt(TSetting::CustomNumber, ParseCustomNumber(ui->CustomEdit->text()));
    accept();
}

void TCustomDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}
