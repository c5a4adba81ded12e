// The gift dialog: the web-link check, missing attachments keeping it open,
// and the buttons that set each message's font, colour and alignment.
#include "common/UrlCatcher.h"

#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/GiftDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/MsgBox.h"
#include "core/OptionsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh fixture. Every message box is answered by recording its text and
// returning Ok, so nothing blocks. The destructor removes the font, colour and message hooks and
// puts back the options copied at construction, so settings changed here do not reach later tests.
class GiftDialog : public ::testing::Test {
protected:
    // The copy is taken before any test body runs, so tests may change CustomColors or the
    // EmailGift setting freely; the destructor writes this copy back.
    const TOptionsStore savedOptions = OptionsStore;
    QStringList messages;
    // The temporary folder gives real paths for files that do or do not exist, and is removed with
    // the fixture.
    QTemporaryDir folder;

    GiftDialog()
    {
        // Texts are appended in the order shown, and tests compare the whole list, so both the
        // count and the order of messages are checked.
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~GiftDialog() override
    {
        SetMessageAnswerer({});
        TGiftDlg::SetFontAnswerer({});
        ColorDialog1::SetAnswerer({});
        OptionsStore = savedOptions;
    }
    // Clicks OK; true when the dialog closed with OK.
    static bool clickOk(TGiftDlg& dialog)
    {
        // The result survives from the previous click, so it is reset to 0 (Rejected) first;
        // otherwise an earlier acceptance would make a refused click look accepted.
        dialog.setResult(0);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        return dialog.result() == QDialog::Accepted;
    }
};

// The refusal text is compared exactly, so any change to the dialog's wording must be made here as
// well.
const QString webLinkText = QStringLiteral(
    "Gift jigsaws are for personal use only, web links not allowed. Please read the important terms and "
    "conditions.");

} // namespace

TEST_F(GiftDialog, WebLinksAreRefusedCaseSensitively)
{
    struct Case {
        const char* text;
        bool link;
    };
    const Case cases[] = {
        {"Happy birthday!", false},
        {"WWW.EXAMPLE is in capitals", false},
        {"see example.com", true},
        {".com", true},
        {"mail me at someone@example.net", true},
        {"www.anything", true},
        {"a.org b", true},
        {"shop.biz", true},
        {"Greetings from Waco.uk", true}, // "co.uk" inside a word
        {"Greetings from the UK", false},
    };
    // One dialog serves every case; setPlainText replaces the memo's whole text, so no case sees
    // the one before.
    TGiftDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialog.Memo2()->setPlainText(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.ContainsWebLink(dialog.Memo2()), c.link);
    }

    // A hit puts the caret into the memo that holds the link.
    dialog.show();
    // A widget of an inactive window never reports focus, so the window is made active before
    // hasFocus is checked.
    QApplication::setActiveWindow(&dialog);
    // Focus starts in Memo1, so finding it in Memo2 afterwards shows that the check moved the
    // caret.
    dialog.Memo1()->setFocus();
    dialog.Memo2()->setPlainText(QStringLiteral("shop.biz"));
    ASSERT_TRUE(dialog.ContainsWebLink(dialog.Memo2()));
    EXPECT_TRUE(dialog.Memo2()->hasFocus());

    // UrlCatcher records pages opened for the length of this scope, so the count below is the
    // number of pages the refusal opened.
    UrlCatcher help;
    messages.clear();
    dialog.Memo2()->clear();
    dialog.Memo1()->setPlainText(QStringLiteral("visit www.example"));
    EXPECT_FALSE(clickOk(dialog));
    EXPECT_EQ(messages, QStringList{webLinkText});
    EXPECT_EQ(help.opened.size(), 1) << "the terms and conditions page opens";

    // The same words in capitals are not a link, so the same click now closes the dialog.
    dialog.Memo1()->setPlainText(QStringLiteral("VISIT WWW.EXAMPLE"));
    EXPECT_TRUE(clickOk(dialog));
}

