// "Make a Jigsaw": the piece count, oddness, fun share and style of the
// preview, which is cut again at once on every change.
#include "app/dialogs/GenerateDlg.h"

#include "app/dialogs/NewDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/StyleGlyphs.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include "ui_GenerateDlg.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

// Not set by the constructor; the destructor clears it only while it still points at this
// instance.
TGenerateDlg* GenerateDlg = nullptr;

namespace {

constexpr int helpContextGenerate = 2000;
constexpr int helpContextGenerateSave = 2054;
// Cell sizes of the piece-count table, largest first.
constexpr int32_t largestCellPx = 512;
constexpr int32_t smallestCellPx = 8;
// A count larger than this is stored as this cap in the table.
constexpr int32_t maxTableCount = 65535;
// The bound of the random seed of a new cut.
constexpr int32_t seedRange = 0x7FFFFFFF;
constexpr int32_t funPercentPerStep = 10;

// The object name by which the main window's board control is looked up for its size and for
// repainting.
const QString boardControl = QStringLiteral("PaintBox1");

QString funText(int position)
{
    // Each scroll position is ten percent; for example, position 3 shows "30%".
    return QString::number(position * funPercentPerStep) + QLatin1Char('%');
}

// The generator seeded from the clock, as a new cut's seed.
uint32_t seedFromClock()
{
    // The global generator is also reseeded from the low 32 bits of the millisecond clock, so the
    // returned seed is that same value.
    RandSeed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    return RandSeed;
}

} // namespace

namespace {

// Runs an action for Return or Enter in a control and keeps the key from the
// dialog's default button.
class TReturnKeyAction : public QObject {
public:
    TReturnKeyAction(QObject* parent, std::function<void()> action)
        : QObject(parent), action(std::move(action))
    {
    }

protected:
    // ShortcutOverride is accepted but not consumed, which keeps Return away from shortcuts and
    // the default button while still letting it arrive as a KeyPress. The KeyPress then runs the
    // action and is consumed, so the line edit never sees it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (event->type() == QEvent::KeyPress)
            action();
        event->accept();
        return event->type() == QEvent::KeyPress;
    }

private:
    std::function<void()> action;
};

} // namespace

TGenerateDlg::TGenerateDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TGenerateDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("GenerateDlg"));
    // A tool window of the main window stays above the board without leaving
    // it: it never needs its flags changed (which would hide and show it again).
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    FormCreate();
}

TGenerateDlg::~TGenerateDlg()
{
    if (GenerateDlg == this)
        GenerateDlg = nullptr;
}

