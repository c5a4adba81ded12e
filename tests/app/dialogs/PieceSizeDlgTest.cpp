// The piece-size dialog on a jigsaw in play: what it shows, Apply with
// Cancel or with the close box, a size the board refuses, and the board
// held while it is open.
#include "PlayingFormFixture.h"

#include "app/dialogs/PieceSizeDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/ModalRun.h"
#include "app/widgets/MsgBox.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Fixture for the piece-size dialog on a jigsaw in play; it adds a way to open the dialog and a
// runner that plays the player's part inside the command's modal loop.
class PieceSizeDialog : public PlayingFormTest {
protected:
    // Empties the modal runner and the rescaler hook that tests install, because those lambdas
    // reach this test's locals by reference and must not outlive them.
    ~PieceSizeDialog() override
    {
        SetModalRunner({});
        TPieceSizeDlg::SetRescaler({});
    }

    // The startup forms must exist before the jigsaw opens, or PieceSizeDlg is null; the ASSERT
    // only returns from this helper, so a test calling it keeps running after a failure here.
    void openWithDialogs()
    {
        CreateStartupForms(form.get());
        openJigsaw();
        ASSERT_TRUE(PieceSizeDlg);
    }
    // Finds a dialog child by object name and type, giving null on a mismatch; label() calls
    // text() on the result unchecked, so the names passed must exist.
    template <typename T> T* control(const char* name) const
    {
        return PieceSizeDlg->findChild<T*>(QString::fromLatin1(name));
    }
    QScrollBar* bar(const char* name) const { return control<QScrollBar>(name); }
    QString label(const char* name) const { return control<QLabel>(name)->text(); }
    // The piece-size command with the player's part played by `play`.
    void runCommand(std::function<void(TPieceSizeDlg&)> play)
    {
        // Stands in for the dialog's modal loop: the dialog is shown so its controls are live, the
        // player's steps run one after another, and the result set by OK, Cancel or the close box
        // becomes the loop's answer.
        SetModalRunner([play](QDialog& dialog) {
            dialog.show();
            play(static_cast<TPieceSizeDlg&>(dialog));
            dialog.hide();
            return dialog.result();
        });
        // processEvents lets events queued by the command run before the test's own checks.
        trigger("PieceSize");
        QCoreApplication::processEvents();
    }
};

// Scale positions are a fifth of the percentage throughout these tests: 20 gives 100%, 24 gives
// 120, 30 gives 150 and 40 gives 200; a FunAmount of 3 reads "30%", ten percent a step.
TEST_F(PieceSizeDialog, AJigsawAtFullScaleShowsPosition20And100Percent)
{
    openWithDialogs();
    JigHeader.Irregularity = 4;
    JigHeader.FunAmount = 3;
    // The header fields are set before show(), and the labels then read them.
    PieceSizeDlg->show();
    EXPECT_EQ(bar("ScrollScale")->value(), 20);
    EXPECT_EQ(label("LabelScale"), QStringLiteral("100%"));
    EXPECT_EQ(label("LabelOdd"), QStringLiteral("4"));
    EXPECT_EQ(label("LabelCust"), QStringLiteral("30%"));
    EXPECT_TRUE(control<QRadioButton>("LEDClassic")->isChecked());
    EXPECT_FALSE(PieceSizeDlg->Changed);
    // The sample is a filled piece of the jigsaw's cell size (60 pixels here).
    const QImage sample = control<TPaintBox>("PaintBox1")->grab().toImage();
    // Counts the pixels of the fill colour; the piece is not a plain square, so the area is
    // checked between half (1800) and twice (7200) a 60 by 60 cell.
    int filled = 0;
    for (int y = 0; y < sample.height(); ++y)
        for (int x = 0; x < sample.width(); ++x)
            filled += sample.pixel(x, y) == qRgb(0xA0, 0x5A, 0xFF);
    EXPECT_GT(filled, 60 * 60 / 2);
    EXPECT_LT(filled, 60 * 60 * 2);
    PieceSizeDlg->hide();
}

TEST_F(PieceSizeDialog, ApplyThenCancelPutsTheShapeAndScaleBack)
{
    openWithDialogs();
    const TJigHeader before = JigHeader;
    const QSize picture = JigsawObj->Picture.size();
    bool heldWhileOpen = false;
    runCommand([&](TPieceSizeDlg& dialog) {
        // Taken inside the runner, since DragState is dsModal only while the dialog runs and must
        // be dsIdle again once it returns.
        heldWhileOpen = JigsawObj->DragState == dsModal;
        bar("ScrollScale")->setValue(30);
        dialog.BtnPieceClick(4);
        bar("ScrollOdd")->setValue(8);
        dialog.ApplyBtnClick();
        EXPECT_EQ(JigHeader.Scale, 150);
        EXPECT_EQ(JigHeader.Style, 4u);
        // Position 30 is 150%, so the picture grows to three halves of its width while still
        // inside the dialog.
        EXPECT_EQ(JigsawObj->Picture.width(), picture.width() * 3 / 2);
        dialog.CancelBtnClick();
    });
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    EXPECT_EQ(JigHeader.Scale, before.Scale);
    EXPECT_EQ(JigHeader.Style, before.Style);
    EXPECT_EQ(JigHeader.Irregularity, before.Irregularity);
    EXPECT_EQ(JigHeader.FunAmount, before.FunAmount);
    EXPECT_EQ(JigsawObj->Picture.size(), picture);
    EXPECT_TRUE(messages.isEmpty());
}

