// "Choose jigsaw settings": the number of pieces, piece style, fun pieces
// and picture size of the next jigsaw opened, the Mystery Mode switch and
// the demonstration, in a small window of the opening screen.
#include "app/dialogs/ChooseDlg.h"

#include "app/dialogs/CustomDlg.h"
#include "app/dialogs/CustomScaleDlg.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ModalRun.h"
#include "app/widgets/MyPanel.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/StyleGlyphs.h"
#include "core/OptionsStore.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include "ui_ChooseDlg.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>

TChooseDlg* ChooseDlg = nullptr;

namespace {

constexpr int chooseHelpContext = 3000;
// The glyph's distance from the right end of a style item, and the text's from its left.
constexpr int glyphRightMarginPixels = 4;
constexpr int textLeftPixels = 4;
// The window's colour on a light skin ($C0DCC0, a toolkit colour).
const QColor lightWindowColour(0xC0, 0xDC, 0xC0);

constexpr const char* difficultyItems[] = {"DifficultyEasyItem", "DifficultyMediumItem",
                                           "DifficultyHardItem"};

// The list items are ItemHeightPixels high; the style list draws its own.
class TChooseItemDelegate : public QStyledItemDelegate {
public:
    TChooseItemDelegate(const TChooseDlg* owner, bool ownerDrawn, QObject* parent)
        : QStyledItemDelegate(parent), owner(owner), ownerDrawn(ownerDrawn)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(TChooseDlg::ItemHeightPixels);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!ownerDrawn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        owner->StyleComboDrawItem(*painter, index.row(), option.rect,
                                  option.state.testFlag(QStyle::State_Selected));
    }

private:
    const TChooseDlg* owner;
    bool ownerDrawn;
};

// The closed style list shows its chosen item as the open list draws it,
// glyph and all, inside the box's own frame and arrow.
class TClosedStylePainter : public QObject {
public:
    TClosedStylePainter(const TChooseDlg* owner, QComboBox* combo) : QObject(combo), owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* combo = static_cast<QComboBox*>(watched);
        QStylePainter canvas(combo);
        QStyleOptionComboBox box;
        box.initFrom(combo);
        box.editable = false;
        box.frame = true;
        box.subControls = QStyle::SC_All;
        if (combo->view()->isVisible())
            box.state |= QStyle::State_On;
        canvas.drawComplexControl(QStyle::CC_ComboBox, box);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, combo);
        owner->StyleComboDrawItem(canvas, combo->currentIndex(), field, false, true);
        return true;
    }

private:
    const TChooseDlg* owner;
};

// A list drops down as soon as the player types into it.
class TDropDownOnTyping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* combo = static_cast<QComboBox*>(watched);
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (!typed.isEmpty() && typed.at(0).isPrint() && !combo->view()->isVisible())
                combo->showPopup();
        }
        return false;
    }
};

QPixmap styleGlyph(int style, int side)
{
    // The glyphs of the Make-a-Jigsaw window's style buttons.
    if (!GenerateDlg || style < 1 || style > int(StyleControls.size()))
        return {};
    const auto* button =
        GenerateDlg->findChild<QToolButton*>(QString::fromLatin1(StyleControls[size_t(style - 1)].button));
    if (!button || button->icon().isNull())
        return {};
    return button->icon().pixmap(QSize(side, side));
}

} // namespace

TChooseDlg::TChooseDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TChooseDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ChooseDlg"));
    // Flags are set once: changing them later would hide and show the window again.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    SetHelpContext(this, chooseHelpContext);
    for (QComboBox* combo : {ui->NumCombo, ui->StyleCombo, ui->FunCombo, ui->SizeCombo}) {
        combo->setItemDelegate(new TChooseItemDelegate(this, combo == ui->StyleCombo, combo));
        combo->setMaxVisibleItems(combo->count());
        combo->installEventFilter(new TDropDownOnTyping(combo));
    }
    ui->StyleCombo->installEventFilter(new TClosedStylePainter(this, ui->StyleCombo));
    // Only the player's choice acts: showing the window sets the lists quietly.
    connect(ui->NumCombo, &QComboBox::activated, this, &TChooseDlg::NumComboChange);
    connect(ui->StyleCombo, &QComboBox::activated, this, &TChooseDlg::StyleComboChange);
    connect(ui->FunCombo, &QComboBox::activated, this, &TChooseDlg::FunComboChange);
    connect(ui->SizeCombo, &QComboBox::activated, this, &TChooseDlg::SizeComboChange);
    connect(ui->MysteryChk, &QCheckBox::clicked, this, &TChooseDlg::MysteryChkClick);
    connect(ui->DemoBtn, &QPushButton::clicked, this, &TChooseDlg::DemoBtnClick);
}

TChooseDlg::~TChooseDlg()
{
    if (ChooseDlg == this)
        ChooseDlg = nullptr;
}

QComboBox* TChooseDlg::NumCombo() const
{
    return ui->NumCombo;
}

QComboBox* TChooseDlg::StyleCombo() const
{
    return ui->StyleCombo;
}

QComboBox* TChooseDlg::FunCombo() const
{
    return ui->FunCombo;
}

QComboBox* TChooseDlg::SizeCombo() const
{
    return ui->SizeCombo;
}

QCheckBox* TChooseDlg::MysteryChk() const
{
    return ui->MysteryChk;
}

