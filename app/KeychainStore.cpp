#include "app/KeychainStore.h"

#include "BuildInfo.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// The keyring entries of the game are filed under its title.
QString serviceName()
{
    return QString::fromUtf8(BuildInfo::Title);
}

// A desktop keyring is reached over the session bus; without one no keyring can answer.
bool sessionBusPresent()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Runs the job and waits for it at most `timeout`; false when it did not finish in time.
bool runJob(QKeychain::Job& job, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

TSecretStore::TResult resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return TSecretStore::TResult::Ok;
    case QKeychain::EntryNotFound:
        return TSecretStore::TResult::NotFound;
    default:
        return TSecretStore::TResult::Unavailable;
    }
}

} // namespace

TKeychainSecretStore::TKeychainSecretStore(std::chrono::milliseconds waitAtMost) : timeout(waitAtMost)
{
    unavailable = !sessionBusPresent();
}

TSecretStore::TResult TKeychainSecretStore::Finish(std::unique_ptr<QKeychain::Job> job)
{
    if (unavailable)
        return TResult::Unavailable;
    if (!runJob(*job, timeout)) {
        // The keyring did not answer in time: the job frees itself when it ends.
        unavailable = true;
        job->setAutoDelete(true);
        static_cast<void>(job.release());
        return TResult::Unavailable;
    }
    const TResult result = resultOf(*job);
    if (result == TResult::Unavailable)
        unavailable = true;
    return result;
}

TSecretStore::TResult TKeychainSecretStore::ReadPassword(const QString& account, QString& password)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(serviceName());
    job->setKey(account);
    QKeychain::ReadPasswordJob* reader = job.get();
    // Shared with the job, which may finish after a wait that timed out.
    auto read = std::make_shared<QString>();
    QObject::connect(reader, &QKeychain::Job::finished, reader,
                     [read, reader] { *read = reader->textData(); });
    const TResult result = Finish(std::move(job));
    if (result == TResult::Ok)
        password = *read;
    return result;
}

TSecretStore::TResult TKeychainSecretStore::WritePassword(const QString& account, const QString& password)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(serviceName());
    job->setKey(account);
    job->setTextData(password);
    return Finish(std::move(job));
}

TSecretStore::TResult TKeychainSecretStore::DeletePassword(const QString& account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
    job->setKey(account);
    return Finish(std::move(job));
}
