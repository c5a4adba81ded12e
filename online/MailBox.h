#pragma once

#include "online/Buddies.h"
#include "online/HttpClient.h"
#include "online/MailBoxProtocol.h"
#include "online/OnlineThread.h"

#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

// Where a new mailbox identity is kept. The settings owner implements it
// (the identity goes to "Config.ini" and its password to the secret store);
// SetIdent calls it at once.
class TMailBoxIdentityStore {
public:
    virtual ~TMailBoxIdentityStore() = default;
    virtual void StoreIdent(const TMailBoxIdentity& identity) = 0;
};

// The outcome of a mailbox request made for a dialog. Messages are the
// texts the dialog shows, in order, after the request (none on success).
struct TMailResult {
    bool Answered = false; // a reply arrived
    bool Success = false;  // its code was "0"
    QString Reply;         // the whole reply text
    QStringList Messages;
};

// The player's jigsaw mailbox: identity, status, the list of waiting jigsaws,
// the buddies, every request of the mailbox protocol, and the background
// thread that looks for waiting jigsaws and shows the notice button
// "JigMsgBtn". Requests other than the thread's run on the main thread and
// block it, as the dialogs expect; their failures come back as texts for the
// dialog to show, never as message boxes of their own.
class TMailBox : public TOnlineThread {
public:
    // Longest jigsaw file fetched; a longer answer fails.
    static constexpr int64_t MaxJigsawBytes = 64LL * 1024 * 1024;
    // Longest reply to a form request or an upload.
    static constexpr int64_t MaxReplyBytes = 1024LL * 1024;

    // baseAddress: the server's address without a trailing "/" (TOptionsStore). Loads "Buddies.ini".
    explicit TMailBox(const QString& baseAddress);
    // Stops and joins the thread, then writes "Buddies.ini".
    ~TMailBox() override;

    void SetIdentityStore(TMailBoxIdentityStore* store) { IdentityStore = store; }
    QString BaseAddress() const { return Base; }
    // Another server address (as above); before Start only.
    void SetBaseAddress(const QString& baseAddress) { Base = baseAddress; }

    // Identity.
    // Reads the stored "MBoxIdent" text back into the identity.
    void SetIdentString(const QString& stored);
    // Sets the identity without storing it (the settings owner, when the
    // password comes from the secret store).
    void SetIdentity(const TMailBoxIdentity& identity);
    // Sets the identity and stores it at once.
    void SetIdent(const QString& user, const QString& fullName, const QString& email,
                  const QString& password);
    TMailBoxIdentity Identity() const;
    QString IdentHex() const;
    bool HasIdent() const;

    // Schedule and counters, filled by the settings reader before Start.
    std::atomic<int32_t> Count{0};
    std::atomic<int32_t> CheckDays{2};
    std::atomic<int32_t> CheckMode{1};
    std::atomic<int32_t> LastCheck{0};
    std::atomic<uint8_t> Status{msNoIdentity};
    std::atomic<bool> Contact{false};
    QString LastSendTo; // main thread only
    TBuddies Buddies;   // main thread only

    // The waiting-jigsaw list: one list line per jigsaw, in the server's order.
    QStringList List() const;

    // Requests for the dialogs (main thread). The optional hook sees the bytes
    // moved and may stop the request.
    TMailResult Login(const QString& email, const QString& password);
    TMailResult Forgot(const QString& email);
    TMailResult Register(const QString& user, const QString& fullName, const QString& email,
                         const QString& password);
    // Sets Status (and Contact from any reply).
    TMailResult GetStatus();
    // Refreshes List and Count; messages only when showErrors.
    TMailResult GetJigsawList(bool showErrors);
    // On success stores the new identity (an empty password keeps the old one).
    TMailResult UpdateProfile(const QString& newUser, const QString& newPassword, const QString& newEmail,
                              const QString& newFullName, bool contact);
    // The caller has asked MailText::DeleteQuestion first. On success the
    // empty identity is stored, List emptied and Count set to 0.
    TMailResult DeleteBox();
    // Deletes or acknowledges a waiting jigsaw, then refreshes the list
    // (errors shown). A transport failure does nothing more and says nothing.
    TMailResult DelOrAck(const QString& messageId, bool del);
    // The same through the caller's client, so that the caller can stop it.
    TMailResult DelOrAck(const QString& messageId, bool del, THttpClient& client);
    // The jigsaw file of a waiting jigsaw, or a short refusal reply.
    THttpClient::TResult GetJigsaw(const QString& messageId, const THttpClient::ProgressHook& hook = {});
    // One upload of a jigsaw file (or the probe: empty file named "nul" and
    // empty title). Reply holds the reply lines, each followed by a line feed.
    TMailResult SendJigsaw(const QString& sendTo, const QString& subject, const QString& title, bool mystery,
                           const QString& fileName, const QByteArray& fileBytes, uint32_t boundaryDraw,
                           const THttpClient::ProgressHook& hook = {});

    // Shows or hides the notice button for Count (main thread).
    void ShowWaitingCount();

protected:
    void Execute() override;

private:
    // Sends a form request; the reply text, or nothing when no answer came.
    std::optional<QString> Send(THttpClient& client, const TMailRequest& request);
    // The list request of either thread: refreshes List and Count on success.
    TMailResult RefreshList(THttpClient& client, bool showErrors);
    TMailResult Answer(THttpClient& client, const TMailRequest& request, const QString& refusalPrefix);

    QString Base;
    TMailBoxIdentityStore* IdentityStore = nullptr;
    THttpClient MainClient{MaxReplyBytes};

    mutable QMutex IdentityLock;
    TMailBoxIdentity Ident;
    QString IdentHexText;

    mutable QMutex ListLock;
    QStringList WaitingList;
};

// The mailbox of the run, created by the main window.
extern std::unique_ptr<TMailBox> MailBoxThread;
