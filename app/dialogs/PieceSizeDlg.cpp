// "Set Piece Size and Shape": rescaling and reshaping the jigsaw in play,
// with a sample piece drawn at the size and shape chosen.
#include "app/dialogs/PieceSizeDlg.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "app/widgets/StyleGlyphs.h"
#include "core/OptionsStore.h"
#include "core/Skin.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include "ui_PieceSizeDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

// The one piece-size dialog in use, or null; the destructor clears it only when it points at the
// dialog being destroyed.
TPieceSizeDlg* PieceSizeDlg = nullptr;

namespace {

constexpr int pieceSizeHelpContext = 247;
// Each step of the fun bar stands for this many percent, so a bar value of 3 is shown as "30%".
constexpr int funPercentPerStep = 10;
// The size bar's position that last gave pieces the board accepts.
int LastScalePos = 20;

// Label text for a percent, for example 150 gives "150%".
QString percentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

// A toolkit colour ($BBGGRR) as a QColor.
QColor toolkitColour(uint32_t colour)
{
    // The low byte is red, the next green, the third blue: 0x336699 gives red 0x99, green 0x66,
    // blue 0x33.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Asks the main window to redraw its board after a rescale; does nothing while there is no main
// window.
void repaintBoard()
{
    if (MainForm)
        MainForm->invalidateRect(QStringLiteral("PaintBox1"), QRect());
}

// A function-local static, made on first use and shared by every dialog; it starts empty.
TPieceSizeDlg::TRescaler& rescaler()
{
    static TPieceSizeDlg::TRescaler instance;
    return instance;
}

// An installed rescaler takes the call; while it is empty the jigsaw rescales itself from the open
// jigsaw's path, which needs both JigsawObj and MainForm, as ApplyBtnClick checks.
TJigResult rescale(int32_t scale)
{
    if (rescaler())
        return rescaler()(scale);
    return JigsawObj->Rescale(scale, MainForm->OpenJigsawPath);
}

} // namespace

// The form's widgets are built and wired here; the jigsaw's values are loaded later, in FormShow.
TPieceSizeDlg::TPieceSizeDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TPieceSizeDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("PieceSizeDlg"));
    FormCreate();
}

TPieceSizeDlg::~TPieceSizeDlg()
{
    if (PieceSizeDlg == this)
        PieceSizeDlg = nullptr;
}

void TPieceSizeDlg::FormCreate()
{
    SetHelpContext(this, pieceSizeHelpContext);
    ApplyDialogFont(this);
    InstallSkinBackground(this);
    InstallSpeedOver(this);
    for (int32_t style = styleClassic; style <= styleMixture; ++style) {
        // StyleControls starts at the first style (index style - 1), while the two arrays are
        // indexed by the style itself, so their slot 0 stays null.
        const TStyleControl& c = StyleControls[size_t(style - 1)];
        StyleButtons[size_t(style)] = findChild<QToolButton*>(QString::fromLatin1(c.button));
        StyleLeds[size_t(style)] = findChild<QRadioButton*>(QString::fromLatin1(c.led));
        SetHint(StyleButtons[size_t(style)], QString::fromUtf8(c.hint));
        SetStyleGlyph(StyleButtons[size_t(style)]);
        // A style button only checks its led; the led's toggled signal then sets the style, so
        // both routes end in StyleLedClick.
        connect(StyleButtons[size_t(style)], &QToolButton::clicked, this,
                [this, style] { BtnPieceClick(style); });
        // Only the led being turned on acts; the one turned off by exclusivity is ignored.
        connect(StyleLeds[size_t(style)], &QRadioButton::toggled, this, [this, style](bool on) {
            if (on)
                StyleLedClick(style);
        });
    }
    // The tag holds percent per bar step and ChosenScale multiplies by it; with the step of 5 the
    // range is 2 to 60 steps, that is 10% to 300%.
    SetControlTag(ui->ScrollScale, ScaleStepPercent);
    ui->ScrollScale->setRange(MinScalePercent / ScaleStepPercent, MaxScalePercent / ScaleStepPercent);
    // OK, Cancel and Apply stacked under Help and Apply, all of OK's height.
    for (QWidget* button : {static_cast<QWidget*>(ui->OKBtn), static_cast<QWidget*>(ui->CancelBtn),
                            static_cast<QWidget*>(ui->ApplyBtn), static_cast<QWidget*>(ui->HelpBtn)})
        LimitButtonHeight(button);
    ui->ApplyBtn->setFixedHeight(ui->OKBtn->sizeHint().height());
    ui->HelpBtn->setFixedHeight(ui->OKBtn->sizeHint().height());
    ui->HelpBtn->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    SetHint(ui->OKBtn, QStringLiteral("|Press OK to apply the new size"));
    SetHint(ui->ApplyBtn, QStringLiteral("Apply changes"));
    SetHint(ui->HelpBtn, QStringLiteral("Help on this screen"));

    // All three bars share one handler, so moving oddness or fun also rechecks the size, updates
    // the labels and redraws the sample.
    for (QScrollBar* bar : {ui->ScrollScale, ui->ScrollOdd, ui->ScrollFun})
        connect(bar, &QScrollBar::valueChanged, this, &TPieceSizeDlg::ScrollScaleChange);
    ui->PaintBox1->OnPaint = [this](TPaintBox*, QPainter& canvas) { PaintBox1Paint(canvas); };
    connect(ui->ApplyBtn, &QPushButton::clicked, this, &TPieceSizeDlg::ApplyBtnClick);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TPieceSizeDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TPieceSizeDlg::CancelBtnClick);
    connect(ui->HelpBtn, &QToolButton::clicked, this, [] { ShowHelpTopic(pieceSizeHelpContext); });
}

