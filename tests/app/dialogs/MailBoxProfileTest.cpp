// The profile, buddies and stopping of the jigsaw mailbox's dialogs, against
// the local mailbox server.
#include "app/dialogs/BuddyDlg.h"
#include "app/dialogs/BuddyEditDlg.h"
#include "app/dialogs/EditMailBoxDlg.h"
#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/SendJigsawDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "online/JigsawFetch.h"
#include "online/MailBox.h"
#include "online/OnlineTestSupport.h"
#include "online/TestMailServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The one account the tests register with the server and hand to the mailbox as its identity; its
// Password is the text the first test checks never shows up in any message.
const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

// The dialogs against the local server; their messages and nested dialogs are
// answered here, and everything shown is recorded in order.
class MailBoxProfileTest : public ::testing::Test {
protected:
    MailBoxProfileTest()
    {
        // Buddies that other tests' mailboxes wrote out are not this test's.
        QFile::remove(buddiesFile());
        // The shared MailBoxThread is replaced with a mailbox that talks to this fixture's server
        // and saves identities into the recording store, so each save can be read back from
        // store.Stored.
        MailBoxThread = std::make_unique<TMailBox>(server.baseUrl());
        MailBoxThread->SetIdentityStore(&store);
        // Every message box is answered here without being shown: its text goes into both messages
        // and shown, and the fixture's answer is returned, so a test sets answer before the step
        // that asks.
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            shown << text;
            return answer;
        });
        // Each nested dialog is recorded by caption and then handed to runner; with no runner set
        // it closes as Rejected, so a dialog a test does not handle behaves as cancelled and never
        // enters a modal loop.
        SetDialogRunner([this](QDialog& dialog) {
            shown << dialog.windowTitle();
            return runner ? runner(dialog) : QDialog::Rejected;
        });
    }
    // The hooks are cleared first, so nothing the teardown sets off reaches this fixture's
    // lambdas. The server's held answers are released before the mailbox that sent those requests
    // is reset, and the buddies file is removed last.
    ~MailBoxProfileTest() override
    {
        SetDialogRunner({});
        SetMessageAnswerer({});
        server.releaseSlow();
        MailBoxThread.reset();
        QFile::remove(buddiesFile());
    }
    // The same path is removed in both the constructor and the destructor, so each test starts and
    // ends without a buddies list on disk.
    static QString buddiesFile() { return UserDataFolder() + QStringLiteral("Buddies.ini"); }
    // The status code is stored with the server's account; the tests use 0 for a normal mailbox
    // and 13 for one the first test's table shows as not activated.
    void addJo(int statusCode = 0)
    {
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, statusCode, true});
    }
    // The profile dialog as its opener shows it.
    std::unique_ptr<TEditMailBoxDlg> showProfile()
    {
        auto dialog = std::make_unique<TEditMailBoxDlg>();
        // FormShow is called directly instead of exec, so the dialog fills its controls without a
        // modal loop and the test can read and click them at once.
        dialog->FormShow();
        return dialog;
    }
    static QString rowUser(QTreeWidgetItem* row)
    {
        // A null row gives an empty string, so a search that selects nothing compares equal to an
        // empty expected user.
        return row ? row->text(TBuddyDlg::UserColumn) : QString();
    }

    // The fixture's own server; the first test builds a fresh one for each case because each case
    // needs its own status code and behaviour.
    TTestMailServer server;
    RecordingIdentityStore store;
    QStringList messages;
    QStringList shown; // messages and dialog captions, in order
    // Yes unless a test changes it, so questions such as the delete confirmation go ahead by
    // default.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Empty means every nested dialog is rejected, as the dialog runner above shows.
    std::function<int(QDialog&)> runner;
};

} // namespace

