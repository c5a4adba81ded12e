// The jigsaw mailbox's dialogs wear the skin and open their own help pages.
#include "MainFormFixture.h"
#include "SkinCheck.h"

#include "app/dialogs/BuddyDlg.h"
#include "app/dialogs/BuddyEditDlg.h"
#include "app/dialogs/EditMailBoxDlg.h"
#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/NewMailBoxDlg.h"
#include "app/dialogs/SendJigsawDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/Controls.h"
#include "common/UrlCatcher.h"
#include "core/Skin.h"

#include <QAbstractButton>
#include <QDialog>

#include <functional>
#include <memory>

// For each dialog, the test checks the help context of the dialog and of all its children, clicks
// HelpBtn when a page is listed, and checks the skin in its corners.
TEST_F(MainFormTest, TheMailboxDialogsTileTheSkinAndOpenTheirHelpPages)
{
    ASSERT_TRUE(Skin && Skin->SkinEnabled());
    struct Case {
        // make builds a new dialog on each pass; the unique_ptr destroys it at the end of that
        // pass.
        std::function<std::unique_ptr<QDialog>()> make;
        int helpContext; // 0: none
        const char* page;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TNewMailBoxDlg>(); }, 3020, "CreateJigsawMailbox"},
        {[] { return std::make_unique<TSendJigsawDlg>(); }, 3021, "SendJigsaw"},
        {[] { return std::make_unique<TLoginMailboxDlg>(); }, 3022, "MailboxLogin"},
        {[] { return std::make_unique<TMailBoxDlg>(); }, 3023, "Mailbox"},
        {[] { return std::make_unique<TBuddyDlg>(); }, 3024, nullptr},
        {[] { return std::make_unique<TBuddyEditDlg>(); }, 3024, "Buddies"},
        {[] { return std::make_unique<TEditMailBoxDlg>(); }, 3025, "MailboxProfile"},
        {[] { return std::make_unique<TTransferDlg>(); }, 0, nullptr},
    };
    // browser.opened collects the URLs the help buttons ask to open, so the test can check which
    // page was opened.
    UrlCatcher browser;
    for (const Case& c : cases) {
        const std::unique_ptr<QDialog> dialog = c.make();
        SCOPED_TRACE(dialog->objectName().toStdString());
        // The help key's page, for the dialog and every control on it.
        EXPECT_EQ(HelpContextOf(dialog.get()), c.helpContext);
        for (const QWidget* control : dialog->findChildren<QWidget*>())
            EXPECT_EQ(HelpContextOf(control), c.helpContext) << control->objectName().toStdString();
        // Cases without a page, such as TBuddyDlg and TTransferDlg, skip the click.
        if (c.page) {
            browser.opened.clear();
            dialog->findChild<QAbstractButton*>(QStringLiteral("HelpBtn"))->click();
            ASSERT_EQ(browser.opened.size(), 1);
            // Only the file name is compared, for example SendJigsaw.html for the send dialog.
            EXPECT_EQ(browser.opened.front().fileName(), QString::fromLatin1(c.page) + ".html");
        }
        ExpectSkinInTheCorners(*dialog);
    }
}
