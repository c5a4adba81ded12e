// The main window's controls around the board: the board paint box, the
// hidden pictures, the lens, the status line, the tray bar, the opening
// screen's control panel and the tool bar, as laid out.
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MyButton.h"
#include "app/widgets/MyPanel.h"
#include "engine/Jigsaw.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Calls back when the watched widget changes size.
class TResizeWatcher : public QObject {
public:
    // The watcher is made a child of the watched widget, so Qt deletes it with that widget, and
    // callers can create it with a bare new and keep no pointer.
    TResizeWatcher(QWidget* watched, std::function<void()> resized)
        : QObject(watched), FResized(std::move(resized))
    {
        // Installing the filter routes each event for the widget through eventFilter before the
        // widget sees it, so resizes are seen without subclassing the bar.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            FResized();
        // Returning the base result lets the resize go on to the widget as usual; the watcher only
        // observes and never swallows the event.
        return QObject::eventFilter(watched, event);
    }

private:
    // Runs once for every Resize event, so while the window is dragged it can run many times in a
    // row.
    std::function<void()> FResized;
};

// Heights of the bars and the status line.
constexpr int SpeedBarHeightPixels = 41;
// The tray bar sits directly above the status line, so CreateBoxBar places its top at the client
// height minus both this height and StatusLineHeightPixels.
constexpr int BoxBarHeightPixels = 30;
constexpr int StatusLineHeightPixels = 30;
constexpr int StatusLineBorderPixels = 2;
constexpr int BoardFontPixels = 13;
constexpr int LensSidePixels = 208;
// Size of the tool bar's buttons and of the tray bar's buttons.
constexpr int SpeedButtonSidePixels = 34;
constexpr int SpeedButtonTopPixels = 4;
constexpr int TrayButtonHeightPixels = 23;
constexpr int TrayButtonWidthPixels = 46;
// Group index of the model tray button; each tray's button adds its number.
constexpr int TrayButtonGroup = 100;
// Sound uses this group and Music uses the next one, so the two toggle buttons are never in the
// same group.
constexpr int ToggleGroup = 1;

// Loads the picture whose resource name matches the object name, e.g. "CheckImg" reads
// ":/images/CheckImg.png". The label is never shown; setGlyph later finds it by name and copies
// its pixmap onto a button.
QLabel* makeHiddenImage(QWidget* parent, const char* name, int side)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(0, 0, side, side);
    image->setPixmap(QPixmap(QStringLiteral(":/images/%1.png").arg(QString::fromLatin1(name))));
    image->hide();
    return image;
}

// The starting bounds are set before the alignment, so the panel already has a size and position
// at the moment it is docked.
TPanel* makePanel(QWidget* parent, const char* name, TAlign align, const QRect& bounds)
{
    auto* panel = new TPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(bounds);
    SetControlAlign(panel, align);
    return panel;
}

// One row per tool or tray button. ConnectBarButtons wires a row's handler if it has one,
// otherwise its item. A row with neither gets no wiring there and is settled by SettleBarCommands.
struct TToolButtonLayout {
    const char* name;
    int left;
    int top;
    int width;
    int height;
    const char* caption;
    const char* hint;
    int groupIndex;
    bool enabled;
    bool visible;
    // The menu item whose command the button runs, or the button's own command.
    const char* item = nullptr;
    // Called with the form and the clicked button, so both ghost brightness buttons can share
    // GhostBtnChange.
    TButtonHandler handler = nullptr;
};

// Short aliases that keep the rows of the table below readable; the tool buttons are 34 pixels
// square and sit 4 pixels from the top of the 41-pixel bar.
constexpr int S = SpeedButtonSidePixels;
constexpr int T = SpeedButtonTopPixels;

