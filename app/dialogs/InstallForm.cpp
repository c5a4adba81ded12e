// "Installing the jigsaws...": the window of the installer.
#include "app/dialogs/InstallForm.h"

#include "app/Application.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "library/Library.h"

#include "ui_InstallForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <chrono>

namespace {

// A gap under this share of the box is not worth keeping.
constexpr int32_t fillGapDivisor = 10;

// The steady clock is unaffected by changes to the wall clock; only differences between readings
// mean anything.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// E.g. a 400x300 picture in a 200x160 box scales to 200x150; the height gap of 10 is under 160/10
// = 16, so the height fills to 160, giving (0, 0, 200, 160).
QRect InstallPreviewRect(QSize picture, QSize box)
{
    // An empty picture or box gives a null rectangle.
    if (picture.isEmpty() || box.isEmpty())
        return {};
    QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    if (box.width() - fitted.width() < box.width() / fillGapDivisor)
        fitted.setWidth(box.width());
    if (box.height() - fitted.height() < box.height() / fillGapDivisor)
        fitted.setHeight(box.height());
    // Centred by halving each gap; an odd gap rounds down, leaving the extra pixel on the right or
    // bottom.
    return {(box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, fitted.width(),
            fitted.height()};
}

TInstallForm::TInstallForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TInstallForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("InstallForm"));
    // The filter sends the paint box's paint events to PaintBox1Paint.
    ui->PaintBox1->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TInstallForm::BitBtn1Click);
    // Set before FormCreate; tests may replace both paths before the window shows.
    ListPath = GetResourcesDir() + QStringLiteral("Jigsaws/") + jigListName;
    LibraryRoot = JigsawsFolder();
    FormCreate();
}

TInstallForm::~TInstallForm() = default;

void TInstallForm::FormCreate()
{
    PrepareGameDialog(this);
    Installing = false;
}

void TInstallForm::FormShow()
{
    // Queued, so that the window is on the screen before the work starts.
    if (Started)
        return;
    Started = true;
    QMetaObject::invokeMethod(this, &TInstallForm::StartInstall, Qt::QueuedConnection);
}

void TInstallForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TInstallForm::closeEvent(QCloseEvent* event)
{
    // Closing the window stops the installation after the jigsaw being
    // written, as Cancel does; the window closes itself at the end.
    if (Installing) {
        Cancelled = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TInstallForm::reject()
{
    // Escape only raises the flag while installing; the dialog closes itself after the installer
    // returns.
    if (Installing) {
        Cancelled = true;
        return;
    }
    QDialog::reject();
}

void TInstallForm::StartInstall()
{
    InstallJigsaws();
    // Closes with Accepted even after a cancel; the outcome is in Result.
    accept();
}

void TInstallForm::InstallJigsaws()
{
    // Cleared first, so a cancel from an earlier run does not stop this one.
    Cancelled = false;
    TInstallHooks hooks;
    hooks.Error = [](const QString& text) { MessageDlg(text, QMessageBox::Critical, QMessageBox::Ok); };
    hooks.Showing = [this](const QImage& picture, const QString& title, int32_t n, int32_t count) {
        showing(picture, title, n, count);
    };
    hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
    hooks.Pause = [this](int64_t startMs) { pause(startMs); };
    // The game being ended by the system stops the installation as Cancel does.
    hooks.Cancelled = [this] { return Cancelled || EndingWithoutQuestions(); };
    // Reloads the library after the installer makes a folder, when the library exists.
    hooks.FolderMade = [] {
        if (JigFolders)
            ReloadLibrary(true);
    };
    // Installing is set only around the installer call; closeEvent, reject and the preview
    // painting all depend on it.
    Installing = true;
    Result = ::InstallJigsaws(ListPath, LibraryRoot, hooks);
    Installing = false;
    if (OnInstalled)
        OnInstalled(Result);
    // Drops the last preview and hides the window before the library reload and the closing
    // message.
    Picture = QImage();
    hide();
    if (JigFolders) {
        ReloadLibrary(true);
        // Opens the folder holding the last jigsaw written and repaints just that folder's area.
        if (!Result.SubFolder.isEmpty() && !Result.LastTarget.isEmpty())
            if (TJigFolder* folder = JigFolders->FindFolderForFile(Result.LastTarget)) {
                folder->OpenFolder(true);
                RepaintLibraryRect(folder->BoundsRect());
            }
    }
    const QString closing = InstallClosingMessage(Result);
    if (!closing.isEmpty())
        ShowMessage(closing);
}

void TInstallForm::showing(const QImage& picture, const QString& title, int32_t n, int32_t count)
{
    Picture = picture;
    ui->PaintBox1->update();
    ui->Label1->setText(QStringLiteral("Creating: ") + title);
    // Integer percentage, e.g. n = 3 of count = 8 gives 300 / 8 = 37; a zero count gives 0.
    ui->ProgressBar1->setValue(count > 0 ? n * 100 / count : 0);
    ui->NumLab->setText(QStringLiteral("Jigsaws: %1/%2").arg(n).arg(count));
}

void TInstallForm::pause(int64_t startMs)
{
    if (ui->Faster->isChecked())
        return;
    // E.g. startMs 1000, installPauseMs 2000 and now 2500 leave 500 ms to wait; at or past the end
    // there is no wait.
    const int64_t left = startMs + installPauseMs - nowMs();
    if (left <= 0)
        return;
    // Waits on the event loop: the window stays alive and the processor idle.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(left), &loop, &QEventLoop::quit);
    loop.exec();
}

void TInstallForm::PaintBox1Paint()
{
    QPainter painter(ui->PaintBox1);
    painter.fillRect(ui->PaintBox1->rect(), ui->PaintBox1->palette().window());
    // The background is always cleared; the picture is drawn only during an installation.
    if (!Installing || Picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(InstallPreviewRect(Picture.size(), ui->PaintBox1->size()), Picture);
}

bool TInstallForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PaintBox1 && event->type() == QEvent::Paint) {
        PaintBox1Paint();
        // Returning true stops the paint box's own painting from running after this.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TInstallForm::BitBtn1Click()
{
    // Cancel only raises the flag once the player confirms; the installer stops after the jigsaw
    // being written.
    if (MessageDlg(QStringLiteral("If you cancel now, some jigsaws will not be installed. Cancel now?"),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        Cancelled = true;
}
