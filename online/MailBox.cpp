/*
 * Implements the mailbox object: the identity kept under IdentityLock, the waiting list under
 * ListLock, the form requests of the dialogs, and the background check loop. Each dialog request
 * resets MainClient and goes through Answer, which posts the form to Base plus the request's path
 * and turns the reply into a TMailResult for the dialog. RefreshList is shared by the dialogs, the
 * acknowledgements and the thread, each passing its own client. Buddies are loaded when the object
 * is built and written when it is destroyed, after the thread has been stopped and joined.
 */
#include "online/MailBox.h"

#include "core/Mmtimer.h"
#include "core/UtilFiles.h"

#include <QMutexLocker>

std::unique_ptr<TMailBox> MailBoxThread;

namespace {
const QString BuddiesFileName = QStringLiteral("Buddies.ini");

QString buddiesPath()
{
    return UserDataFolder() + BuddiesFileName;
}
} // namespace

TMailBox::TMailBox(const QString& baseAddress) : Base(baseAddress)
{
    // Replies to the thread's requests are capped at MaxReplyBytes; the hex text is formatted from
    // the default Ident so that IdentHex agrees with Identity before any setter runs.
    Buddies.Load(buddiesPath());
    SetThreadClient(std::make_unique<THttpClient>(MaxReplyBytes));
    IdentHexText = FormatIdentHex(Ident);
}

TMailBox::~TMailBox()
{
    // When the thread still runs and StopAndWait reports failure, wait() still joins it, so
    // Buddies are written only once Execute can no longer run.
    if (isRunning() && !StopAndWait())
        wait();
    Buddies.Save(buddiesPath());
}

// ---------------------------------------------------------------------------
// Identity

void TMailBox::SetIdentString(const QString& stored)
{
    // Both fields change under the one lock, so neither reader sees the hex text and the parsed
    // identity half updated.
    QMutexLocker lock(&IdentityLock);
    IdentHexText = stored;
    Ident = ParseIdentHex(stored);
}

void TMailBox::SetIdentity(const TMailBoxIdentity& identity)
{
    QMutexLocker lock(&IdentityLock);
    Ident = identity;
    IdentHexText = FormatIdentHex(identity);
}

void TMailBox::SetIdent(const QString& user, const QString& fullName, const QString& email,
                        const QString& password)
{
    // The identity is set first and then handed to the store outside the lock; with no store set
    // it is only kept in memory.
    const TMailBoxIdentity identity{user, fullName, email, password};
    SetIdentity(identity);
    if (IdentityStore)
        IdentityStore->StoreIdent(identity);
}

TMailBoxIdentity TMailBox::Identity() const
{
    QMutexLocker lock(&IdentityLock);
    return Ident;
}

QString TMailBox::IdentHex() const
{
    QMutexLocker lock(&IdentityLock);
    return IdentHexText;
}

bool TMailBox::HasIdent() const
{
    QMutexLocker lock(&IdentityLock);
    return Ident.HasIdent();
}

QStringList TMailBox::List() const
{
    QMutexLocker lock(&ListLock);
    return WaitingList;
}

// ---------------------------------------------------------------------------
// Requests

std::optional<QString> TMailBox::Send(THttpClient& client, const TMailRequest& request)
{
    // Base has no trailing "/", so each request path supplies its own leading part.
    const THttpClient::TResult result =
        client.post(Base + QString::fromLatin1(request.Path), request.Body, FormContentType);
    // Only a 2xx answer is the mailbox's reply: the body of a redirect or an
    // error page may start like a successful one.
    if (!result.is2xx())
        return std::nullopt;
    return QString::fromUtf8(result.Body);
}

TMailResult TMailBox::Answer(THttpClient& client, const TMailRequest& request, const QString& refusalPrefix)
{
    TMailResult outcome;
    const std::optional<QString> reply = Send(client, request);
    // No 2xx answer: Answered stays false and the only message is the transport text.
    if (!reply) {
        outcome.Messages << MailText::Transport;
        return outcome;
    }
    // Answered is true even for a refusal; Success needs IsSuccessReply, and a refusal adds the
    // caller's prefix followed by the reply's reason.
    outcome.Answered = true;
    outcome.Reply = *reply;
    outcome.Success = IsSuccessReply(*reply);
    if (!outcome.Success)
        outcome.Messages << refusalPrefix + ReplyReason(*reply);
    return outcome;
}

