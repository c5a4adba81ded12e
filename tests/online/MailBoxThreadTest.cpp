/*
 * Drives a TMailBox against a local TTestMailServer in two ways: through its blocking calls on the
 * main thread, and on its own thread through Start, WakeUp and StopAndWait. Each test gets a fresh
 * server that holds Jo's account. The mailbox is wired to recording notices and a recording
 * identity store, and SetToday pins the day, so schedule checks never depend on the clock.
 * Threaded tests see a pass only through what reaches the main thread: server request counts and
 * JigMsgBtn notices, polled with waitUntil. TearDown requires every thread to stop within
 * PassDeadlineMs before the mailbox is destroyed.
 */
#include "OnlineTestSupport.h"
#include "TestMailServer.h"

#include "online/MailBox.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The fixture registers the same fields on the server, so SetIdentity(Jo) gives credentials the
// server accepts.
const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

// Members are destroyed in reverse order, so the mailbox goes before the notices, store and server
// it points at.
class MailBoxThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Status code 0 with contact on: GetStatus is answered with code 0 and contact:1.
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        mailBox = std::make_unique<TMailBox>(server.baseUrl());
        mailBox->SetNotices(&notices);
        mailBox->SetIdentityStore(&store);
        // A fixed day, so LastCheck can be compared with TestToday exactly.
        mailBox->SetToday([] { return TestToday; });
    }
    void TearDown() override
    {
        // Stopping before reset keeps the thread from outliving the objects it uses.
        EXPECT_TRUE(mailBox->StopAndWait(PassDeadlineMs));
        mailBox.reset();
    }
    void addWaiting(const QString& id, const QString& title)
    {
        // Every waiting jigsaw has a 5000-byte body of 'j', so list tests can check filesize:5000
        // and download tests the exact bytes. The file name is the title plus .jsm, and the sender
        // is ann.
        server.addWaiting(Jo.User,
                          {id, title + QStringLiteral(".jsm"), title, QStringLiteral("For you"),
                           QStringLiteral("ann"), QStringLiteral("Ann Other"), QByteArray(5000, 'j'), 0});
    }
    // countRequests also matches the JBTask form value, so this counts list requests from the pass
    // and from the test together.
    int listRequests() const { return server.countRequests(QStringLiteral("GetJigsawList")); }
    // Notices for other buttons are dropped, so the tests see only the mailbox button's history,
    // in the order it was shown.
    QList<RecordingNotices::Notice> mailNotices() const
    {
        QList<RecordingNotices::Notice> shown;
        for (const auto& n : notices.Shown)
            if (n.Name == u"JigMsgBtn")
                shown.append(n);
        return shown;
    }

    TTestMailServer server;
    RecordingNotices notices;
    RecordingIdentityStore store;
    std::unique_ptr<TMailBox> mailBox;
};

} // namespace

// No Start here: every call blocks on the main thread, so each result is checked right after its
// call.
TEST_F(MailBoxThread, LoginThenListOnTheMainThread)
{
    addWaiting(QStringLiteral("41"), QStringLiteral("Cat"));
    const TMailResult login = mailBox->Login(Jo.Email, Jo.Password);
    ASSERT_TRUE(login.Success) << login.Reply.toStdString();
    EXPECT_TRUE(login.Messages.isEmpty());
    // The mock builds the username and fullname fields from the account whose e-mail and password
    // matched.
    EXPECT_EQ(ReplyValue(login.Reply, QStringLiteral("username:")), Jo.User);
    EXPECT_EQ(ReplyValue(login.Reply, QStringLiteral("fullname:")), Jo.FullName);

    // SetIdent must store exactly once, and IdentHex must parse back to the same identity.
    mailBox->SetIdent(Jo.User, Jo.FullName, Jo.Email, Jo.Password);
    ASSERT_EQ(store.Stored.size(), 1);
    EXPECT_EQ(store.Stored.first(), Jo);
    EXPECT_EQ(ParseIdentHex(mailBox->IdentHex()), Jo);

    const TMailResult list = mailBox->GetJigsawList(true);
    EXPECT_TRUE(list.Success);
    // Count follows the list: one waiting jigsaw gives 1.
    EXPECT_EQ(mailBox->Count, 1);
    ASSERT_EQ(mailBox->List().size(), 1);
    EXPECT_EQ(ListValue(mailBox->List().first(), QStringLiteral("emailid:")), u"41");
    EXPECT_EQ(ListValue(mailBox->List().first(), QStringLiteral("filesize:")), u"5000");

    const THttpClient::TResult file = mailBox->GetJigsaw(QStringLiteral("41"));
    EXPECT_EQ(file.Body, QByteArray(5000, 'j'));
    // DelOrAck with false shows up on the server as one AckJigsaw request; the server removes the
    // entry, so Count drops to 0.
    const TMailResult ack = mailBox->DelOrAck(QStringLiteral("41"), false);
    EXPECT_TRUE(ack.Success);
    EXPECT_TRUE(ack.Messages.isEmpty());
    EXPECT_EQ(mailBox->Count, 0);
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 1);
}

