// How long Stop takes to end a mailbox request on a server that accepts the
// connection and never answers: the time from the player's Stop to the
// request returning, through the progress hook (what the transfer dialog's
// Stop button and window close use while sending) and through abort() from
// another thread (what the fetch's Stop uses). Reported as manual time per
// stop; the target is well under 100 ms.
#include "online/HttpClient.h"
#include "online/MailBoxProtocol.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A listening socket nobody reads from: connections wait in its backlog.
class SilentServer {
public:
    SilentServer()
    {
        Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(Socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(Socket, 64) != 0 ||
            ::getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        Port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (Socket >= 0)
            ::close(Socket);
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(QString::fromLatin1(path));
    }
    bool ok() const { return Port != 0; }

private:
    int Socket = -1;
    int Port = 0;
};

QByteArray probeBody(const QByteArray& boundary)
{
    const TMailBoxIdentity who{QStringLiteral("jo"), QStringLiteral("Jo"), QStringLiteral("jo@example.org"),
                               QStringLiteral("pw")};
    return BuildUploadBody(boundary, QStringLiteral("nul"), {},
                           UploadFields(who, QStringLiteral("ann"), QStringLiteral("Hi"), {}, false));
}

// Runs one request, stops it after the request is under way, and returns the
// seconds from the stop to the request's return.
template <typename Stop>
double timeStop(THttpClient& client, const QString& url, const QByteArray& body, const QByteArray& type,
                Stop stop)
{
    std::atomic<int64_t> stoppedAt{0};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stoppedAt = Clock::now().time_since_epoch().count();
        stop();
    });
    client.post(url, body, type);
    const int64_t returnedAt = Clock::now().time_since_epoch().count();
    stopper.join();
    return std::chrono::duration<double>(Clock::duration(returnedAt - stoppedAt.load())).count();
}

void BM_StopSilentUploadThroughTheHook(benchmark::State& state)
{
    SilentServer server;
    if (!server.ok()) {
        state.SkipWithError("no local socket");
        return;
    }
    const QByteArray boundary = UploadBoundary(0x1234ABCD);
    const QByteArray body = probeBody(boundary);
    for (auto _ : state) {
        std::atomic<bool> stopped{false};
        THttpClient client(1024 * 1024);
        client.setProgressHook([&](int64_t) { return !stopped.load(); });
        state.SetIterationTime(timeStop(client, server.url(UploadPath), body, UploadContentType(boundary),
                                        [&] { stopped = true; }));
    }
}
BENCHMARK(BM_StopSilentUploadThroughTheHook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StopSilentFetchThroughAbort(benchmark::State& state)
{
    SilentServer server;
    if (!server.ok()) {
        state.SkipWithError("no local socket");
        return;
    }
    const TMailRequest request =
        MailRequest::GetJigsaw({QStringLiteral("jo"), {}, {}, QStringLiteral("pw")}, QStringLiteral("1"));
    for (auto _ : state) {
        THttpClient client(64LL * 1024 * 1024);
        state.SetIterationTime(timeStop(client, server.url(JigsawsPath), request.Body, FormContentType,
                                        [&] { client.abort(); }));
    }
}
BENCHMARK(BM_StopSilentFetchThroughAbort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
