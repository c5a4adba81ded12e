#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <memory>

namespace QKeychain {
class Job;
}

// Where the mailbox password is kept: the desktop's secret store (its
// keyring), never the settings file. The game installs the keyring store at
// start; without one (tests) an in-memory store serves.
class TSecretStore {
public:
    enum class TResult {
        Ok,
        NotFound,
        // No secret store answered (a headless machine, no keyring running).
        Unavailable
    };

    virtual ~TSecretStore() = default;
    virtual TResult ReadPassword(const QString& account, QString& password) = 0;
    virtual TResult WritePassword(const QString& account, const QString& password) = 0;
    virtual TResult DeletePassword(const QString& account) = 0;
};

// Keeps the passwords in memory for the run; Available false makes it answer
// like a machine without a keyring.
class TMemorySecretStore : public TSecretStore {
public:
    TResult ReadPassword(const QString& account, QString& password) override;
    TResult WritePassword(const QString& account, const QString& password) override;
    TResult DeletePassword(const QString& account) override;

    bool Available = true;
    QHash<QString, QString> Passwords;
};

// The desktop's keyring through QtKeychain. Each call waits for the keyring
// at most `timeout` while the calling thread's events run; once the keyring
// has not answered, it is taken as unavailable for the rest of the run.
class TKeychainSecretStore : public TSecretStore {
public:
    explicit TKeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    TResult ReadPassword(const QString& account, QString& password) override;
    TResult WritePassword(const QString& account, const QString& password) override;
    TResult DeletePassword(const QString& account) override;

private:
    // Runs the job with the bounded wait; a job that timed out frees itself later.
    TResult Finish(std::unique_ptr<QKeychain::Job> job);

    std::chrono::milliseconds timeout;
    bool unavailable = false;
};

// The installed store (not owned), or the process's in-memory store when none is.
TSecretStore& secretStore();
void setSecretStore(TSecretStore* store);