TMailResult TMailBox::Login(const QString& email, const QString& password)
{
    MainClient.reset();
    return Answer(MainClient, MailRequest::Login(email, password),
                  QStringLiteral("Unable to login. Reason: "));
}

TMailResult TMailBox::Forgot(const QString& email)
{
    MainClient.reset();
    return Answer(MainClient, MailRequest::Forgot(email),
                  QStringLiteral("Unable to retrieve login details. Reason: "));
}

TMailResult TMailBox::Register(const QString& user, const QString& fullName, const QString& email,
                               const QString& password)
{
    MainClient.reset();
    return Answer(MainClient, MailRequest::Register(user, fullName, email, password),
                  QStringLiteral("I'm sorry, the create jigsaw mailbox request failed. Reason: "));
}

TMailResult TMailBox::GetStatus()
{
    const TMailBoxIdentity identity = Identity();
    // Without an identity no request is sent: Status becomes msNoIdentity and the result is empty,
    // with Answered false and no messages.
    if (!identity.HasIdent()) {
        Status = msNoIdentity;
        return {};
    }
    // Status stays msQuerying when no answer comes back, and its status text reads as "Server not
    // responding".
    Status = msQuerying;
    MainClient.reset();
    TMailResult outcome = Answer(MainClient, MailRequest::GetStatus(identity), MailText::StatusRefused);
    if (!outcome.Answered)
        return outcome;
    // Status comes from the reply code, for example "12" gives msDisabled. Contact is true only
    // when the reply's "contact:" value is exactly "1".
    Status = StatusFromReplyCode(ReplyCode(outcome.Reply));
    Contact = ReplyValue(outcome.Reply, QStringLiteral("contact:")) == u"1";
    // Only a technical refusal has a message; the other codes are statuses.
    if (Status != msTechnicalError)
        outcome.Messages.clear();
    return outcome;
}

TMailResult TMailBox::RefreshList(THttpClient& client, bool showErrors)
{
    {
        // The list is emptied before the request, so it stays empty when the refresh fails; Count
        // changes only on success.
        QMutexLocker lock(&ListLock);
        WaitingList.clear();
    }
    TMailResult outcome = Answer(client, MailRequest::GetJigsawList(Identity()), MailText::ListRefused);
    if (outcome.Success) {
        QMutexLocker lock(&ListLock);
        WaitingList = ParseJigsawList(outcome.Reply);
        // ParseJigsawList drops the reply's first line, so Count is the number of jigsaw lines
        // only.
        Count = static_cast<int32_t>(WaitingList.size());
    }
    // A quiet refresh drops every message, the transport text included.
    if (!showErrors)
        outcome.Messages.clear();
    return outcome;
}

TMailResult TMailBox::GetJigsawList(bool showErrors)
{
    MainClient.reset();
    return RefreshList(MainClient, showErrors);
}

TMailResult TMailBox::UpdateProfile(const QString& newUser, const QString& newPassword,
                                    const QString& newEmail, const QString& newFullName, bool contact)
{
    // The old identity authenticates the update and supplies the password when newPassword is
    // empty.
    const TMailBoxIdentity identity = Identity();
    MainClient.reset();
    TMailResult outcome = Answer(
        MainClient, MailRequest::Update(identity, newUser, newPassword, newEmail, newFullName, contact),
        MailText::UpdateRefused);
    if (outcome.Success) {
        Contact = contact;
        SetIdent(newUser, newFullName, newEmail, newPassword.isEmpty() ? identity.Password : newPassword);
    }
    return outcome;
}

TMailResult TMailBox::DeleteBox()
{
    MainClient.reset();
    TMailResult outcome = Answer(MainClient, MailRequest::DeleteBox(Identity()), MailText::DeleteRefused);
    if (outcome.Success) {
        // The empty identity also goes to the store. The list and Count are cleared together under
        // ListLock.
        SetIdent(QString(), QString(), QString(), QString());
        {
            QMutexLocker lock(&ListLock);
            WaitingList.clear();
            Count = 0;
        }
        outcome.Messages << MailText::DeleteDone;
    }
    return outcome;
}

TMailResult TMailBox::DelOrAck(const QString& messageId, bool del)
{
    MainClient.reset();
    return DelOrAck(messageId, del, MainClient);
}

