/*
 * Drives the login, forgot-password, register, mailbox list, transfer progress and send dialogs
 * against a local test mail server. The fixture adds Jo's account to the server and points the
 * global MailBoxThread at the server's URL, with a store that records each identity StoreIdent is
 * given. Every message box is answered by recording its text and returning answer. Tests compare
 * the recorded messages, the server's request counts and the dialog results.
 */
#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/NewMailBoxDlg.h"
#include "app/dialogs/SendJigsawDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/MsgBox.h"
#include "engine/JigFileSample.h"
#include "online/MailBox.h"
#include "online/TestMailServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fields are user name, full name, e-mail and password; the same values make the server account
// and the identity set on the mailbox.
const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

class RecordingStore : public TMailBoxIdentityStore {
public:
    // Appends instead of saving anywhere, so a test can see whether an identity was stored and how
    // many times.
    void StoreIdent(const TMailBoxIdentity& identity) override { Stored.append(identity); }
    QList<TMailBoxIdentity> Stored;
};

// The mailbox dialogs against the local server, their messages answered here.
class MailBoxDlgTest : public ::testing::Test {
protected:
    MailBoxDlgTest()
    {
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        // The mailbox is made after the server, so the server's URL is known; it is global, so
        // each test gets a new one.
        MailBoxThread = std::make_unique<TMailBox>(server.baseUrl());
        MailBoxThread->SetIdentityStore(&store);
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            // answer starts as Yes; a case changes it to steer a yes/no question.
            return answer;
        });
    }
    ~MailBoxDlgTest() override
    {
        SetMessageAnswerer({});
        // The mailbox is reset in the destructor body, before the store and server members are
        // destroyed, so it never outlives the store it points at.
        MailBoxThread.reset();
    }
    void addWaiting(const QString& id, const QString& from, const QString& subject)
    {
        // The waiting entry gets id, file name id + ".jsm", a title, the subject, the sender, the
        // sender in capitals and 5000 bytes of content.
        server.addWaiting(Jo.User, {id, id + QStringLiteral(".jsm"), QStringLiteral("Title ") + id, subject,
                                    from, from.toUpper(), QByteArray(5000, 'j'), 0});
    }

    TTestMailServer server;
    RecordingStore store;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace

TEST_F(MailBoxDlgTest, LoginForgotAndRegisterAnswerAsTheServerDoes)
{
    // act runs one case. task names the single request kind whose server count must rise by one,
    // while the others must not rise. closes says whether either dialog ended accepted.
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList expectedMessages;
        bool stored;
        const char* task; // the request sent, or nothing
        bool closes;      // the dialog acted on closes with OK
    };
    std::unique_ptr<TLoginMailboxDlg> login;
    std::unique_ptr<TNewMailBoxDlg> reg;
    const auto logIn = [&](const QString& password) {
        login->EmailEdit()->setText(Jo.Email);
        login->PassEdit()->setText(password);
        login->LoginBtnClick();
    };
    const auto askForPassword = [&](QMessageBox::StandardButton reply) {
        answer = reply;
        login->EmailEdit()->setText(Jo.Email);
        login->ForgotLabClick();
    };
    // The question ends with the e-mail typed, so a different address changes the expected text.
    const QString question = QStringLiteral("Press yes to send login details for your jigsaw mailbox to ") + Jo.Email;
    const auto typeNewMailbox = [&](const QString& user) {
        reg->UserEdit()->setText(user);
        reg->PassEdit()->setText(QStringLiteral("pw"));
        reg->EmailEdit()->setText(QStringLiteral("ann@example.org"));
        reg->NameEdit()->setText(QStringLiteral("Ann"));
        reg->CreateBtnClick();
    };
    const Case cases[] = {
        {"login refused",
         [&] { logIn(QStringLiteral("wrong")); },
         {QStringLiteral("Unable to login. Reason: Unknown e-mail address or password")},
         false,
         "Login",
         false},
        {"login with no answer",
         [&] {
             // HttpError gives no usable reply, and the dialog shows MailText::Transport; each
             // iteration sets the server back to Normal first.
             server.setBehaviour(TTestMailServer::Behaviour::HttpError);
             logIn(Jo.Password);
         },
         {MailText::Transport},
         false,
         "Login",
         false},
        {"login",
         [&] { logIn(Jo.Password); },
         {QStringLiteral("Thank you, you have successfully logged in to your jigsaw mailbox.")},
         true,
         "Login",
         true},
        {"forgot without an e-mail",
         [&] { login->ForgotLabClick(); },
         {QStringLiteral("Please enter your e-mail address and try again.")},
         false,
         nullptr,
         false},
        {"forgot, then No", [&] { askForPassword(QMessageBox::No); }, {question}, false, nullptr, false},
        {"forgot",
         [&] { askForPassword(QMessageBox::Yes); },
         {question, QStringLiteral("Thank you, an e-mail with a new password has been sent to that e-mail "
                                   "address. Use it to login here.")},
         false,
         "Forgot",
         false},
        {"forgot, an address the server does not know",
         [&] {
             // An address the server does not know still sends one Forgot request; the refusal
             // reason comes from the server.
             login->EmailEdit()->setText(QStringLiteral("nobody@example.org"));
             login->ForgotLabClick();
         },
         {QStringLiteral("Press yes to send login details for your jigsaw mailbox to nobody@example.org"),
          QStringLiteral("Unable to retrieve login details. Reason: No jigsaw mailbox has that e-mail address")},
         false,
         "Forgot",
         false},
        {"forgot with no answer",
         [&] {
             server.setBehaviour(TTestMailServer::Behaviour::HttpError);
             askForPassword(QMessageBox::Yes);
         },
         {question, MailText::Transport},
         false,
         "Forgot",
         false},
        {"register refused by no answer",
         [&] {
             server.setBehaviour(TTestMailServer::Behaviour::HttpError);
             reg->UserEdit()->setText(QStringLiteral("ann"));
             reg->CreateBtnClick();
         },
         {MailText::Transport},
         false,
         "Register",
         true},
        {"register a user name the server has",
         [&] {
             // Jo's user name already exists on the server, so registration is refused and the
             // typed fields stay filled.
             typeNewMailbox(Jo.User);
             // Left open with what was typed, to be mended.
             EXPECT_EQ(reg->UserEdit()->text(), Jo.User);
             EXPECT_EQ(reg->PassEdit()->text(), QStringLiteral("pw"));
             EXPECT_EQ(reg->EmailEdit()->text(), QStringLiteral("ann@example.org"));
             EXPECT_EQ(reg->NameEdit()->text(), QStringLiteral("Ann"));
         },
         {QStringLiteral(
             "I'm sorry, the create jigsaw mailbox request failed. Reason: That UserName is already taken")},
         false,
         "Register",
         false},
        {"register",
         [&] { typeNewMailbox(QStringLiteral("ann")); },
         {QStringLiteral(
             "Thank you, a confirmation e-mail has been sent to you. Please click on the activation "
             "link in the e-mail to activate your new jigsaw mailbox.")},
         true,
         "Register",
         true},
    };
    for (const Case& c : cases) {
        server.setBehaviour(TTestMailServer::Behaviour::Normal);
        answer = QMessageBox::Yes;
        // Both dialogs are made anew for each case, so results and typed fields never carry over
        // between cases.
        login = std::make_unique<TLoginMailboxDlg>();
        reg = std::make_unique<TNewMailBoxDlg>();
        messages.clear();
        store.Stored.clear();
        // Counts are read before acting, so only the requests this case made are measured.
        const int loginsBefore = server.countRequests(QStringLiteral("Login"));
        const int forgotBefore = server.countRequests(QStringLiteral("Forgot"));
        const int registerBefore = server.countRequests(QStringLiteral("Register"));
        c.act();
        EXPECT_EQ(messages, c.expectedMessages) << c.name;
        EXPECT_EQ(!store.Stored.isEmpty(), c.stored) << c.name;
        // A null task gives an empty string, which equals none of the three names, so every count
        // must stay the same.
        const QString task = QString::fromLatin1(c.task);
        EXPECT_EQ(server.countRequests(QStringLiteral("Login")) - loginsBefore, int(task == u"Login")) << c.name;
        EXPECT_EQ(server.countRequests(QStringLiteral("Forgot")) - forgotBefore, int(task == u"Forgot"))
            << c.name;
        EXPECT_EQ(server.countRequests(QStringLiteral("Register")) - registerBefore, int(task == u"Register"))
            << c.name;
        EXPECT_EQ(login->result() == QDialog::Accepted || reg->result() == QDialog::Accepted, c.closes)
            << c.name;
        // No message, in any case, may contain Jo's password.
        for (const QString& m : messages)
            EXPECT_FALSE(m.contains(Jo.Password)) << c.name;
    }
    // Both password fields mask their input.
    EXPECT_EQ(login->PassEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(reg->PassEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(MailBoxDlgTest, RowsShowTheWaitingJigsawsAndDeleteTheRowChosen)
{
    MailBoxThread->SetIdentity(Jo);
    addWaiting(QStringLiteral("7"), QStringLiteral("ann"), QStringLiteral("<b>hi</b>"));
    addWaiting(QStringLiteral("8"), QStringLiteral("bob"), QStringLiteral("Second"));
    TMailBoxDlg dialog;
    // FormShow fetches the list; column 1 shows the sender and column 4 the subject as raw text,
    // markup included.
    dialog.FormShow();
    QTreeWidget* list = dialog.MsgListView();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("ann"));
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("<b>hi</b>"));
    // The empty-mailbox panel stays hidden while there are rows, and both senders are added to
    // Buddies.
    EXPECT_FALSE(dialog.Panel1()->isVisibleTo(&dialog));
    EXPECT_EQ(MailBoxThread->Buddies.Lines().size(), 2);

    // The second row chosen; meanwhile the first jigsaw went from the server's list.
    list->setCurrentItem(list->topLevelItem(1));
    // Jigsaw 7 is deleted directly, so the dialog's rows are stale when row 8 is deleted.
    ASSERT_TRUE(MailBoxThread->DelOrAck(QStringLiteral("7"), false).Success);
    dialog.DelItemClick();
    // Only one DelJigsaw request is counted across both deletions; the refetched list is empty, so
    // the rows go and the panel shows.
    EXPECT_EQ(server.countRequests(QStringLiteral("DelJigsaw")), 1);
    EXPECT_TRUE(MailBoxThread->List().isEmpty());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.Panel1()->isVisibleTo(&dialog));

    // Nothing chosen: nothing asked, nothing sent.
    messages.clear();
    // With no row chosen, delete asks no question, and fetch reports the empty mailbox.
    dialog.DelItemClick();
    EXPECT_TRUE(messages.isEmpty());
    dialog.FetchBtnClick();
    EXPECT_EQ(messages, QStringList({"Your jigsaw mailbox is empty, there are no jigsaws to fetch."}));
}