// The close box keeps the 150% applied at position 30 and drops the later move to 40; the second
// run's OK applies position 24, that is 24 × 5 = 120%.
TEST_F(PieceSizeDialog, TheCloseBoxKeepsWhatWasAppliedAndNothingMore)
{
    openWithDialogs();
    runCommand([&](TPieceSizeDlg& dialog) {
        bar("ScrollScale")->setValue(30);
        dialog.ApplyBtnClick();
        // Moved after Apply: not applied by the close box.
        bar("ScrollScale")->setValue(40);
        dialog.close();
    });
    EXPECT_EQ(JigHeader.Scale, 150);
    EXPECT_EQ(JigsawObj->DragState, dsIdle);
    // OK applies what is left.
    runCommand([&](TPieceSizeDlg& dialog) {
        bar("ScrollScale")->setValue(24);
        dialog.OKBtnClick();
    });
    EXPECT_EQ(JigHeader.Scale, 120);
    EXPECT_EQ(JigsawObj->Picture.width(), JigHeader.PicWidth * 120 / 100);
}

TEST_F(PieceSizeDialog, ASizeTheBoardCannotCutSpringsBack)
{
    openWithDialogs();
    PieceSizeDlg->show();
    // 12 pieces of 240 x 180: cells of 60 pixels, 6 at 10 %.
    bar("ScrollScale")->setValue(2);
    EXPECT_EQ(bar("ScrollScale")->value(), 20);
    EXPECT_EQ(label("LabelScale"), QStringLiteral("100%"));
    bar("ScrollScale")->setValue(8);
    EXPECT_EQ(bar("ScrollScale")->value(), 8);
    bar("ScrollScale")->setValue(2);
    EXPECT_EQ(bar("ScrollScale")->value(), 8);
    EXPECT_EQ(label("LabelScale"), QStringLiteral("40%"));
    PieceSizeDlg->hide();
}

TEST_F(PieceSizeDialog, TheDialogWaitsWhileTheBoardIsBusy)
{
    openWithDialogs();
    int opened = 0;
    SetModalRunner([&](QDialog&) {
        ++opened;
        return int(QDialog::Accepted);
    });
    // While Busy is set the command never reaches the runner; after it is cleared, the
    // "PieceSize1" action opens the dialog once.
    JigsawObj->Busy = true;
    trigger("PieceSize");
    JigsawObj->Busy = false;
    EXPECT_EQ(opened, 0);
    trigger("PieceSize1");
    EXPECT_EQ(opened, 1);
}

TEST_F(PieceSizeDialog, ApplyKeepsOddnessAndFunPiecesApart)
{
    openWithDialogs();
    const struct {
        int oddness;
        int fun;
    } cases[] = {{3, 7}, {10, 0}, {0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oddness);
        runCommand([&](TPieceSizeDlg& dialog) {
            bar("ScrollOdd")->setValue(c.oddness);
            bar("ScrollFun")->setValue(c.fun);
            dialog.ApplyBtnClick();
            dialog.close();
        });
        EXPECT_EQ(JigHeader.Irregularity, c.oddness);
        EXPECT_EQ(JigHeader.FunAmount, c.fun);
    }
}

TEST_F(PieceSizeDialog, ApplyOutOfMemorySaysSoAndGoesBackToFullScale)
{
    openWithDialogs();
    std::vector<int32_t> asked;
    bool memoryLeft = true;
    // The board runs out of memory for any size but 100 % once memoryLeft is off.
    TPieceSizeDlg::SetRescaler([&](int32_t scale) {
        asked.push_back(scale);
        if (!memoryLeft && scale != unscaledPercent)
            return TJigResult::failure(TJigsaw::PieceSizeMemoryMessage);
        return JigsawObj->Rescale(scale, form->OpenJigsawPath);
    });
    QMessageBox::StandardButtons buttons;
    SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons shown) {
        messages << text;
        buttons = shown;
        return QMessageBox::Ok;
    });
    runCommand([&](TPieceSizeDlg& dialog) {
        bar("ScrollScale")->setValue(30);
        dialog.ApplyBtnClick();
        EXPECT_EQ(JigHeader.Scale, 150);
        memoryLeft = false;
        bar("ScrollScale")->setValue(40);
        dialog.ApplyBtnClick();
        EXPECT_FALSE(dialog.Changed);
        dialog.close();
    });
    // 150 from position 30, then 200 from position 40, which fails, then 100: after the failure
    // the dialog asks for full scale and the board is whole again at its first width and piece
    // count.
    EXPECT_EQ(asked, (std::vector<int32_t>{150, 200, 100}));
    EXPECT_EQ(messages, QStringList({TJigsaw::PieceSizeMemoryMessage}));
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(JigHeader.Scale, 100);
    EXPECT_EQ(JigsawObj->Picture.width(), int(JigHeader.PicWidth));
    EXPECT_EQ(JigsawObj->Pieces.size(), size_t(JigHeader.PieceCount));
}

TEST_F(PieceSizeDialog, UndoTakesBackWhatTheDialogApplied)
{
    openWithDialogs();
    runCommand([&](TPieceSizeDlg& dialog) {
        bar("ScrollScale")->setValue(30);
        dialog.OKBtnClick();
    });
    ASSERT_EQ(JigHeader.Scale, 150);
    // The Undo action takes back the 150% that OK applied, giving 100 again.
    trigger("UndoItem");
    QCoreApplication::processEvents();
    EXPECT_EQ(JigHeader.Scale, 100);
}

} // namespace
