#pragma once

#include "core/SecretStore.h"

#include <chrono>
#include <memory>

namespace QKeychain {
class Job;
}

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