// The tool bar as laid out: all but Back, Sound and Help start disabled (the
// board's mode enables them); the last four stay hidden.
constexpr std::array SpeedBarButtons{
    TToolButtonLayout{"SpeedBack", 4, T, S, S, "", "Back|Return to the jigsaw opening screen", 0, true, true},
    TToolButtonLayout{"SpeedPicture", 51, T, S, S, "", "Picture|Toggle the picture overlay (F3)", 0, false,
                      true, "Picture"},
    TToolButtonLayout{"SpeedLoupe", 85, T, S, S, "", "Loupe|Toggle the magnifying glass (F4)", 0, false, true,
                      "Loupe"},
    TToolButtonLayout{"SpeedGhost", 119, T, S, S, "", "Ghost Picture|Toggle the ghost picture backdrop (F5)",
                      0, false, true, "Ghostpicture"},
    TToolButtonLayout{"SpeedGhostOn", 153, 4, 15, 14, "+",
                      "Brighten ghost|Increase the ghost picture brightness", 0, false, true, nullptr,
                      MenuCommands::GhostBtnChange},
    TToolButtonLayout{"SpeedGhostOff", 153, 24, 15, 14, "~",
                      "Fade ghost|Decrease the ghost picture brightness", 0, false, true, nullptr,
                      MenuCommands::GhostBtnChange},
    TToolButtonLayout{"SpeedZoom", 169, T, S, S, "", "Zoom|Display the jigsaw image full-screen (F2)", 0,
                      false, true, "Zoompicture"},
    TToolButtonLayout{"SpeedColor", 209, T, S, S, "", "Board color|Choose a new background board color", 0,
                      false, true, nullptr, MenuCommands::SpeedColorClick},
    TToolButtonLayout{"SpeedSize", 249, T, S, S, "",
                      "Piece size and shape|Change the size and shape of pieces", 0, false, true,
                      "PieceSize"},
    TToolButtonLayout{"SpeedEdge", 283, T, S, S, "", "Arrange at edge|Arrange pieces around edge", 0, false,
                      true, "ArrangeAtEdge"},
    TToolButtonLayout{"SpeedGrid", 317, T, S, S, "", "Arrange in grid|Arrange pieces in a grid", 0, false,
                      true, "ArrangeInGrid"},
    TToolButtonLayout{"SpeedNewBox", 357, T, S, S, "", "New tray|Create a new tray for storing pieces", 0,
                      false, true, "NewTray"},
    TToolButtonLayout{"SpeedSound", 397, T, S, S, "", "Sound|Turn sound effects on/off", ToggleGroup, true,
                      true, "Sound"},
    TToolButtonLayout{"SpeedHint", 431, T, S, S, "", "Hint|Flash the next two pieces to solve", 0, false,
                      true, "Hint1"},
    TToolButtonLayout{"SpeedHelp", 465, T, S, S, "", "Quick Help|Display mouse and keyboard controls", 0,
                      true, true, "HelpQuickItem"},
    TToolButtonLayout{"SpeedOpen", 505, T, S, S, "", "", 0, true, false},
    TToolButtonLayout{"SpeedSave", 539, T, S, S, "", "", 0, false, false},
    TToolButtonLayout{"SpeedButton4", 573, T, S, S, "Full", "", 0, true, false},
    TToolButtonLayout{"SpeedMusic", 607, T, S, S, "Music", "", ToggleGroup + 1, true, false},
};

// Tray bar buttons are 23 pixels high; the arrows are 23 square and the model tray button is 46
// wide.
constexpr int H = TrayButtonHeightPixels;

// The tray bar's arrows; the tray buttons are made from the hidden model BoxBtn.
constexpr std::array BoxBarButtons{
    TToolButtonLayout{"SpeedBoxLeft", 8, 4, H, H, "", "", 0, true, true},
    TToolButtonLayout{"BoxBtn", 38, 4, TrayButtonWidthPixels, H, "0", "", TrayButtonGroup, true, false},
    TToolButtonLayout{"SpeedBoxRight", 280, 4, H, H, "", "", 0, true, true},
    TToolButtonLayout{"SpeedBoxUp", 304, 4, H, H, "", "", 0, true, true},
    TToolButtonLayout{"SpeedBoxDown", 328, 4, H, H, "", "", 0, true, true},
};

