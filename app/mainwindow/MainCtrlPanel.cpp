// The opening screen's control panel: the board under it, the skinned frame,
// its owner-drawn buttons and the heading of the selected jigsaw; its
// opening and closing, its zoom controls and its tidy buttons.

#include "app/dialogs/ChooseDlg.h"
#include "app/mainwindow/CtrlPanelInfo.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Cursors.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MyButton.h"
#include "app/widgets/MyPanel.h"
#include "core/CtrlPanel.h"
#include "core/Gui.h"
#include "core/GuiScrollBar.h"
#include "core/OptionsStore.h"
#include "core/Skin.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QComboBox>
#include <QPainter>
#include <QSlider>

#include <algorithm>
#include <array>

namespace {

// The panel frame is drawn in its hot state on the opening screen.
constexpr uint8_t panelFrameState = 3;
// Where the heading and the description lie on the panel, and their sizes.
constexpr int32_t headingLeftPixels = 16;
constexpr int32_t headingTopPixels = 65;
constexpr int32_t headingMarginPixels = 32;
constexpr int32_t headingHeightPixels = 90;
constexpr int32_t descriptionTopPixels = 165;
// The notice buttons that may show beside the heading's lines, and the gap
// their lines keep from them.
constexpr std::array<const char*, 2> noticeButtons{"JigMsgBtn", "MsgBtn"};
constexpr int32_t noticeGapPixels = 4;
// The description's scroll bar lies this far from the panel's right edge.
constexpr int32_t scrollBarRightPixels = 34;
constexpr int32_t scrollBarWidthPixels = 24;
constexpr uint8_t blendMode = 3;
// The list's wheel steps are a sixth of the board's.
constexpr int listWheelDivisor = 6;

// The jigsaw the panel shows, kept so that its texts are drawn again only
// when the selection changes or the library asks for it. Only compared.
const TJigNode* shownNode = nullptr;
bool infoShown = false;
TJigsaw::TInfoHeading shownHeading;
using THeadingMargins = decltype(TJigsaw::TInfoHeading::Margins);
THeadingMargins shownMargins{};

TMyButton* playButton(const TMyPanel* panel)
{
    return panel ? panel->findChild<TMyButton*>(QStringLiteral("PlayBtn")) : nullptr;
}

// The room each heading line leaves at both of its ends for the notice
// buttons shown beside it; alike at both ends, so the line stays centred.
THeadingMargins noticeMargins(const QWidget& panel, int32_t headingWidth)
{
    THeadingMargins margins{};
    const int32_t headingRight = headingLeftPixels + headingWidth;
    for (const char* name : noticeButtons) {
        const auto* button = panel.findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!button || !button->isVisibleTo(&panel))
            continue;
        const QRect bounds = button->geometry();
        const bool onTheLeft = bounds.center().x() < headingLeftPixels + headingWidth / 2;
        const int32_t room = noticeGapPixels + (onTheLeft ? bounds.x() + bounds.width() - headingLeftPixels
                                                          : headingRight - bounds.x());
        for (size_t i = 0; i < margins.size(); ++i)
            if (TJigsaw::InfoLineRect(int32_t(i), headingWidth)
                    .toQRect()
                    .translated(headingLeftPixels, headingTopPixels)
                    .intersects(bounds))
                margins[i] = std::max(margins[i], room);
    }
    return margins;
}

// The heading and description of the selected jigsaw drawn again into the
// panel's rasters; a file that cannot be read leaves them as they were.
void refreshInfoTexts(TCtrlPanel& panel, int32_t headingWidth, TMyButton* play, int32_t difficulty,
                      const THeadingMargins& margins)
{
    const TJigNode* node = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (node) {
        const bool savedGame = node->HasSavedGame();
        if (play) {
            play->setText(savedGame ? QStringLiteral("Resume") : QStringLiteral("Play"));
            play->update();
        }
        TJigHeader header;
        if (!ReadLibraryHeader(savedGame ? node->SavedGamePath() : node->GetPath(), header) ||
            !TJigsaw::IsValidHeader(header))
            return;
        // The chooser's lists hold the selected jigsaw's own count and style.
        if (ChooseDlg) {
            SetControlTag(ChooseDlg->NumCombo(), header.PieceCount);
            SetControlTag(ChooseDlg->StyleCombo(), int(header.Style));
        }
        const TJigsaw::TPlaySettings start =
            TJigsaw::GetPlaySettings(header, false, OptionsStore.Int(TSetting::CustomSize));
        panel.HeadingBitmap.SetSize(headingWidth, headingHeightPixels);
        shownHeading =
            TJigsaw::InfoHeadingFor(&header, savedGame, start.Pieces, TJigsaw::DifficultyCaption(difficulty));
        shownHeading.Margins = margins;
        TJigsaw::PaintInfoHeading(panel.HeadingBitmap, shownHeading);
        TJigsaw::PaintInfoDescription(panel.DescriptionBitmap, JigDescriptionText(header), headingWidth,
                                      *panel.ScrollBar);
        return;
    }
    panel.HeadingBitmap.SetSize(headingWidth, headingHeightPixels);
    shownHeading = TJigsaw::InfoHeadingFor(nullptr, false, 0, QString());
    shownHeading.Margins = margins;
    TJigsaw::PaintInfoHeading(panel.HeadingBitmap, shownHeading);
    panel.ScrollBar->Visible = false;
    panel.DescriptionBitmap.SetSize(0, 0);
}

} // namespace