// An empty file name skips the existence check. A named skin is checked before the music, and the
// check stops at the first missing file, so one click gives at most one message.
TEST_F(GiftDialog, MissingAttachmentsKeepItOpenAndEmptyNamesPass)
{
    TGiftDlg dialog;
    EXPECT_TRUE(clickOk(dialog)) << "empty names are accepted";
    EXPECT_TRUE(messages.isEmpty());

    // Neither file is ever created in the fresh temporary folder, so both paths are missing.
    const QString missingSkin = folder.filePath(QStringLiteral("gone.jpg"));
    const QString missingMusic = folder.filePath(QStringLiteral("gone.mid"));
    dialog.SkinEdit()->setText(missingSkin);
    dialog.MusicEdit()->setText(missingMusic);
    EXPECT_FALSE(clickOk(dialog));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File %1 could not be found.").arg(missingSkin)})
        << "the skin is checked first";

    const QString skin = folder.filePath(QStringLiteral("skin.jpg"));
    // Opening for writing creates an empty file; only its existence matters. The temporary QFile
    // closes when the statement ends.
    QFile(skin).open(QIODevice::WriteOnly);
    dialog.SkinEdit()->setText(skin);
    messages.clear();
    EXPECT_FALSE(clickOk(dialog));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File %1 could not be found.").arg(missingMusic)});

    // With the music name empty it is skipped, as in the first click, so OK now succeeds and
    // Values carries the skin path.
    dialog.MusicEdit()->clear();
    EXPECT_TRUE(clickOk(dialog));
    EXPECT_EQ(dialog.Values().SkinFile, skin);
}

TEST_F(GiftDialog, ButtonsSetFontColourAndAlignment)
{
    TGiftDlg dialog;
    // Both messages start centred, and the centre button of the first group starts checked.
    EXPECT_EQ(dialog.Values().Intro.Align, gaCentre);
    EXPECT_EQ(dialog.Values().Ending.Align, gaCentre);
    EXPECT_TRUE(dialog.Button(QStringLiteral("AlignButtonC1"))->isChecked());

    const QFont chosen(QStringLiteral("DejaVu Serif"), 17, QFont::Bold);
    // The font hook replaces the font dialog: it fills in the font and returns true for an
    // accepted choice.
    TGiftDlg::SetFontAnswerer([&](QFont& font) {
        font = chosen;
        return true;
    });
    dialog.Button(QStringLiteral("FontButton1"))->click();
    EXPECT_EQ(dialog.Values().Intro.Font, chosen);
    // This answer changes the font but returns false, which the dialog must treat as a cancel and
    // ignore.
    TGiftDlg::SetFontAnswerer([](QFont& font) {
        font = QFont(QStringLiteral("DejaVu Sans Mono"), 30);
        return false; // cancelled
    });
    dialog.Button(QStringLiteral("FontButton1"))->click();
    EXPECT_EQ(dialog.Values().Intro.Font, chosen) << "a cancelled font dialog changes nothing";

    // Colours are $BBGGRR, so 0x0000FF has its red byte at the bottom; the memo's background
    // turning red below confirms that order.
    ColorDialog1::SetAnswerer([](uint32_t& colour) {
        colour = 0x0000FF;
        return true;
    });
    dialog.Button(QStringLiteral("ColorButton1"))->click();
    EXPECT_EQ(dialog.Values().Intro.BackColour, 0x0000FFu);
    EXPECT_EQ(dialog.Memo1()->palette().color(QPalette::Base), QColor(Qt::red));

    // R1 belongs to the first memo's button group and L2 to the second's, so clicking L2 leaves
    // the first message right-aligned.
    dialog.Button(QStringLiteral("AlignButtonR1"))->click();
    EXPECT_EQ(dialog.Values().Intro.Align, gaRight);
    dialog.Button(QStringLiteral("AlignButtonL2"))->click();
    EXPECT_EQ(dialog.Values().Ending.Align, gaLeft);
    EXPECT_EQ(dialog.Values().Intro.Align, gaRight) << "each memo has its own group";

    // Copying moves the first message's font, background and alignment to the ending, and also
    // checks the ending's matching alignment button (R2).
    dialog.Button(QStringLiteral("CopyPrefsBtn"))->click();
    const TGiftValues values = dialog.Values();
    EXPECT_EQ(values.Ending.Font, chosen);
    EXPECT_EQ(values.Ending.BackColour, 0x0000FFu);
    EXPECT_EQ(values.Ending.Align, gaRight);
    EXPECT_TRUE(dialog.Button(QStringLiteral("AlignButtonR2"))->isChecked());
}

