#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// One blocking HTTP request at a time over libcurl, as the mailbox and news
// code need it: certificates verified, only http and https, no redirects, the
// body capped, and a progress hook that can stop the transfer. abort() may be
// called from any thread and makes the request in progress fail within a few
// tens of milliseconds.
class THttpClient {
public:
    // Bytes moved so far (sent plus received); return false to stop.
    using ProgressHook = std::function<bool(int64_t bytesMoved)>;

    struct TResult {
        bool Answered = false; // a whole HTTP answer arrived (any status)
        int Status = 0;        // its HTTP status code
        QByteArray Body;       // its body, whole
        QString Error;         // why no answer came (never holds the request body)
        bool TooLong = false;  // no answer because the body passed the cap
        bool is2xx() const { return Answered && Status >= 200 && Status < 300; }
    };

    explicit THttpClient(int64_t maxBodyBytes);
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void setProgressHook(ProgressHook hook) { Progress = std::move(hook); }
    // Seconds allowed to connect, and for the whole request.
    void setTimeouts(int connectSeconds, int totalSeconds);

    TResult post(const QString& url, const QByteArray& body, const QByteArray& contentType);
    TResult get(const QString& url);

    // Stops the request in progress and every later one until reset().
    void abort();
    void reset() { Aborted = false; }
    bool aborted() const { return Aborted; }

    // True for an address this client will reach: http:// or https:// and a host.
    static bool isAllowedUrl(const QString& url);

private:
    TResult perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType);

    int64_t MaxBodyBytes;
    int ConnectSeconds = 20;
    int TotalSeconds = 120;
    ProgressHook Progress;
    std::atomic<bool> Aborted{false};
};

// Form request content type of the mailbox protocol.
inline constexpr const char* FormContentType = "application/x-www-form-urlencoded";
