// Making a jigsaw from a picture: the Create commands, create mode and the
// way back to the opening screen, and the library's part once it is saved.
#include "app/dialogs/ChooseDlg.h"
#include "app/dialogs/CustomDlg.h"
#include "app/dialogs/CustomScaleDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/GiftDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/NewDlg.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/PieceSizeDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "engine/CreateHooks.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDateTime>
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
// A new jigsaw lands up to this far up and left of the desk's centre.
constexpr int32_t newJigsawSpread = 100;

// The picture file's name before its first ".", the proposed title.
QString titleOfPictureFile(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

void CreateStartupForms(TMainForm* mainForm)
{
    GiftDlg = new TGiftDlg(mainForm);
    CustomScaleDlg = new TCustomScaleDlg(mainForm);
    CustomDlg = new TCustomDlg(mainForm);
    GenerateDlg = new TGenerateDlg(mainForm);
    OnPreviewCutSize = [](int32_t w, int32_t h) {
        if (GenerateDlg)
            GenerateDlg->BuildPieceCounts(uint16_t(w), uint16_t(h));
    };
    GenerateDlg->OnFormClose = [mainForm] { mainForm->BackBtnClick(); };
    GenerateDlg->OnJigsawSaved = [mainForm](const QString& path, bool replaced) {
        mainForm->UpdateLibraryAfterSave(path, replaced);
    };
    OptionsDlg = new TOptionsDlg(mainForm);
    OverlayForm = new TOverlayForm(mainForm);
    PieceSizeDlg = new TPieceSizeDlg(mainForm);
    mainForm->ConnectPieceSizeItems();
    TipDlg = new TTipDlg(mainForm);
    TipDlg->OnMoreTipsEnabled = [mainForm](bool on) { mainForm->setEnabled(QStringLiteral("MoreTips"), on); };
    LoupeForm = new TLoupeForm(mainForm);
    ChooseDlg = new TChooseDlg(mainForm);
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
    GenerateDlg->PicturePath = file;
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
    if (ChooseDlg)
        ChooseDlg->hide();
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
    // The folder is kept with the item: its caption doubles a "&".
    if (item && item->objectName() != QLatin1String("PicItem0") && !item->data().toString().isEmpty())
        folder = item->data().toString();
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
    if (!JigFolders)
        return;
    if (!JigFolders->FindFolderForFile(path)) {
        ShowMessage(
            QStringLiteral("Couldn't find folder %1. Folders need to be in the path %2 for the game to "
                           "find them.")
                .arg(path, JigFolders->Root()->GetPath()));
        return;
    }
    // The library lists the new jigsaw: layout saved, the folder read
    // again, the layout put back.
    UpdateLibraryAfterSaving(path);
    TJigFolder* folder = JigFolders->FindFolderForFile(path);
    const QFileInfo file(path);
    TJigNode* node = folder ? folder->FindNodeByFileName(file.fileName()) : nullptr;
    if (!node)
        return;
    // The saved game of an older jigsaw of this name is stale once the new one is written.
    if (node->HasSavedGame())
        QFile::remove(node->SavedGamePath());
    RandSeed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    if (folder == JigFolders->Root() && !replaced) {
        // Near the desk's centre rather than under the control panel.
        const int32_t y = JigConfig.DeskHeight / 2 - newJigsawSpread + LcgRandom(newJigsawSpread);
        const int32_t x = JigConfig.DeskWidth / 2 - newJigsawSpread + LcgRandom(newJigsawSpread);
        node->SetPosition(x, y);
    }
    folder->OpenFolder(true);
    JigFolders->SelectFolder(folder);
    JigFolders->SelectNode(folder, node, true);
    AddToMru(path, node->Title);
    // The player sees the new thumbnail while asked.
    if (JigsawObj && JigsawObj->IsChoosing() && BoardBitmap)
        JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    if (MessageDlg(QStringLiteral("Would you like to open this jigsaw now?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // With the jigsaw's own settings, as it was just made and previewed.
        OpenSelected(true);
        return;
    }
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
}
