#include "app/dialogs/HardLuckDlg.h"

#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "ui_HardLuckDlg.h"

#include <QLayout>
#include <QPalette>
#include <QShowEvent>

namespace {

constexpr int TitlePixels = 40;
constexpr int StatusPixels = 17;
constexpr int IconPixels = 64;

void colourText(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

THardLuckDlg::THardLuckDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::THardLuckDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("HardLuckDlg"));
    ui->ProgramIcon->setPixmap(ProgramIconPixmap(IconPixels));
    PrepareGameDialog(this);
    // The title in red with a white highlight one pixel up and to the left;
    // the fonts installed stand in for the serif face asked for.
    QFont title(QStringLiteral("Times New Roman"));
    title.setStyleHint(QFont::Serif);
    title.setPixelSize(TitlePixels);
    title.setBold(true);
    for (QLabel* label : {ui->Label1, ui->Label2})
        label->setFont(title);
    colourText(ui->Label1, Qt::red);
    colourText(ui->Label2, Qt::white);
    ui->Label1->raise();
    QFont status = ui->JigStatus->font();
    status.setPixelSize(StatusPixels);
    ui->JigStatus->setFont(status);
    ui->OKButton->hide();
    // The window follows its contents: the status text is set when it shows.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

THardLuckDlg::~THardLuckDlg() = default;

QLabel* THardLuckDlg::Label1() const
{
    return ui->Label1;
}

QLabel* THardLuckDlg::Label2() const
{
    return ui->Label2;
}

QLabel* THardLuckDlg::JigStatus() const
{
    return ui->JigStatus;
}

void THardLuckDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void THardLuckDlg::FormShow()
{
    SetPlainText(ui->JigStatus, TJigsaw::SolvedText(JigHeader) + TJigsaw::CheatingText(JigHeader));
}
