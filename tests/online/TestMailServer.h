#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A jigsaw mailbox and news server for the tests, on 127.0.0.1 at a free
// port, speaking the mailbox protocol from a small in-memory store. It can
// answer slowly, answer with an HTTP error, or drop the connection. It
// refuses a registration whose user name is taken and a new password for an
// e-mail address it does not know.
class TTestMailServer {
public:
    struct Account {
        QString User;
        QString FullName;
        QString Email;
        QString Password;
        int StatusCode = 0; // GetStatus reply code: 0 normal, 12 disabled, 13 not activated
        bool Contact = true;
    };
    struct Waiting {
        QString Id;
        QString FileName;
        QString Title;
        QString Subject;
        QString FromUser;
        QString FromName;
        QByteArray File;
        int Flags = 0;
    };
    enum class Behaviour { Normal, Slow, HttpError, Drop, RedirectWithSuccessBody };
    // One part of a multipart upload.
    struct UploadPart {
        QString Name;
        QString FileName;
        QByteArray Headers;
        QByteArray Content;
    };
    struct Request {
        QString Path;
        QByteArray Body;        // form requests
        QByteArray ContentType; // uploads only
        QList<UploadPart> Parts;
    };

    TTestMailServer();
    ~TTestMailServer();

    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    void addAccount(const Account& account);
    // Accounts registered from now on can be used at once (else they wait
    // for an activation that never comes: status 13).
    void setActivateNewAccounts(bool activate);
    void addWaiting(const QString& user, const Waiting& waiting);
    // The news file's answer.
    void setNews(const QByteArray& body, int httpStatus = 200);
    void setBehaviour(Behaviour behaviour);
    // Answers to this form task alone are held back as slow ones; empty for none.
    void setSlowTask(const QString& task);
    // Ends every slow answer in progress.
    void releaseSlow();
    // How many slow answers the server is holding back right now.
    int heldAnswers() const;

    // How many jigsaws wait for the user.
    int waitingCount(const QString& user) const;
    // No jigsaw waits for anyone.
    void clearWaiting();

    QList<Request> requests() const;
    int countRequests(const QString& pathOrTask) const;
    // Values of a form body, decoded.
    static QString formValue(const QByteArray& body, const QString& name);
    // The reply to a real upload that the server accepts (else "0,Sent").
    void setUploadReply(const QByteArray& reply);
    // Every later form request of the task gets this reply instead of its
    // own; an empty reply lifts the override.
    void setTaskReply(const QString& task, const QByteArray& reply);

private:
    void handleForm(const httplib::Request& request, httplib::Response& response);
    void handleNews(const httplib::Request& request, httplib::Response& response);
    void handleUpload(const httplib::Request& request, const QList<UploadPart>& parts,
                      httplib::Response& response);
    // Applies the misbehaviour, if any; true when the answer is already made.
    bool misbehave(httplib::Response& response);
    QByteArray accountTask(const QString& task, const QByteArray& body);
    QByteArray jigsawTask(const QString& task, const QByteArray& body);
    Account* findAccount(const QString& user, const QString& password);

    std::unique_ptr<httplib::Server> Server;
    std::thread Listener;
    int Port = 0;

    mutable std::mutex Lock;
    std::condition_variable SlowRelease;
    bool Released = false;
    int Held = 0;
    Behaviour Mode = Behaviour::Normal;
    QList<Account> Accounts;
    QList<QPair<QString, Waiting>> WaitingJigsaws;
    QByteArray News;
    int NewsStatus = 404;
    QList<Request> Log;
    int UploadCounter = 0;
    QByteArray UploadReply;
    QMap<QString, QByteArray> TaskReplies;
    bool ActivateNewAccounts = false;
    QString SlowTask;
};