const TJigsaw::TInfoHeading& ShownInfoHeading()
{
    return shownHeading;
}

void TMainForm::InstallCtrlPanelPainter()
{
    CtrlPanel->OnPaint = [this](TMyPanel*, QPainter& canvas) { CtrlPanelPaint(canvas); };
}

void TMainForm::CtrlPanelPaint(QPainter& canvas)
{
    if (!BoardReady || !JigsawObj || !JigsawObj->IsChoosing() || !BoardBitmap || !CtrlPanelObj)
        return;
    TMyBitmap& panel = CtrlPanelObj->PanelBitmap;
    panel.SetPixelFormat(pf32bit);
    if (panel.Width != CtrlPanel->width() || panel.Height != CtrlPanel->height())
        panel.SetSize(CtrlPanel->width(), CtrlPanel->height());
    // The panel floats over the board: its background is the board beneath it.
    const QPoint onBoard = controlRectOnBoard(CtrlPanel->objectName()).topLeft();
    panel.Blit(panel.GetClientRect(), *BoardBitmap,
               Bounds(onBoard.x(), onBoard.y(), panel.Width, panel.Height), 0);
    PaintInfoPanel(panel, panelFrameState);
    panel.DrawTo(canvas, panel.GetClientRect());
}

void TMainForm::PaintInfoPanel(TMyBitmap& target, int hot)
{
    if (!CtrlPanelObj)
        return;
    TCtrlPanel& info = *CtrlPanelObj;
    const int32_t width = CtrlPanel->width();
    TMyButton* play = playButton(CtrlPanel);
    const TJigNode* node = JigFolders ? JigFolders->CurrentNode : nullptr;
    if (play && play->isEnabled() != (node != nullptr))
        play->setEnabled(node != nullptr);
    if (GuiObj) {
        GuiObj->DrawTrayStrip(target, Bounds(0, 0, width, CtrlPanel->height()), uint8_t(hot));
        for (const TMyButton* button : CtrlPanel->findChildren<TMyButton*>(Qt::FindDirectChildrenOnly))
            if (button->isVisible())
                GuiObj->PaintControl(target, GuiControlOf(*button));
    }
    if (Skin)
        info.ScrollBar->TrackColor = Skin->GetColor();
    if (width <= headingMarginPixels)
        return;
    const bool refresh = JigFolders && JigFolders->PanelChanged;
    // A notice shown or hidden moves the lines beside it.
    const THeadingMargins margins = noticeMargins(*CtrlPanel, width - headingMarginPixels);
    if (!infoShown || node != shownNode || refresh || margins != shownMargins ||
        info.HeadingBitmap.Width != width - headingMarginPixels) {
        refreshInfoTexts(info, width - headingMarginPixels, play, tag(QStringLiteral("PrefDifficulty")),
                         margins);
        shownNode = node;
        shownMargins = margins;
        infoShown = true;
        if (JigFolders)
            JigFolders->PanelChanged = false;
    }
    const TMyBitmap& heading = info.HeadingBitmap;
    target.Blit(Bounds(headingLeftPixels, headingTopPixels, heading.Width, heading.Height), heading,
                heading.GetClientRect(), blendMode);
    const TMyBitmap& description = info.DescriptionBitmap;
    if (!node || description.Width <= 0)
        return;
    TGuiScrollBar& bar = *info.ScrollBar;
    if (bar.Visible) {
        bar.ScrollBy(0, true);
        target.Blit(Bounds(headingLeftPixels, descriptionTopPixels, description.Width,
                           TJigsaw::InfoDescriptionHeightPx),
                    description, Bounds(0, bar.Position, description.Width, TJigsaw::InfoDescriptionHeightPx),
                    blendMode);
        bar.Paint(target,
                  Bounds(width - scrollBarRightPixels, descriptionTopPixels, scrollBarWidthPixels,
                         TJigsaw::InfoDescriptionHeightPx),
                  blendMode);
    } else {
        target.Blit(Bounds(headingLeftPixels, descriptionTopPixels, description.Width, description.Height),
                    description, description.GetClientRect(), blendMode);
    }
}

