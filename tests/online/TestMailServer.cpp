/*
 * Runs a cpp-httplib server on a loopback port, on its own listener thread. It answers the
 * mailbox, jigsaw, upload and news requests from in-memory lists of accounts and waiting jigsaws.
 * The test thread changes that state and reads the request log while handler threads serve
 * requests, and the one mutex Lock guards all of it. Each handler logs its request first, then
 * lets misbehave replace or delay the answer according to Mode, and only then builds the normal
 * reply. Slow answers park on SlowRelease until releaseSlow or SlowAnswer; the destructor releases
 * them before it stops and joins.
 */
#include "TestMailServer.h"

#include <httplib.h>

#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {
// The longest a slow answer waits before it answers anyway.
constexpr auto SlowAnswer = std::chrono::seconds(20);

// Copies by explicit length, so bytes after an embedded zero are kept.
std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
} // namespace

TTestMailServer::TTestMailServer() : Server(std::make_unique<httplib::Server>())
{
    Server->Post("/jigmail/mailbox.php",
                 [this](const httplib::Request& rq, httplib::Response& rs) { handleForm(rq, rs); });
    Server->Post("/jigmail/getjigsaw.php",
                 [this](const httplib::Request& rq, httplib::Response& rs) { handleForm(rq, rs); });
    // This route takes a ContentReader, so the multipart body is read part by part.
    Server->Post("/jigmail/sendjigsaw.php", [this](const httplib::Request& rq, httplib::Response& rs,
                                                   const httplib::ContentReader& reader) {
        // The library splits the parts; a body it cannot read gives none.
        QList<UploadPart> parts;
        if (rq.is_multipart_form_data())
            reader(
                [&parts](const httplib::MultipartFormData& file) {
                    // Each part header starts a new entry; content chunks go to the latest part,
                    // so data before any header is dropped.
                    parts.append(
                        {QString::fromStdString(file.name), QString::fromStdString(file.filename), {}, {}});
                    return true;
                },
                [&parts](const char* data, size_t length) {
                    if (!parts.isEmpty())
                        parts.back().Content.append(data, static_cast<qsizetype>(length));
                    return true;
                });
        // A body that is not multipart reaches handleUpload with no parts and gets the malformed
        // reply.
        handleUpload(rq, parts, rs);
    });
    Server->Get("/patches/version.txt",
                [this](const httplib::Request& rq, httplib::Response& rs) { handleNews(rq, rs); });
    // Only the machine's own address, never anything reachable from outside.
    Port = Server->bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks, so it runs on Listener. The loop keeps the constructor from
    // returning before the server is running, so the first request is not refused.
    Listener = std::thread([this] { Server->listen_after_bind(); });
    while (!Server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TTestMailServer::~TTestMailServer()
{
    // Releasing held answers first lets their handlers finish instead of waiting out SlowAnswer.
    releaseSlow();
    Server->stop();
    Listener.join();
}

QString TTestMailServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port);
}

void TTestMailServer::addAccount(const Account& account)
{
    std::lock_guard lock(Lock);
    Accounts.append(account);
}

void TTestMailServer::addWaiting(const QString& user, const Waiting& waiting)
{
    std::lock_guard lock(Lock);
    WaitingJigsaws.append({user, waiting});
}

void TTestMailServer::setActivateNewAccounts(bool activate)
{
    std::lock_guard lock(Lock);
    ActivateNewAccounts = activate;
}

void TTestMailServer::setNews(const QByteArray& body, int httpStatus)
{
    std::lock_guard lock(Lock);
    News = body;
    NewsStatus = httpStatus;
}

void TTestMailServer::setBehaviour(Behaviour behaviour)
{
    std::lock_guard lock(Lock);
    Mode = behaviour;
    // Clearing Released lets a new Slow mode hold answers again after an earlier release.
    Released = false;
}

void TTestMailServer::setTaskReply(const QString& task, const QByteArray& reply)
{
    std::lock_guard lock(Lock);
    // An empty reply removes the override, so an empty body can never be set as a task's answer.
    if (reply.isEmpty())
        TaskReplies.remove(task);
    else
        TaskReplies.insert(task, reply);
}

