#include "server/OneAttemptRequest.h"

#include "server/TrustStore.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<bool> g_abortAll{false};

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The worker threads of these requests, apart from Qt's global pool so that a slow
// server never holds up other background work.
QThreadPool &requestThreads()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(4);
        threads->setExpiryTimeout(10000);
        if (auto *app = QCoreApplication::instance()) {
            // A request still running when the application quits ends at once (libcurl
            // checks the flag at least once a second), before the process goes away.
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [threads] {
                OneAttemptRequest::abortAll();
                threads->waitForDone(3000);
            });
        }
        return threads;
    }();
    return *pool;
}

struct Transfer {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    const size_t bytes = size * count;
    if (transfer->maxBytes > 0 && transfer->body.size() + qint64(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // stops the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

int onProgress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return g_abortAll.load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

RawReply perform(const OneAttemptRequest::Options &options, const QByteArray &caBundle)
{
    RawReply reply;
    if (g_abortAll.load())
        return reply;
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return reply;
    CURL *e = easy.get();

    const QByteArray url = options.url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max(1, options.deadlineMs)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_blob blob{};
    if (!caBundle.isEmpty()) {
        blob.data = const_cast<char *>(caBundle.constData());
        blob.len = size_t(caBundle.size());
        blob.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }

    // A bodiless request with no Content-Type, as the server expects.
    if (options.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
    } else if (options.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, options.method.constData());
    }
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const char *line : {"Accept: application/json", "Content-Type:", "Expect:"})
        headers.reset(curl_slist_append(headers.release(), line));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    Transfer transfer;
    transfer.maxBytes = options.maxAnswerBytes;
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);

    const CURLcode result = curl_easy_perform(e);
    if (result != CURLE_OK || transfer.tooLarge)
        return reply;

    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    char *contentType = nullptr;
    curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &contentType);
    reply.answered = status > 0;
    reply.statusCode = int(status);
    reply.contentType = contentType ? QByteArray(contentType) : QByteArray();
    reply.body = std::move(transfer.body);
    return reply;
}

} // namespace

void OneAttemptRequest::abortAll()
{
    g_abortAll = true;
}

QCoro::Task<RawReply> OneAttemptRequest::send(Options options)
{
    initialiseCurlOnce();
    // The same authorities Qt trusts (on Windows, the system's own store, which libcurl
    // with OpenSSL would not read), plus the server's extra ones.
    const QByteArray caBundle = TrustStore::pemBundleWith(options.extraCaCertificates);
    QFuture<RawReply> future =
        QtConcurrent::run(&requestThreads(), [options, caBundle] { return perform(options, caBundle); });
    co_return co_await future;
}