// Takes any array of TToolButtonLayout rows. It only builds, sizes, captions and enables the
// buttons; items and handlers are wired later by ConnectBarButtons. Rows marked not visible still
// get a button, so lookups by name still find them.
void makeButtons(QWidget* bar, const auto& layouts)
{
    for (const TToolButtonLayout& layout : layouts) {
        QToolButton* button =
            MakeSpeedButton(bar, QString::fromLatin1(layout.name),
                            QRect(layout.left, layout.top, layout.width, layout.height), layout.groupIndex);
        button->setText(QString::fromUtf8(layout.caption));
        // Rows with an empty hint get no SetHint call at all.
        if (*layout.hint)
            SetHint(button, QString::fromUtf8(layout.hint));
        button->setEnabled(layout.enabled);
        if (!layout.visible)
            button->hide();
    }
}

// The arrows and the tray buttons' picture, as the toolkit draws them.
void setTrayBarGlyphs(QWidget* bar)
{
    // These names must already exist on the bar, so this runs only after makeButtons has built the
    // tray bar's buttons.
    const std::array<std::pair<const char*, Qt::ArrowType>, 4> arrows{{{"SpeedBoxLeft", Qt::LeftArrow},
                                                                       {"SpeedBoxRight", Qt::RightArrow},
                                                                       {"SpeedBoxUp", Qt::UpArrow},
                                                                       {"SpeedBoxDown", Qt::DownArrow}}};
    for (const auto& [name, arrow] : arrows)
        bar->findChild<QToolButton*>(QString::fromLatin1(name))->setArrowType(arrow);
    // createTrayButton copies the model's icon and button style, so every tray button shows the
    // empty-tray picture beside its number.
    auto* model = bar->findChild<QToolButton*>(QStringLiteral("BoxBtn"));
    model->setIcon(QPixmap(QStringLiteral(":/images/BoxEmptyImg.png")));
    model->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void setToolBarGlyphs(QWidget* bar)
{
    // Only the bar's own buttons are visited. Each one's picture is looked up by its object name,
    // e.g. SpeedHint reads ":/toolbar/SpeedHint.png". A button with no such file keeps only its
    // caption.
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        const QPixmap glyph(QStringLiteral(":/toolbar/%1.png").arg(button->objectName()));
        if (glyph.isNull())
            continue;
        button->setIcon(glyph);
        // The icon size is taken from the picture itself, so the glyph is drawn at its own size
        // rather than at the style's default icon size.
        button->setIconSize(glyph.size());
    }
}

// One row per control-panel button. bkGlyph and drawBkGnd are copied straight into the TMyButton
// fields, and tag is stored with SetControlTag.
struct TPanelButtonLayout {
    const char* name;
    QRect bounds;
    const char* caption;
    const char* hint;
    TMB_BkGlyph bkGlyph;
    bool drawBkGnd;
    int tag;
    bool visible;
};

// The opening screen's control panel as laid out.
const std::array CtrlPanelButtons{
    TPanelButtonLayout{"PlayBtn", QRect(12, 16, 104, 42), "Play", "", MB_Circle, true, 0, true},
    TPanelButtonLayout{"NewBtn", QRect(121, 16, 104, 42), "Create...", "", MB_Circle, true, 0, true},
    TPanelButtonLayout{"PrefBtn", QRect(230, 16, 104, 42), "Choose...", "", MB_Circle, true, 0, true},
    TPanelButtonLayout{"MoreBtn", QRect(311, 136, 24, 24), "^", "", MB_Circle, false, 0, true},
    TPanelButtonLayout{"MsgBtn", QRect(303, 102, 32, 32), "", "", MB_Square, false, 2, false},
    TPanelButtonLayout{"JigMsgBtn", QRect(12, 102, 32, 32), "", "", MB_Square, false, 3, false},
    TPanelButtonLayout{"TidyFolderBtn", QRect(4, 341, 22, 22), "", "Arrange folder icons", MB_Square, false,
                       1, true},
    TPanelButtonLayout{"TidyNodeBtn", QRect(320, 341, 22, 22), "", "Arrange jigsaw thumbnails", MB_Square,
                       false, 1, true},
};