TEST_F(MailBoxProfileTest, TheProfileShowsTheStatusAndLogsInFirstWhenTheServerKnowsNoSuchMailbox)
{
    // One row per case: the identity and its password, the account's status code, and how the
    // server behaves decide the status label, whether the contact box shows, and whether the login
    // dialog is offered.
    struct Case {
        const char* name;
        bool identity;
        const char* password; // the identity's
        int statusCode;
        TTestMailServer::Behaviour behaviour;
        bool logsIn; // the login dialog, when it shows, logs in
        QString label;
        bool contact;
        bool loginShown;
        // The not-activated text starts left of the user name field, while every other status is
        // aligned with it.
        bool fromLeftMargin;
    };
    const QString prefix = QStringLiteral("Mailbox status: ");
    const Case cases[] = {
        {"normal", true, "s3cret pw", 0, TTestMailServer::Behaviour::Normal, false, prefix + "Normal", true,
         false, false},
        {"not activated", true, "s3cret pw", 13, TTestMailServer::Behaviour::Normal, false,
         prefix +
             "Please activate it using the e-mail sent to you. Click Update if you need to send it again.",
         true, false, true},
        {"disabled", true, "s3cret pw", 12, TTestMailServer::Behaviour::Normal, false,
         prefix + "Mailbox has been disabled by the WebMaster.", true, false, false},
        {"no answer", true, "s3cret pw", 0, TTestMailServer::Behaviour::HttpError, false,
         prefix + "Server not responding, please try later...", false, false, false},
        {"wrong password, then logged in", true, "old pw", 0, TTestMailServer::Behaviour::Normal, true,
         prefix + "Normal", true, true, false},
        {"a code the client does not know", true, "s3cret pw", 99, TTestMailServer::Behaviour::Normal, false,
         prefix + "A technical error occurred trying to query the mailbox.", false, true, false},
        {"no identity, login cancelled", false, "", 0, TTestMailServer::Behaviour::Normal, false,
         prefix + "You have not created a jigsaw mailbox yet.", false, true, false},
    };
    for (const Case& c : cases) {
        // The server is local to the iteration, so the mailbox that points at it is reset at the
        // end of the loop body, before the server goes out of scope.
        TTestMailServer caseServer;
        caseServer.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, c.statusCode, true});
        caseServer.setBehaviour(c.behaviour);
        MailBoxThread = std::make_unique<TMailBox>(caseServer.baseUrl());
        MailBoxThread->SetIdentityStore(&store);
        MailBoxThread->SetIdentity(
            c.identity ? TMailBoxIdentity{Jo.User, Jo.FullName, Jo.Email, QString::fromLatin1(c.password)}
                       : TMailBoxIdentity{});
        bool loginShown = false;
        // Only the login dialog is handled. When the case logs in, the registered e-mail and
        // Jo.Password are typed, so the wrong-password case logs in with the right one, and the
        // login's own result is returned after its button is clicked.
        runner = [&](QDialog& dialog) {
            auto* login = qobject_cast<TLoginMailboxDlg*>(&dialog);
            if (!login)
                return int(QDialog::Rejected);
            loginShown = true;
            if (!c.logsIn)
                return int(QDialog::Rejected);
            login->EmailEdit()->setText(Jo.Email);
            login->PassEdit()->setText(Jo.Password);
            login->LoginBtnClick();
            return login->result();
        };
        // Cleared per case, so the password check further down covers only this case's messages.
        messages.clear();
        auto dialog = showProfile();
        // Activating the layout gives the widgets their positions without showing the dialog,
        // which the alignment checks need.
        dialog->layout()->activate();
        EXPECT_EQ(dialog->MBStatusLab()->text(), c.label) << c.name;
        EXPECT_EQ(dialog->MBStatusLab()->textFormat(), Qt::PlainText) << c.name;
        EXPECT_EQ(dialog->ContactCheckBox()->isVisibleTo(dialog.get()), c.contact) << c.name;
        EXPECT_EQ(loginShown, c.loginShown) << c.name;
        if (c.fromLeftMargin) {
            EXPECT_LT(dialog->MBStatusLab()->x(), dialog->UserEdit()->x()) << c.name;
        } else {
            EXPECT_EQ(dialog->MBStatusLab()->x(), dialog->UserEdit()->x()) << c.name;
        }
        // The user name is filled only when there was an identity or the login succeeded; with the
        // login cancelled it stays empty.
        EXPECT_EQ(dialog->UserEdit()->text(), c.identity || c.logsIn ? Jo.User : QString()) << c.name;
        // The password field is always left blank, even when the identity holds a password.
        EXPECT_TRUE(dialog->PassEdit()->text().isEmpty()) << c.name;
        EXPECT_EQ(dialog->PassEdit()->echoMode(), QLineEdit::Password) << c.name;
        // No message of any case may contain the account's password.
        for (const QString& m : messages)
            EXPECT_FALSE(m.contains(Jo.Password)) << c.name;
        dialog.reset();
        MailBoxThread.reset();
    }
}

