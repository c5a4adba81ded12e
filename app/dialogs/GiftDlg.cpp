/*
 * Lets the player set up a gift jigsaw: two messages, each with its own text, font, background
 * colour and alignment, plus a music file, a skin picture and the Mystery choice. Every button
 * that changes a message setting ends by calling StoreValues, which copies Values() into
 * JigsawObj->GiftValues when a jigsaw exists. Typing only goes through LimitMemo, so new text
 * reaches the board on the next button press or on OK. OK refuses missing files and messages
 * holding web-link fragments, then stores and accepts. The Email box is read from OptionsStore and
 * written back to it.
 */
#include "app/dialogs/GiftDlg.h"

#include "app/dialogs/ColorDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"
#include "ui_GiftDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPalette>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextOption>

// Global handle to the dialog; the destructor clears it only when it still points at the instance
// being destroyed.
TGiftDlg* GiftDlg = nullptr;

namespace {

using S = TSetting;

constexpr int Memo1HelpContext = 3750;
constexpr int Memo2HelpContext = 3751;
constexpr int MusicHelpContext = 3752;
constexpr int EmailHelpContext = 3753;
constexpr int MysteryHelpContext = 3754;
constexpr int SkinHelpContext = 3755;
constexpr int TermsHelpContext = 321;

// Shared by every instance; while it is empty, FontButtonClick opens the real QFontDialog.
TGiftDlg::TFontAnswerer fontAnswerer;

// The colour dialog's custom colours of a first showing ($BBGGRR), its own
// rather than the board colour dialog's.
constexpr const char* giftCustomColours[] = {
    "ColorA=000000", "ColorB=000080", "ColorC=008000", "ColorD=008080", "ColorE=800000",
    "ColorF=800080", "ColorG=808000", "ColorH=808080", "ColorI=C0C0C0", "ColorJ=0000FF",
    "ColorK=00FF00", "ColorL=00FFFF", "ColorM=FF0000", "ColorN=FF00FF", "ColorO=FFFF00",
    "ColorP=FFFFFF", "ColorQ=C0DCC0", "ColorR=F0CAA6", "ColorS=F0FBFF", "ColorT=A4A0A0"};

// Right is tested before centre, so AlignRight|AlignHCenter gives gaRight; any alignment with
// neither flag, such as AlignJustify, gives gaLeft.
TGiftAlign giftAlign(Qt::Alignment align)
{
    if (align & Qt::AlignRight)
        return gaRight;
    if (align & Qt::AlignHCenter)
        return gaCentre;
    return gaLeft;
}

QString notFoundText(const QString& name)
{
    return QStringLiteral("File %1 could not be found.").arg(name);
}

} // namespace

TGiftDlg::TGiftDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TGiftDlg>())
{
    // setupUi must run before FormCreate, which reads and wires the ui widgets.
    ui->setupUi(this);
    setObjectName(QStringLiteral("GiftDlg"));
    FormCreate();
}

TGiftDlg::~TGiftDlg()
{
    if (GiftDlg == this)
        GiftDlg = nullptr;
}

void TGiftDlg::SetFontAnswerer(TFontAnswerer answerer)
{
    fontAnswerer = std::move(answerer);
}

QPlainTextEdit* TGiftDlg::Memo1() const
{
    return ui->Memo1;
}

QPlainTextEdit* TGiftDlg::Memo2() const
{
    return ui->Memo2;
}

QLineEdit* TGiftDlg::MusicEdit() const
{
    return ui->MusicEdit;
}

QLineEdit* TGiftDlg::SkinEdit() const
{
    return ui->SkinEdit;
}

QCheckBox* TGiftDlg::Mystery() const
{
    return ui->Mystery;
}

QCheckBox* TGiftDlg::Email() const
{
    return ui->Email;
}