// Every sizer sits at y 341, the same line as the tidy buttons, and starts hidden. The range is
// set before the value, so the start value is held within the sizer's own bounds: FolderSizer runs
// from 2 to 10 and starts at 6, NodeSizer from 0 to 10 and starts at 5.
QSlider* makeSizer(QWidget* parent, const char* name, int left, int minimum, int position, const char* hint)
{
    constexpr int SizerWidthPixels = 90;
    constexpr int SizerHeightPixels = 22;
    constexpr int SizerMaximum = 10;
    auto* sizer = new QSlider(Qt::Horizontal, parent);
    sizer->setObjectName(QString::fromLatin1(name));
    sizer->setGeometry(left, 341, SizerWidthPixels, SizerHeightPixels);
    sizer->setRange(minimum, SizerMaximum);
    sizer->setValue(position);
    SetHint(sizer, QString::fromUtf8(hint));
    sizer->hide();
    return sizer;
}

} // namespace

// PaintBox1 fills the client area, and the pictures and the lens are its hidden siblings. The lens
// is a 208-pixel square at the origin whose whole area is PaintBox3.
void TMainForm::CreateBoardControls(QWidget* client)
{
    PaintBox1 = new TPaintBox(client);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    SetControlAlign(PaintBox1, TAlign::alClient);
    QFont boardFont = PaintBox1->font();
    boardFont.setBold(true);
    boardFont.setPixelSize(BoardFontPixels);
    PaintBox1->setFont(boardFont);
    // Mouse tracking makes Qt deliver move events even with no button held, so the board sees the
    // cursor while it just hovers.
    PaintBox1->setMouseTracking(true);

    constexpr int AlarmSidePixels = 24;
    constexpr int SmallImageSidePixels = 16;
    // The alarm pictures are 24 pixels, matching the 24-pixel AlarmPanel in the status line; the
    // tray and check pictures are 16.
    AlarmImg = makeHiddenImage(client, "AlarmImg", AlarmSidePixels);
    AlarmRingImg = makeHiddenImage(client, "AlarmRingImg", AlarmSidePixels);
    BoxEmptyImg = makeHiddenImage(client, "BoxEmptyImg", SmallImageSidePixels);
    BoxFullImg = makeHiddenImage(client, "BoxFullImg", SmallImageSidePixels);
    CheckImg = makeHiddenImage(client, "CheckImg", SmallImageSidePixels);
    CrossImg = makeHiddenImage(client, "CrossImg", SmallImageSidePixels);

    LensPanel = new TMyPanel(client);
    LensPanel->setObjectName(QStringLiteral("LensPanel"));
    LensPanel->SetBevelOuter(TPanel::TBevel::bvNone);
    LensPanel->setGeometry(0, 0, LensSidePixels, LensSidePixels);
    LensPanel->hide();
    PaintBox3 = new TPaintBox(LensPanel);
    PaintBox3->setObjectName(QStringLiteral("PaintBox3"));
    SetControlAlign(PaintBox3, TAlign::alClient);
}

// The starting bounds come from the client's current size, e.g. with a client 600 high the line
// starts at y 570. Every part starts hidden. The progress bar has a fixed spot, while the two
// status panels dock to the right.
void TMainForm::CreateStatusLine(QWidget* client)
{
    StatusLine = makePanel(
        client, "StatusLine", TAlign::alBottom,
        QRect(0, client->height() - StatusLineHeightPixels, client->width(), StatusLineHeightPixels));
    StatusLine->SetBorderWidth(StatusLineBorderPixels);
    StatusLine->SetCaptionAlignment(Qt::AlignLeft);
    StatusLine->hide();

    ProgBar = new QProgressBar(StatusLine);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setGeometry(128, 4, 140, 20);
    // The bar runs from 0 to 100 and draws no text, so callers set a percentage and only the
    // filled length shows.
    ProgBar->setRange(0, 100);
    ProgBar->setTextVisible(false);
    ProgBar->hide();

    SolvedStatus =
        makePanel(StatusLine, "SolvedStatus", TAlign::alRight, QRect(0, 0, 140, StatusLineHeightPixels));
    SolvedStatus->SetBevelOuter(TPanel::TBevel::bvLowered);
    SetHint(SolvedStatus, QStringLiteral("|Number of pieces solved out of total"));
    SolvedStatus->hide();

    TimerStatus =
        makePanel(StatusLine, "TimerStatus", TAlign::alRight, QRect(0, 0, 102, StatusLineHeightPixels));
    TimerStatus->SetBevelOuter(TPanel::TBevel::bvLowered);
    SetHint(TimerStatus, QStringLiteral("|Time in hours and minutes since jigsaw started"));
    TimerStatus->hide();

    // The alarm area docks at the left inside the timer panel, and TimPaintBox fills it.
    AlarmPanel =
        makePanel(TimerStatus, "AlarmPanel", TAlign::alLeft, QRect(0, 0, 24, StatusLineHeightPixels));
    AlarmPanel->SetBevelOuter(TPanel::TBevel::bvNone);
    AlarmPanel->hide();
    TimPaintBox = new TPaintBox(AlarmPanel);
    TimPaintBox->setObjectName(QStringLiteral("TimPaintBox"));
    SetControlAlign(TimPaintBox, TAlign::alClient);
}

