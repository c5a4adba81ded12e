/*
 * Checks that the skin the fixture's window starts with colours the bars, loads its pictures and
 * texture, reloads when the default colour no longer matches the button face, and is drawn behind
 * a plain dialog and behind the jigsaw and tray dialogs.
 */
#include "MainFormFixture.h"
#include "SkinCheck.h"

#include "app/dialogs/NewDlg.h"
#include "app/dialogs/TrayDlg.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Gui.h"
#include "core/Skin.h"

#include <QDialog>
#include <QImage>
#include <QPainter>

namespace {

QColor qtColor(uint32_t color)
{
    // Skin colours hold red in the low byte, green in the next and blue in the third. For example,
    // 0x0000FF becomes QColor(255, 0, 0).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace

TEST_F(MainFormTest, BarsWearTheSuppliedSkinsColours)
{
    ASSERT_TRUE(Skin);
    ASSERT_TRUE(GuiObj);
    EXPECT_TRUE(Skin->SkinEnabled());
    // No message may have been raised while the skin loaded.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("; ")).toStdString();
    const QColor back = qtColor(Skin->GetColor());
    const QColor text = qtColor(Skin->GetTextColor());
    for (QWidget* bar : {static_cast<QWidget*>(form->StatusLine), static_cast<QWidget*>(form->SpeedBar),
                         static_cast<QWidget*>(form->BoxBar)}) {
        EXPECT_EQ(bar->palette().color(QPalette::Window), back) << bar->objectName().toStdString();
        EXPECT_EQ(bar->palette().color(QPalette::WindowText), text) << bar->objectName().toStdString();
    }
    // The supplied pictures are loaded with the skin.
    EXPECT_GT(GuiObj->Tray.Width, 0);
    EXPECT_GT(GuiObj->Loupe.Width, 0);
    EXPECT_NE(Skin->GetTexture(), nullptr);
}

TEST_F(MainFormTest, AnAppearanceChangeReloadsTheSkin)
{
    ASSERT_TRUE(Skin);
    int applied = 0;
    // Wraps the existing handler so each apply is counted and still performed.
    const auto apply = Skin->OnApply;
    Skin->OnApply = [&] {
        ++applied;
        apply();
    };
    // Unchanged button face: nothing happens.
    form->CheckAppearance();
    EXPECT_EQ(applied, 0);
    // Flipping the low bit of each channel makes the default no longer match the button face. One
    // check then reapplies the skin once and takes the button face as the default again.
    Skin->DefaultColor ^= 0x010101;
    form->CheckAppearance();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(Skin->DefaultColor, TSkin::ButtonFaceColor());
}

TEST_F(MainFormTest, SkinnedWindowsTileTheSkinBehindTheirContent)
{
    ASSERT_TRUE(Skin && Skin->SkinEnabled());
    QDialog dialog;
    dialog.resize(300, 200);
    InstallSkinBackground(&dialog);
    // Converted to RGB32 so its pixels compare in the same format as the expected image.
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(300, 200, QImage::Format_RGB32);
    {
        QPainter canvas(&expected);
        canvas.drawImage(0, 0, Skin->Picture);
    }
    // A sparse grid with strides 37 and 41 samples points across the whole 300 by 200 dialog.
    for (int y = 0; y < 200; y += 37)
        for (int x = 0; x < 300; x += 41)
            EXPECT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
}

TEST_F(MainFormTest, TheJigsawAndTrayDialogsTileTheSkin)
{
    ASSERT_TRUE(Skin && Skin->SkinEnabled());
    TNewDlg jigsawInfo(form.get());
    TTrayDlg trayName(form.get());
    for (QDialog* dialog : {static_cast<QDialog*>(&jigsawInfo), static_cast<QDialog*>(&trayName)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // Each dialog is checked the same way, and the trace names the one that fails.
        ExpectSkinInTheCorners(*dialog);
    }
}