// While the gift's colour dialog is open it shows its own custom colours. The board's list in
// OptionsStore is left as it was. A plain Execute shows the board's list and saves into it. The
// gift's own set keeps what the player changed, for its next showing.
TEST_F(GiftDialog, TheColourDialogHasCustomColoursOfItsOwn)
{
    // Starting from the known default list fixes boardColours, so changes to it can be detected.
    OptionsStore.CustomColors = ColorDialog1::DefaultCustomColors();
    const QStringList boardColours = OptionsStore.CustomColors;
    // The first sixteen of the gift's twenty custom colours ($BBGGRR), which the dialog shows.
    const uint32_t giftColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // The answerer refills seen on every showing, so seen always holds what the last dialog
    // displayed.
    std::vector<QColor> seen;
    ColorDialog1::SetAnswerer([&](uint32_t& colour) {
        seen.clear();
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            seen.push_back(QColorDialog::customColor(i));
        // The player makes a custom colour of their own and takes it.
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        // 0x030201 read as $BBGGRR has blue 03, green 02 and red 01: the same colour as QColor(1,
        // 2, 3) set into slot 0.
        colour = 0x030201;
        return true;
    });
    TGiftDlg dialog;
    dialog.Button(QStringLiteral("ColorButton1"))->click();
    // The toolkit's dialog holds sixteen custom colours, so sixteen of the gift's twenty are
    // compared, slot by slot.
    ASSERT_EQ(seen.size(), std::size(giftColours));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], ColorDialog1::ToQColor(giftColours[i])) << i;
    EXPECT_EQ(dialog.Values().Intro.BackColour, 0x030201u);
    // The board's custom colours, which "Config.ini" keeps, are left alone...
    EXPECT_EQ(OptionsStore.CustomColors, boardColours);
    uint32_t colour = 0;
    // A null parent and no gift dialog take the board's path. The same answerer runs, so seen now
    // holds the board's list, and its slot-0 change is written to the options as "ColorA=030201".
    ASSERT_TRUE(ColorDialog1::Execute(nullptr, colour));
    EXPECT_EQ(seen[1], ColorDialog1::ToQColor(0x808080)); // the board's second custom colour
    EXPECT_EQ(OptionsStore.CustomColors.first(), QStringLiteral("ColorA=030201"));
    // The board's list is restored so that the final check can show the gift's second showing did
    // not write into it.
    OptionsStore.CustomColors = boardColours;
    // ...and the gift's own change is there at its next showing.
    dialog.Button(QStringLiteral("ColorButton2"))->click();
    // Slot 0 now shows the player's change from the gift's first showing, while slot 1 is still
    // the gift's own 0x000080, not the board's.
    EXPECT_EQ(seen[0], QColor(1, 2, 3));
    EXPECT_EQ(seen[1], ColorDialog1::ToQColor(0x000080));
    EXPECT_EQ(OptionsStore.CustomColors, boardColours);
}

