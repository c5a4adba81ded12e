#pragma once

#include "engine/Gift.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TGiftDlg;
}

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// "Create a self-playing jigsaw to give to a friend as a gift": the messages,
// their fonts, colours and alignment, the sound, the skin picture and
// Mystery Mode of a gift file. Made at start-up; the board keeps its values
// (TJigsaw::GiftValues) up to date.
class TGiftDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3700;
    static constexpr int MemoMaxChars = 1024;
    // Texts that make a message a web link; searched case-sensitively in this order.
    static constexpr std::array<const char*, 6> WebLinkFragments{"www.", ".com", ".net",
                                                                 ".org", ".biz", "co.uk"};

    explicit TGiftDlg(QWidget* parent = nullptr);
    ~TGiftDlg() override;

    QPlainTextEdit* Memo1() const;
    QPlainTextEdit* Memo2() const;
    QLineEdit* MusicEdit() const;
    QLineEdit* SkinEdit() const;
    QCheckBox* Mystery() const;
    QCheckBox* Email() const;
    QToolButton* Button(const QString& name) const;

    // The controls' values as the gift writer takes them.
    TGiftValues Values() const;
    // True when the memo holds a web-link fragment; the memo takes the focus then.
    bool ContainsWebLink(QPlainTextEdit* memo);

    void FormCreate();
    void FormShow();
    void FontButtonClick(QPlainTextEdit* memo);
    void ColorButtonClick(QPlainTextEdit* memo);
    void AlignButtonClick(QPlainTextEdit* memo, Qt::Alignment align);
    void CopyPrefsBtnClick();
    void MusicBrowseBtnClick();
    void SkinBrowseBtnClick();
    void OkClick();

    // Answers the font dialog in place of the player (tests): true with a font for OK.
    using TFontAnswerer = std::function<bool(QFont& font)>;
    static void SetFontAnswerer(TFontAnswerer answerer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TGiftDlg> ui;
    // The memos' background colours ($BBGGRR).
    uint32_t BackColour1 = 0x00FFFFFF;
    uint32_t BackColour2 = 0x00FFFFFF;
    // The colour dialog's custom colours, kept from one showing to the next.
    QStringList CustomColours;

    uint32_t& BackColour(QPlainTextEdit* memo);
    void SetMemoColour(QPlainTextEdit* memo, uint32_t colour);
    static Qt::Alignment MemoAlign(const QPlainTextEdit* memo);
    void SetMemoAlign(QPlainTextEdit* memo, Qt::Alignment align);
    void LimitMemo(QPlainTextEdit* memo);
    // The board's copy of the values follows the dialog.
    void StoreValues() const;
};

extern TGiftDlg* GiftDlg;
