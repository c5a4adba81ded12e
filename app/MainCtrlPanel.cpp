// The opening screen's control panel: the board under it, the skinned frame,
// its owner-drawn buttons and the heading of the selected jigsaw.

#include "app/Main.h"
#include "app/MyButton.h"
#include "app/MyPanel.h"
#include "core/Gui.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QPainter>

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
    TMyBitmap panel;
    panel.SetPixelFormat(pf32bit);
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
