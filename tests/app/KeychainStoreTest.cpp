#include "app/KeychainStore.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>

TEST(SecretStore, KeyringWithoutASessionBusAnswersAtOnce)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    TKeychainSecretStore keychain(std::chrono::milliseconds(200));
    QString password;
    EXPECT_EQ(keychain.ReadPassword("ann", password), TSecretStore::TResult::Unavailable);
    EXPECT_EQ(keychain.WritePassword("ann", "pw"), TSecretStore::TResult::Unavailable);
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

// On a session bus without a keyring service the store gives up within its
// wait and is not asked again in the run.
TEST(SecretStore, KeyringThatDoesNotAnswerIsGivenUpWithinTheWait)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    TKeychainSecretStore keychain(std::chrono::milliseconds(1500));
    QString password;
    QElapsedTimer clock;
    clock.start();
    const TSecretStore::TResult first = keychain.ReadPassword("tessellora-test", password);
    if (first != TSecretStore::TResult::Unavailable)
        GTEST_SKIP() << "a keyring answered";
    // Far below the 25 s a D-Bus call waits by itself: the store's own wait ended it.
    EXPECT_LT(clock.elapsed(), 10000);
    clock.restart();
    EXPECT_EQ(keychain.WritePassword("tessellora-test", "pw"), TSecretStore::TResult::Unavailable);
    // Far below the wait a second question would take again.
    EXPECT_LT(clock.elapsed(), 500);
}
