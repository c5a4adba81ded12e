// Making a jigsaw from a picture: the Create commands, create mode and the
// way back to the opening screen, and the library's part once it is saved.
#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/NewDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/BusyCursor.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace {

const QString untitled = QStringLiteral("Untitled");
// The capture waits for the window to leave the screen.
constexpr int captureFirstStepMs = 250;
constexpr int captureFullScreenStepMs = 1000;

// The picture file's name before its first ".", the proposed title.
QString titleOfPictureFile(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

void CreateStartupForms(TMainForm* mainForm)
{
    GenerateDlg = new TGenerateDlg(mainForm);
    GenerateDlg->OnFormClose = [mainForm] { mainForm->BackBtnClick(); };
    GenerateDlg->OnJigsawSaved = [mainForm](const QString& path, bool replaced) {
        mainForm->UpdateLibraryAfterSave(path, replaced);
    };
    NewDlg = new TNewDlg(mainForm);
    QObject::connect(qobject_cast<QToolButton*>(mainForm->Control(QStringLiteral("NewBtn"))),
                     &QToolButton::clicked, mainForm, &TMainForm::NewBtnClick);
    for (int i = 0; i <= 8; ++i)
        QObject::connect(mainForm->Action(QStringLiteral("PicItem%1").arg(i)), &QAction::triggered, mainForm,
                         &TMainForm::CreateImportItemClick);
    QObject::connect(mainForm->Action(QStringLiteral("CreateWallpaper")), &QAction::triggered, mainForm,
                     &TMainForm::CreateWallpaperClick);
    QObject::connect(mainForm->Action(QStringLiteral("CreateCaptureItem")), &QAction::triggered, mainForm,
                     &TMainForm::CreateCaptureItemClick);
    QObject::connect(mainForm->CaptureTimer, &QTimer::timeout, mainForm, &TMainForm::CaptureTimerTimer);
}

void TMainForm::NewBtnClick()
{
    QWidget* button = Control(QStringLiteral("NewBtn"));
    if (QMenu* popup = Menu(QStringLiteral("PopupCreate")); popup && button)
        popup->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TMainForm::CreateJigsaw(const QString& file, const QString& title)
{
    if (!JigsawObj || !GenerateDlg || !NewDlg)
        return;
    if (!file.isEmpty()) {
        if (!QFileInfo::exists(file)) {
            ShowMessage(QStringLiteral("File %1 could not be found.").arg(file));
        } else {
            try {
                const TBusyCursor busy(true, false);
                LoadPictureToBitmap(file, JigsawObj->Picture);
            } catch (const ExceptPicture& e) {
                ShowMessage(QString::fromStdString(e.what()));
                return;
            }
        }
    }
    if (JigsawObj->Picture.isNull())
        return;
    QDir().mkpath(JigsawsFolder());
    NewDlg->Prepare(title, JigsawsFolder(), CreatorName);
    // A new jigsaw owes nothing to the one in hand before: no mystery mark,
    // no description bytes, no play figures.
    JigsawObj->Clear();
    JigHeader = TJigHeader{};
    JigsawObj->FileDialogValues.CropBox = {};
    JigsawObj->SetMode(jmCreate);
    if (CtrlPanel) {
        CtrlPanel->hide();
        parkControl(QStringLiteral("CtrlPanel"));
    }
    if (QMenu* fileMenu = Menu(QStringLiteral("FileMenu")))
        fileMenu->menuAction()->setEnabled(false);
    setEnabled(QStringLiteral("SpeedOpen"), false);
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
    GenerateDlg->setWindowTitle(QStringLiteral("Make a jigsaw"));
    // Beside the board, at its right edge.
    const QRect board = geometry();
    GenerateDlg->adjustSize();
    GenerateDlg->move(std::max(board.left(), board.right() - GenerateDlg->width() - 16), board.top() + 64);
    if (GenerateDlg->isVisible())
        GenerateDlg->hide();
    GenerateDlg->show();
}

void TMainForm::CreateImportItemClick()
{
    // "Look in Desktop pictures" starts in the pictures folder, the player's
    // own places in the folder their caption names after "Look in ".
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const auto* item = qobject_cast<const QAction*>(sender());
    const QString lookIn = QStringLiteral("Look in ");
    if (item && item->objectName() != QLatin1String("PicItem0") && item->text().startsWith(lookIn))
        folder = item->text().mid(lookIn.size());
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), NearestExistingFolder(folder),
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)"));
    if (!file.isEmpty())
        CreateJigsaw(file, titleOfPictureFile(file));
}

