#include "server/OneAttemptRequest.h"

#include "base/AppContext.h"
#include "server/CurlLibrary.h"
#include "server/TrustStore.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <atomic>
#include <memory>

namespace {

// The worker threads of these requests, apart from Qt's global pool so that a slow server
// never holds up other background work, and the flag that makes every request still
// running end at once. One set for each application context: a new context starts with
// fresh workers and the flag down, whatever the one before it went through.
struct RequestWorkers {
    RequestWorkers()
    {
        pool.setMaxThreadCount(4);
        pool.setExpiryTimeout(10000);
        if (auto *app = QCoreApplication::instance()) {
            // A request still running when the application quits ends at once (libcurl
            // checks the flag at least once a second), before the process goes away.
            quitting = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] {
                abort = true;
                pool.waitForDone(3000);
            });
        }
    }
    ~RequestWorkers()
    {
        QObject::disconnect(quitting);
        // The pool, going first, waits for its requests: they end within a second.
        abort = true;
    }
    RequestWorkers(const RequestWorkers &) = delete;
    RequestWorkers &operator=(const RequestWorkers &) = delete;

    std::atomic<bool> abort{false};
    std::atomic<bool> preloaded{false};
    QMetaObject::Connection quitting;
    QThreadPool pool; // last: destroyed first, while the flag still stands
};

RequestWorkers &requestWorkers()
{
    return AppContext::current().part<RequestWorkers>();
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

int onProgress(void *abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(abort)->load() ? 1 : 0;
}

struct EasyDeleter {
    const CurlLibrary *curl;
    void operator()(CURL *easy) const { curl->easyCleanup(easy); }
};
struct ListDeleter {
    const CurlLibrary *curl;
    void operator()(curl_slist *list) const { curl->slistFreeAll(list); }
};

// What a request trusts: the system store and the server's extra authorities.
struct TrustAnchors {
    QByteArray pem;    // authorities given in full
    QByteArray folder; // a hashed folder of the system's, looked up as needed
};

TrustAnchors trustAnchors(const QList<QSslCertificate> &extra)
{
    // Parsing the whole system store took libcurl 20 ms on every charge: where the system
    // keeps a hashed folder, only the extra authorities are given in full.
    if (QByteArray folder = TrustStore::hashedSystemFolder(); !folder.isEmpty()) {
        QByteArray pem;
        for (const QSslCertificate &certificate : extra)
            pem += certificate.toPem();
        return {pem, folder};
    }
    // The same authorities Qt trusts (on Windows, the system's own store, which libcurl
    // with OpenSSL would not read), plus the server's extra ones.
    return {TrustStore::pemBundleWith(extra), {}};
}

RawReply perform(const OneAttemptRequest::Options &options, const TrustAnchors &anchors, const std::atomic<bool> &abort)
{
    RawReply reply;
    if (abort.load())
        return reply;
    const CurlLibrary *curl = CurlLibrary::get();
    if (!curl)
        return reply;
    const std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit(), EasyDeleter{curl});
    if (!easy)
        return reply;
    CURL *e = easy.get();

    const QByteArray url = options.url.toEncoded();
    curl->easySetopt(e, CURLOPT_URL, url.constData());
    curl->easySetopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl->easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl->easySetopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl->easySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easySetopt(e, CURLOPT_PROXY, "");
    curl->easySetopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl->easySetopt(e, CURLOPT_TIMEOUT_MS, long(std::max(1, options.deadlineMs)));
    curl->easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->easySetopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!anchors.folder.isEmpty()) {
        // No bundle file (libcurl's built-in default would be parsed whole): the folder alone.
        curl->easySetopt(e, CURLOPT_CAINFO, static_cast<const char *>(nullptr));
        curl->easySetopt(e, CURLOPT_CAPATH, anchors.folder.constData());
    }
    curl_blob blob{};
    if (!anchors.pem.isEmpty()) {
        blob.data = const_cast<char *>(anchors.pem.constData());
        blob.len = size_t(anchors.pem.size());
        blob.flags = CURL_BLOB_NOCOPY;
        curl->easySetopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }

    // A bodiless request with no Content-Type, as the server expects.
    if (options.method == "POST") {
        curl->easySetopt(e, CURLOPT_POST, 1L);
        curl->easySetopt(e, CURLOPT_POSTFIELDS, "");
        curl->easySetopt(e, CURLOPT_POSTFIELDSIZE, 0L);
    } else if (options.method != "GET") {
        curl->easySetopt(e, CURLOPT_CUSTOMREQUEST, options.method.constData());
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{curl});
    for (const char *line : {"Accept: application/json", "Content-Type:", "Expect:"})
        headers.reset(curl->slistAppend(headers.release(), line));
    curl->easySetopt(e, CURLOPT_HTTPHEADER, headers.get());

    Transfer transfer;
    transfer.maxBytes = options.maxAnswerBytes;
    curl->easySetopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl->easySetopt(e, CURLOPT_WRITEDATA, &transfer);
    curl->easySetopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easySetopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl->easySetopt(e, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(&abort));

    const CURLcode result = curl->easyPerform(e);
    if (result != CURLE_OK || transfer.tooLarge)
        return reply;

    long status = 0;
    curl->easyGetinfo(e, CURLINFO_RESPONSE_CODE, &status);
    char *contentType = nullptr;
    curl->easyGetinfo(e, CURLINFO_CONTENT_TYPE, &contentType);
    reply.answered = status > 0;
    reply.statusCode = int(status);
    reply.contentType = contentType ? QByteArray(contentType) : QByteArray();
    reply.body = std::move(transfer.body);
    return reply;
}

} // namespace

void OneAttemptRequest::abortAll()
{
    requestWorkers().abort = true;
}

void OneAttemptRequest::preload(const QList<QSslCertificate> &extraCaCertificates)
{
    RequestWorkers &workers = requestWorkers();
    if (workers.preloaded.exchange(true))
        return;
    workers.pool.start([extraCaCertificates] {
        CurlLibrary::get();
        trustAnchors(extraCaCertificates);
    });
}

QCoro::Task<RawReply> OneAttemptRequest::send(Options options)
{
    RequestWorkers &workers = requestWorkers();
    // The workers outlive every task of their pool: the flag may be held by reference.
    const std::atomic<bool> *abort = &workers.abort;
    QFuture<RawReply> future = QtConcurrent::run(&workers.pool, [options, abort] {
        return perform(options, trustAnchors(options.extraCaCertificates), *abort);
    });
    co_return co_await future;
}