void TGenerateDlg::FormCreate()
{
    QFont statsFont(QStringLiteral("Arial Narrow"));
    statsFont.setPointSizeF(font().pointSizeF());
    ui->GenStats->setFont(statsFont);
    InstallSpeedOver(this);
    ui->HelpBtn->setText(QString());
    ui->HelpBtn->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    SetHelpContext(this, helpContextGenerate);
    SetHelpContext(ui->OKBtn, helpContextGenerateSave);

    bool isNumber = false;
    // A box that does not hold a number starts at minPieces, and any count below 4 is raised to 4.
    PieceCount = std::max(minPieces, ui->SpinEditPieces->text().trimmed().toInt(&isNumber));
    if (!isNumber)
        PieceCount = minPieces;
    ui->SpinEditPieces->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,5}")), ui->SpinEditPieces));
    ui->SpinEditPieces->setText(QString::number(PieceCount));

    for (int32_t style = styleClassic; style <= styleMixture; ++style) {
        // StyleButtons and StyleLeds are indexed by style 1..6 with index 0 unused, while
        // StyleControls is indexed from 0, hence style - 1.
        const TStyleControl& c = StyleControls[size_t(style - 1)];
        StyleButtons[style] = findChild<QToolButton*>(QString::fromLatin1(c.button));
        StyleLeds[style] = findChild<QRadioButton*>(QString::fromLatin1(c.led));
        SetHint(StyleButtons[style], QString::fromUtf8(c.hint));
        SetStyleGlyph(StyleButtons[style]);
        // An auto-exclusive radio cannot be unchecked directly, so the exclusivity is lifted while
        // it is cleared.
        StyleLeds[style]->setAutoExclusive(false);
        StyleLeds[style]->setChecked(false);
        StyleLeds[style]->setAutoExclusive(true);
        connect(StyleButtons[style], &QToolButton::clicked, this, [this, style] { BtnPieceClick(style); });
        connect(StyleLeds[style], &QRadioButton::toggled, this, [this, style](bool on) {
            if (on)
                StyleLedClick(style);
        });
    }
    SetHint(ui->SpinEditPieces,
            QStringLiteral("|Enter the number of pieces here and click the red check button"));
    SetHint(ui->SpeedButton1, QStringLiteral("Make a new random cut"));
    SetHint(ui->NumScrollBar, QStringLiteral("|Set the number of pieces"));
    SetHint(ui->OddScrollBar, QStringLiteral("|Set the amount of shape irregularity"));
    SetHint(ui->CustScrollBar, QStringLiteral("|Set the percentage of fun pieces"));
    SetHint(ui->OKBtn, QStringLiteral("Save jigsaw|Save this new jigsaw"));

    GeneratePopup = new QMenu(this);
    GeneratePopup->setObjectName(QStringLiteral("GeneratePopup"));
    CropItem = GeneratePopup->addAction(QStringLiteral("Crop image"));
    CropItem->setObjectName(QStringLiteral("CropItem"));
    CropItem->setCheckable(true);
    RotateItem = GeneratePopup->addAction(QStringLiteral("Rotate image"));
    RotateItem->setObjectName(QStringLiteral("RotateItem"));
    GeneratePopup->addSeparator();
    // The three size items sit in an exclusive action group, so exactly one of them stays checked.
    auto* sizeGroup = new QActionGroup(GeneratePopup);
    const auto addSizeItem = [&](const char* name, const char* caption) {
        QAction* item = GeneratePopup->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        sizeGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { SizeItemClick(item); });
        return item;
    };
    OriginalItem = addSizeItem("OriginalItem", "Original size");
    ScaleItem = addSizeItem("ScaleItem", "Fit to window");
    StretchItem = addSizeItem("StretchItem", "Stretch to window");
    OriginalItem->setChecked(true);
    connect(CropItem, &QAction::triggered, this, [this] { CropItemClick(); });
    connect(RotateItem, &QAction::triggered, this, [this] { RotateItemClick(); });

    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpinEditPiecesChange(); });
    // Return in the box makes the cut with the typed count, as the check
    // button does; it does not press OK.
    ui->SpinEditPieces->installEventFilter(
        new TReturnKeyAction(ui->SpinEditPieces, [this] { SpinEditPiecesChange(); }));
    connect(ui->NumScrollBar, &QScrollBar::valueChanged, this, [this] { NumScrollBarChange(); });
    connect(ui->OddScrollBar, &QScrollBar::valueChanged, this, [this] { OddScrollBarChange(); });
    connect(ui->CustScrollBar, &QScrollBar::valueChanged, this, [this] { CustScrollBarChange(); });
    connect(ui->OptionsBtn, &QToolButton::clicked, this, [this] { OptionsBtnClick(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(ui->JigListBtn, &QPushButton::clicked, this, [this] { JigListBtnClick(); });
}

// ---------------------------------------------------------------------------
// The table of piece counts

void TGenerateDlg::BuildPieceCounts(uint16_t w, uint16_t h)
{
    const auto countFor = [w, h](int32_t n) {
        // The sides are divided with rounding and the product is taken in 64 bits before the 65535
        // cap. For example, 800x600 with n=300 gives (950/300)*(750/300) = 3*2 = 6, while n=512
        // gives 2*1 = 2, which is below minPieces and skipped.
        const int64_t count = int64_t((w + n / 2) / n) * ((h + n / 2) / n);
        return int32_t(std::min<int64_t>(count, maxTableCount));
    };
    // Counted first, then filled.
    size_t entries = 0;
    int32_t last = 0;
    for (int32_t n = largestCellPx; n >= smallestCellPx; --n) {
        const int32_t count = countFor(n);
        // Only a count that differs from the previous one kept is added, so a run of cell sizes
        // giving the same count yields one entry.
        if (count >= minPieces && count != last) {
            ++entries;
            last = count;
        }
    }
    // The first pass only sized the table; this pass fills it with the same rule.
    PieceCounts.assign(entries, 0);
    size_t i = 0;
    last = 0;
    for (int32_t n = largestCellPx; n >= smallestCellPx; --n) {
        const int32_t count = countFor(n);
        if (count >= minPieces && count != last)
            PieceCounts[i++] = last = count;
    }
    // The scroll bar's positions map one-to-one onto entries, with a maximum of 0 when the table
    // is empty.
    ui->NumScrollBar->setMaximum(std::max<int>(0, int(PieceCounts.size()) - 1));
    // No cut of this picture has fewer pieces than the first entry: the box
    // shows that count rather than one the preview cannot have.
    if (!PieceCounts.empty() && PieceCount < PieceCounts.front()) {
        PieceCount = PieceCounts.front();
        ShowPieceCount();
    }
}

// ---------------------------------------------------------------------------
// Regenerating

QSize TGenerateDlg::PreviewSize(QSize picture, QSize board, bool original, bool stretch, bool crop,
                                const QRect& cropBox)
{
    if (picture.isEmpty())
        return {};
    QSize size = picture;
    // The Original size item keeps the picture's own size; the other two fit it to a non-empty
    // board, with stretch chosen by the Stretch item.
    if (!original && !board.isEmpty()) {
        const TPoint fitted =
            FitSize(picture.width(), picture.height(), board.width(), board.height(), stretch);
        size = QSize(fitted.X, fitted.Y);
    }
    if (crop && !cropBox.isEmpty())
        size = size.boundedTo(cropBox.size());
    // A picture beyond what a jigsaw may hold is cut (and saved) at the largest size that fits.
    return JigFitPictureSize(size);
}

void TGenerateDlg::GenerateClick()
{
    // The global generator is reseeded from Seed on every recut, so the same settings always give
    // the same cut.
    RandSeed = Seed;
    // The count is lowered to the largest entry the picture allows, and the box shows the lowered
    // count.
    if (!PieceCounts.empty() && PieceCount > PieceCounts.back()) {
        PieceCount = PieceCounts.back();
        ShowPieceCount();
    }
    if (MainForm && MainForm->DeveloperMode)
        QGuiApplication::clipboard()->setText(
            QStringLiteral("%1 %2 $%3 ").arg(PieceCount).arg(ui->OddScrollBar->value()).arg(RandSeed, 0, 16));
    if (!JigsawObj)
        return;
    JigsawObj->Clear();
    JigsawObj->NewHeader(PieceCount, ui->OddScrollBar->value(), ui->CustScrollBar->value(), GetStyle());
    // Saving and listing become possible only once a header exists for a cut.
    ui->OKBtn->setEnabled(true);
    ui->JigListBtn->setEnabled(true);
    RecutPreview();
    mainWindow().invalidateRect(boardControl, QRect());
}

void TGenerateDlg::RecutPreview()
{
    TJigsaw& jigsaw = *JigsawObj;
    const TJigsaw::TFileDialogValues& choices = jigsaw.FileDialogValues;
    const QSize size =
        PreviewSize(jigsaw.Picture.size(), mainWindow().controlSize(boardControl), choices.OriginalItem,
                    choices.StretchItem, choices.CropItem, choices.CropBox.toQRect());
    // With no picture there is nothing to cut; the statistics label shows the bare word "Pieces".
    if (size.isEmpty()) {
        ui->GenStats->setText(QStringLiteral("Pieces"));
        return;
    }
    TJigHeader& header = JigHeader;
    // The header's piece count becomes the grid GridForCount picks for the requested count, with
    // at least 1 requested, on the preview's size.
    header.PieceCount = TJigsaw::GridForCount(header, std::max<int32_t>(header.RequestedPieces, 1),
                                              size.width(), size.height());
    // The table is rebuilt for the preview size, so it follows the size, crop and rotation
    // choices.
    BuildPieceCounts(uint16_t(size.width()), uint16_t(size.height()));
    // The cut shows its size in GenStats.
    const uint32_t seed = RandSeed;
    // The cut uses the header's seed, and the global generator's state is put back afterwards, so
    // cutting does not disturb it.
    RandSeed = header.Seed;
    jigsaw.Cut();
    RandSeed = seed;
    // The painting draws this cut; it cuts again only when its size differs.
    jigsaw.Recut = false;
}

void TGenerateDlg::ShowPieceCount()
{
    ui->SpinEditPieces->setText(QString::number(PieceCount));
}

// ---------------------------------------------------------------------------
// Change handlers

void TGenerateDlg::NumScrollBarChange()
{
    const int position = ui->NumScrollBar->value();
    // SpinEditPiecesChange sets CountIndex before it moves the scroll bar, so the change signal
    // arrives here equal and no second cut is made.
    if (position == CountIndex)
        return;
    if (!PieceCounts.empty() && CountIndex >= 0 && size_t(CountIndex) < PieceCounts.size()) {
        CountIndex = position;
        PieceCount = PieceCounts[size_t(CountIndex)];
        ShowPieceCount();
        GenerateClick();
    } else {
        // The table has just been rebuilt shorter.
        CountIndex = 0;
    }
}

void TGenerateDlg::SpinEditPiecesChange()
{
    bool isNumber = false;
    const int typed = ui->SpinEditPieces->text().trimmed().toInt(&isNumber);
    PieceCount = isNumber ? std::max(minPieces, typed) : minPieces;
    ShowPieceCount();
    // The nearest entry; a tie keeps the lower one. An empty table has none.
    const int last = std::min<int>(ui->NumScrollBar->maximum(), int(PieceCounts.size()) - 1);
    int64_t nearest = -1;
    for (int i = 0; i <= last; ++i) {
        const int64_t difference = std::abs(int64_t(PieceCounts[size_t(i)]) - PieceCount);
        if (nearest < 0 || difference < nearest) {
            nearest = difference;
            CountIndex = i;
            ui->NumScrollBar->setValue(i);
        }
    }
    // Every typed count gets a new random seed before the cut.
    Seed = uint32_t(LcgRandom(seedRange));
    GenerateClick();
}

void TGenerateDlg::OddScrollBarChange()
{
    const int position = ui->OddScrollBar->value();
    // Setting the same value again changes nothing and makes no new cut.
    if (position == LastOddness)
        return;
    LastOddness = position;
    ui->OddLabel->setText(QString::number(position));
    GenerateClick();
}

void TGenerateDlg::CustScrollBarChange()
{
    const int position = ui->CustScrollBar->value();
    // As with oddness, an unchanged value makes no new cut.
    if (position == LastFunAmount)
        return;
    LastFunAmount = position;
    ui->Custlabel->setText(funText(position));
    GenerateClick();
}

void TGenerateDlg::BtnPieceClick(int32_t style)
{
    if (style >= styleClassic && style <= styleMixture)
        StyleLeds[size_t(style)]->setChecked(true);
}

void TGenerateDlg::StyleLedClick(int32_t style)
{
    SetStyle(style);
    // A style change also draws a new random seed.
    Seed = uint32_t(LcgRandom(seedRange));
    GenerateClick();
}

int32_t TGenerateDlg::GetStyle()
{
    // An out-of-range Style is stored clamped, so later reads agree with what the header was
    // given.
    Style = std::clamp(Style, styleClassic, styleMixture);
    return Style;
}

void TGenerateDlg::SetStyle(int32_t value)
{
    Style = std::clamp(value, styleClassic, styleMixture);
}

// ---------------------------------------------------------------------------
// The picture's options

void TGenerateDlg::OptionsBtnClick()
{
    GeneratePopup->popup(QCursor::pos());
}

void TGenerateDlg::StoreOptionChoices()
{
    if (!JigsawObj)
        return;
    TJigsaw::TFileDialogValues& choices = JigsawObj->FileDialogValues;
    // The menu's check marks are copied into FileDialogValues, which RecutPreview reads when
    // sizing the preview.
    choices.OriginalItem = OriginalItem->isChecked();
    choices.StretchItem = StretchItem->isChecked();
    choices.CropItem = CropItem->isChecked();
}

void TGenerateDlg::CropItemClick()
{
    // The check mark has toggled itself; the board's crop box follows it:
    // it starts an eighth inside each side of the picture shown.
    StoreOptionChoices();
    if (JigsawObj) {
        if (CropItem->isChecked()) {
            JigsawObj->StartCrop();
            // The new crop box's bounds are stored, so the next PreviewSize limits the cut to
            // them.
            JigsawObj->FileDialogValues.CropBox = JigsawObj->CropBox.BoundsRect();
        } else {
            JigsawObj->CancelCrop();
        }
    }
    GenerateClick();
}

void TGenerateDlg::RotateItemClick()
{
    if (!JigsawObj || JigsawObj->Picture.isNull())
        return;
    JigsawObj->Picture = JigsawObj->Picture.transformed(QTransform().rotate(90));
    // The stored crop box is emptied, so PreviewSize ignores cropping until a new box is stored.
    JigsawObj->FileDialogValues.CropBox = {};
    GenerateClick();
}

void TGenerateDlg::SizeItemClick(QAction* item)
{
    // The item is forced to checked even when it was already the chosen one.
    item->setChecked(true);
    StoreOptionChoices();
    GenerateClick();
}

// ---------------------------------------------------------------------------
// Saving, help, life cycle

void TGenerateDlg::OKBtnClick()
{
    if (!NewDlg)
        return;
    const int result = NewDlg->exec();
    // Any other result leaves this window open with its settings.
    if (result != TNewDlg::mrSaved && result != TNewDlg::mrReplaced)
        return;
    // The path is read first. close() then runs done, and so OnFormClose, before OnJigsawSaved is
    // called.
    const QString path = NewDlg->SavedPath;
    close();
    if (OnJigsawSaved)
        OnJigsawSaved(path, result == TNewDlg::mrReplaced);
}

void TGenerateDlg::HelpBtnClick()
{
    ShowHelpTopic(helpContextGenerate);
}

void TGenerateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only for the showings ShowSetsUp accepts.
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TGenerateDlg::FormShow()
{
    // Cleared for each showing, so done runs FormClose once again when this showing ends.
    closing = false;
    ApplyDialogFont(this);
    // OK and List stay disabled until GenerateClick below has made a header.
    ui->OKBtn->setEnabled(false);
    ui->JigListBtn->setEnabled(false);
    ui->JigListBtn->setVisible(MainForm && MainForm->DeveloperMode);
    LastOddness = ui->OddScrollBar->value();
    LastFunAmount = ui->CustScrollBar->value();
    ui->OddLabel->setText(QString::number(LastOddness));
    ui->Custlabel->setText(funText(LastFunAmount));
    {
        // The blocker keeps the restored check from reaching StyleLedClick, which would draw a new
        // seed.
        const QSignalBlocker blocker(StyleLeds[size_t(GetStyle())]);
        StyleLeds[size_t(GetStyle())]->setChecked(true);
    }
    if (JigsawObj && CropItem->isChecked())
        JigsawObj->CropState = csShown;
    StoreOptionChoices();
    // A seed set by SetFromHeader survives this one showing; every other showing starts from the
    // clock.
    if (!keepSeed)
        Seed = seedFromClock();
    keepSeed = false;
    GenerateClick();
    update();
}

void TGenerateDlg::SetFromHeader(const TJigHeader& header)
{
    // The table is built from the header's board size before the count is applied, so the
    // nearest-entry search uses that table.
    BuildPieceCounts(header.BoardWidth, header.BoardHeight);
    PicturePath.clear();
    CropItem->setChecked(false);
    ui->SpinEditPieces->setText(QString::number(header.PieceCount));
    SpinEditPiecesChange();
    // These setValue calls run the oddness and fun handlers, which recut when a value changes.
    ui->OddScrollBar->setValue(header.Irregularity);
    SetStyle(int32_t(header.Style));
    ui->CustScrollBar->setValue(header.FunAmount);
    // Set last: the count's change handler draws a new seed.
    Seed = header.Seed;
    keepSeed = true;
    // An open window is recut at once with the header's seed; otherwise keepSeed makes the next
    // FormShow use it.
    if (isVisible()) {
        keepSeed = false;
        GenerateClick();
    }
}

void TGenerateDlg::done(int result)
{
    // The flag makes FormClose run once per showing, even when done is called more than once.
    if (!closing) {
        closing = true;
        FormClose();
    }
    QDialog::done(result);
}

void TGenerateDlg::FormClose()
{
    // Nothing happens on close when no callback is set.
    if (OnFormClose)
        OnFormClose();
}
