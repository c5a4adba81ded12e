/*
 * Exercises the HTTP client against a local test server. The tests cover the body size cap, status
 * handling, which address schemes the client will reach, dropped connections, an abort from
 * another thread, and a progress hook that can stop a transfer. The last test checks the options
 * store's mailbox and news addresses, set through environment variables with a trailing slash, and
 * expects them to reach the server's paths with a single slash. Each test builds its own server,
 * so request logs and behaviours never carry over from one test to the next.
 */
#include "TestMailServer.h"

#include "common/ScopedEnv.h"
#include "core/OptionsStore.h"
#include "online/HttpClient.h"
#include "online/MailBox.h"
#include "online/OnlineThread.h"
#include "online/WebUpdate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
// Address of the news file on the given test server. The tests choose what comes back from it with
// setNews or a behaviour.
QString newsUrl(const TTestMailServer& server)
{
    return server.baseUrl() + QStringLiteral("/patches/version.txt");
}
} // namespace

TEST(HttpClient, BodiesOverTheCapFailWhole)
{
    TTestMailServer server;
    server.setNews(QByteArray(1000, 'x'));
    // The cap is inclusive. A 1000-byte body under a 1000-byte cap arrives whole, while the same
    // body under a 999-byte cap fails with no partial body and an error saying it is longer.
    THttpClient exact(1000);
    const THttpClient::TResult fits = exact.get(newsUrl(server));
    EXPECT_TRUE(fits.is2xx());
    EXPECT_EQ(fits.Body.size(), 1000);

    THttpClient small(999);
    const THttpClient::TResult tooLong = small.get(newsUrl(server));
    EXPECT_FALSE(tooLong.Answered);
    EXPECT_TRUE(tooLong.Body.isEmpty());
    EXPECT_TRUE(tooLong.Error.contains(QStringLiteral("longer")));
}

TEST(HttpClient, AnyStatusIsAnAnswer)
{
    TTestMailServer server;
    server.setBehaviour(TTestMailServer::Behaviour::HttpError);
    // The 1 << 20 cap (1 MiB) is far above the short error body, so only the status decides the
    // outcome.
    THttpClient client(1 << 20);
    // A 500 reply still counts as Answered and keeps its body. is2xx is what separates success
    // from a server error.
    const THttpClient::TResult result = client.post(server.baseUrl() + QStringLiteral("/jigmail/mailbox.php"),
                                                    "JBTask=Forgot&JBEmail=a", FormContentType);
    EXPECT_TRUE(result.Answered);
    EXPECT_FALSE(result.is2xx());
    EXPECT_EQ(result.Status, 500);
    EXPECT_EQ(result.Body, "Internal Server Error");
}

TEST(HttpClient, OnlyHttpAndHttpsAddressesAreReached)
{
    THttpClient client(1 << 20);
    // The list covers other schemes, a bare host with no scheme, and an https address with no
    // host. Each one must fail before any answer and give a non-empty error.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/patches/version.txt",
                            "https://", "gopher://127.0.0.1:70/"}) {
        const THttpClient::TResult result = client.get(QString::fromLatin1(url));
        EXPECT_FALSE(result.Answered) << url;
        EXPECT_FALSE(result.Error.isEmpty()) << url;
    }
    EXPECT_TRUE(THttpClient::isAllowedUrl(QStringLiteral("https://www.example.org/a")));
    EXPECT_TRUE(THttpClient::isAllowedUrl(QStringLiteral("http://127.0.0.1:8080")));
}

TEST(HttpClient, ConnectionDroppedMidAnswerIsNoAnswer)
{
    TTestMailServer server;
    server.setBehaviour(TTestMailServer::Behaviour::Drop);
    THttpClient client(1 << 20);
    // A connection dropped before the answer ends gives Answered false rather than a partial
    // result.
    EXPECT_FALSE(client.get(newsUrl(server)).Answered);
}

TEST(HttpClient, AbortFromAnotherThreadStopsASlowRequestAtOnce)
{
    TTestMailServer server;
    server.setBehaviour(TTestMailServer::Behaviour::Slow);
    THttpClient client(1 << 20);
    std::thread stopper([&] {
        // The stopper polls every 2 ms until the server holds an answer back, so the abort lands
        // during the request. The 30-second deadline only keeps a broken server from hanging the
        // thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.heldAnswers() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.abort();
    });
    const THttpClient::TResult result = client.get(newsUrl(server));
    stopper.join();
    EXPECT_FALSE(result.Answered);
    // The request ended while the server still held its answer back.
    EXPECT_EQ(server.heldAnswers(), 1);
    // Stopped until reset.
    EXPECT_FALSE(client.get(newsUrl(server)).Answered);
    // Abort leaves the client stopped until reset. Setting the behaviour back to Normal first lets
    // the request after reset be answered.
    server.setBehaviour(TTestMailServer::Behaviour::Normal);
    client.reset();
    EXPECT_TRUE(client.get(newsUrl(server)).Answered);
}

TEST(HttpClient, ProgressHookCanStop)
{
    TTestMailServer server;
    // 2 << 20 bytes (2 MiB) under a 4 MiB cap, so the size cap cannot be what ends this transfer.
    server.setNews(QByteArray(2 << 20, 'n'));
    THttpClient client(4 << 20);
    int64_t seen = 0;
    // The hook returns true only while nothing has moved. The first call goes through, and the
    // transfer stops at the first report of moved bytes. seen keeps that count, which must be
    // above zero.
    client.setProgressHook([&](int64_t moved) {
        seen = moved;
        return moved == 0;
    });
    const THttpClient::TResult result = client.get(newsUrl(server));
    EXPECT_FALSE(result.Answered);
    EXPECT_GT(seen, 0);
}

// The settings' base addresses, however the player or the environment wrote
// them, reach the protocol's paths with one "/" between.
TEST(OnlineAddresses, SettingsAddressesReachTheProtocolPaths)
{
    TTestMailServer server;
    // Both variables get the base address plus a trailing slash, so joining it with a path that
    // starts with "/" must not produce "//".
    const QByteArray withSlash = (server.baseUrl() + QStringLiteral("/")).toUtf8();
    const ScopedEnv mailboxUrl("TESSELLORA_MAILBOX_URL", withSlash);
    const ScopedEnv newsUrl("TESSELLORA_NEWS_URL", withSlash);
    TOptionsStore store;
    // The addresses read after ResetToDefaults must come from the environment, since the requests
    // below are expected at this server.
    store.ResetToDefaults();

    TWebUpdate news(store.NewsAddress());
    news.Download();
    TMailBox mailBox(store.MailboxAddress());
    mailBox.Login(QStringLiteral("jo@example.org"), QStringLiteral("pw"));
    QStringList paths;
    for (const TTestMailServer::Request& request : server.requests())
        paths << request.Path;
    // One request per client, in call order: the news download first, then the login.
    EXPECT_EQ(paths,
              QStringList({QStringLiteral("/patches/version.txt"), QStringLiteral("/jigmail/mailbox.php")}));
}