// The bar starts just above the status line: with a client 600 high its top is 600 − 30 − 30 =
// 540. Its buttons come from BoxBarButtons, and then the arrows get their glyphs.
void TMainForm::CreateBoxBar(QWidget* client)
{
    BoxBar = makePanel(client, "BoxBar", TAlign::alBottom,
                       QRect(0, client->height() - StatusLineHeightPixels - BoxBarHeightPixels,
                             client->width(), BoxBarHeightPixels));
    BoxBar->hide();
    makeButtons(BoxBar, BoxBarButtons);
    setTrayBarGlyphs(BoxBar);
    // The arrows scroll the tray buttons; a new bar size lays them out again.
    const auto scroll = [this](const char* name, bool forward) {
        connect(qobject_cast<QToolButton*>(Control(QString::fromLatin1(name))), &QToolButton::clicked, this,
                [forward] {
                    if (!JigsawObj)
                        return;
                    if (forward)
                        JigsawObj->ScrollTrayButtonsForward();
                    else
                        JigsawObj->ScrollTrayButtonsBack();
                });
    };
    scroll("SpeedBoxLeft", false);
    scroll("SpeedBoxUp", false);
    scroll("SpeedBoxRight", true);
    scroll("SpeedBoxDown", true);
    // The watcher belongs to BoxBar, so it lives as long as the bar does. Trays are laid out again
    // only once a jigsaw and its board exist.
    new TResizeWatcher(BoxBar, [] {
        if (JigsawObj && JigsawObj->Board())
            JigsawObj->LayoutTrayButtons(true);
    });
}

// The panel has a fixed 346 × 365 size at (8, 120). Its buttons come from CtrlPanelButtons, the
// two sizers sit on its bottom line, and PaintBox2 takes its lower 196 pixels.
void TMainForm::CreateCtrlPanel(QWidget* client)
{
    constexpr int PaintBox2HeightPixels = 196;
    CtrlPanel = new TMyPanel(client);
    CtrlPanel->setObjectName(QStringLiteral("CtrlPanel"));
    CtrlPanel->SetBevelOuter(TPanel::TBevel::bvNone);
    CtrlPanel->setGeometry(8, 120, 346, 365);
    for (const TPanelButtonLayout& layout : CtrlPanelButtons) {
        auto* button = new TMyButton(CtrlPanel);
        button->setObjectName(QString::fromLatin1(layout.name));
        button->setGeometry(layout.bounds);
        button->setText(QString::fromUtf8(layout.caption));
        if (*layout.hint)
            SetHint(button, QString::fromUtf8(layout.hint));
        button->BkGlyph = layout.bkGlyph;
        button->DrawBkGnd = layout.drawBkGnd;
        SetControlTag(button, layout.tag);
        button->setVisible(layout.visible);
    }
    // The button is looked up by name, so this must come after the loop that creates it from the
    // table.
    findChild<TMyButton*>(QStringLiteral("PrefBtn"))
        ->setProperty(PopupMenuProperty, QStringLiteral("PopupPref"));
    // The returned sliders are not kept here; CtrlPanel owns them as their parent.
    makeSizer(CtrlPanel, "FolderSizer", 26, 2, 6, "Zoom folder icons");
    makeSizer(CtrlPanel, "NodeSizer", 230, 0, 5, "Zoom jigsaw thumbnails");
    PaintBox2 = new TPaintBox(CtrlPanel);
    PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
    // Placed at y 365 − 196 = 169 before being docked to the bottom, so it starts with the right
    // height.
    PaintBox2->setGeometry(0, CtrlPanel->height() - PaintBox2HeightPixels, CtrlPanel->width(),
                           PaintBox2HeightPixels);
    SetControlAlign(PaintBox2, TAlign::alBottom);
}