TEST_F(MailBoxProfileTest, AProfileUpdateClosesOnlyWhenTheServerTakesIt)
{
    addJo();
    struct Case {
        const char* name;
        // An empty reply lets the server answer on its own.
        QByteArray forcedReply; // none: the server's own
        TTestMailServer::Behaviour behaviour;
        QStringList expected;
        bool closes;
    };
    const Case cases[] = {
        {"refused",
         "5,That UserName is taken",
         TTestMailServer::Behaviour::Normal,
         {QStringLiteral("Unable to update your profile. Reason: That UserName is taken")},
         false},
        {"no answer", {}, TTestMailServer::Behaviour::HttpError, {MailText::Transport}, false},
        {"taken",
         {},
         TTestMailServer::Behaviour::Normal,
         {QStringLiteral("Thank you, an e-mail confirming your new details has been sent to the e-mail "
                         "address supplied.")},
         true},
    };
    for (const Case& c : cases) {
        // The identity is set again in each case, because only a successful update changes it.
        MailBoxThread->SetIdentity(Jo);
        auto dialog = showProfile();
        // The forced reply and behaviour are set after the dialog is shown, so the status query
        // made when the profile opens still gets a normal answer and only the update sees them.
        // For example, the reply "5,That UserName is taken" becomes the message "Unable to update
        // your profile. Reason: That UserName is taken".
        server.setTaskReply(QStringLiteral("Update"), c.forcedReply);
        server.setBehaviour(c.behaviour);
        // Cleared so that only a save made by this update is counted.
        store.Stored.clear();
        messages.clear();
        dialog->UserEdit()->setText(QStringLiteral("jojo"));
        dialog->NameEdit()->setText(QStringLiteral("Jo Jo"));
        dialog->ContactCheckBox()->setChecked(false);
        dialog->UpdateBtnClick(); // the password left blank
        EXPECT_EQ(messages, c.expected) << c.name;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.closes) << c.name;
        if (c.closes) {
            ASSERT_EQ(store.Stored.size(), 1);
            EXPECT_EQ(store.Stored.front().User, QStringLiteral("jojo"));
            EXPECT_EQ(store.Stored.front().FullName, QStringLiteral("Jo Jo"));
            EXPECT_EQ(store.Stored.front().Password, Jo.Password); // blank keeps it
            // The unchecked contact box is carried into the mailbox's Contact flag.
            EXPECT_FALSE(MailBoxThread->Contact);
        } else {
            EXPECT_TRUE(store.Stored.isEmpty()) << c.name;
            // A refused or unanswered update leaves the identity as it was.
            EXPECT_EQ(MailBoxThread->Identity().User, Jo.User) << c.name;
        }
        // Put back to normal so the next case starts from the server's own reply.
        server.setTaskReply(QStringLiteral("Update"), {});
        server.setBehaviour(TTestMailServer::Behaviour::Normal);
    }
    // The last request is the update of the final, successful case: the blank password is sent as
    // an empty JBNewPass, and the unchecked contact box is sent as "0".
    const QByteArray body = server.requests().back().Body;
    EXPECT_EQ(TTestMailServer::formValue(body, QStringLiteral("JBNewPass")), QString());
    EXPECT_EQ(TTestMailServer::formValue(body, QStringLiteral("JBNewContact")), QStringLiteral("0"));
}