void TMainForm::CreateWallpaperClick()
{
    const QString file = GetDesktopPicture();
    if (file.isEmpty()) {
        ShowMessage(
            QStringLiteral("That's odd, you don't appear to have a background (wallpaper) image set. Please "
                           "let me know if you actually do, as this may be a bug, thanks."));
        return;
    }
    CreateJigsaw(file, untitled);
}

void TMainForm::CreateCaptureItemClick()
{
    if (Busy || !CaptureTimer)
        return;
    Busy = true;
    CaptureWindowState = windowState();
    CaptureTimer->setInterval(captureFirstStepMs);
    if (windowState() & Qt::WindowFullScreen) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        CaptureStep = 0;
        CaptureTimer->setInterval(captureFullScreenStepMs);
    } else {
        showMinimized();
        CaptureStep = 1;
    }
    CaptureTimer->start();
}

void TMainForm::CaptureTimerTimer()
{
    switch (CaptureStep) {
    case 0:
        showMinimized();
        CaptureStep = 1;
        CaptureTimer->setInterval(captureFirstStepMs);
        return;
    case 1: {
        // The screen is grabbed while the window is still out of the way.
        QImage captured;
        const bool grabbed = JigsawObj && CaptureScreen(captured);
        if (CaptureWindowState & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            // Normal first; the saved state comes back one tick later.
            setWindowState(Qt::WindowNoState);
            show();
            CaptureStep = 2;
        } else {
            CaptureTimer->stop();
            setWindowState(CaptureWindowState & ~Qt::WindowMinimized);
            show();
            Busy = false;
        }
        if (grabbed) {
            JigsawObj->Picture = std::move(captured);
            CreateJigsaw(QString(), untitled);
        } else {
            // Nothing of an earlier capture or picture becomes a jigsaw.
            ShowMessage(QStringLiteral("I'm sorry, the screen capture failed."));
        }
        return;
    }
    default:
        CaptureTimer->stop();
        setWindowState(CaptureWindowState & ~Qt::WindowMinimized);
        Busy = false;
        return;
    }
}

void TMainForm::BackBtnClick()
{
    if (LeaveAfterAnimation([this] { BackBtnClick(); }))
        return;
    if (!JigsawObj || JigsawObj->IsChoosing())
        return;
    if (JigsawObj->IsCreating()) {
        if (GenerateDlg && GenerateDlg->isVisible())
            GenerateDlg->hide();
        JigsawObj->Clear();
        if (QMenu* fileMenu = Menu(QStringLiteral("FileMenu")))
            fileMenu->menuAction()->setEnabled(true);
        setEnabled(QStringLiteral("SpeedOpen"), true);
    }
    // Play saves its game on the way (MainOpening.cpp).
    ReturnToOpeningScreen();
}

void TMainForm::UpdateLibraryAfterSave(const QString& path, bool replaced)
{
    Q_UNUSED(replaced) // the library keeps a replaced jigsaw's place on the desk
    // The saved game of an older jigsaw of this name is stale once the new one is written.
    const QFileInfo file(path);
    QFile::remove(file.dir().filePath(file.completeBaseName() + QStringLiteral(".jss")));
    AddToMru(path, JigHeader.Title.toQString());
    // The library lists the new jigsaw and holds it as the current one, so
    // the game in play is saved as its saved game.
    UpdateLibraryAfterSaving(path);
    if (JigFolders)
        if (TJigFolder* folder = JigFolders->FindFolderForFile(path))
            JigFolders->CurrentNode = folder->FindNodeByFileName(file.fileName());
    // The opening screen was drawn before the new jigsaw joined the library.
    if (JigsawObj && JigsawObj->IsChoosing() && BoardBitmap)
        JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    if (MessageDlg(QStringLiteral("Would you like to open this jigsaw now?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // The board is laid out again for the pieces of the jigsaw opened.
        if (JigsawObj) {
            JigsawObj->SetMode(jmPlay);
            if (OpenJigsawCommand(*JigsawObj, path, true, 0, 0, unscaledPercent, 0, -1))
                FormResize();
        }
    }
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
}
