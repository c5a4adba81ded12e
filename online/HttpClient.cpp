/*
 * Runs each request on its own curl easy handle inside a fresh multi handle, so the calling thread
 * wakes every PollIntervalMs and can honour abort(). A TTransfer on perform's stack carries the
 * body buffer, the cap, the stop flag and the progress hook to the two curl callbacks. Either
 * callback ends the transfer by returning a failure value. post and get differ only in the
 * optional body. After the loop, curl's result code and the TTransfer flags are turned into a
 * single TResult.
 */
#include "online/HttpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// How long one wait for network activity may last before the stop flag is
// looked at again: the bound on how late abort() takes effect.
constexpr int PollIntervalMs = 50;
// A transfer slower than this many bytes a second for LowSpeedSeconds fails.
constexpr long LowSpeedBytesPerSecond = 1;
// Together with the byte rate above, a transfer that moves under one byte a second for a full
// minute fails, which ends stalled connections before the total timeout is reached.
constexpr long LowSpeedSeconds = 60;

void initCurlOnce()
{
    // curl_global_init runs once per process, however many clients are built, on the thread that
    // builds the first one.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
    QByteArray Body;
    int64_t MaxBodyBytes = 0;
    bool TooLong = false;
    const std::atomic<bool>* Aborted = nullptr;
    const THttpClient::ProgressHook* Progress = nullptr;
    bool StoppedByHook = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    // Example: with a cap of 1000 and 900 bytes already held, a 200-byte chunk stops the transfer.
    // A body of exactly the cap is kept.
    if (static_cast<int64_t>(transfer->Body.size()) + static_cast<int64_t>(bytes) > transfer->MaxBodyBytes) {
        transfer->TooLong = true;
        return 0; // curl fails the transfer with a write error
    }
    transfer->Body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

int transferProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<TTransfer*>(user);
    // Any non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. The stop
    // flag is checked before the hook is called.
    if (transfer->Aborted->load())
        return 1;
    // An empty hook is skipped. A hook that is set sees downloaded and uploaded bytes added
    // together.
    if (*transfer->Progress && !(*transfer->Progress)(static_cast<int64_t>(downloaded + uploaded))) {
        transfer->StoppedByHook = true;
        return 1;
    }
    return 0;
}

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

THttpClient::THttpClient(int64_t maxBodyBytes) : MaxBodyBytes(maxBodyBytes)
{
    initCurlOnce();
}

void THttpClient::setTimeouts(int connectSeconds, int totalSeconds)
{
    ConnectSeconds = connectSeconds;
    TotalSeconds = totalSeconds;
}

void THttpClient::abort()
{
    Aborted = true;
}

bool THttpClient::isAllowedUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"https" || scheme == u"http") && !parsed.host().isEmpty();
}

THttpClient::TResult THttpClient::post(const QString& url, const QByteArray& body,
                                       const QByteArray& contentType)
{
    return perform(url, &body, contentType);
}

THttpClient::TResult THttpClient::get(const QString& url)
{
    return perform(url, nullptr, QByteArray());
}

THttpClient::TResult THttpClient::perform(const QString& url, const QByteArray* postBody,
                                          const QByteArray& contentType)
{
    TResult result;
    if (!isAllowedUrl(url)) {
        result.Error = QStringLiteral("The server address is not an http or https address.");
        return result;
    }
    // A client that is already stopped fails at once, without opening a connection.
    if (Aborted) {
        result.Error = QStringLiteral("Stopped.");
        return result;
    }

    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.Error = QStringLiteral("Out of memory.");
        return result;
    }

    TTransfer transfer;
    transfer.MaxBodyBytes = MaxBodyBytes;
    transfer.Aborted = &Aborted;
    transfer.Progress = &Progress;

    const QByteArray address = url.toUtf8();
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are never followed, and both the peer certificate and the host name are checked.
    // NOSIGNAL keeps curl from using signals for its timeouts.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The machine's own address never goes through a proxy (the local test server).
    if (QUrl(url).host() == u"127.0.0.1")
        curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(ConnectSeconds));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(TotalSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, LowSpeedBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, LowSpeedSeconds);
    // A Content-Length above the cap fails early with CURLE_FILESIZE_EXCEEDED. writeBody catches
    // bodies whose length is not announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    std::unique_ptr<curl_slist, CurlListDeleter> headers;
    if (postBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the data, so the caller's body has to stay alive for the whole
        // call, which it does as a reference parameter.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        const QByteArray typeHeader = "Content-Type: " + contentType;
        // The header list has to outlive the transfer, so it is held in perform's scope until
        // after the loop.
        headers.reset(curl_slist_append(nullptr, typeHeader.constData()));
        // No "Expect: 100-continue" round trip before larger uploads.
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }

    curl_multi_add_handle(multi.get(), h);
    CURLcode code = CURLE_OK;
    bool done = false;
    // Each pass drives curl, drains every finished message and then waits at most PollIntervalMs.
    // An abort() is therefore seen between passes.
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            // A failure of the multi handle itself is reported with curl's text for
            // CURLE_FAILED_INIT.
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (Aborted) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, PollIntervalMs, nullptr);
    }
    // The easy handle leaves the multi handle before either one is cleaned up at scope exit.
    curl_multi_remove_handle(multi.get(), h);

    // A completed answer counts whatever its status. The cap and stop cases are tested before
    // curl's own text, so they get their own messages even when curl reported a plain write or
    // abort error.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        result.Answered = true;
        result.Status = static_cast<int>(status);
        result.Body = std::move(transfer.Body);
    } else if (transfer.TooLong || code == CURLE_FILESIZE_EXCEEDED) {
        result.TooLong = true;
        result.Error = QStringLiteral("The server's answer is longer than %1 bytes.").arg(MaxBodyBytes);
    } else if (code == CURLE_ABORTED_BY_CALLBACK || Aborted) {
        result.Error = QStringLiteral("Stopped.");
    } else {
        // curl's own text names the failure and the host, never the request body.
        result.Error = QString::fromUtf8(curl_easy_strerror(code));
    }
    return result;
}