TEST_F(MailBoxProfileTest, TheScheduleIsKeptHoweverTheProfileCloses)
{
    addJo();
    MailBoxThread->SetIdentity(Jo);
    // The schedule is set before the dialog opens, so the dialog shows it: 5 days and at-start
    // checking, with the days field disabled.
    MailBoxThread->CheckDays = 5;
    MailBoxThread->CheckMode = TEditMailBoxDlg::ChkAtStart;
    {
        auto dialog = showProfile();
        EXPECT_EQ(dialog->DaysEdit()->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog->ChkRadioIndex(), TEditMailBoxDlg::ChkAtStart);
        EXPECT_FALSE(dialog->DaysEdit()->isEnabled());
        // Clicking the every-N-days radio enables the days field, which takes at most three
        // characters.
        dialog->findChild<QRadioButton*>(QStringLiteral("ChkEvery"))->click();
        EXPECT_TRUE(dialog->DaysEdit()->isEnabled());
        EXPECT_EQ(dialog->DaysEdit()->maxLength(), 3);
    }
    struct Case {
        const char* days;
        int mode;
        bool cancel;
        int expectedDays;
    } cases[] = {
        {"0", TEditMailBoxDlg::ChkEvery, true, 1},   {"", TEditMailBoxDlg::ChkEvery, false, 2},
        {"ab", TEditMailBoxDlg::ChkNever, true, 2},  {"-4", TEditMailBoxDlg::ChkEvery, true, 1},
        {"14", TEditMailBoxDlg::ChkEvery, true, 14},
    };
    for (const Case& c : cases) {
        // Each case starts from 9 days and at-start checking, values no case expects, so any match
        // shows the dialog wrote the schedule.
        MailBoxThread->CheckDays = 9;
        MailBoxThread->CheckMode = TEditMailBoxDlg::ChkAtStart;
        auto dialog = showProfile();
        dialog->SetChkRadioIndex(c.mode);
        dialog->DaysEdit()->setText(QString::fromLatin1(c.days));
        // Cancelling must keep the schedule just as accepting does.
        if (c.cancel)
            dialog->reject();
        else
            dialog->accept();
        EXPECT_EQ(MailBoxThread->CheckDays, c.expectedDays) << c.days;
        EXPECT_EQ(MailBoxThread->CheckMode, c.mode) << c.days;
    }
}