QToolButton* TGiftDlg::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TGiftDlg::FormCreate()
{
    // Filled once per dialog and handed to each ColorDialog1::Execute call, so custom colours
    // picked in one showing are there in the next.
    for (const char* line : giftCustomColours)
        CustomColours << QString::fromLatin1(line);
    SetHelpContext(ui->GroupBox1, Memo1HelpContext);
    SetHelpContext(ui->GroupBox2, Memo2HelpContext);
    SetHelpContext(ui->GroupBox3, MusicHelpContext);
    SetHelpContext(ui->GroupBox4, SkinHelpContext);
    SetHelpContext(ui->Mystery, MysteryHelpContext);
    SetHelpContext(ui->Email, EmailHelpContext);
    PrepareGameDialog(this, HelpContext);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2}) {
        // Starting centred also checks AlignButtonC1 and AlignButtonC2 through SetMemoAlign.
        SetMemoAlign(memo, Qt::AlignHCenter);
        // Applies the field's starting value (white) to the palette, so the shown background and
        // the value written to the board agree from the start.
        SetMemoColour(memo, BackColour(memo));
        // The memo is captured so one handler serves each memo; only the length limit runs on
        // typing, not StoreValues.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { LimitMemo(memo); });
    }
    connect(ui->FontButton1, &QToolButton::clicked, this, [this] { FontButtonClick(ui->Memo1); });
    connect(ui->FontButton2, &QToolButton::clicked, this, [this] { FontButtonClick(ui->Memo2); });
    connect(ui->ColorButton1, &QToolButton::clicked, this, [this] { ColorButtonClick(ui->Memo1); });
    connect(ui->ColorButton2, &QToolButton::clicked, this, [this] { ColorButtonClick(ui->Memo2); });
    const std::pair<QToolButton*, Qt::Alignment> aligns1[] = {{ui->AlignButtonL1, Qt::AlignLeft},
                                                              {ui->AlignButtonC1, Qt::AlignHCenter},
                                                              {ui->AlignButtonR1, Qt::AlignRight}};
    const std::pair<QToolButton*, Qt::Alignment> aligns2[] = {{ui->AlignButtonL2, Qt::AlignLeft},
                                                              {ui->AlignButtonC2, Qt::AlignHCenter},
                                                              {ui->AlignButtonR2, Qt::AlignRight}};
    // The alignment is captured by value, so each button keeps its own flag after the arrays go
    // out of scope.
    for (const auto& [button, align] : aligns1)
        connect(button, &QToolButton::clicked, this, [this, align] { AlignButtonClick(ui->Memo1, align); });
    for (const auto& [button, align] : aligns2)
        connect(button, &QToolButton::clicked, this, [this, align] { AlignButtonClick(ui->Memo2, align); });
    connect(ui->CopyPrefsBtn, &QToolButton::clicked, this, &TGiftDlg::CopyPrefsBtnClick);
    connect(ui->MusicBrowseBtn, &QPushButton::clicked, this, &TGiftDlg::MusicBrowseBtnClick);
    connect(ui->SkinBrowseBtn, &QPushButton::clicked, this, &TGiftDlg::SkinBrowseBtnClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TGiftDlg::OkClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The box is set before the toggled connection exists, so this first setting does not write
    // the option back.
    ui->Email->setChecked(OptionsStore.Bool(S::EmailGift));
    connect(ui->Email, &QCheckBox::toggled, this, [](bool on) { OptionsStore.SetBool(S::EmailGift, on); });
    // Gives the board the default values straight away, if a jigsaw already exists.
    StoreValues();
}

void TGiftDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TGiftDlg::FormShow()
{
    // The skin's colour and picture come with the game dialog's painting.
    ui->Email->setChecked(OptionsStore.Bool(S::EmailGift));
}

uint32_t& TGiftDlg::BackColour(QPlainTextEdit* memo)
{
    // Any memo other than Memo2 maps to BackColour1.
    return memo == ui->Memo2 ? BackColour2 : BackColour1;
}

void TGiftDlg::SetMemoColour(QPlainTextEdit* memo, uint32_t colour)
{
    // The field is updated first because Values() reads the colour from the field, not from the
    // palette; QPalette::Base is the memo's background.
    BackColour(memo) = colour;
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, ColorDialog1::ToQColor(colour));
    memo->setPalette(palette);
}

Qt::Alignment TGiftDlg::MemoAlign(const QPlainTextEdit* memo)
{
    return memo->document()->defaultTextOption().alignment();
}

void TGiftDlg::SetMemoAlign(QPlainTextEdit* memo, Qt::Alignment align)
{
    QTextOption option = memo->document()->defaultTextOption();
    option.setAlignment(align);
    memo->document()->setDefaultTextOption(option);
    // The button's object name is built from letter and memo number, e.g. right on Memo2 gives
    // "AlignButtonR2"; if no child has that name, no button is checked.
    const QString prefix = memo == ui->Memo2 ? QStringLiteral("2") : QStringLiteral("1");
    // Same precedence as giftAlign: right, then centre, else left.
    const QString letter = align & Qt::AlignRight     ? QStringLiteral("R")
                           : align & Qt::AlignHCenter ? QStringLiteral("C")
                                                      : QStringLiteral("L");
    if (QToolButton* button = Button(QStringLiteral("AlignButton") + letter + prefix))
        button->setChecked(true);
}

