/*
 * Shows the details of the jigsaw in play. FormShow picks the memo's text colour and fills every
 * field from JigHeader. The constructor builds the memo's pop-up menu, whose Edit item runs
 * OnEditDetails and then fills the fields again so the changes show at once.
 */
#include "app/dialogs/AboutJigDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "ui_AboutJigDlg.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QShowEvent>

namespace {

// The form is this much taller than laid out.
constexpr int ExtraHeightPixels = 40;
const QColor navy(0, 0, 128);

} // namespace

TAboutJigDlg::TAboutJigDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutJigDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("AboutJigDlg"));
    PrepareGameDialog(this);
    ui->OKBtn->hide();
    createPopup();
    // The requested point is in the viewport's coordinates, hence the mapping to the screen. Copy
    // is enabled or disabled from the current selection before each opening of the menu.
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ABoutJigPopupPopup();
        popup->popup(ui->Memo1->viewport()->mapToGlobal(at));
    });
    // The extra height is added once, to the laid-out size hint.
    resize(sizeHint().width(), sizeHint().height() + ExtraHeightPixels);
}

TAboutJigDlg::~TAboutJigDlg() = default;

void TAboutJigDlg::createPopup()
{
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("ABoutJigPopup"));
    // Each item gets a caption, an object name to find it by, a status-bar hint and its handler.
    const auto item = [this](const char* name, const char* caption, const char* hint,
                             void (TAboutJigDlg::*click)()) {
        QAction* action = popup->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(QString::fromUtf8(hint));
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    Copy1 =
        item("Copy1", "&Copy", "Copy the selected text to the Windows clipboard", &TAboutJigDlg::Copy1Click);
    popup->addSeparator();
    Edit1 = item("Edit1", "&Edit...", "Edit the jigsaw description", &TAboutJigDlg::Edit1Click);
    popup->addSeparator();
    Selectall1 =
        item("Selectall1", "Select &All", "Select all the description text", &TAboutJigDlg::Selectall1Click);
}

QLabel* TAboutJigDlg::Label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

QPlainTextEdit* TAboutJigDlg::Memo1() const
{
    return ui->Memo1;
}

void TAboutJigDlg::FillAboutJigsaw(const TJigHeader& header)
{
    SetPlainText(ui->TitleName, header.Title.toQString());
    SetPlainText(ui->CreatorName, header.Creator.toQString());
    SetPlainText(ui->PuzzleStats, TJigsaw::SizeText(header));
    SetPlainText(ui->CreationStats, TJigsaw::CreatedText(header));
    // The solved and cheating texts are joined with nothing between them.
    SetPlainText(ui->JigStatus, TJigsaw::SolvedText(header) + TJigsaw::CheatingText(header));
    ui->Memo1->setPlainText(JigDescriptionText(header));
}

void TAboutJigDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TAboutJigDlg::FormShow()
{
    ApplyDialogFont(this);
    // On a dark appearance navy would not show: the system's text colour instead.
    const QPalette system = QApplication::palette();
    // Only a base colour of exactly white counts as a light window; any other base gets the
    // system's text colour.
    const bool whiteWindow = system.color(QPalette::Base) == QColor(Qt::white);
    QPalette palette = ui->Memo1->palette();
    palette.setColor(QPalette::Text, whiteWindow ? navy : system.color(QPalette::Text));
    ui->Memo1->setPalette(palette);
    FillAboutJigsaw(JigHeader);
}

void TAboutJigDlg::ABoutJigPopupPopup()
{
    Copy1->setEnabled(ui->Memo1->textCursor().hasSelection());
}

void TAboutJigDlg::Copy1Click()
{
    ui->Memo1->copy();
}

void TAboutJigDlg::Selectall1Click()
{
    // Focus goes to the memo first so the player can copy the selection from the keyboard at once.
    ui->Memo1->setFocus();
    ui->Memo1->selectAll();
}

void TAboutJigDlg::Edit1Click()
{
    // With no handler set, the fields are still filled again from JigHeader.
    if (OnEditDetails)
        OnEditDetails();
    FillAboutJigsaw(JigHeader);
}