// --- The panel's mouse: its frame drags it over the board; its list
// scrolls the description.

QPoint TMainForm::ctrlPanelToBoard(QPoint p) const
{
    return PaintBox1->mapFromGlobal(CtrlPanel->mapToGlobal(p));
}

void TMainForm::CtrlPanelMouseDown(Qt::MouseButton button, int x, int y)
{
    // Only the left button drags: the board ends a drag on its release.
    if (!boardTakesInput() || !JigsawObj->IsChoosing() || button != Qt::LeftButton ||
        JigsawObj->DragState != dsIdle || CtrlPanel->y() < 0)
        return;
    // A disabled Play button passes its presses to the panel; they do nothing.
    if (const TMyButton* play = playButton(CtrlPanel); play && play->geometry().contains(x, y))
        return;
    if (JigsawObj->CtrlBox && !JigsawObj->CtrlBox->OnPaint)
        JigsawObj->CtrlBox->OnPaint = [this](TMyBitmap& target, int32_t hot) { PaintInfoPanel(target, hot); };
    const QPoint p = ctrlPanelToBoard(QPoint(x, y));
    JigsawObj->BeginCtrlPanelDrag(TRect::fromQRect(controlRectOnBoard(CtrlPanel->objectName())), p.x(),
                                  p.y());
    // The panel keeps the mouse while the board draws it.
    CtrlPanel->setCursor(ScreenCursor(crHandGrab));
}

void TMainForm::CtrlPanelMouseMove(TShiftState shift, int x, int y)
{
    TGuiScrollBar* bar = CtrlPanelObj ? CtrlPanelObj->ScrollBar.get() : nullptr;
    if (CtrlPanel->y() >= 0 && bar && bar->Visible && GuiObj) {
        GuiObj->MouseMove(x, y, bar);
    } else {
        const QPoint p = ctrlPanelToBoard(QPoint(x, y));
        PaintBox1MouseMove(shift, p.x(), p.y());
    }
    FormMouseMove();
}

void TMainForm::CtrlPanelMouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time)
{
    const QPoint p = ctrlPanelToBoard(QPoint(x, y));
    PaintBox1MouseUp(button, shift, p.x(), p.y(), time);
    if (!JigsawObj || JigsawObj->DragState != dsDragPanel)
        CtrlPanel->unsetCursor();
}

void TMainForm::PaintBox2MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    if (!CtrlPanelObj || !BoardReady)
        return;
    const QRect list = PaintBox2->geometry();
    CtrlPanelObj->ScrollBar->MouseDown(int32_t(button), shift, x + list.left(), y + list.top(),
                                       TRect::fromQRect(list));
}

void TMainForm::PaintBox2MouseUp(Qt::MouseButton button, int x, int y)
{
    if (!CtrlPanelObj)
        return;
    const QRect list = PaintBox2->geometry();
    CtrlPanelObj->ScrollBar->MouseUp(int32_t(button), x + list.left(), y + list.top());
}

void TMainForm::PaintBox2MouseWheel(TShiftState shift, int wheelDelta, bool& handled)
{
    handled = true;
    if (CtrlPanelObj && CtrlPanelObj->ScrollBar->Visible)
        CtrlPanelObj->ScrollBar->MouseWheel(shift, wheelDelta / listWheelDivisor,
                                            Bounds(0, 0, CtrlPanel->width(), CtrlPanel->height()));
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
    // Moves arrive without a button held too, for the scroll bar's hot parts.
    CtrlPanel->setMouseTracking(true);
    PaintBox2->setMouseTracking(true);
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
    // The library's start-up layout keeps this place when it lies on the board.
    CtrlPanel->move(OptionsStore.Int(S::CtrlPanelX), OptionsStore.Int(S::CtrlPanelY));
}

void TMainForm::StoreCtrlPanelSettings()
{
    using S = TSetting;
    if (CtrlPanelObj)
        OptionsStore.SetBool(S::JigPanelOpen, CtrlPanelObj->FinalOpen());
    // The thumbnail size kept is the desk's own, whichever folder the control shows.
    // Without the library (after closing) the value stored before it was freed stays.
    if (JigFolders && JigFolders->Root())
        OptionsStore.SetInt(S::NodeSizerPos, JigFolders->Root()->NodeSizeIndex);
    // A panel parked above the window (in play) keeps its place on the board in its Tag.
    OptionsStore.SetInt(S::CtrlPanelX, CtrlPanel->x());
    OptionsStore.SetInt(S::CtrlPanelY, CtrlPanel->y() < 0 ? ControlTag(CtrlPanel) : CtrlPanel->y());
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
