// "Importing jigsaws...": the planned copies, carried out one file at a time.
#include "app/dialogs/CopyJigsawsDlg.h"

#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/UtilFiles.h"
#include "library/Library.h"

#include "ui_CopyJigsawsDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

namespace {

// The question asked for a file whose folder could not be made; No ends the whole import.
QString notImportedQuestion(const QString& source, const QString& destination)
{
    return QStringLiteral("A jigsaw file could not be imported from %1 to %2. Do you wish to keep trying to "
                          "import the jigsaws?")
        .arg(source, destination);
}

// A stop takes precedence over the count of files not imported.
QString closingMessage(bool stopped, int notImported)
{
    if (stopped)
        return QStringLiteral("Import operation has been stopped.");
    if (notImported > 0)
        return QStringLiteral("Import operation completed, but %1 of the jigsaws could not be imported.")
            .arg(notImported);
    return QStringLiteral("Import operation completed.");
}

} // namespace

TCopyJigsawsDlg::TCopyJigsawsDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TCopyJigsawsDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("CopyJigsawsDlg"));
    // Its own font and button layout; only the skin behind it.
    InstallSkinBackground(this);
    // Label1's own text is kept as a template because StartBtnClick overwrites Label1 with each
    // source path. FormShow rebuilds the label from it with %d replaced by the plan size.
    label1Caption = ui->Label1->text();
    ui->ProgressBar->setVisible(false);
    connect(ui->StartBtn, &QPushButton::clicked, this, &TCopyJigsawsDlg::StartBtnClick);
    connect(ui->StopBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TCopyJigsawsDlg::~TCopyJigsawsDlg() = default;

void TCopyJigsawsDlg::ShowPlan()
{
    ui->Memo1->setPlainText(ImportPlanText(plan));
}

void TCopyJigsawsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TCopyJigsawsDlg::FormShow()
{
    QString caption = label1Caption;
    ui->Label1->setText(caption.replace(QStringLiteral("%d"), QString::number(plan.size())));
    // Reset on each showing, so a stop from an earlier run does not end the next copy at once.
    Stopped = 0;
}

void TCopyJigsawsDlg::StopBtnClick()
{
    Stopped = 1;
}

void TCopyJigsawsDlg::reject()
{
    // Cancel, Escape and the close button all stop the copy between files.
    StopBtnClick();
    QDialog::reject();
}

bool TCopyJigsawsDlg::ensureFolder(const QString& folder)
{
    // QDir::mkdir makes a single level, so it fails when the parent folder does not exist either.
    return QFileInfo(folder).isDir() || QDir().mkdir(folder);
}

void TCopyJigsawsDlg::StartBtnClick()
{
    ui->StartBtn->setEnabled(false);
    ui->ProgressBar->setMaximum(int(plan.size()));
    ui->ProgressBar->setVisible(true);
    const QString root = JigsawsFolder();
    QString lastFolder;
    QString failure;
    int notImported = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const QString& source = plan[i].Source;
        // An unsafe destination is never written: it counts as a folder that cannot be made.
        const QString target = ImportTargetPath(root, plan[i].Destination);
        const QString folder = target.isEmpty() ? QString() : QFileInfo(target).path();
        // Handling pending events here lets a Cancel click set Stopped before the next file is
        // copied.
        QCoreApplication::processEvents();
        if (Stopped)
            break;
        // The folder is checked only when it differs from the previous file's, so three files in
        // one new folder cost one mkdir. A failed or empty folder clears lastFolder, so the next
        // file checks again.
        if (folder != lastFolder || folder.isEmpty())
            lastFolder = !folder.isEmpty() && ensureFolder(folder) ? folder : QString();
        if (lastFolder.isEmpty()) {
            ++notImported;
            const QString shown = target.isEmpty() ? root + plan[i].Destination : target;
            if (MessageDlg(notImportedQuestion(source, shown), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                // No counts this file and every file after it. With 10 planned files and i = 3,
                // that is 1 + 6 = 7 not imported.
                notImported += int(plan.size() - i - 1);
                break;
            }
            continue;
        }
        ui->Label1->setText(source);
        // The bar is set before the copy, so it shows how many files were done before this one.
        ui->ProgressBar->setValue(int(i));
        try {
            ImportJigsawFile(source, target);
        } catch (const EFileError& error) {
            // The first copy error ends the loop, and its message replaces the closing message.
            failure = QString::fromStdString(error.what());
            break;
        }
    }
    // The jigsaws copied before a failure stay; the library is rebuilt only
    // after a copy that ran its course or was stopped.
    ShowMessage(failure.isEmpty() ? closingMessage(Stopped, notImported) : failure);
    // A Cancel may already have closed the dialog through reject, so done is called only while it
    // is visible.
    if (isVisible())
        done(Stopped ? QDialog::Rejected : QDialog::Accepted);
    if (failure.isEmpty())
        ReloadLibrary(false);
}
