// "Choose a new folder name": the name of a new or renamed library folder.
#include "app/dialogs/NewFolderDlg.h"

#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/UtilFiles.h"
#include "library/LibraryEntries.h"

#include "ui_NewFolderDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>

namespace {

// Characters a folder name may not hold, as the player is told.
const QString invalidCharacters = QStringLiteral("/:");

} // namespace

TNewFolderDlg::TNewFolderDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TNewFolderDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("NewFolderDlg"));
    ApplyDialogFont(this);
    ArrangeDialogButtons(this);
    InstallSkinBackground(this);
    ui->Edit1->installEventFilter(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, [this] {
        CancelBtnClick();
        done(QDialog::Rejected);
    });
}

TNewFolderDlg::~TNewFolderDlg() = default;

QString TNewFolderDlg::Text() const
{
    return ui->Edit1->text();
}

QLineEdit* TNewFolderDlg::Edit() const
{
    return ui->Edit1;
}

void TNewFolderDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TNewFolderDlg::FormShow()
{
    ui->Edit1->setText(QFileInfo(FolderPath).fileName());
    ui->Edit1->selectAll();
    ui->Edit1->setFocus();
}

void TNewFolderDlg::CancelBtnClick()
{
    Cancelled = 1;
}

bool TNewFolderDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the edit neither closes the dialog nor goes into the name.
    if (watched == ui->Edit1 &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TNewFolderDlg::NameProblem(const QString& name, const QString& parentFolder)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a new folder name or press Cancel.");
    // The layout files' separator and line breaks would break the folder's
    // layout line.
    if (std::any_of(invalidCharacters.begin(), invalidCharacters.end(),
                    [&](QChar c) { return name.contains(c); }) ||
        !IsLayoutSafeName(name))
        return QStringLiteral("That name contains invalid characters.\nPlease choose a name without the "
                              "following characters: %1")
            .arg(invalidCharacters);
    // A folder whose name begins with a dot is hidden and left out of the library.
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
        return QStringLiteral("A folder name cannot begin with a dot, please choose another name.");
    // "." and ".." name folders that exist already: the parent and its parent.
    if (!IsValidName(name) || QFileInfo::exists(QDir(parentFolder).filePath(name)))
        return QStringLiteral("A folder with that name already exists, please choose another name.");
    return {};
}

bool TNewFolderDlg::FormCloseQuery()
{
    if (Cancelled)
        return true;
    const QString problem = NameProblem(Text(), QFileInfo(FolderPath).path());
    if (problem.isEmpty())
        return true;
    ShowMessage(problem);
    return false;
}

void TNewFolderDlg::done(int result)
{
    // Escape and the window's close button cancel as the Cancel button does.
    if (result != QDialog::Accepted)
        CancelBtnClick();
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