// The bar is 41 high, which fits the 34-pixel buttons at top 4, ending at 38. The two 14-pixel
// ghost buttons share the column at x 153, at y 4 and y 24.
void TMainForm::CreateSpeedBar(QWidget* client)
{
    SpeedBar =
        makePanel(client, "SpeedBar", TAlign::alTop, QRect(0, 0, client->width(), SpeedBarHeightPixels));
    SpeedBar->hide();
    makeButtons(SpeedBar, SpeedBarButtons);
    setToolBarGlyphs(SpeedBar);
}

// Needs the tool bar's buttons and the menu items to exist already, so it runs after
// CreateSpeedBar. A row's handler takes precedence over its item. The item is stored on the button
// under CommandItemProperty so that the pair can be found from the button.
void TMainForm::ConnectBarButtons()
{
    for (const TToolButtonLayout& layout : SpeedBarButtons) {
        auto* button = qobject_cast<QToolButton*>(Control(QString::fromLatin1(layout.name)));
        if (layout.handler) {
            connect(button, &QToolButton::clicked, this,
                    [this, button, handler = layout.handler] { handler(*this, *button); });
        } else if (layout.item) {
            // The button runs its item's command as choosing the item would:
            // a check item changes its mark first.
            QAction* item = Action(QString::fromLatin1(layout.item));
            button->setProperty(CommandItemProperty, QVariant::fromValue<QObject*>(item));
            connect(button, &QToolButton::clicked, this, [item] {
                // While the item is locked, a click does nothing, so the button cannot run a
                // command that the menu item refuses.
                if (!CommandLockReason(item).isEmpty())
                    return;
                if (item->isCheckable())
                    item->setChecked(!item->isChecked());
                // Emitting triggered directly passes the new mark to the item's handlers. For
                // example, a checked Sound item is first unchecked and then signals false.
                emit item->triggered(item->isChecked());
            });
        }
    }
}

// Buttons that run an item take that item's lock reason and its waits-for flag. Other buttons are
// settled only if CommandCountOf reports zero for them: a hidden one is marked with
// NotOnPlatformProperty, while a shown one is locked with the message below and set to wait.
void TMainForm::SettleBarCommands()
{
    constexpr char commandLater[] = "Not available yet: this command is still to come.";
    for (const TToolButtonLayout& layout : SpeedBarButtons) {
        QWidget* button = Control(QString::fromLatin1(layout.name));
        if (layout.item) {
            // A button shares the lock of the item whose command it runs.
            const QObject* item = Action(QString::fromLatin1(layout.item));
            const QString reason = CommandLockReason(item);
            if (!reason.isEmpty())
                LockCommand(button, reason, item->property(WaitsForCommandProperty).toBool());
        } else if (CommandCountOf(button) == 0) {
            // A hidden button without a command has no use here and stays
            // hidden; a shown one waits for its command.
            if (!layout.visible)
                button->setProperty(NotOnPlatformProperty, true);
            else
                LockCommand(button, QString::fromLatin1(commandLater), true);
        }
    }
}

// ---------------------------------------------------------------------------
// The tray bar's buttons and the geometry the tray list lays them out with

QRect TMainForm::controlBounds(const QString& name) const
{
    // An unknown name yields an empty QRect rather than a null dereference.
    const QWidget* control = Control(name);
    return control ? control->geometry() : QRect();
}

void TMainForm::setControlBounds(const QString& name, const QRect& bounds)
{
    // An unknown name is ignored.
    if (QWidget* control = Control(name))
        control->setGeometry(bounds);
}

QRect TMainForm::controlRectOnBoard(const QString& name) const
{
    const QWidget* control = Control(name);
    if (!control || !PaintBox1)
        return {};
    // Both corners are mapped into form coordinates and subtracted, giving the control's place
    // relative to the board. A control at (300, 560) with PaintBox1 at (0, 41) gives (300, 519);
    // the size is kept as it is.
    return QRect(control->mapTo(this, QPoint(0, 0)) - PaintBox1->mapTo(this, QPoint(0, 0)), control->size());
}