int32_t TPieceSizeDlg::GetStyle()
{
    // The stored field is clamped too, so a Style assigned directly out of range is pulled back
    // into range on the next read.
    Style = std::clamp(Style, styleClassic, styleMixture);
    return Style;
}

void TPieceSizeDlg::SetStyle(int32_t value)
{
    Style = std::clamp(value, styleClassic, styleMixture);
}

int32_t TPieceSizeDlg::ChosenScale() const
{
    // Bar position times percent per step, for example position 20 with step 5 gives 100; a tag
    // below 1 counts as 1.
    return ui->ScrollScale->value() * std::max(ControlTag(ui->ScrollScale), 1);
}

void TPieceSizeDlg::FormShow()
{
    ApplyDialogFont(this);
    ui->HelpBtn->setText(QString());
    // The developer mode sizes pieces a percent at a time.
    const bool developer = OptionsStore.DeveloperModeOn();
    // With a step of 1 the range becomes 10 to 300 and the position equals the percent; otherwise
    // it is 2 to 60.
    const int step = developer ? 1 : ScaleStepPercent;
    SetControlTag(ui->ScrollScale, step);
    if (JigsawObj)
        JigsawObj->FileDialogValues.ScaleStepPercent = step;
    const TJigHeader& h = JigHeader;
    {
        // Blocked so that setting range and value does not run ScrollScaleChange; a header scale
        // of 100 with step 5 puts the bar at 20.
        const QSignalBlocker blocker(ui->ScrollScale);
        ui->ScrollScale->setRange(MinScalePercent / step, MaxScalePercent / step);
        ui->ScrollScale->setValue(h.Scale / step);
    }
    // The position shown is the one to spring back to.
    LastScalePos = ui->ScrollScale->value();
    // These two changes are not blocked and can run ScrollScaleChange, which sets Changed; Changed
    // is cleared at the end for that reason.
    ui->ScrollOdd->setValue(h.Irregularity);
    ui->ScrollFun->setValue(h.FunAmount);
    ShowLabels();
    const int32_t style = int32_t(h.Style);
    for (int32_t i = styleClassic; i <= styleMixture; ++i) {
        QRadioButton* led = StyleLeds[size_t(i)];
        const QSignalBlocker blocker(led);
        // An older jigsaw's style has no button: none is checked then.
        led->setAutoExclusive(false);
        led->setChecked(i == style);
        led->setAutoExclusive(true);
    }
    // The header's style is taken as it is; GetStyle clamps it when it is read.
    Style = style;
    Changed = false;
}

void TPieceSizeDlg::ShowLabels()
{
    ui->LabelScale->setText(percentText(ChosenScale()));
    ui->LabelOdd->setText(QString::number(ui->ScrollOdd->value()));
    ui->LabelCust->setText(percentText(ui->ScrollFun->value() * funPercentPerStep));
}

