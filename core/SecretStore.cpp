/*
 * Holds the in-memory password store and the process-wide choice of store: secretStore() answers
 * with the store given to setSecretStore, or else with one in-memory store made on first use.
 * While Available is false, every in-memory call answers Unavailable and neither reads nor changes
 * Passwords.
 */
#include "core/SecretStore.h"

namespace {

// Null until setSecretStore is called; setting it back to null returns callers to the in-memory
// store.
TSecretStore* installedStore = nullptr;

} // namespace

TSecretStore::TResult TMemorySecretStore::ReadPassword(const QString& account, QString& password)
{
    if (!Available)
        return TResult::Unavailable;
    const auto found = Passwords.constFind(account);
    if (found == Passwords.cend())
        return TResult::NotFound;
    password = found.value();
    return TResult::Ok;
}

TSecretStore::TResult TMemorySecretStore::WritePassword(const QString& account, const QString& password)
{
    if (!Available)
        return TResult::Unavailable;
    // A second write for the same account replaces the earlier password.
    Passwords.insert(account, password);
    return TResult::Ok;
}

TSecretStore::TResult TMemorySecretStore::DeletePassword(const QString& account)
{
    if (!Available)
        return TResult::Unavailable;
    // remove returns how many entries it took out, so zero means the account had no password.
    return Passwords.remove(account) ? TResult::Ok : TResult::NotFound;
}

TSecretStore& secretStore()
{
    static TMemorySecretStore memoryStore;
    return installedStore ? *installedStore : memoryStore;
}

void setSecretStore(TSecretStore* store)
{
    installedStore = store;
}