TMailResult TMailBox::DelOrAck(const QString& messageId, bool del, THttpClient& client)
{
    TMailResult outcome =
        Answer(client, MailRequest::DelOrAck(Identity(), messageId, del), MailText::MsgDeleteRefused);
    // A transport failure returns with no messages and no list refresh.
    if (!outcome.Answered) {
        outcome.Messages.clear();
        return outcome;
    }
    // Even a refused answer refreshes the list, through the same client, so stopping that client
    // ends the refresh too. The refresh's messages follow any refusal text.
    outcome.Messages << RefreshList(client, true).Messages;
    return outcome;
}

THttpClient::TResult TMailBox::GetJigsaw(const QString& messageId, const THttpClient::ProgressHook& hook)
{
    // Each download gets its own client with the larger MaxJigsawBytes cap. The raw result is
    // returned without going through Send, so the caller must check its status itself.
    THttpClient client(MaxJigsawBytes);
    client.setProgressHook(hook);
    const TMailRequest request = MailRequest::GetJigsaw(Identity(), messageId);
    return client.post(Base + QString::fromLatin1(request.Path), request.Body, FormContentType);
}

TMailResult TMailBox::SendJigsaw(const QString& sendTo, const QString& subject, const QString& title,
                                 bool mystery, const QString& fileName, const QByteArray& fileBytes,
                                 uint32_t boundaryDraw, const THttpClient::ProgressHook& hook)
{
    // The boundary comes from the caller's random draw, so the upload body is built the same way
    // for the same draw.
    const QByteArray boundary = UploadBoundary(boundaryDraw);
    const QByteArray body = BuildUploadBody(boundary, fileName, fileBytes,
                                            UploadFields(Identity(), sendTo, subject, title, mystery));
    THttpClient client(MaxReplyBytes);
    client.setProgressHook(hook);
    const THttpClient::TResult result =
        client.post(Base + QString::fromLatin1(UploadPath), body, UploadContentType(boundary));
    TMailResult outcome;
    if (!result.is2xx()) {
        // A request ended through the hook gets no message, only Answered false.
        if (!client.aborted())
            outcome.Messages << MailText::Transport;
        return outcome;
    }
    // The upload's reply is read as lines, each joined with a line feed after it.
    for (const QString& line : SplitLines(QString::fromUtf8(result.Body)))
        outcome.Reply += line + u'\n';
    outcome.Answered = true;
    outcome.Success = IsSuccessReply(outcome.Reply);
    if (!outcome.Success)
        outcome.Messages << QStringLiteral("I'm sorry, the send failed. Reason: ") +
                                ReplyReason(outcome.Reply);
    return outcome;
}

void TMailBox::ShowWaitingCount()
{
    if (!Notices)
        return;
    // Count is read once, so the button state and the hint use the same value; for example 3 shows
    // the button with "You have 3 jigsaws in your jigsaw mailbox".
    const int32_t count = Count;
    Notices->setNotice(QStringLiteral("JigMsgBtn"), count >= 1, WaitingCountHint(count));
}

// ---------------------------------------------------------------------------
// The background thread

void TMailBox::Execute()
{
    // Without an identity at the start, no scheduled check is made in this run.
    if (!HasIdent())
        return;
    bool firstPass = true;
    while (!Terminated()) {
        const uint64_t start = THRTimer::GetTicks();
        try {
            // IsCheckDue decides from the mode, the day interval and the days since LastCheck;
            // only the loop's first pass is marked as such.
            firstPass = IsCheckDue(firstPass, CheckMode, CheckDays, TodayNumber() - LastCheck);
            // The thread's check is quiet and uses the thread's own client. LastCheck moves to
            // today only when the list was fetched.
            if (firstPass && RefreshList(ThreadClient(), false).Success)
                LastCheck = TodayNumber();
            firstPass = false;
            SleepUnlessTerminated(RemainingOfPass(start));
            if (Terminated())
                return;
            // ShowWaitingCount is for the main thread, so the notice is sent there through
            // Synchronize; an empty list leaves the button as it is.
            if (Count > 0)
                Synchronize([this] { ShowWaitingCount(); });
            WaitForWake();
        } catch (...) {
            // A failed pass never spins: it ends at least a second after it began.
            firstPass = false;
            SleepUnlessTerminated(RemainingOfPass(start));
        }
    }
}