void TPieceSizeDlg::ScrollScaleChange()
{
    // Pieces of a size the board cannot cut cannot be chosen: the bar springs back.
    if (JigsawObj &&
        !JigsawObj->PreviewPieceSize(nullptr, ChosenScale(), ui->ScrollOdd->value(), GetStyle())) {
        const QSignalBlocker blocker(ui->ScrollScale);
        // Blocked so putting the bar back does not re-enter this handler.
        ui->ScrollScale->setValue(LastScalePos);
    }
    // Either the new position or the restored one, which is now the one to spring back to.
    LastScalePos = ui->ScrollScale->value();
    ShowLabels();
    ui->PaintBox1->update();
    Changed = true;
}

void TPieceSizeDlg::PaintBox1Paint(QPainter& canvas)
{
    const QSize size = ui->PaintBox1->size();
    if (size.isEmpty())
        return;
    // The sample is filled with the board's own fill, which needs a raster.
    // Opaque, in the format of the window it is copied to: no conversion on the way.
    QImage sample(size, QImage::Format_RGB32);
    // The skin's colour when a skin is loaded, otherwise the dialog palette's window colour.
    sample.fill(Skin ? toolkitColour(Skin->GetColor()) : palette().color(QPalette::Window));
    if (JigsawObj) {
        QPainter samplePainter(&sample);
        // The same call as the size check, now drawing the sample piece onto the image.
        JigsawObj->PreviewPieceSize(&samplePainter, ChosenScale(), ui->ScrollOdd->value(), GetStyle());
    }
    canvas.drawImage(0, 0, sample);
}

void TPieceSizeDlg::BtnPieceClick(int32_t style)
{
    // A style outside the range is ignored; checking the led fires its toggled signal, which sets
    // the style.
    if (style >= styleClassic && style <= styleMixture)
        StyleLeds[size_t(style)]->setChecked(true);
}

void TPieceSizeDlg::StyleLedClick(int32_t style)
{
    SetStyle(style);
    Changed = true;
    ui->PaintBox1->update();
}

void TPieceSizeDlg::ApplyBtnClick()
{
    if (JigsawObj && MainForm) {
        // The shape options are stored first, then the jigsaw is rescaled to the chosen percent.
        JigsawObj->SetShapeOptions(ui->ScrollOdd->value(), GetStyle(), ui->ScrollFun->value());
        const TJigResult result = rescale(ChosenScale());
        // The board is redrawn after every rescale, whether it worked or not.
        repaintBoard();
        if (!result) {
            // The game is whole again at the size it had before the box opens.
            MessageDlg(result.message(), QMessageBox::Critical, QMessageBox::Ok);
            // Only the out-of-memory message brings the jigsaw back to unscaledPercent; any other
            // failure is shown and left as it is.
            if (result.message() == TJigsaw::PieceSizeMemoryMessage) {
                const TJigResult back = rescale(unscaledPercent);
                repaintBoard();
                if (!back)
                    MessageDlg(back.message(), QMessageBox::Critical, QMessageBox::Ok);
            }
        }
    }
    // Cleared even when the rescale failed or there was no jigsaw, so OK does not apply the same
    // values again.
    Changed = false;
}

void TPieceSizeDlg::SetRescaler(TRescaler rescaler_)
{
    // Setting an empty function makes rescale fall back to the jigsaw's own Rescale.
    rescaler() = std::move(rescaler_);
}

void TPieceSizeDlg::OKBtnClick()
{
    // OK applies only values changed since the last apply, then closes with Accepted.
    if (Changed)
        ApplyBtnClick();
    done(Accepted);
}

void TPieceSizeDlg::CancelBtnClick()
{
    // AbortResult is the one code done turns into Rejected.
    done(AbortResult);
}

void TPieceSizeDlg::done(int result)
{
    // Only the Cancel button cancels; the close box keeps what was applied.
    QDialog::done(result == AbortResult ? Rejected : Accepted);
}

void TPieceSizeDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelBtnClick();
        return;
    }
    // Every other key, Escape with modifiers included, is left to QDialog.
    QDialog::keyPressEvent(event);
}

void TPieceSizeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Values are reloaded only when ShowSetsUp answers true for this show event.
    if (ShowSetsUp(*this, *event))
        FormShow();
}