// Two jigsaws wait and LastCheck is already today: the first pass still lists them and announces
// the count in one visible notice.
TEST_F(MailBoxThread, FirstPassAnnouncesWaitingJigsawsOnce)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("Cat"));
    addWaiting(QStringLiteral("2"), QStringLiteral("Dog"));
    mailBox->SetIdentity(Jo);
    mailBox->CheckMode = 1;
    mailBox->LastCheck = TestToday; // checked today already: only the first pass asks
    mailBox->Start();

    ASSERT_TRUE(waitUntil([&] { return !mailNotices().isEmpty(); }));
    EXPECT_TRUE(mailNotices().first().Visible);
    EXPECT_EQ(mailNotices().first().Hint, u"You have 2 jigsaws in your jigsaw mailbox");
    EXPECT_EQ(mailBox->Count, 2);
    // The pass stamps LastCheck to the pinned day.
    EXPECT_EQ(mailBox->LastCheck, TestToday);

    // A return to the opening screen on the same day runs a pass without asking.
    mailBox->WakeUp();
    ASSERT_TRUE(waitUntil([&] { return mailNotices().size() == 2; }));
    // The second notice came from a pass that made no new list request, so the GetJigsawList count
    // stays at 1.
    EXPECT_EQ(listRequests(), 1);
}

TEST_F(MailBoxThread, RefusedPasswordChangesNothing)
{
    TMailBoxIdentity wrong = Jo;
    wrong.Password = QStringLiteral("not it");
    mailBox->SetIdentity(wrong);
    // Count starts at 0, so a later notice could not come from a stored count.
    mailBox->Count = 0;
    mailBox->CheckMode = 1;
    mailBox->Start();
    // Waits for the pass's one list request before calling blocking methods on the main thread.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));

    const TMailResult status = mailBox->GetStatus();
    // The server refuses with code 8, which the mailbox reports as msNoMatch with no message.
    EXPECT_EQ(mailBox->Status, msNoMatch);
    EXPECT_TRUE(status.Messages.isEmpty());

    const TMailResult list = mailBox->GetJigsawList(true);
    ASSERT_EQ(list.Messages.size(), 1);
    EXPECT_EQ(
        list.Messages.first(),
        u"Unable to retrieve message list from jigsaw mailbox. Reason: UserName/Password does not match");
    // The message quotes the server's reason but never the password that was sent.
    EXPECT_FALSE(list.Messages.first().contains(wrong.Password));
    // A refused check does not stamp LastCheck.
    EXPECT_EQ(mailBox->LastCheck, 0);
    // Gives the thread's queued notices time to arrive, so an empty list shows that none was sent.
    processEventsFor(50);
    EXPECT_TRUE(mailNotices().isEmpty());
}

TEST_F(MailBoxThread, DroppedConnectionsNeverMakeThePassSpin)
{
    server.setBehaviour(TTestMailServer::Behaviour::Drop);
    mailBox->SetIdentity(Jo);
    mailBox->Count = 3; // kept from the last run
    mailBox->CheckMode = 2;
    mailBox->CheckDays = 0; // every pass asks
    mailBox->Start();

    // A burst of wake-ups: every pass lasts at least a second.
    QElapsedTimer timer;
    // Wake-ups arrive about every 10 ms for 1.5 s. Between one and three list requests shows that
    // wake-ups during a pass do not pile up extra passes.
    timer.start();
    while (timer.elapsed() < 1500) {
        mailBox->WakeUp();
        processEventsFor(10);
    }
    // The first pass's notice may still be on its way on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return !mailNotices().isEmpty(); }));
    EXPECT_GE(listRequests(), 1);
    EXPECT_LE(listRequests(), 3);
    // A failed pass leaves LastCheck unstamped, keeps the carried-over Count, and the notice
    // reports that stored 3.
    EXPECT_EQ(mailBox->LastCheck, 0);
    EXPECT_EQ(mailBox->Count, 3);
    EXPECT_EQ(mailNotices().first().Hint, u"You have 3 jigsaws in your jigsaw mailbox");

    // The same failure on the main thread: not answered, only MailText::Transport, Count kept and
    // List left empty.
    const TMailResult list = mailBox->GetJigsawList(true);
    EXPECT_FALSE(list.Answered);
    EXPECT_EQ(list.Messages, QStringList{MailText::Transport});
    EXPECT_EQ(mailBox->Count, 3);
    EXPECT_TRUE(mailBox->List().isEmpty());
}

