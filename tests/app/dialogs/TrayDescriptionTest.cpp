// "Tray Description": the name of the tray in hand, edited and given to the
// tray by OK only, with the board held while the dialog is open.
#include "PlayingFormFixture.h"

#include "app/dialogs/TrayDlg.h"
#include "app/widgets/GameDialog.h"
#include "engine/Boxes.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture for the tray rename dialog; its destructor empties the dialog runner that each case sets
// with references to the loop's locals.
class TrayDescription : public PlayingFormTest {
protected:
    ~TrayDescription() override { SetDialogRunner({}); }
};

TEST_F(TrayDescription, OkNamesTheTrayInHandAndCancelKeepsItsName)
{
    openJigsaw();
    const struct {
        const char* what;
        QDialogButtonBox::StandardButton button;
        const char* name;
    } cases[] = {
        {"OK", QDialogButtonBox::Ok, "Sky and clouds"},
        {"Cancel", QDialogButtonBox::Cancel, "Edges"},
    };
    // Each case makes a new tray named "Edges", types "Sky and clouds" and presses one button;
    // only OK hands the edited text to the tray, so after Cancel it is still "Edges".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBox* tray = JigsawObj->NewTray();
        ASSERT_TRUE(tray);
        JigsawObj->SetCurrentTray(tray);
        tray->SetName(QStringLiteral("Edges"));
        QString shown;
        bool held = false;
        // The shown name and DragState are read while the dialog is up, since DragState must be
        // dsIdle again once the runner returns.
        SetDialogRunner([&](QDialog& dialog) {
            auto& trayDlg = static_cast<TTrayDlg&>(dialog);
            dialog.show();
            shown = trayDlg.Descrip()->text();
            held = JigsawObj->DragState == dsModal;
            trayDlg.Descrip()->setText(QStringLiteral("Sky and clouds"));
            dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(c.button)->click();
            dialog.hide();
            return dialog.result();
        });
        trigger("TrayRename");
        EXPECT_EQ(shown, QStringLiteral("Edges"));
        EXPECT_TRUE(held);
        EXPECT_EQ(JigsawObj->DragState, dsIdle);
        EXPECT_EQ(tray->GetName(), QString::fromLatin1(c.name));
    }
}

} // namespace