TEST_F(MailBoxProfileTest, DeletingTheMailboxClosesTheProfileAndTheMailboxDialog)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        QByteArray forcedReply;
        QStringList expected;
        bool deleted;
    };
    // Cancel on the question sends no delete request; a refusal shows the server's reason after
    // the question; a deletion shows the done message.
    const Case cases[] = {
        {"not sure", QMessageBox::Cancel, {}, {MailText::DeleteQuestion}, false},
        {"refused",
         QMessageBox::Yes,
         "7,Not today",
         {MailText::DeleteQuestion,
          QStringLiteral("Unable to delete your jigsaw mailbox. Reason: Not today")},
         false},
        {"deleted", QMessageBox::Yes, {}, {MailText::DeleteQuestion, MailText::DeleteDone}, true},
    };
    addJo();
    for (const Case& c : cases) {
        MailBoxThread->SetIdentity(Jo);
        // A waiting jigsaw is placed in the mailbox, so the list is not empty and a deletion must
        // empty it.
        server.addWaiting(Jo.User, {QStringLiteral("1"), QStringLiteral("a.jsm"), QStringLiteral("A"),
                                    QStringLiteral("Hi"), QStringLiteral("ann"), QStringLiteral("Ann"),
                                    QByteArray(5000, 'j'), 0});
        server.setTaskReply(QStringLiteral("DeleteBox"), c.forcedReply);
        // Showing the mailbox dialog lists the waiting jigsaw, which the assert below requires
        // before the profile is opened.
        TMailBoxDlg mailbox;
        mailbox.show();
        ASSERT_FALSE(MailBoxThread->List().isEmpty()) << c.name;
        TEditMailBoxDlg* profile = nullptr;
        // The profile opened from the mailbox dialog presses Delete itself and returns its own
        // result; profile stays null if no profile dialog was run.
        runner = [&](QDialog& dialog) {
            profile = qobject_cast<TEditMailBoxDlg*>(&dialog);
            if (!profile)
                return int(QDialog::Rejected);
            profile->DeleteBtnClick();
            return profile->result();
        };
        answer = c.answer;
        messages.clear();
        store.Stored.clear();
        // The profile runs through the dialog runner, so this returns only after the delete
        // attempt is over.
        mailbox.EditAccountClick();
        EXPECT_NE(profile, nullptr) << c.name;
        EXPECT_EQ(messages, c.expected) << c.name;
        // The mailbox dialog hides only when the mailbox was deleted.
        EXPECT_EQ(mailbox.isVisible(), !c.deleted) << c.name;
        EXPECT_EQ(MailBoxThread->HasIdent(), !c.deleted) << c.name;
        // A delete request reaches the server only when the question was answered Yes.
        EXPECT_EQ(server.countRequests(QStringLiteral("DeleteBox")) > 0, c.answer == QMessageBox::Yes)
            << c.name;
        if (c.deleted) {
            ASSERT_EQ(store.Stored.size(), 1);
            // The identity saved after deletion is empty, and its password is empty too.
            EXPECT_FALSE(store.Stored.front().HasIdent());
            EXPECT_TRUE(store.Stored.front().Password.isEmpty());
            EXPECT_TRUE(MailBoxThread->List().isEmpty());
            EXPECT_EQ(MailBoxThread->Count, 0);
            EXPECT_EQ(mailbox.MsgListView()->topLevelItemCount(), 0);
        }
        // Hidden, and the forced reply cleared, so that the next case's dialog and server start
        // fresh.
        mailbox.hide();
        server.setTaskReply(QStringLiteral("DeleteBox"), {});
    }
}

