#pragma once

#include <QHash>
#include <QString>

// Where the mailbox password is kept: the desktop's secret store (its
// keyring), never the settings file. The game installs the keyring store
// (app/KeychainStore.h) at start; without one (tests) an in-memory store serves.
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

// The installed store (not owned), or the process's in-memory store when none is.
TSecretStore& secretStore();
void setSecretStore(TSecretStore* store);
