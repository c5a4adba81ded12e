// The opening screen's control panel: the board under it, the skinned frame,
// its owner-drawn buttons and the heading of the selected jigsaw; its
// opening and closing, its zoom controls and its tidy buttons.

#include "app/dialogs/ChooseDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MyButton.h"
#include "app/widgets/MyPanel.h"
#include "core/CtrlPanel.h"
#include "core/Gui.h"
#include "core/OptionsStore.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QComboBox>
#include <QPainter>
#include <QSlider>

namespace {

// The panel frame is drawn in its hot state on the opening screen.
constexpr uint8_t panelFrameState = 3;
// Where the heading raster lies on the panel, and its size.
constexpr int32_t headingLeftPixels = 16;
constexpr int32_t headingTopPixels = 65;
constexpr int32_t headingMarginPixels = 32;
constexpr int32_t headingHeightPixels = 90;
constexpr uint8_t blendMode = 3;

// What the heading says of the library's selected jigsaw; its saved game
// when it has one.
TJigsaw::TInfoHeading selectedHeading()
{
    const TJigNode* node = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (!node)
        return TJigsaw::InfoHeadingFor(nullptr, false, 0, QString());
    const bool savedGame = node->HasSavedGame();
    TJigHeader header;
    if (!ReadLibraryHeader(savedGame ? node->SavedGamePath() : node->GetPath(), header))
        return TJigsaw::InfoHeadingFor(nullptr, false, 0, QString());
    // The chooser's lists hold the selected jigsaw's own count and style.
    if (ChooseDlg) {
        SetControlTag(ChooseDlg->NumCombo(), header.PieceCount);
        SetControlTag(ChooseDlg->StyleCombo(), int(header.Style));
    }
    return TJigsaw::InfoHeadingFor(&header, savedGame, header.PieceCount, QString());
}

} // namespace

void TMainForm::InstallCtrlPanelPainter()
{
    CtrlPanel->OnPaint = [this](TMyPanel*, QPainter& canvas) { CtrlPanelPaint(canvas); };
}

void TMainForm::CtrlPanelPaint(QPainter& canvas)
{
    if (!BoardReady || !JigsawObj || !JigsawObj->IsChoosing() || !BoardBitmap)
        return;
    const int32_t width = CtrlPanel->width();
    const int32_t height = CtrlPanel->height();
    TMyBitmap localPanel;
    TMyBitmap& panel = CtrlPanelObj ? CtrlPanelObj->PanelBitmap : localPanel;
    panel.SetPixelFormat(pf32bit);
    if (panel.Width != width || panel.Height != height)
        panel.SetSize(width, height);
    // The panel floats over the board: its background is the board beneath it.
    const QPoint onBoard = controlRectOnBoard(CtrlPanel->objectName()).topLeft();
    panel.Blit(panel.GetClientRect(), *BoardBitmap, Bounds(onBoard.x(), onBoard.y(), width, height), 0);
    if (GuiObj) {
        GuiObj->DrawTrayStrip(panel, panel.GetClientRect(), panelFrameState);
        for (const TMyButton* button : CtrlPanel->findChildren<TMyButton*>(Qt::FindDirectChildrenOnly))
            GuiObj->PaintControl(panel, GuiControlOf(*button));
    }
    if (width > headingMarginPixels) {
        TMyBitmap heading;
        heading.SetPixelFormat(pf32bit);
        heading.SetSize(width - headingMarginPixels, headingHeightPixels);
        TJigsaw::PaintInfoHeading(heading, selectedHeading());
        panel.Blit(Bounds(headingLeftPixels, headingTopPixels, heading.Width, heading.Height), heading,
                   heading.GetClientRect(), blendMode);
    }
    panel.DrawTo(canvas, panel.GetClientRect());
}

namespace {

QSlider* sizer(const TMainForm& form, const char* name)
{
    return qobject_cast<QSlider*>(form.Control(QString::fromLatin1(name)));
}

// The whole opening screen drawn again.
void repaintDesk()
{
    if (JigsawObj && JigsawObj->IsChoosing() && BoardBitmap)
        JigsawObj->RepaintRect(BoardBitmap->GetClientRect());
}

} // namespace

void TMainForm::CreateCtrlPanelObj()
{
    // The zoom controls and tidy buttons lie over the panel's list, which
    // would otherwise take their clicks.
    for (const char* name : {"FolderSizer", "NodeSizer", "TidyFolderBtn", "TidyNodeBtn"})
        if (QWidget* control = Control(QString::fromLatin1(name)))
            control->raise();
    CtrlPanelObj = std::make_unique<TCtrlPanel>([this](TGuiScrollBar* bar) {
        // The bar's area is given in the panel's coordinates.
        if (CtrlPanel && bar)
            CtrlPanel->update(bar->DirtyRect.toQRect());
    });
}

void TMainForm::FreeCtrlPanelObj()
{
    CtrlPanelObj.reset();
}

void TMainForm::ReadCtrlPanelSettings()
{
    using S = TSetting;
    for (const auto& [name, setting] :
         {std::pair{"NodeSizer", S::NodeSizerPos}, std::pair{"FolderSizer", S::FolderSizerPos}})
        if (QSlider* slider = sizer(*this, name)) {
            const QSignalBlocker quiet(slider);
            slider->setValue(OptionsStore.Int(setting));
        }
    if (CtrlPanelObj) {
        CtrlPanelObj->SetOpenNow(OptionsStore.Bool(S::JigPanelOpen));
        CtrlPanelObj->ApplyState();
    }
}

void TMainForm::StoreCtrlPanelSettings()
{
    using S = TSetting;
    if (CtrlPanelObj)
        OptionsStore.SetBool(S::JigPanelOpen, CtrlPanelObj->FinalOpen());
    if (const QSlider* slider = sizer(*this, "NodeSizer"))
        OptionsStore.SetInt(S::NodeSizerPos, slider->value());
    if (const QSlider* slider = sizer(*this, "FolderSizer"))
        OptionsStore.SetInt(S::FolderSizerPos, slider->value());
}

void TMainForm::MoreBtnClick()
{
    // A click while the panel moves asks for the opposite of where it is going.
    if (CtrlPanelObj)
        CtrlPanelObj->SetOpen(!CtrlPanelObj->FinalOpen(), true);
}

void TMainForm::NodeSizerChange()
{
    if (!JigFolders || !JigFolders->CurrentFolder)
        return;
    if (const QSlider* slider = sizer(*this, "NodeSizer"))
        LibraryOptions.NodeSizerPos = slider->value();
    JigFolders->CurrentFolder->ApplyNodeSize();
    repaintDesk();
}

void TMainForm::FolderSizerChange()
{
    if (!JigFolders)
        return;
    if (const QSlider* slider = sizer(*this, "FolderSizer"))
        LibraryOptions.FolderSizerPos = slider->value();
    JigFolders->MakeIconBitmap();
    repaintDesk();
}

void TMainForm::TidyScreenClick(const QObject* sender)
{
    if (!JigFolders || !sender)
        return;
    const QString name = sender->objectName();
    TTidySender what = TTidySender::TidyPrimaryItem;
    if (name == QLatin1String("TidyNodeBtn"))
        what = TTidySender::TidyNodeBtn;
    else if (name == QLatin1String("TidyFolderBtn"))
        what = TTidySender::TidyFolderBtn;
    JigFolders->Tidy(what);
    repaintDesk();
}
