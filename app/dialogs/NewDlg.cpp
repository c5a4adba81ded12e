// "Information about jigsaw": the details of a new jigsaw and where it is saved.
#include "app/dialogs/NewDlg.h"

#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "ui_NewDlg.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QShowEvent>

TNewDlg* NewDlg = nullptr;

namespace {

constexpr int helpContextNew = 2100;
constexpr int helpContextTitle = 2101;
constexpr int helpContextCreator = 2102;
constexpr int helpContextDescription = 2103;
constexpr int helpContextColour = 2104;
constexpr int titleMaxChars = 64;
constexpr int descriptionMaxChars = 1024;

const QString jigsawExtension = QStringLiteral(".jsm");
const QString savedGameExtension = QStringLiteral(".jss");

// A function-local static, so a dialog set by SetSaveDialog lasts for every later TNewDlg; while
// it stays empty, the toolkit's file dialog is used.
TNewDlg::TSaveDialog& saveDialog()
{
    static TNewDlg::TSaveDialog dialog;
    return dialog;
}

QString changedFolderMessage()
{
    return QStringLiteral(
        "Please do not change the folder. Jigsaws should be saved in the game's jigsaw folder so "
        "that the game can find them.\n\nPlease save again.");
}

// The folder's real path, links resolved; empty when it does not exist.
QString canonicalFolder(const QString& folder)
{
    // canonicalFilePath gives an empty string for a path that does not exist, which the callers
    // treat as a rejection.
    return QFileInfo(folder).canonicalFilePath();
}

// The folder is the library or one of its folders.
bool isInsideLibrary(const QString& canonical)
{
    const QString library = canonicalFolder(JigsawsFolder());
    // The '/' after the library path keeps a sibling folder from matching: ".../Jigsaws2" does not
    // start with ".../Jigsaws/", so it is outside ".../Jigsaws".
    return !canonical.isEmpty() && !library.isEmpty() &&
           (canonical == library || canonical.startsWith(library + QLatin1Char('/')));
}

// The picture's average colour, or the colour opposite it.
uint32_t pictureColour(bool contrasting)
{
    // Without a picture, the matching and contrasting choices both keep the current board colour.
    if (!JigsawObj || JigsawObj->Picture.isNull())
        return JigConfig.BackColor;
    return AverageColor(JigsawObj->Picture, contrasting, 0);
}

} // namespace

TNewDlg::TNewDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TNewDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("NewDlg"));
    InstallSkinBackground(this);
    FormCreate();
}

TNewDlg::~TNewDlg()
{
    if (NewDlg == this)
        NewDlg = nullptr;
}

void TNewDlg::SetSaveDialog(TSaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void TNewDlg::FormCreate()
{
    ArrangeDialogButtons(this);
    InstallSkinBackground(this);
    SetHelpContext(this, helpContextNew);
    SetHelpContext(ui->EditTitle, helpContextTitle);
    SetHelpContext(ui->EditCreator, helpContextCreator);
    SetHelpContext(ui->Memo1, helpContextDescription);
    SetHelpContext(ui->ColorRadio, helpContextColour);
    SetHint(ui->EditTitle, QStringLiteral("|Enter a suitable title for the jigsaw"));
    SetHint(ui->EditCreator, QStringLiteral("|Enter your name"));
    SetHint(ui->OKBtn, QStringLiteral("|Save the information"));
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Cancel goes through the overridden done, which puts the board colour back.
    connect(ui->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancelled); });
    connect(ui->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    // All four radios share one handler, which works from whichever radio is checked.
    for (QRadioButton* radio : {ui->ColorCurrent, ui->ColorMatching, ui->ColorContrasting, ui->ColorOther})
        connect(radio, &QRadioButton::clicked, this, [this] { ColorRadioClick(); });
}

void TNewDlg::Prepare(const QString& title, const QString& folder, const QString& creator)
{
    ui->EditTitle->setText(title);
    InitialDir = folder;
    ui->EditCreator->setText(creator);
    // With FileName cleared, the next FormShow sets ExistingFile to false, so OK names the file
    // after the title.
    FileName.clear();
    ui->Memo1->clear();
}

// ---------------------------------------------------------------------------
// Showing and closing

void TNewDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TNewDlg::FormShow()
{
    ApplyDialogFont(this);
    // detailsHeader is set only while AskDetails runs; at other times the figures come from the
    // global JigHeader.
    const TJigHeader& shown = detailsHeader ? *detailsHeader : JigHeader;
    ui->PuzzleStats->setText(TJigsaw::SizeText(shown));
    ui->CreationStats->setText(TJigsaw::CreatedText(shown));
    ui->EditTitle->setFocus();
    ui->EditTitle->setMaxLength(titleMaxChars);
    ui->EditCreator->setMaxLength(titleMaxChars);
    // The existence check uses FileName as given, relative to InitialDir, before it is cut down to
    // its last part, so "sub/a.jsm" is looked up in InitialDir/sub and then becomes "a.jsm".
    ExistingFile = !FileName.isEmpty() && QFileInfo::exists(QDir(InitialDir).filePath(FileName));
    FileName = QFileInfo(FileName).fileName();
    SavedPath.clear();
    // The colour part runs only for a new jigsaw. If Other was left checked, setChecked moves to
    // Current without emitting clicked, so no colour picker opens on showing. Any other choice has
    // its colour applied again through ColorRadioClick.
    if (ui->ColorRadio->isEnabled()) {
        SavedColour = JigConfig.BackColor;
        if (ColourChoice() == ccOther)
            SetColourChoice(ccCurrent);
        else
            ColorRadioClick();
    }
}

// This covers Cancel, Escape and the close button. mrYes never restores anything, because
// AskDetails disables the radio group.
void TNewDlg::done(int result)
{
    // Leaving without saving gives the board the colour it had.
    if (result != mrSaved && result != mrReplaced && ui->ColorRadio->isEnabled() &&
        JigConfig.BackColor != SavedColour)
        ApplyBoardColour(SavedColour);
    QDialog::done(result);
}

void TNewDlg::HelpBtnClick()
{
    ShowHelpTopic(helpContextNew);
}

// ---------------------------------------------------------------------------
// The board colour

TNewDlg::TColourChoice TNewDlg::ColourChoice() const
{
    if (ui->ColorCurrent->isChecked())
        return ccCurrent;
    if (ui->ColorMatching->isChecked())
        return ccMatching;
    if (ui->ColorOther->isChecked())
        return ccOther;
    // With no radio checked, the choice counts as contrasting.
    return ccContrasting;
}

void TNewDlg::SetColourChoice(TColourChoice choice)
{
    QRadioButton* const radios[] = {ui->ColorCurrent, ui->ColorMatching, ui->ColorContrasting,
                                    ui->ColorOther};
    // The array follows the enum's order, so the enum value is the index.
    radios[choice]->setChecked(true);
}

void TNewDlg::ColorRadioClick()
{
    uint32_t colour = JigConfig.BackColor;
    switch (ColourChoice()) {
    case ccCurrent:
        colour = SavedColour;
        break;
    case ccMatching:
        colour = pictureColour(false);
        break;
    case ccContrasting:
        colour = pictureColour(true);
        break;
    case ccOther: {
        // If the colour dialog is cancelled, colour stays the current board colour and is applied
        // again unchanged.
        const QColor chosen = QColorDialog::getColor(ColorDialog1::ToQColor(colour), this);
        if (chosen.isValid())
            colour = ColorDialog1::FromQColor(chosen);
        break;
    }
    }
    ApplyBoardColour(colour);
}

void TNewDlg::ApplyBoardColour(uint32_t colour)
{
    JigConfig.BackColor = colour;
    if (MainForm) {
        MainForm->FormResize();
        MainForm->update();
    }
    mainWindow().invalidateRect(QStringLiteral("PaintBox1"), QRect());
}

// ---------------------------------------------------------------------------
// Saving

QString TNewDlg::JigsawFileNameFromTitle(const QString& title)
{
    QString name;
    // Example: the title "  ..My: Puzzle/1 " is trimmed, loses ':' and '/' to give "..My Puzzle1",
    // loses its leading dots, and becomes "My Puzzle1.jsm".
    for (const QChar c : title.trimmed())
        if (c != QLatin1Char('/') && c != QLatin1Char(':') && c.category() != QChar::Other_Control)
            name += c;
    // A leading dot would hide the file, and "." or ".." name folders.
    qsizetype first = 0;
    while (first < name.size() && (name[first] == QLatin1Char('.') || name[first].isSpace()))
        ++first;
    name = name.mid(first).trimmed();
    // A title made only of dots, spaces or removed characters, such as "...", gives an empty name,
    // and OKBtnClick then keeps its current FileName.
    return name.isEmpty() ? QString() : name + jigsawExtension;
}