// Copies a hidden picture label onto a button, e.g. the tray-full picture onto a tray button.
// Nothing happens if either name is missing or names the wrong kind of widget.
void TMainForm::setGlyph(const QString& name, const QString& imageName)
{
    auto* button = qobject_cast<QToolButton*>(Control(name));
    const auto* image = qobject_cast<const QLabel*>(Control(imageName));
    if (button && image)
        button->setIcon(image->pixmap());
}

// A copy of the model button "BoxBtn": its bounds, font, glyph and layout,
// captioned with the tray number; a click opens or closes the tray, a right
// press pops up the tray menu.
void TMainForm::createTrayButton(int trayNo)
{
    // Every new button starts at the model's bounds. Its group is TrayButtonGroup plus the tray
    // number, so tray 3 is in group 103.
    auto* model = qobject_cast<QToolButton*>(Control(QStringLiteral("BoxBtn")));
    if (!model || !BoxBar)
        return;
    QToolButton* button =
        MakeSpeedButton(BoxBar, TrayButtonName(trayNo), model->geometry(), TrayButtonGroup + trayNo);
    button->setFont(model->font());
    button->setIcon(model->icon());
    button->setToolButtonStyle(model->toolButtonStyle());
    button->setAutoRaise(model->autoRaise());
    button->setText(QString::number(trayNo));
    button->setChecked(true);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tray is looked up by number at each click, so no tray pointer is held that could outlive
    // the tray. The board's own box is excluded.
    connect(button, &QToolButton::clicked, this, [trayNo] {
        if (!JigsawObj)
            return;
        TBox* tray = JigsawObj->TrayByNumber(trayNo);
        if (tray && !tray->IsBoard())
            tray->ToggleOpen();
    });
    // The point Qt passes is in the button's own coordinates, and it is handed on to the tray as
    // is.
    connect(button, &QWidget::customContextMenuRequested, this, [trayNo](const QPoint& at) {
        if (!JigsawObj)
            return;
        TBox* tray = JigsawObj->TrayByNumber(trayNo);
        if (tray && !tray->IsBoard())
            tray->ButtonMouseDown(mbRight, at.x(), at.y());
    });
    button->show();
}

// Removing the name from components and clearing the object name mean that neither Control nor a
// search by name finds the dying button. A tray with the same number can therefore get a new
// button at once.
void TMainForm::freeTrayButton(int trayNo)
{
    // Deleted later: the button may be the one whose signal is being handled.
    const QString name = TrayButtonName(trayNo);
    if (QWidget* button = Control(name)) {
        components.remove(name);
        button->hide();
        button->setObjectName(QString());
        button->deleteLater();
    }
}

// Every menu except the piece menu pops up without blocking, and the call returns at once. The
// piece menu runs modally, so the board's handling continues only after it closes.
void TMainForm::popupMenu(const QString& name, const QPoint& boardPoint)
{
    QMenu* menu = Menu(name);
    if (!menu || !PaintBox1)
        return;
    if (name != QLatin1String("PopupPiece")) {
        menu->popup(PaintBox1->mapToGlobal(boardPoint));
        return;
    }
    // The piece stays lifted while its menu is open, and the board puts it
    // down when the menu returns; the chosen command runs after that, on
    // the piece back in its place. Only the items are kept quiet: the menu's
    // own opening signal still prepares its items for the piece.
    QAction* chosen = nullptr;
    {
        // The blockers are released at the end of this block, so the items' signals are live again
        // before the deferred trigger below.
        std::vector<std::unique_ptr<QSignalBlocker>> quietItems;
        for (QAction* item : menu->actions())
            quietItems.push_back(std::make_unique<QSignalBlocker>(item));
        chosen = menu->exec(PaintBox1->mapToGlobal(boardPoint));
        if (chosen && chosen->isCheckable())
            chosen->setChecked(!chosen->isChecked());
    }
    if (chosen)
        QTimer::singleShot(0, chosen, &QAction::trigger);
}