// The stop is shown by what happened, not by the clock: the thread ended
// while the server still held its answer back, so it did not wait for it.
TEST_F(MailBoxThread, SlowServerIsStoppedAtShutdownWithoutWaitingForItsAnswer)
{
    server.setBehaviour(TTestMailServer::Behaviour::Slow);
    mailBox->SetIdentity(Jo);
    mailBox->Start();
    // Waits until the server is parking the pass's request.
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswers() == 1; }));
    EXPECT_TRUE(mailBox->StopAndWait(PassDeadlineMs));
    EXPECT_TRUE(mailBox->isFinished());
    // If Held is still 1 after the thread has finished, the pass gave up its request instead of
    // waiting out the server's hold.
    EXPECT_EQ(server.heldAnswers(), 1) << "the pass waited for the server's answer";
}

TEST_F(MailBoxThread, ShutdownWhileAPassWaitsForTheMainThread)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("Cat"));
    mailBox->SetIdentity(Jo);
    mailBox->Start();
    // The pass reaches its synchronised call while the main thread does not
    // process events; stopping must still end it, without the notice. A pass
    // that blocked the stop would keep the thread running past any bound.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));
    // Sleeping instead of processEventsFor leaves the main thread's event queue untouched while
    // the pass waits.
    QThread::msleep(1200);
    EXPECT_TRUE(mailBox->StopAndWait(PassDeadlineMs));
    EXPECT_TRUE(mailBox->isFinished());
    // The stopped pass's notice must never be shown.
    EXPECT_TRUE(mailNotices().isEmpty());
}

TEST_F(MailBoxThread, NoIdentityEndsTheThreadAtOnce)
{
    mailBox->Start();
    // With no identity, the thread ends without any request, so wait returns well before the
    // deadline.
    ASSERT_TRUE(mailBox->wait(PassDeadlineMs));
    EXPECT_EQ(listRequests(), 0);
    // A later login does not bring the scheduled checks back in this run.
    mailBox->SetIdent(Jo.User, Jo.FullName, Jo.Email, Jo.Password);
    mailBox->WakeUp();
    processEventsFor(50);
    // Even after the wake-up, no list request is made.
    EXPECT_EQ(listRequests(), 0);
}