// The toolkit keeps one set of custom colours for every colour dialog: the
// gift's colour dialog, taken or cancelled, leaves the set as it found it.
TEST_F(GiftDialog, TheToolkitsCustomColoursAreTheSameAfterTheGiftsColourDialog)
{
    // Every slot gets a distinct value, such as slot 1 = (11, 21, 31), so any gift colour left
    // behind would show as a mismatch.
    std::vector<QColor> before;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, QColor(10 + i, 20 + i, 30 + i));
        before.push_back(QColorDialog::customColor(i));
    }
    // Both outcomes are checked: the answerer returns taken, so the dialog is once accepted and
    // once cancelled.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "cancelled");
        bool shownWithGiftColours = false;
        ColorDialog1::SetAnswerer([&](uint32_t& colour) {
            // Slot 1 holding the gift's 0x000080 rather than (11, 21, 31) proves the gift's set
            // was in place while the dialog was open.
            shownWithGiftColours = QColorDialog::customColor(1) == ColorDialog1::ToQColor(0x000080);
            QColorDialog::setCustomColor(0, QColor(1, 2, 3)); // the player's own custom colour
            colour = 0x030201;
            return taken;
        });
        TGiftDlg dialog;
        dialog.Button(QStringLiteral("ColorButton1"))->click();
        EXPECT_TRUE(shownWithGiftColours);
        // Every slot, slot 0 included despite the answerer's change, must be back to its earlier
        // value.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            EXPECT_EQ(QColorDialog::customColor(i), before[size_t(i)]) << i;
    }
}

TEST_F(GiftDialog, MessagesHoldAtMost1024Characters)
{
    TGiftDlg dialog;
    // The limit applies to text set from code as well: 1500 characters are cut to the first 1024.
    dialog.Memo1()->setPlainText(QString(1500, QLatin1Char('x')));
    EXPECT_EQ(dialog.Memo1()->toPlainText().size(), 1024);
    dialog.Memo2()->setPlainText(QString(1024, QLatin1Char('y')));
    // At the limit, typed keys are dropped, so the two "z" presses add nothing.
    QTest::keyClicks(dialog.Memo2(), QStringLiteral("zz"));
    EXPECT_EQ(dialog.Memo2()->toPlainText().size(), 1024);
    // Tabs go into the message, not to the next control.
    dialog.Memo1()->clear();
    // A Tab key press inserts a tab character instead of moving focus, so the memo holds exactly
    // "\t".
    QTest::keyClick(dialog.Memo1(), Qt::Key_Tab);
    EXPECT_EQ(dialog.Memo1()->toPlainText(), QStringLiteral("\t"));
}

TEST_F(GiftDialog, ControlsCarryTheirHintsAndTheEmailSetting)
{
    // The setting is made before the dialog is built, because the checkbox takes its state at
    // construction.
    OptionsStore.SetBool(TSetting::EmailGift, true);
    TGiftDlg dialog;
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("Create a self-playing jigsaw to give to a friend as a gift"));
    EXPECT_TRUE(dialog.Email()->isChecked());
    // Unchecking writes the setting straight away; no OK click is needed.
    dialog.Email()->setChecked(false);
    EXPECT_FALSE(OptionsStore.Bool(TSetting::EmailGift));
    EXPECT_FALSE(dialog.Mystery()->isChecked());
    EXPECT_EQ(dialog.Mystery()->toolTip(),
              QStringLiteral("Check this to hide the completed jigsaw from view"));
    EXPECT_EQ(dialog.Button(QStringLiteral("CopyPrefsBtn"))->toolTip(),
              QStringLiteral("Copy font, color, alignment settings to Ending message"));
    EXPECT_EQ(dialog.Button(QStringLiteral("AlignButtonC2"))->toolTip(),
              QStringLiteral("Align text centrally"));
    // Each control is paired with the help context number it must report; a failure prints the
    // control's object name.
    const std::pair<QWidget*, int> helpContexts[] = {{&dialog, 3700},          {dialog.Memo1(), 3750},
                                                     {dialog.Memo2(), 3751},   {dialog.MusicEdit(), 3752},
                                                     {dialog.Email(), 3753},   {dialog.Mystery(), 3754},
                                                     {dialog.SkinEdit(), 3755}};
    for (const auto& [control, context] : helpContexts)
        EXPECT_EQ(HelpContextOf(control), context) << control->objectName().toStdString();
}
