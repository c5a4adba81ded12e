// The main window's side of the library: making it when the window is first
// shown, freeing it at closing, and the folder buttons of the tray bar.

#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "core/Config.h"
#include "core/Gui.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QFileInfo>
#include <QSlider>
#include <QToolButton>

namespace {

// Folder buttons take group numbers far from the trays' buttons.
constexpr int FolderButtonGroupBase = 1000000;

int SliderPosition(QWidget* control, int fallback)
{
    const auto* slider = qobject_cast<const QSlider*>(control);
    return slider ? slider->value() : fallback;
}

// The folder whose button has this name.
TJigFolder* FolderOfButton(const QString& name)
{
    if (!JigFolders)
        return nullptr;
    for (TJigFolder* folder : JigFolders->Folders())
        if (folder->ButtonName == name)
            return folder;
    return nullptr;
}

// The jigsaw played last is the selected one when the library holds it; it
// is not opened.
void SelectMostRecentJigsaw()
{
    const QString path = OptionsStore.RecentFiles.Entry(1).Path;
    if (!JigFolders || path.isEmpty() || !QFileInfo::exists(path))
        return;
    TJigFolder* folder = JigFolders->FindFolderForFile(path);
    if (!folder)
        return;
    folder->LoadNodes(false);
    if (TJigNode* node = folder->FindNodeByFileName(QFileInfo(path).fileName())) {
        JigFolders->SelectFolder(folder);
        JigFolders->SelectNode(folder, node, true);
    }
}

} // namespace

void TMainForm::OpenLibrary()
{
    LibraryOptions.NodeSizerPos =
        SliderPosition(Control(QStringLiteral("NodeSizer")), LibraryOptions.NodeSizerPos);
    LibraryOptions.FolderSizerPos =
        SliderPosition(Control(QStringLiteral("FolderSizer")), LibraryOptions.FolderSizerPos);
    LibraryOptions.BoardColour = JigConfig.BackColor;
    LibraryOptions.DemoRunning = [this] { return DemoRunning; };
    LibraryOptions.OpenJigsawPathChanged = [this](const QString& path) { OpenJigsawPath = path; };
    LibraryOptions.FolderImage = GuiObj ? &GuiObj->JigFolder : nullptr;
    CreateLibrary();
    JigFolders->LayoutFolderButtons();
    SelectMostRecentJigsaw();
    // The play tick's auto-save saves through the library, which knows the
    // jigsaw's saved game; the file is written while play goes on and a
    // failure is shown when it is known.
    if (JigsawObj)
        JigsawObj->SaveCurrentGame = [this] {
            return JigFolders ? JigFolders->StartSaveCurrentGame(
                                    [this](const TJigResult& saved) { ReportBackgroundSave(saved); })
                              : TJigResult::success();
        };
    if (JigsawObj)
        JigsawObj->LayOutLibrary = [this](int32_t width, int32_t height) {
            if (!JigFolders)
                return;
            JigFolders->Root()->SetBoundsRect(Bounds(0, 0, width, height));
            JigFolders->LayoutFolderButtons();
            // The layout was read before the window took its final size (a
            // window manager sizes it after it is shown): until the desk is
            // first painted the stored places follow the desk, so they are
            // written back as they were read.
            if (!deskPainted)
                JigFolders->FollowDesk();
            JigFolders->KeepOnDesk();
        };
    if (JigsawObj) {
        PaintLibraryOnOpeningScreen(*JigsawObj);
        if (JigsawObj->IsChoosing() && BoardBitmap)
            JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
    }
}

void TMainForm::CloseLibrary()
{
    if (!JigFolders)
        return;
    ReportJigsawResult(JigFolders->SaveCurrentGame());
    // The desk's thumbnail size is kept from the library before it goes.
    StoreCtrlPanelSettings();
    FreeLibrary();
}

// A copy of the model button "BoxBtn" captioned with the folder's name; its
// click opens or closes the folder.
void TMainForm::createFolderButton(const QString& name, const QString& caption, int groupIndex)
{
    auto* model = qobject_cast<QToolButton*>(Control(QStringLiteral("BoxBtn")));
    if (!model || !BoxBar)
        return;
    QToolButton* button =
        MakeSpeedButton(BoxBar, name, model->geometry(), FolderButtonGroupBase + groupIndex);
    button->setFont(model->font());
    button->setIcon(model->icon());
    button->setToolButtonStyle(model->toolButtonStyle());
    button->setAutoRaise(model->autoRaise());
    button->setText(caption);
    button->setToolTip(caption);
    button->setChecked(true);
    connect(button, &QToolButton::clicked, this, [name] {
        if (TJigFolder* folder = FolderOfButton(name))
            folder->ToggleOpen();
    });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this, [name](const QPoint& at) {
        if (TJigFolder* folder = FolderOfButton(name))
            folder->ButtonMouseDown(mbRight, at.x(), at.y());
    });
    button->show();
}

void TMainForm::freeFolderButton(const QString& name)
{
    // Deleted later: the button may be the one whose signal is being handled.
    if (QWidget* button = Control(name)) {
        components.remove(name);
        button->hide();
        button->setObjectName(QString());
        button->deleteLater();
    }
}