QString TNewDlg::RunSaveDialog()
{
    // A test dialog set here replaces the file dialog completely.
    if (saveDialog())
        return saveDialog()(this, InitialDir, FileName);
    // The overwrite question is asked below, for every way of choosing the file.
    return QFileDialog::getSaveFileName(
        this, QStringLiteral("Save New Jigsaw"), QDir(InitialDir).filePath(FileName),
        QStringLiteral("Jigsaws (*.jsm)"), nullptr, QFileDialog::DontConfirmOverwrite);
}

bool TNewDlg::AskDetails(const TJigHeader& header, QString& title, QString& creator, QString& description)
{
    detailsHeader = &header;
    ui->ColorRadio->setEnabled(false);
    ui->ColorRadio->hide();
    ui->EditTitle->setText(title);
    ui->EditCreator->setText(creator);
    ui->Memo1->setPlainText(description);
    FileName.clear();
    // Only OK in this mode closes with mrYes; Cancel or Escape leave title, creator and
    // description untouched.
    const bool confirmed = ExecDialog(*this) == mrYes;
    if (confirmed) {
        title = ui->EditTitle->text();
        creator = ui->EditCreator->text();
        // The description is cut to 1024 characters, the same limit a save uses.
        description = ui->Memo1->toPlainText().left(descriptionMaxChars);
    }
    // On every path the dialog is the new jigsaw's again.
    detailsHeader = nullptr;
    ui->ColorRadio->setEnabled(true);
    ui->ColorRadio->show();
    return confirmed;
}

void TNewDlg::OKBtnClick()
{
    // When editing another jigsaw's details, OK closes the dialog without choosing or writing a
    // file.
    if (detailsHeader) {
        done(mrYes);
        return;
    }
    // Saved before the file dialog, so the folder that comes back can be compared with the one
    // offered.
    SaveFolder = InitialDir;
    // Only a new file takes its name from the title; when editing an existing file, its name is
    // kept.
    if (!ExistingFile && !ui->EditTitle->text().trimmed().isEmpty()) {
        if (const QString fromTitle = JigsawFileNameFromTitle(ui->EditTitle->text()); !fromTitle.isEmpty())
            FileName = fromTitle;
    }
    FileName.remove(QLatin1Char(':'));
    QString chosen = RunSaveDialog();
    // Cancelling the file dialog leaves this dialog open with result mrNone.
    if (chosen.isEmpty()) {
        setResult(mrNone);
        return;
    }
    // An extension is added only when there is none: "puzzle" becomes "puzzle.jsm", while
    // "puzzle.txt" stays as it is.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += jigsawExtension;
    const QFileInfo file(chosen);
    const QString folder = canonicalFolder(file.absolutePath());
    // The file must go into the offered folder, that folder must lie inside the library, and the
    // name must be valid. Otherwise the dialog stays open, the folder is reset to SaveFolder or to
    // the library, and the typed name is kept for the next Save.
    if (folder.isEmpty() || folder != canonicalFolder(SaveFolder) || !isInsideLibrary(folder) ||
        !IsValidName(file.fileName())) {
        ShowMessage(changedFolderMessage());
        InitialDir = isInsideLibrary(canonicalFolder(SaveFolder)) ? SaveFolder : JigsawsFolder();
        FileName = file.fileName();
        setResult(mrNone);
        return;
    }
    const QString path = QDir(folder).filePath(file.fileName());
    const bool exists = QFileInfo::exists(path);
    // The replace question is asked here because the file dialog was told not to confirm
    // overwrites.
    if (exists &&
        MessageDlg(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
                   QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        FileName = file.fileName();
        setResult(mrNone);
        return;
    }
    // Having no jigsaw is handled like a failed save.
    if (!JigsawObj || !SaveNewJigsawCommand(*JigsawObj, path, ui->EditTitle->text(), ui->EditCreator->text(),
                                            ui->Memo1->toPlainText().left(descriptionMaxChars))) {
        // The message has been shown; what the player typed stays for another try.
        FileName = file.fileName();
        setResult(mrNone);
        return;
    }
    SavedPath = path;
    if (MainForm)
        MainForm->CreatorName = ui->EditCreator->text();
    // Whether the file existed before writing decides between mrReplaced and mrSaved; done keeps
    // the new board colour for both.
    done(exists ? mrReplaced : mrSaved);
}