void TGiftDlg::LimitMemo(QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // The length is counted in UTF-16 code units, not visible characters.
    if (text.size() <= MemoMaxChars)
        return;
    // Typing or pasting past the limit keeps the first characters.
    qsizetype keep = MemoMaxChars;
    // Avoids splitting a surrogate pair: with 1030 units and a high surrogate at index 1023, keep
    // drops to 1023, so the cut is made before the pair.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    // Without the blocker, setPlainText would emit textChanged and run LimitMemo again from inside
    // itself.
    const QSignalBlocker blocker(memo);
    memo->setPlainText(text.left(keep));
    memo->moveCursor(QTextCursor::End);
}

void TGiftDlg::FontButtonClick(QPlainTextEdit* memo)
{
    // The answerer edits the copy in place; QFontDialog's result replaces it, and either is
    // applied only when ok is true.
    QFont font = memo->font();
    bool ok = false;
    if (fontAnswerer)
        ok = fontAnswerer(font);
    else
        font = QFontDialog::getFont(&ok, memo->font(), this);
    if (ok)
        memo->setFont(font);
    memo->setFocus();
    StoreValues();
}

void TGiftDlg::ColorButtonClick(QPlainTextEdit* memo)
{
    uint32_t colour = BackColour(memo);
    // Execute edits colour in place and returns whether the player accepted; on cancel the memo
    // keeps its colour.
    if (ColorDialog1::Execute(this, colour, CustomColours))
        SetMemoColour(memo, colour);
    memo->setFocus();
    StoreValues();
}

void TGiftDlg::AlignButtonClick(QPlainTextEdit* memo, Qt::Alignment align)
{
    SetMemoAlign(memo, align);
    StoreValues();
}

void TGiftDlg::CopyPrefsBtnClick()
{
    // Copies Memo1's font, background and alignment to Memo2; the text itself is not copied.
    ui->Memo2->setFont(ui->Memo1->font());
    SetMemoColour(ui->Memo2, BackColour1);
    SetMemoAlign(ui->Memo2, MemoAlign(ui->Memo1));
    StoreValues();
}

void TGiftDlg::MusicBrowseBtnClick()
{
    // The current text is the dialog's starting point; an empty result means cancelled and leaves
    // the edit unchanged.
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), ui->MusicEdit->text(),
        QStringLiteral("Midi files (*.mid);;MP3 files (*.mp3);;Wave files (*.wav)"));
    if (!name.isEmpty())
        ui->MusicEdit->setText(name);
}

void TGiftDlg::SkinBrowseBtnClick()
{
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), ui->SkinEdit->text(),
                                     QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp);;All files (*)"));
    if (!name.isEmpty())
        ui->SkinEdit->setText(name);
}

bool TGiftDlg::ContainsWebLink(QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // The first fragment found ends the search, e.g. "see example.com" matches ".com".
    for (const char* fragment : WebLinkFragments)
        if (text.contains(QLatin1String(fragment), Qt::CaseSensitive)) {
            memo->setFocus();
            return true;
        }
    return false;
}

void TGiftDlg::OkClick()
{
    // The skin is checked before the music; empty names are allowed, and only the first missing
    // file is reported.
    for (const QLineEdit* edit : {ui->SkinEdit, ui->MusicEdit}) {
        const QString name = edit->text();
        if (!name.isEmpty() && !QFileInfo::exists(name)) {
            ShowMessage(notFoundText(name));
            return; // stays open
        }
    }
    // Short-circuit: when both memos hold a link, only Memo1 is searched and takes the focus.
    if (ContainsWebLink(ui->Memo1) || ContainsWebLink(ui->Memo2)) {
        ShowMessage(
            QStringLiteral("Gift jigsaws are for personal use only, web links not allowed. Please read "
                           "the important terms and conditions."));
        ShowHelpTopic(TermsHelpContext);
        return;
    }
    // Stores here so text typed since the last button press reaches the board before the dialog
    // closes.
    StoreValues();
    accept();
}

TGiftValues TGiftDlg::Values() const
{
    TGiftValues values;
    const auto message = [this](QPlainTextEdit* memo, uint32_t colour) {
        TGiftMessage m;
        m.Text = memo->toPlainText();
        m.Font = memo->font();
        // The font colour comes from the palette's Text role; the background comes from the field
        // passed in.
        m.FontColour = ColorDialog1::FromQColor(memo->palette().color(QPalette::Text));
        m.BackColour = colour;
        m.Align = giftAlign(MemoAlign(memo));
        return m;
    };
    values.Intro = message(ui->Memo1, BackColour1);
    values.Ending = message(ui->Memo2, BackColour2);
    values.MusicFile = ui->MusicEdit->text();
    values.SkinFile = ui->SkinEdit->text();
    values.Mystery = ui->Mystery->isChecked();
    return values;
}

void TGiftDlg::StoreValues() const
{
    // With no jigsaw, nothing is stored and the dialog's values stay only in its controls.
    if (JigsawObj)
        JigsawObj->GiftValues = Values();
}