void TChooseDlg::SetMystery(bool value)
{
    // A check box changed by the program does not run its click handler here,
    // so the flag only spans the change.
    MysterySync = true;
    ui->MysteryChk->setChecked(value);
    MysterySync = false;
}

void TChooseDlg::UpdateCustomCaption()
{
    ui->NumCombo->setItemText(CustomItem, QStringLiteral("%1 (%2 %3)...")
                                              .arg(QStringLiteral("Custom"))
                                              .arg(OptionsStore.Int(TSetting::CustomNumber))
                                              .arg(QStringLiteral("pieces")));
}

void TChooseDlg::ShowTag(QComboBox* combo, const char* submenu)
{
    const int index = MainForm ? MainForm->tag(QString::fromLatin1(submenu)) : 0;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

void TChooseDlg::FormShow()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, DarkModeOn() ? QApplication::palette("QMenu").color(QPalette::Window)
                                                    : lightWindowColour);
    setPalette(colours);
    setAutoFillBackground(true);
    if (!MainForm)
        return;
    MainForm->ChooseWanted = true;
    for (int i = 0; i < int(std::size(difficultyItems)); ++i)
        if (const QAction* item = MainForm->Action(QString::fromLatin1(difficultyItems[i])))
            ui->NumCombo->setItemText(i + 1, item->text());
    ShowTag(ui->NumCombo, "PrefDifficulty");
    ShowTag(ui->StyleCombo, "PrefStyle");
    ShowTag(ui->FunCombo, "PrefFun");
    ShowTag(ui->SizeCombo, "PrefScale");
    UpdateCustomCaption();
    SetMystery(MainForm->isChecked(QStringLiteral("Mystery")));
}

void TChooseDlg::NumComboChange(int index)
{
    if (!MainForm)
        return;
    MainForm->setTag(QStringLiteral("PrefDifficulty"), index);
    if (index == pdCustom) {
        // A fresh dialog for this choice; the start-up one stays as it is.
        TCustomDlg dialog(this);
        if (RunModal(dialog) == QDialog::Accepted) {
            UpdateCustomCaption();
        } else {
            MainForm->setTag(QStringLiteral("PrefDifficulty"), 0);
            ui->NumCombo->setCurrentIndex(0);
        }
    }
    // The panel shows the piece count the jigsaw will be played with.
    if (JigFolders)
        JigFolders->PanelChanged = true;
    if (MainForm->CtrlPanel)
        MainForm->CtrlPanel->update();
}

void TChooseDlg::StyleComboChange(int index)
{
    if (MainForm)
        MainForm->setTag(QStringLiteral("PrefStyle"), index);
}

void TChooseDlg::FunComboChange(int index)
{
    if (MainForm)
        MainForm->setTag(QStringLiteral("PrefFun"), index);
}

void TChooseDlg::SizeComboChange(int index)
{
    if (!MainForm)
        return;
    MainForm->setTag(QStringLiteral("PrefScale"), index);
    if (!CustomScaleDlg)
        return;
    if (index != CustomItem) {
        CustomScaleDlg->SetScaleOrig(false);
    } else if (RunModal(*CustomScaleDlg) != QDialog::Accepted) {
        MainForm->setTag(QStringLiteral("PrefScale"), 0);
        ui->SizeCombo->setCurrentIndex(0);
    }
}

void TChooseDlg::MysteryChkClick()
{
    if (!MysterySync && MainForm) {
        // The menu's command asks and switches; the box then shows the outcome.
        if (QAction* mystery = MainForm->Action(QStringLiteral("Mystery"))) {
            mystery->trigger();
            SetMystery(mystery->isChecked());
        }
    }
    MysterySync = false;
}

void TChooseDlg::DemoBtnClick()
{
    if (MainForm)
        MainForm->DemoClick();
}

void TChooseDlg::StyleComboDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected,
                                    bool onFace) const
{
    const QPalette& colours = ui->StyleCombo->palette();
    if (!onFace)
        canvas.fillRect(rect, colours.color(selected ? QPalette::Highlight : QPalette::Base));
    const int side = rect.height();
    if (const QPixmap glyph = styleGlyph(index, side); !glyph.isNull())
        canvas.drawPixmap(
            QRect(rect.left() + rect.width() - glyphRightMarginPixels - side, rect.top(), side, side), glyph);
    QPalette::ColorRole text = selected ? QPalette::HighlightedText : QPalette::Text;
    if (onFace)
        text = QPalette::ButtonText;
    canvas.setPen(colours.color(text));
    canvas.drawText(
        QRect(rect.left() + textLeftPixels, rect.top(), rect.width() - textLeftPixels, rect.height()),
        Qt::AlignLeft | (onFace ? Qt::AlignVCenter : Qt::AlignTop), ui->StyleCombo->itemText(index));
}

void TChooseDlg::FormDeactivate()
{
    // Only a window without a border closes when it loses the focus.
    if (windowFlags().testFlag(Qt::FramelessWindowHint))
        close();
}

void TChooseDlg::FormClose()
{
    if (MainForm)
        MainForm->ChooseWanted = false;
}

void TChooseDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TChooseDlg::reject()
{
    // The close box and Escape both end here.
    QDialog::reject();
    FormClose();
}

void TChooseDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
}
