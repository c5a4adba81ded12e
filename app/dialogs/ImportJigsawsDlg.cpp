// "Import jigsaws from other games": where to look, and the search.
#include "app/dialogs/ImportJigsawsDlg.h"

#include "app/dialogs/CopyJigsawsDlg.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"

#include "ui_ImportJigsawsDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Returns an empty string when the player cancels or selects nothing; only folders can be chosen.
QString askForFolder(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setObjectName(QStringLiteral("SelectDirectoryDialog1"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

// Makes the folder when missing; says so when it cannot, and the search goes on.
void makeFolder(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so the message shows only on a real
    // failure.
    if (!QDir().mkpath(folder))
        ShowMessage(QStringLiteral("Folder %1 could not be created. The disk may be full, read-only or "
                                   "unmounted.")
                        .arg(folder));
}

// The hourglass for the length of a search.
class TWaitCursor {
public:
    // Scoped: the cursor is restored when the object goes out of scope, on every path out of
    // Search.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TImportJigsawsDlg::TImportJigsawsDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TImportJigsawsDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ImportJigsawsDlg"));
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TImportJigsawsDlg::HelpBtnClick);
    connect(ui->FolderBtn1, &QToolButton::clicked, this, &TImportJigsawsDlg::FolderBtn1Click);
    // OK always closes the dialog after the search, whether or not anything was found or copied.
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TImportJigsawsDlg::~TImportJigsawsDlg() = default;

void TImportJigsawsDlg::FormCreate()
{
    // The font, button layout, skin and help key (FormHelp) of every dialog.
    PrepareGameDialog(this, HelpContext);
    OlderGamePath.clear();
    SearchPath.clear();
    ui->GamePathLabel->setVisible(false);
    if (!OlderGamePath.isEmpty()) {
        ui->CheckBox1->setEnabled(true);
        ui->CheckBox1->setChecked(true);
        ui->CheckBox1->setText(QStringLiteral("Search older game found at:"));
        ui->GamePathLabel->setText(OlderGamePath);
        ui->GamePathLabel->setVisible(true);
    }
}

void TImportJigsawsDlg::HelpBtnClick()
{
    ShowHelpTopic(HelpContext);
}

void TImportJigsawsDlg::FolderBtn1Click()
{
    const QString start = ui->ImportEdit->text();
    // When the static hook is set, it answers in place of the folder dialog.
    const QString folder =
        SelectDirectoryDialog1 ? SelectDirectoryDialog1(this, start) : askForFolder(this, start);
    // A cancelled choice unticks the folder box, so OK does not search the typed folder.
    if (folder.isEmpty()) {
        ui->CheckBox2->setChecked(false);
        return;
    }
    ui->ImportEdit->setText(folder);
    ui->CheckBox2->setChecked(true);
}

void TImportJigsawsDlg::OKBtnClick()
{
    TCopyJigsawsDlg copy(this);
    // Points at the stack dialog only while the searches run and is cleared before that object
    // dies; Search does nothing while it is null.
    copyDlg = &copy;
    const QString typed = ui->ImportEdit->text();
    // E.g. "C:/Games" becomes "C:/Games/"; an empty entry leaves SearchPath empty.
    SearchPath = typed.isEmpty() ? QString() : WithTrailingSlash(typed);
    if (ui->CheckBox1->isChecked())
        Search(OlderGamePath);
    // The typed folder is searched only when ticked and it names an existing directory.
    if (ui->CheckBox2->isChecked() && !typed.isEmpty() && QFileInfo(typed).isDir())
        Search(SearchPath);
    copyDlg = nullptr;
    // With nothing planned, only the apology shows and the copy dialog never opens.
    if (copy.Plan().empty()) {
        ShowMessage(QStringLiteral("Sorry, no jigsaws were found."));
        return;
    }
    copy.ShowPlan();
    ExecDialog(copy);
}

void TImportJigsawsDlg::Search(const QString& root)
{
    if (!copyDlg || root.isEmpty())
        return;
    // Both target folders are made before each root is searched, so the copies have somewhere to
    // go.
    makeFolder(JigsawsFolder());
    makeFolder(JigsawsFolder() + ImportedJigsawsFolder);
    const TWaitCursor wait;
    // The search adds its planned copies straight into the copy dialog's plan.
    SearchImportJigsaws(root, copyDlg->Plan());
}
