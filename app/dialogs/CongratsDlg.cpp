#include "app/dialogs/CongratsDlg.h"

#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "ui_CongratsDlg.h"

#include <QLayout>
#include <QPixmap>
#include <QShowEvent>

namespace {

constexpr int IconPixels = 64;

} // namespace

TCongratsDlg::TCongratsDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TCongratsDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("CongratsDlg"));
    ui->Image1->setPixmap(QPixmap(QStringLiteral(":/images/Congrats.png")));
    ui->ProgramIcon->setPixmap(ProgramIconPixmap(IconPixels));
    PrepareGameDialog(this);
    // Without its button the window is that much lower.
    ui->OKButton->hide();
    // The window follows its contents: the status text is set when it shows.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

TCongratsDlg::~TCongratsDlg() = default;

QLabel* TCongratsDlg::JigStatus() const
{
    return ui->JigStatus;
}

void TCongratsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TCongratsDlg::FormShow()
{
    SetPlainText(ui->JigStatus, TJigsaw::CongratulationsText(JigHeader));
}