TEST_F(MailBoxThread, ProfileUpdateAndDeletion)
{
    mailBox->SetIdentity(Jo);
    // The server answers code 0 with contact:1, which gives msNormal and Contact true.
    const TMailResult status = mailBox->GetStatus();
    EXPECT_TRUE(status.Success);
    EXPECT_EQ(mailBox->Status, msNormal);
    EXPECT_TRUE(mailBox->Contact);

    // An empty new password keeps the old one.
    const TMailResult update = mailBox->UpdateProfile(
        QStringLiteral("jo2"), QString(), QStringLiteral("new@example.org"), QStringLiteral("Jo B"), false);
    ASSERT_TRUE(update.Success);
    // The last request is the Update itself, and its JBNewPass field is empty; the server then
    // keeps the stored password.
    EXPECT_EQ(TTestMailServer::formValue(server.requests().last().Body, QStringLiteral("JBNewPass")), u"");
    const TMailBoxIdentity updated{QStringLiteral("jo2"), QStringLiteral("Jo B"),
                                   QStringLiteral("new@example.org"), Jo.Password};
    // The mailbox's identity and the stored one both keep the old password with the new name, user
    // and e-mail.
    EXPECT_EQ(mailBox->Identity(), updated);
    ASSERT_FALSE(store.Stored.isEmpty());
    EXPECT_EQ(store.Stored.last(), updated);
    // Contact follows the false passed to UpdateProfile.
    EXPECT_FALSE(mailBox->Contact);

    // A nonzero Count shows that deletion resets it.
    mailBox->Count = 4;
    const TMailResult deleted = mailBox->DeleteBox();
    ASSERT_TRUE(deleted.Success);
    EXPECT_EQ(deleted.Messages, QStringList{MailText::DeleteDone});
    EXPECT_FALSE(mailBox->HasIdent());
    EXPECT_EQ(mailBox->Count, 0);
    // Deletion stores an empty identity, and IdentHex formats that same empty identity.
    EXPECT_EQ(store.Stored.last(), TMailBoxIdentity{});
    EXPECT_EQ(mailBox->IdentHex(), FormatIdentHex(TMailBoxIdentity{}));

    // Without an identity the status asks nothing.
    const int before = server.requests().size();
    mailBox->GetStatus();
    EXPECT_EQ(mailBox->Status, msNoIdentity);
    // The request count is unchanged, so nothing was sent.
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(MailBoxThread, TechnicalStatusAndNotActivated)
{
    // Status code 13 with contact off; the server's upload handler also uses 13 for a mailbox that
    // is not activated.
    server.addAccount(
        {QStringLiteral("new"), QStringLiteral("N"), QStringLiteral("n@e"), QStringLiteral("pw"), 13, false});
    mailBox->SetIdentity(
        {QStringLiteral("new"), QStringLiteral("N"), QStringLiteral("n@e"), QStringLiteral("pw")});
    mailBox->GetStatus();
    EXPECT_EQ(mailBox->Status, msNotActivated);

    // Only a 2xx answer is a reply: an error page is no answer of the mailbox.
    server.setBehaviour(TTestMailServer::Behaviour::HttpError);
    // A 500 page leaves Status at msQuerying rather than taking a code from the page.
    const TMailResult broken = mailBox->GetStatus();
    EXPECT_EQ(mailBox->Status, msQuerying);
    EXPECT_FALSE(broken.Success);
    EXPECT_EQ(broken.Messages, QStringList{MailText::Transport});

    server.setBehaviour(TTestMailServer::Behaviour::Drop);
    // A connection closed mid-body gives the same transport message.
    const TMailResult silent = mailBox->GetStatus();
    EXPECT_EQ(mailBox->Status, msQuerying);
    EXPECT_EQ(silent.Messages, QStringList{MailText::Transport});
}

TEST_F(MailBoxThread, AnUploadAnsweredByAnErrorPageIsNoReply)
{
    mailBox->SetIdentity(Jo);
    // An error page is no reply of the mailbox, only a 2xx answer is.
    server.setBehaviour(TTestMailServer::Behaviour::HttpError);
    // An empty file named nul, which the server would answer with 0,OK if the request reached its
    // normal handling.
    const TMailResult probe = mailBox->SendJigsaw(QStringLiteral("ann"), QStringLiteral("Hi"), QString(),
                                                  false, QStringLiteral("nul"), QByteArray(), 0x1234);
    EXPECT_FALSE(probe.Answered);
    EXPECT_FALSE(probe.Success);
    EXPECT_EQ(probe.Messages, QStringList{MailText::Transport});
}

TEST_F(MailBoxThread, ARedirectWhoseBodyReadsAsSuccessIsNoReply)
{
    // The 302 body reads as code 0 with username and fullname, yet status, login and upload all
    // fail, so only the answer's status decides.
    server.setBehaviour(TTestMailServer::Behaviour::RedirectWithSuccessBody);
    mailBox->SetIdentity(Jo);
    const TMailResult status = mailBox->GetStatus();
    EXPECT_FALSE(status.Success);
    EXPECT_FALSE(status.Answered);
    EXPECT_EQ(status.Messages, QStringList{MailText::Transport});
    const TMailResult login = mailBox->Login(Jo.Email, Jo.Password);
    EXPECT_FALSE(login.Success);
    EXPECT_EQ(login.Messages, QStringList{MailText::Transport});
    const TMailResult sent =
        mailBox->SendJigsaw(QStringLiteral("ann"), QStringLiteral("Hi"), QStringLiteral("Cat"), false,
                            QStringLiteral("Cat.jsm"), QByteArray(100, 'j'), 1, {});
    EXPECT_FALSE(sent.Success);
}