TEST_F(MailBoxDlgTest, TheTransferBarStaysInItsRange)
{
    // The bar runs from 0 to 1000. For example, 2 of 3 is 666.67, which rounds to 667. A zero
    // total gives 0, and a count past the total is held at 1000.
    EXPECT_EQ(TTransferDlg::BarPosition(0, 0), 0);
    EXPECT_EQ(TTransferDlg::BarPosition(500, 1000), 500);
    EXPECT_EQ(TTransferDlg::BarPosition(2, 3), 667);
    EXPECT_EQ(TTransferDlg::BarPosition(5000, 1000), 1000);
    TTransferDlg dialog;
    dialog.TotalBytes = 9000;
    dialog.CurrentFile = QStringLiteral("<i>beach.jsm</i>");
    // 4500 of 9000 bytes shows as "4/9 kB"; plain-text format makes the file name's markup show
    // literally.
    dialog.SocketStatus(4500);
    EXPECT_EQ(dialog.Label1()->text(), QStringLiteral("File <i>beach.jsm</i>"));
    EXPECT_EQ(dialog.Label1()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.Label2()->text(), QStringLiteral("4/9 kB"));
}

TEST_F(MailBoxDlgTest, SendingToMyselfShowsTheJigsawWaitingAtOnce)
{
    MailBoxThread->SetIdentity(Jo);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("beach.jsm"));
    {
        // The inner scope closes the file before any dialog reads it.
        JigFileSample::Sample sample = JigFileSample::makeSample(false);
        sample.header.Title.assign(QStringLiteral("Beach"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JigFileSample::writeSample(sample));
    }
    struct Case {
        const char* to;
        QStringList expected;
        int resultCode;
    } cases[] = {
        {"nobody", {QStringLiteral("I'm sorry, the send failed. Reason: No such user\n")}, 0},
        {"jo", {QStringLiteral("Your jigsaw has been sent successfully.")}, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        messages.clear();
        TSendJigsawDlg dialog;
        dialog.JigsawPath = path;
        dialog.JigsawTitle = QStringLiteral("Beach");
        dialog.FormShow();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send Beach"));
        dialog.SendTo()->setEditText(QString::fromLatin1(c.to));
        // Mystery is checked for both sends, so the entry that arrives carries flags 1.
        dialog.Mystery()->setChecked(true);
        dialog.SendBtnClick();
        EXPECT_EQ(messages, c.expected) << c.to;
        EXPECT_EQ(dialog.result(), c.resultCode) << c.to;
    }
    // Kept when the dialog closes.
    EXPECT_EQ(MailBoxThread->LastSendTo, QStringLiteral("jo"));
    // Jo sent to herself, so the one send that succeeded is waiting in her own list; the failed
    // send added nothing.
    ASSERT_EQ(MailBoxThread->List().size(), 1);
    const QString line = MailBoxThread->List().front();
    // ListValue reads a field of the entry line by its key.
    EXPECT_EQ(ListValue(line, QStringLiteral("filename:")), QStringLiteral("beach.jsm"));
    EXPECT_EQ(ListValue(line, QStringLiteral("title:")), QStringLiteral("Beach"));
    EXPECT_EQ(ListValue(line, QStringLiteral("flags:")), QStringLiteral("1"));
}