TEST_F(MailBoxProfileTest, BuddiesAreAddedEditedAndRemovedWithoutTheSearchComingBack)
{
    // bob is added before the dialog opens, and the search "b" is typed before FormShow, so the
    // dialog opens with bob selected and Edit enabled.
    MailBoxThread->Buddies.AddBuddy(QStringLiteral("bob"), QStringLiteral("Robert"));
    TBuddyDlg buddies;
    buddies.SearchEdit()->setText(QStringLiteral("b"));
    buddies.FormShow();
    EXPECT_EQ(rowUser(buddies.SelectedRow()), QStringLiteral("bob"));
    EXPECT_TRUE(buddies.EditBuddyBtn()->isEnabled());

    struct Step {
        const char* name;
        QToolButton* button;
        QString user; // typed in the editor
        QString fullName;
        bool selectFirst; // the first row is selected before the button
        QStringList expectedMessages;
        QStringList expectedLines;
        QString caption; // of the editor
    };
    // Each line is the user name, the separator and the full name; the expected lines are ordered
    // by user name, so ann comes before bob and bob before zed.
    const QString sep = TBuddies::Separator;
    const Step steps[] = {
        {"add",
         buddies.AddBuddyBtn(),
         "ann",
         "Ann Other",
         false,
         {},
         {"ann" + sep + "Ann Other", "bob" + sep + "Robert"},
         "Add a new jigsaw buddy"},
        {"same name in other letters",
         buddies.AddBuddyBtn(),
         "BOB",
         "Other Bob",
         false,
         {"That username is already in the list."},
         {"ann" + sep + "Ann Other", "bob" + sep + "Robert"},
         "Add a new jigsaw buddy"},
        {"no name",
         buddies.AddBuddyBtn(),
         "",
         "Nobody",
         false,
         {"Please enter a username."},
         {"ann" + sep + "Ann Other", "bob" + sep + "Robert"},
         "Add a new jigsaw buddy"},
        {"edit",
         buddies.EditBuddyBtn(),
         "zed",
         "Ann Zed",
         true,
         {},
         {"bob" + sep + "Robert", "zed" + sep + "Ann Zed"},
         "Edit a jigsaw buddy"},
        {"edit to no name",
         buddies.EditBuddyBtn(),
         "",
         "",
         true,
         {"Please enter a username."},
         {"bob" + sep + "Robert", "zed" + sep + "Ann Zed"},
         "Edit a jigsaw buddy"},
    };
    for (const Step& s : steps) {
        if (s.selectFirst)
            buddies.ListView1()->setCurrentItem(buddies.ListView1()->topLevelItem(0));
        QString caption;
        QString shownUser;
        // Records the editor's caption and the user it opened with, types the step's values, and
        // presses Add, which both the add and the edit editor use; the editor's result is
        // returned.
        runner = [&](QDialog& dialog) {
            auto* editor = qobject_cast<TBuddyEditDlg*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            caption = editor->windowTitle();
            shownUser = editor->UserEdit()->text();
            editor->UserEdit()->setText(s.user);
            editor->NameEdit()->setText(s.fullName);
            editor->AddBtn()->click();
            return editor->result();
        };
        messages.clear();
        s.button->click();
        EXPECT_EQ(caption, s.caption) << s.name;
        if (s.selectFirst) {
            EXPECT_FALSE(shownUser.isEmpty()) << s.name; // the editor starts from the row
        }
        EXPECT_EQ(messages, s.expectedMessages) << s.name;
        EXPECT_EQ(MailBoxThread->Buddies.Lines(), s.expectedLines) << s.name;
        EXPECT_EQ(buddies.ListView1()->topLevelItemCount(), s.expectedLines.size()) << s.name;
        // After every step nothing is selected, even though the search text "b" is still in the
        // box.
        EXPECT_EQ(buddies.SelectedRow(), nullptr) << s.name; // the search is not applied again
        EXPECT_FALSE(buddies.EditBuddyBtn()->isEnabled()) << s.name;
    }

    // Removing asks first, naming the buddy.
    for (const auto reply : {QMessageBox::Cancel, QMessageBox::Yes}) {
        answer = reply;
        messages.clear();
        buddies.ListView1()->setCurrentItem(buddies.ListView1()->topLevelItem(1));
        buddies.DeleteBuddyBtn()->click();
        EXPECT_EQ(messages,
                  QStringList({"Are you sure you wish to remove zed (Ann Zed) from your list of buddies?"}));
        EXPECT_EQ(buddies.SelectedRow(), nullptr);
    }
    EXPECT_EQ(MailBoxThread->Buddies.Lines(), QStringList({"bob" + sep + "Robert"}));
    // Nothing selected: nothing asked.
    messages.clear();
    // With no row selected, the delete handler asks nothing.
    buddies.DeleteBuddyBtnClick();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MailBoxProfileTest, TheSearchSelectsTheLastMatchAndEnterChoosesTheRecipient)
{
    // Four buddies; carl's full name contains "Bob", so a search can match on either the user name
    // or the full name.
    for (const auto& [user, name] : {std::pair{"ann", "Ann Other"}, std::pair{"bob", "Robert"},
                                     std::pair{"bobby", "Bob Junior"}, std::pair{"carl", "Bobo Carl"}})
        MailBoxThread->Buddies.AddBuddy(QString::fromLatin1(user), QString::fromLatin1(name));
    struct Case {
        const char* typed;
        const char* selected;
    } cases[] = {{"", ""}, {"BOBB", "bobby"}, {"bob", "carl"}, {"rob", "bob"}, {"an", "ann"}, {"zz", ""}};
    TBuddyDlg buddies;
    buddies.FormShow();
    for (const Case& c : cases) {
        buddies.SearchEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(rowUser(buddies.SelectedRow()), QString::fromLatin1(c.selected)) << c.typed;
    }

    // From the send dialog: its text searches, Enter or a double click closes
    // on the one row chosen, and the send dialog takes that row's user name.
    enum How { EnterInSearch, EnterInList, DoubleClick };
    struct Pick {
        const char* typed;
        How how;
        int key;
        const char* sendTo;
        bool closed;
    } picks[] = {{"BOBB", EnterInSearch, Qt::Key_Return, "bobby", true},
                 {"zz", EnterInSearch, Qt::Key_Return, "zz", false},
                 {"car", EnterInSearch, Qt::Key_Enter, "carl", true},
                 {"an", EnterInList, Qt::Key_Return, "ann", true},
                 {"rob", DoubleClick, 0, "bob", true}};
    for (const Pick& p : picks) {
        TSendJigsawDlg send;
        send.FormShow();
        // The text typed into the send dialog becomes the buddies dialog's search when the buddy
        // button opens it.
        send.SendTo()->setEditText(QString::fromLatin1(p.typed));
        bool closed = false;
        // The buddies dialog is closed either by a double click or by Return or Enter sent to the
        // search box or the list; closed records whether that accepted it.
        runner = [&](QDialog& dialog) {
            auto* list = qobject_cast<TBuddyDlg*>(&dialog);
            if (!list)
                return int(QDialog::Rejected);
            if (p.how == DoubleClick) {
                list->ListView1DblClick();
            } else {
                QKeyEvent enter(QEvent::KeyPress, p.key, Qt::NoModifier);
                QCoreApplication::sendEvent(p.how == EnterInList ? static_cast<QWidget*>(list->ListView1())
                                                                 : list->SearchEdit(),
                                            &enter);
            }
            closed = list->result() == QDialog::Accepted;
            return list->result();
        };
        send.BuddyBtnClick();
        EXPECT_EQ(closed, p.closed) << p.typed;
        EXPECT_EQ(send.SendTo()->currentText(), QString::fromLatin1(p.sendTo)) << p.typed;
        // The recipient box keeps four items whatever was picked, so a pick only sets its text.
        // For "zz", nothing matches, the dialog stays open, and the typed text is kept.
        EXPECT_EQ(send.SendTo()->count(), 4) << p.typed;
    }
}

