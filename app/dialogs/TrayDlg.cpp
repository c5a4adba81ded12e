/*
 * Sets up the tray description dialog. The dialog and its edit box get separate help contexts, and
 * the button box's OK, Cancel and Help are wired to accept, reject and the tray help topic. The
 * edit box takes the focus when the dialog is set up on showing.
 */
#include "app/dialogs/TrayDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "core/Util.h"
#include "ui_TrayDlg.h"

#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int TrayDlgHelpContext = 3500;
constexpr int DescripHelpContext = 3550;

} // namespace

TTrayDlg::TTrayDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TTrayDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TrayDlg"));
    SetHelpContext(this, TrayDlgHelpContext);
    SetHelpContext(ui->Descrip, DescripHelpContext);
    PrepareGameDialog(this, TrayDlgHelpContext);
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->Buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpTopic(TrayDlgHelpContext); });
}

TTrayDlg::~TTrayDlg() = default;

QLineEdit* TTrayDlg::Descrip() const
{
    return ui->Descrip;
}

void TTrayDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set only when ShowSetsUp reports a setup showing, so the caret lands in the name
    // box ready for typing.
    if (ShowSetsUp(*this, *event))
        ui->Descrip->setFocus();
}