void TTestMailServer::setSlowTask(const QString& task)
{
    std::lock_guard lock(Lock);
    SlowTask = task;
    Released = false;
}

int TTestMailServer::heldAnswers() const
{
    std::lock_guard lock(Lock);
    return Held;
}

void TTestMailServer::releaseSlow()
{
    {
        std::lock_guard lock(Lock);
        Released = true;
    }
    // Notified after the lock is dropped, so woken handlers can take Lock at once.
    SlowRelease.notify_all();
    // Wait until every held answer has woken: a test that sets the slow
    // behaviour again at once would otherwise hold the old answers anew and
    // count them as held for its next request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Gives up after 5 s, so a stuck handler cannot hang the test.
    while (heldAnswers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int TTestMailServer::waitingCount(const QString& user) const
{
    std::lock_guard lock(Lock);
    return int(std::count_if(WaitingJigsaws.begin(), WaitingJigsaws.end(),
                             [&](const auto& waiting) { return waiting.first == user; }));
}

void TTestMailServer::clearWaiting()
{
    std::lock_guard lock(Lock);
    WaitingJigsaws.clear();
}

QList<TTestMailServer::Request> TTestMailServer::requests() const
{
    std::lock_guard lock(Lock);
    return Log;
}

// requests() returns a copy taken under Lock, so counting runs without holding it. The count
// matches a path such as the news route or a JBTask value posted to a shared path.
int TTestMailServer::countRequests(const QString& pathOrTask) const
{
    int n = 0;
    for (const Request& r : requests())
        if (r.Path == pathOrTask || formValue(r.Body, QStringLiteral("JBTask")) == pathOrTask)
            ++n;
    return n;
}

// Splits on & and on the first =. A pair with no = or an empty name is skipped, and a missing name
// gives a null QString. Only %XX is decoded, so + stays as it is; for example
// JBPassword=s3cret%20pw gives s3cret pw.
QString TTestMailServer::formValue(const QByteArray& body, const QString& name)
{
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0 && QString::fromUtf8(pair.left(eq)) == name)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return QString();
}

// Returns true when the response is final. Slow returns false after its wait, so the normal reply
// still follows.
bool TTestMailServer::misbehave(httplib::Response& response)
{
    std::unique_lock lock(Lock);
    switch (Mode) {
    case Behaviour::Normal:
        return false;
    case Behaviour::Slow:
        ++Held;
        // wait_for releases Lock while parked, so other requests and the test's calls go on; Held
        // counts the parked handlers for heldAnswers.
        SlowRelease.wait_for(lock, SlowAnswer, [this] { return Released; });
        --Held;
        return false;
    case Behaviour::HttpError:
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return true;
    case Behaviour::RedirectWithSuccessBody:
        // A body that reads as a successful reply, on an answer that is none.
        response.status = 302;
        response.set_header("Location", "http://127.0.0.1:9/elsewhere");
        response.set_content("0,username:jo\nfullname:Jo\n", "text/plain");
        return true;
    case Behaviour::Drop:
        // Headers promise a body that never comes: the connection closes first.
        response.set_content_provider(1000, "text/plain",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
    }
    return false;
}

// The request is logged before misbehave, so dropped or failed requests still count.
void TTestMailServer::handleForm(const httplib::Request& request, httplib::Response& response)
{
    const QByteArray body = QByteArray::fromStdString(request.body);
    const QString path = QString::fromStdString(request.path);
    {
        std::lock_guard lock(Lock);
        Log.append({path, body, {}, {}});
    }
    if (misbehave(response))
        return;
    const QString task = formValue(body, QStringLiteral("JBTask"));
    // Lock is held to the end, across accountTask and jigsawTask, which touch Accounts and
    // WaitingJigsaws without locking.
    std::unique_lock lock(Lock);
    // Parks only requests with that JBTask, whatever Mode is.
    if (!SlowTask.isEmpty() && task == SlowTask) {
        ++Held;
        SlowRelease.wait_for(lock, SlowAnswer, [this] { return Released; });
        --Held;
    }
    // A reply set with setTaskReply wins. Otherwise mailbox.php goes to accountTask and
    // getjigsaw.php to jigsawTask.
    const QByteArray reply = TaskReplies.contains(task)                     ? TaskReplies.value(task)
                             : path.endsWith(QStringLiteral("mailbox.php")) ? accountTask(task, body)
                                                                            : jigsawTask(task, body);
    response.set_content(toStd(reply), "text/plain");
}

void TTestMailServer::handleNews(const httplib::Request& request, httplib::Response& response)
{
    {
        std::lock_guard lock(Lock);
        Log.append({QString::fromStdString(request.path), QByteArray(), {}, {}});
    }
    if (misbehave(response))
        return;
    std::lock_guard lock(Lock);
    response.status = NewsStatus;
    // A 404 gets a fixed HTML page instead of the stored body.
    response.set_content(NewsStatus == 404 ? std::string("<html>Not Found</html>") : toStd(News),
                         "text/plain");
}

// A case-sensitive match on both fields. The pointer into Accounts holds only until the list
// changes.
TTestMailServer::Account* TTestMailServer::findAccount(const QString& user, const QString& password)
{
    for (Account& account : Accounts)
        if (account.User == user && account.Password == password)
            return &account;
    return nullptr;
}

// Replies are a code, a comma and text with &&-separated fields; code 0 is success.
QByteArray TTestMailServer::accountTask(const QString& task, const QByteArray& body)
{
    const auto value = [&](const char* name) { return formValue(body, QString::fromLatin1(name)); };
    // Login matches by e-mail and password, not by user name.
    if (task == u"Login") {
        for (const Account& account : Accounts)
            if (account.Email == value("JBEmail") && account.Password == value("JBPassword"))
                return ("0,Welcome&&username:" + account.User + "&&fullname:" + account.FullName + "&&")
                    .toUtf8();
        return "8,Unknown e-mail address or password";
    }
    if (task == u"Forgot") {
        for (const Account& account : Accounts)
            if (account.Email == value("JBEmail"))
                return "0,Sent";
        return "4,No jigsaw mailbox has that e-mail address";
    }
    if (task == u"Register") {
        // Taken names are compared ignoring case. A new account gets status 0 or 13, as set by
        // setActivateNewAccounts.
        for (const Account& account : Accounts)
            if (account.User.compare(value("JBUser"), Qt::CaseInsensitive) == 0)
                return "6,That UserName is already taken";
        Accounts.append({value("JBUser"), value("JBName"), value("JBEmail"), value("JBPassword"),
                         ActivateNewAccounts ? 0 : 13, true});
        return "0,Created";
    }
    // Every later task needs a matching user and password, or it gets code 8.
    Account* account = findAccount(value("JBUser"), value("JBPassword"));
    if (!account)
        return "8,UserName/Password does not match";
    if (task == u"GetStatus")
        return QStringLiteral("%1,Status&&contact:%2&&")
            .arg(account->StatusCode)
            .arg(account->Contact ? 1 : 0)
            .toUtf8();
    if (task == u"Update") {
        account->User = value("JBNewUser");
        // An empty new password keeps the old one.
        if (!value("JBNewPass").isEmpty())
            account->Password = value("JBNewPass");
        account->Email = value("JBNewEmail");
        account->FullName = value("JBNewName");
        account->Contact = value("JBNewContact") == u"1";
        return "0,Updated";
    }
    if (task == u"DeleteBox") {
        // Removes by address, so only the account found above goes.
        Accounts.removeIf([&](const Account& a) { return &a == account; });
        return "0";
    }
    return "99,Unknown task";
}

QByteArray TTestMailServer::jigsawTask(const QString& task, const QByteArray& body)
{
    const auto value = [&](const char* name) { return formValue(body, QString::fromLatin1(name)); };
    if (!findAccount(value("JBUser"), value("JBPassword")))
        return "8,UserName/Password does not match";
    const QString user = value("JBUser");
    if (task == u"GetJigsawList") {
        QByteArray reply = "0,OK";
        for (const auto& [owner, w] : WaitingJigsaws) {
            if (owner != user)
                continue;
            // Each of the user's jigsaws becomes a CRLF-led line after 0,OK, for example
            // filesize:5000 for the fixture's bodies. timesent is the same on every line.
            reply += "\r\n" + QStringLiteral("timesent:2026-12-01 10:00&&subject:%1&&title:%2&&filename:%3&&"
                                             "username:%4&&fullname:%5&&emailid:%6&&filesize:%7&&flags:%8&&")
                                  .arg(w.Subject, w.Title, w.FileName, w.FromUser, w.FromName, w.Id)
                                  .arg(w.File.size())
                                  .arg(w.Flags)
                                  .toUtf8();
        }
        return reply;
    }
    const QString id = value("JBEmailID");
    // GetJigsaw returns the raw file with no code prefix, and DelJigsaw or AckJigsaw removes the
    // entry. An unknown id or any other task falls through to code 5.
    for (qsizetype i = 0; i < WaitingJigsaws.size(); ++i) {
        if (WaitingJigsaws[i].first != user || WaitingJigsaws[i].second.Id != id)
            continue;
        if (task == u"GetJigsaw")
            return WaitingJigsaws[i].second.File;
        if (task == u"DelJigsaw" || task == u"AckJigsaw") {
            WaitingJigsaws.removeAt(i);
            return "0,Done";
        }
    }
    return "5,No such jigsaw";
}

void TTestMailServer::handleUpload(const httplib::Request& request, const QList<UploadPart>& parts,
                                   httplib::Response& response)
{
    const QByteArray contentType = QByteArray::fromStdString(request.get_header_value("Content-Type"));
    {
        std::lock_guard lock(Lock);
        Log.append({QString::fromStdString(request.path), QByteArray(), contentType, parts});
    }
    if (misbehave(response))
        return;
    // Takes the first part with that name; a missing part gives an empty string.
    const auto field = [&](const char* name) {
        for (const UploadPart& p : parts)
            if (p.Name == QString::fromLatin1(name))
                return QString::fromUtf8(p.Content);
        return QString();
    };
    std::lock_guard lock(Lock);
    QByteArray reply;
    const Account* sender = findAccount(field("JBUser"), field("JBPassword"));
    const bool recipientKnown = std::any_of(Accounts.begin(), Accounts.end(),
                                            [&](const Account& a) { return a.User == field("JBSendTo"); });
    // The checks run in a fixed order: shape, credentials, activation, recipient, then the empty
    // nul probe. The file part must come first.
    if (parts.isEmpty() || parts.front().Name != u"JBUserFile")
        reply = "3,Malformed upload";
    else if (!sender)
        reply = "8,UserName/Password does not match";
    else if (sender->StatusCode == 13)
        reply = "13,Your jigsaw mailbox has not been activated";
    else if (!recipientKnown)
        reply = "9,No such user";
    else if (parts.front().FileName == u"nul" && parts.front().Content.isEmpty())
        reply = "0,OK";
    else {
        const UploadPart& file = parts.front();
        Waiting w;
        // Ids are the incremented upload count plus 1000.
        w.Id = QString::number(++UploadCounter + 1000);
        // Keeps only the last component after either separator, so C:\dir/x\Cat.jsm becomes
        // Cat.jsm.
        w.FileName = file.FileName.section(u'/', -1).section(u'\\', -1);
        w.Title = field("JBTitle");
        w.Subject = field("JBSubject");
        w.FromUser = sender->User;
        w.FromName = sender->FullName;
        w.File = file.Content;
        w.Flags = field("JBFlags").toInt();
        WaitingJigsaws.append({field("JBSendTo"), w});
        // setUploadReply can replace the success text; an empty value means the default.
        reply = UploadReply.isEmpty() ? QByteArray("0,Sent") : UploadReply;
    }
    response.set_content(toStd(reply), "text/plain");
}

void TTestMailServer::setUploadReply(const QByteArray& reply)
{
    std::lock_guard lock(Lock);
    UploadReply = reply;
}