TEST_F(MailBoxProfileTest, AMailboxNotActivatedOpensTheProfileAfterTheMessage)
{
    // Status 13 is the code the first test shows as not activated.
    addJo(13);
    MailBoxThread->SetIdentity(Jo);
    // Every nested dialog is rejected, so the profile that the send opens closes as cancelled.
    runner = [](QDialog& dialog) {
        auto* profile = qobject_cast<TEditMailBoxDlg*>(&dialog);
        return profile ? int(QDialog::Rejected) : int(QDialog::Rejected);
    };
    TSendJigsawDlg send;
    send.FormShow();
    send.SendTo()->setEditText(Jo.User);
    send.SendBtnClick();
    // The failure message is shown before the profile dialog, in that order.
    EXPECT_EQ(shown,
              QStringList({"I'm sorry, the send failed. Reason: Your jigsaw mailbox has not been activated\n",
                           "Edit my jigsaw mailbox profile"}));
    // The send dialog still closes as accepted after the failed send.
    EXPECT_EQ(send.result(), QDialog::Accepted);
    EXPECT_EQ(server.countRequests(QStringLiteral("/jigmail/sendjigsaw.php")), 1); // the probe only
}

TEST_F(MailBoxProfileTest, StopOnASilentServerEndsTheTransferWithoutWaitingForIt)
{
    addJo();
    MailBoxThread->SetIdentity(Jo);
    // The jigsaw to upload is written as a sample file into a temporary folder that is removed
    // when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("beach.jsm"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JigFileSample::writeSample(JigFileSample::makeSample(false)));
    }
    // One waiting jigsaw for the fetching case to download; it is listed first, so the list size
    // afterwards shows that nothing was fetched or sent.
    server.addWaiting(Jo.User, {QStringLiteral("1"), QStringLiteral("slow.jsm"), QStringLiteral("Slow"),
                                QStringLiteral("Hi"), QStringLiteral("ann"), QStringLiteral("Ann"),
                                JigFileSample::writeSample(JigFileSample::makeSample(false)), 0});
    ASSERT_TRUE(MailBoxThread->GetJigsawList(true).Success);

    struct Case {
        const char* name;
        std::function<void()> run;         // starts the transfer and returns when it has ended
        std::function<void()> stop;        // what the player does meanwhile
        std::function<bool()> closedAfter; // the dialog that had to close
    };
    std::unique_ptr<TTransferDlg> transfer;
    std::unique_ptr<TSendJigsawDlg> send;
    // Returns a step that builds a transfer dialog in the given mode and runs its modal loop; the
    // poll timer below fires inside that loop and stops it.
    const auto transferIn = [&](bool sendMode) {
        return [&, sendMode] {
            transfer = std::make_unique<TTransferDlg>();
            transfer->SendMode = sendMode;
            transfer->CurrentFile = path;
            transfer->Recipient = Jo.User;
            transfer->exec();
        };
    };
    const Case cases[] = {
        {"sending, Stop", transferIn(true), [&] { transfer->StopBtn()->click(); },
         [&] { return !transfer->isVisible(); }},
        {"sending, window closed", transferIn(true), [&] { transfer->close(); },
         [&] { return !transfer->isVisible(); }},
        {"fetching, Escape", transferIn(false),
         [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(transfer.get(), &escape);
         },
         [&] { return !transfer->isVisible(); }},
        {"the check before sending, Cancel",
         [&] {
             send = std::make_unique<TSendJigsawDlg>();
             send->JigsawPath = path;
             send->FormShow();
             send->SendTo()->setEditText(Jo.User);
             send->show();
             send->SendBtnClick();
         },
         [&] { send->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); },
         [&] { return !send->isVisible() && send->result() == QDialog::Rejected; }},
    };
    for (const Case& c : cases) {
        // With Slow behaviour the server holds its answers, so each request is still pending when
        // the stop comes.
        server.setBehaviour(TTestMailServer::Behaviour::Slow);
        messages.clear();
        const int uploadsBefore = server.countRequests(QStringLiteral("/jigmail/sendjigsaw.php"));
        // Stop once the request is under way and the server holds it.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (server.heldAnswers() > 0) {
                poll.stop();
                c.stop();
            }
        });
        poll.start();
        c.run();
        // The request ended while the server still held its answer back.
        EXPECT_GT(server.heldAnswers(), 0) << c.name;
        EXPECT_TRUE(c.closedAfter()) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        // Hidden files are listed too, so no partly fetched file may be left in the inbox.
        EXPECT_TRUE(QDir(InboxFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
        server.releaseSlow();
        server.setBehaviour(TTestMailServer::Behaviour::Normal);
        // The case named "fetching" makes no request to the send script; the other three make one
        // each, which is either the upload or the check.
        EXPECT_EQ(server.countRequests(QStringLiteral("/jigmail/sendjigsaw.php")) - uploadsBefore,
                  c.name[0] == 'f' ? 0 : 1)
            << c.name;
        EXPECT_EQ(MailBoxThread->List().size(), 1) << c.name; // nothing fetched, nothing sent
        // Both dialogs are dropped per case, so the next case builds its own.
        transfer.reset();
        send.reset();
    }
}
