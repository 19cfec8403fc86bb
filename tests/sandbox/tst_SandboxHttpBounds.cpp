// The sandbox's HTTP layer over real TLS, driven by hand-made requests: each bound at its edge
// (one byte under is served, one over refused), the time-outs, the connection cap, 100-continue,
// HEAD, the Date header and the request forms that are refused outright.
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace sandbox;

namespace {

// Talks to the sandbox over a TLS socket with bytes written by hand, since a regular HTTP client
// would not send malformed requests. The free functions build a request of an exact size or shape,
// RawClient sends it and cuts the answers out of the stream, and RawAnswer holds one of them.
// init() gives each run a server of its own with the clock fixed at this moment; tests of
// time-outs and of the connection cap replace it with one that has other limits. Answers that
// arrive together wait in the client's buffer, so read() must be called once for each, in order.
const QDateTime Now(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC);
// The same moment as Now in the form of the Date header; the two have to be changed together.
const QByteArray NowText = "Thu, 01 Jun 2023 12:00:00 GMT";
// Longer than the 1.5 to 5 second limits the time-out tests set, so the server acts before a wait
// gives up.
constexpr int WaitMs = 10000;

// Headers stay in a list in the order received, not in a map, so a header sent twice can be
// noticed by count().
struct RawAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    int count(const QByteArray &name) const
    {
        return int(std::count_if(headers.cbegin(), headers.cend(),
                                 [&name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; }));
    }
    QString message() const { return QJsonDocument::fromJson(body).object().value("message").toString(); }
};

// One TLS connection that trusts exactly the sandbox's certificate and speaks raw bytes.
class RawClient {
public:
    explicit RawClient(const SandboxHost &host)
        : m_port(host.port())
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({host.certificate()});
        m_socket.setSslConfiguration(ssl);
    }

    // False when the handshake did not complete, be it a refusal or ten seconds without result.
    // connectionCap() relies on this to see that it was turned away.
    bool open()
    {
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        return m_socket.waitForEncrypted(WaitMs);
    }

    // Waits until both the plain bytes and the encrypted ones have left, because no event loop
    // runs between the test's steps to send them later. Stops early when the connection has ended
    // or when nothing moves for WaitMs; the caller learns of that from the next read().
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        while (m_socket.state() == QAbstractSocket::ConnectedState &&
               (m_socket.bytesToWrite() > 0 || m_socket.encryptedBytesToWrite() > 0)) {
            if (!m_socket.waitForBytesWritten(WaitMs))
                break;
        }
    }

    // The next answer; status 0 when the connection ended (or nothing came) before a whole one.
    RawAnswer read(bool toHead = false)
    {
        // What an earlier read() left in the buffer counts first, so two answers that came in one
        // packet are returned by two calls without waiting in between.
        for (;;) {
            m_buffer += m_socket.readAll();
            if (std::optional<RawAnswer> answer = take(toHead))
                return *answer;
            // The last bytes can arrive together with the close, so the socket is emptied once
            // more before the answer is given up.
            if (m_socket.state() != QAbstractSocket::ConnectedState || !m_socket.waitForReadyRead(WaitMs)) {
                m_buffer += m_socket.readAll();
                return take(toHead).value_or(RawAnswer{});
            }
        }
    }

    // Whether the server ends the connection (within a wait that only bounds a failing test).
    bool closedByServer()
    {
        // Qt does not allow waitForDisconnected() on an unconnected socket, so a connection
        // already ended is not waited for.
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(WaitMs);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }

    QByteArray unread() const { return m_buffer; }
    QSslSocket &socket() { return m_socket; }

private:
    // Cuts one whole answer off the front of the buffer. While the head or the body is incomplete
    // it returns nothing and leaves the buffer as it is, so read() can append and try again.
    std::optional<RawAnswer> take(bool toHead)
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        RawAnswer answer;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // HTTP/1.1 200 OK gives 200 as its second word. A line without one gives 0, the value that
        // also stands for no answer.
        answer.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // These answers end at the blank line. A HEAD answer still names the length of the body
        // GET would send; waiting for it would swallow the next answer or last until the wait runs
        // out.
        const bool bodyless = toHead || answer.status < 200 || answer.status == 204 || answer.status == 304;
        const qsizetype length = bodyless ? 0 : answer.header("Content-Length").toLongLong();
        // The 4 counts the two line ends after the head: with end at 100 and a body of 16 bytes,
        // 120 bytes must be there.
        if (m_buffer.size() < end + 4 + length)
            return std::nullopt;
        answer.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        return answer;
    }

    quint16 m_port;
    QSslSocket m_socket;
    QByteArray m_buffer;
};

// Host is written here, so a caller that passes another one gets a request with two. Header text
// must bring its own line ends. Content-Length is added only for a body that is not empty; tests
// that announce a body without sending it pass the header themselves.
QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &headers = {},
                   const QByteArray &body = {})
{
    QByteArray wire = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.isEmpty())
        wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return wire + "\r\n" + body;
}

// A GET whose head (request line to blank line) is exactly `size` bytes, padded in one header.
QByteArray headOfSize(qsizetype size)
{
    // The fixed parts are 84 and 4 bytes, so headOfSize(4000) gets 3912 letters of padding. A size
    // below 88 would leave no padding and a longer head than asked for.
    const QByteArray start = "GET /api/get-point-of-sale?access_code=MERCADO456 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    const QByteArray end = "\r\n\r\n";
    return start + QByteArray(size - start.size() - end.size(), 'p') + end;
}

// A GET with `fields` header fields in all, Host included.
QByteArray withFields(int fields)
{
    QByteArray wire = "GET /api/get-point-of-sale?access_code=MERCADO456 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Starts at 1 because Host is the first field: withFields(3) sends Host, X-Field-1 and
    // X-Field-2.
    for (int i = 1; i < fields; ++i)
        wire += "X-Field-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    return wire + "\r\n";
}

// A GET whose request line is `size` bytes long without its line end.
QByteArray requestLineOfSize(qsizetype size)
{
    const QByteArray start = "GET /api/get-point-of-sale?access_code=MERCADO456&pad=";
    const QByteArray version = " HTTP/1.1";
    return start + QByteArray(size - start.size() - version.size(), 'p') + version + "\r\nHost: 127.0.0.1\r\n\r\n";
}

QByteArray charge(const QByteArray &body)
{
    return request("POST", "/api/pix-app?value=100&access_code=PADARIA123", {}, body);
}

} // namespace

// m_host is the only state, and it is remade around each run, so charges, scripted answers and
// recorded requests do not pass from one row to the next.
class TestSandboxHttpBounds : public QObject {
    Q_OBJECT

    std::unique_ptr<SandboxHost> m_host;

    // The old server is taken down before the new one is made, so the two do not run side by side.
    // The fixed clock sets what answers state as the time; the time-outs still run in real time.
    void startHost(int headerTimeoutMs = HeaderTimeoutMs, int idleTimeoutMs = IdleTimeoutMs)
    {
        m_host.reset();
        SandboxOptions options;
        options.clock = [] { return Now; };
        options.headerTimeoutMs = headerTimeoutMs;
        options.idleTimeoutMs = idleTimeoutMs;
        m_host = std::make_unique<SandboxHost>(options);
        QVERIFY(m_host->start());
    }

private Q_SLOTS:
    void init() { startHost(); }
    void cleanup() { m_host.reset(); }

    // What one request gets, and whether the server then ends the connection.
    void eachBoundAtItsEdge_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");

        // The last column tells whether the connection ends after the answer. It does for the
        // refusals in this table and for two served requests, the HTTP/1.0 one and the one that
        // asks for it.
        QTest::newRow("head of 16 KiB") << headOfSize(MaxHeadBytes) << 200 << false;
        QTest::newRow("head of 16 KiB and a byte") << headOfSize(MaxHeadBytes + 1) << 431 << true;
        QTest::newRow("request line of 16 KiB and a byte") << requestLineOfSize(MaxHeadBytes + 1) << 414 << true;
        // 16389 bytes with no line end in sight: the server has to refuse by what it holds, not
        // wait for the line to finish.
        QTest::newRow("request line never ended") << QByteArray("GET /") + QByteArray(MaxHeadBytes, 'a') << 414 << true;
        QTest::newRow("100 header fields") << withFields(MaxHeaderFields) << 200 << false;
        QTest::newRow("101 header fields") << withFields(MaxHeaderFields + 1) << 431 << true;
        QTest::newRow("body of 1 MiB") << charge(QByteArray(MaxBodyBytes, 'b')) << 200 << false;
        // Only the head is sent: the refusal comes before any of the body.
        QTest::newRow("body of 1 MiB and a byte")
            << request("POST", "/api/pix-app?value=100&access_code=PADARIA123",
                       "Content-Length: " + QByteArray::number(MaxBodyBytes + 1) + "\r\n")
            << 413 << true;
        // Larger than a 64-bit number can hold (the unsigned limit is 18446744073709551615), so
        // the length has to count as too large and not wrap around to a small one.
        QTest::newRow("body of twenty digits")
            << request("POST", "/api/pix-app", "Content-Length: 99999999999999999999\r\n") << 413 << true;
        QTest::newRow("no Host") << QByteArray("GET /api/get-point-of-sale?access_code=MERCADO456 HTTP/1.1\r\n\r\n")
                                 << 400 << true;
        QTest::newRow("two Hosts") << request("GET", "/api/get-point-of-sale?access_code=MERCADO456",
                                              "Host: 127.0.0.1\r\n")
                                   << 400 << true;
        QTest::newRow("HTTP/1.0 needs no Host")
            << QByteArray("GET /api/get-point-of-sale?access_code=MERCADO456 HTTP/1.0\r\n\r\n") << 200 << true;
        // Both headers say where the body ends and they disagree, which makes the request
        // malformed (400); chunked alone is well formed and merely unsupported (501).
        QTest::newRow("Content-Length and Transfer-Encoding")
            << request("POST", "/api/pix-app?value=100&access_code=PADARIA123",
                       "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n")
            << 400 << true;
        QTest::newRow("Transfer-Encoding alone")
            << request("POST", "/api/pix-app?value=100&access_code=PADARIA123", "Transfer-Encoding: chunked\r\n") << 501
            << true;
        QTest::newRow("two different lengths")
            << request("POST", "/api/pix-app", "Content-Length: 1\r\nContent-Length: 2\r\n") << 400 << true;
        QTest::newRow("space before a colon")
            << request("GET", "/api/get-point-of-sale?access_code=MERCADO456", "X-Test : 1\r\n") << 400 << true;
        QTest::newRow("folded header") << request("GET", "/api/get-point-of-sale?access_code=MERCADO456",
                                                  "X-Test: 1\r\n  2\r\n")
                                       << 400 << true;
        QTest::newRow("an expectation other than 100-continue")
            << request("POST", "/api/pix-app", "Expect: 200-ok\r\nContent-Length: 2\r\n") << 417 << true;
        QTest::newRow("HTTP/2.0 over this layer")
            << QByteArray("GET / HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n") << 505 << true;
        QTest::newRow("Connection: close is honoured")
            << request("GET", "/api/get-point-of-sale?access_code=MERCADO456", "Connection: close\r\n") << 200 << true;
    }
    // Sends one row and checks status, explanation and date. A refusal must carry a message in
    // JSON. Then the connection is either seen to close or used for a second request, which shows
    // that nothing of the first was left unread.
    void eachBoundAtItsEdge()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, status);
        QFETCH(bool, closes);
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.send(wire);
        const RawAnswer answer = client.read();
        QCOMPARE(answer.status, status);
        QVERIFY2(!answer.message().isEmpty() || status == 200, answer.body.constData());
        QCOMPARE(answer.header("Date"), NowText);
        if (closes) {
            QVERIFY(client.closedByServer());
            return;
        }
        // Kept alive: the same connection serves the next request.
        client.send(request("GET", "/api/verify-transaction?payment_id=1001"));
        QCOMPARE(client.read().status, 200);
    }

    // A refused body is never buffered: a client still sending megabytes is cut off once answered.
    void hugeBodyIsRefusedWhileItStreams()
    {
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.socket().write(
            request("POST", "/api/pix-app?value=100&access_code=PADARIA123", "Content-Length: 104857600\r\n"));
        const QByteArray chunk(64 * 1024, 'x');
        RawAnswer answer;
        // 1600 chunks of 64 KiB are exactly the announced 104857600 bytes, so the loop ends even
        // if no answer comes. It stops as soon as one is there.
        for (int sent = 0; sent < 1600 && client.socket().state() == QAbstractSocket::ConnectedState; ++sent) {
            client.socket().write(chunk);
            client.socket().waitForBytesWritten(100);
            if (client.socket().bytesAvailable() > 0)
                break;
        }
        answer = client.read();
        QCOMPARE(answer.status, 413);
        QVERIFY(client.closedByServer());
        QVERIFY(m_host->receivedRequests().isEmpty());
    }

    void expectContinue_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("continues");
        QTest::newRow("a small body") << qint64(2) << true;
        QTest::newRow("1 MiB") << qint64(MaxBodyBytes) << true;
        QTest::newRow("1 MiB and a byte") << qint64(MaxBodyBytes + 1) << false;
    }
    // A client that sends this header holds its body back until told to go on. The first answer is
    // 100 or, for a length over the limit, the refusal itself; the body is sent only after a 100.
    void expectContinue()
    {
        QFETCH(qint64, length);
        QFETCH(bool, continues);
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.send(request("POST", "/api/pix-app?value=100&access_code=PADARIA123",
                            "Expect: 100-continue\r\nContent-Length: " + QByteArray::number(length) + "\r\n"));
        const RawAnswer first = client.read();
        if (!continues) {
            QCOMPARE(first.status, 413);
            QVERIFY(client.closedByServer());
            return;
        }
        // The interim answer has no body, so take() ends it at the blank line and the final answer
        // stays for the next read().
        QCOMPARE(first.status, 100);
        client.send(QByteArray(length, 'b'));
        const RawAnswer answer = client.read();
        QCOMPARE(answer.status, 200);
        QVERIFY(QJsonDocument::fromJson(answer.body).object().value("payment_id").isDouble());
        QCOMPARE(m_host->receivedRequests().value(0).body.size(), length);
    }

    // HEAD gets GET's status and headers, Content-Length included, and no body: the next answer
    // on the connection starts right after the head.
    void headIsGetWithoutItsBody_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("point of sale") << QByteArray("/api/get-point-of-sale?access_code=PADARIA123") << 200;
        QTest::newRow("logo") << QByteArray("/static/logo-padaria.png") << 200;
        QTest::newRow("payer page") << QByteArray("/pay/1001") << 200;
        QTest::newRow("unknown path") << QByteArray("/api/nothing-here") << 404;
    }
    void headIsGetWithoutItsBody()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.send(request("GET", target));
        const RawAnswer get = client.read();
        QCOMPARE(get.status, status);
        // An empty body here would make the length comparison below pass with 0 and prove little.
        QVERIFY(!get.body.isEmpty());

        // Both requests go out together: if a body followed the HEAD answer, its bytes would stand
        // where the next answer should begin, and the checks on next would fail.
        client.send(request("HEAD", target) + request("GET", "/api/verify-transaction?payment_id=1001"));
        const RawAnswer head = client.read(true);
        QCOMPARE(head.status, status);
        QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
        QCOMPARE(head.header("Content-Type"), get.header("Content-Type"));
        const RawAnswer next = client.read();
        QCOMPARE(next.status, 200);
        QCOMPARE(next.body, QByteArray(R"({"status":false})"));
    }

    // Every answer carries the sandbox's "now" as an IMF-fixdate, once.
    void dateOnEveryAnswer_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("scripted");
        QTest::newRow("an endpoint's answer") << request("GET", "/api/verify-transaction?payment_id=1001") << false;
        QTest::newRow("a scripted answer") << request("GET", "/api/verify-transaction?payment_id=1001") << true;
        QTest::newRow("a refusal of the HTTP layer") << withFields(MaxHeaderFields + 1) << false;
        QTest::newRow("a 405") << request("DELETE", "/api/verify-transaction?payment_id=1001") << false;
    }
    void dateOnEveryAnswer()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, scripted);
        // A scripted answer takes the place of the endpoint's own for that path, so this row shows
        // that the date does not depend on the endpoint. The script must be set before the request
        // is sent.
        if (scripted) {
            ScriptedAnswer answer{503, "application/json", R"({"message":"Em manutenção"})"};
            answer.headers = {{"Retry-After", "5"}};
            m_host->scriptNext(QStringLiteral("/api/verify-transaction"), answer);
        }
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.send(wire);
        const RawAnswer answer = client.read();
        QVERIFY(answer.status >= 200);
        QCOMPARE(answer.count("Date"), 1);
        QCOMPARE(answer.header("Date"), NowText);
    }

    // Which of two values a server takes is a guess: every endpoint refuses the question.
    void repeatedParameterIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("charge, value twice")
            << QByteArray("POST") << QByteArray("/api/pix-app?value=100&value=200&access_code=PADARIA123")
            << QStringLiteral("Parâmetro repetido: value.");
        QTest::newRow("charge, code twice")
            << QByteArray("POST") << QByteArray("/api/pix-app?access_code=PADARIA123&value=100&access_code=FEIRA789")
            << QStringLiteral("Parâmetro repetido: access_code.");
        // The first code is unknown and alone would get 401, as the pipelining test shows; 400
        // means the repetition is noticed before the code is judged.
        QTest::newRow("point of sale") << QByteArray("GET")
                                       << QByteArray("/api/get-point-of-sale?access_code=NOPE&access_code=PADARIA123")
                                       << QStringLiteral("Parâmetro repetido: access_code.");
        QTest::newRow("verify") << QByteArray("GET")
                                << QByteArray("/api/verify-transaction?payment_id=1001&payment_id=1002")
                                << QStringLiteral("Parâmetro repetido: payment_id.");
        QTest::newRow("pay") << QByteArray("POST") << QByteArray("/sandbox/pay?payment_id=1001&payment_id=1001")
                             << QStringLiteral("Parâmetro repetido: payment_id.");
        // %5F is an underscore, so names are compared after decoding.
        QTest::newRow("encoded the second time")
            << QByteArray("GET") << QByteArray("/api/verify-transaction?payment_id=1001&payment%5Fid=1002")
            << QStringLiteral("Parâmetro repetido: payment_id.");
        QTest::newRow("payer page") << QByteArray("GET") << QByteArray("/pay/1001?a=1&a=2")
                                    << QStringLiteral("Parâmetro repetido: a.");
    }
    void repeatedParameterIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QString, message);
        RawClient client(*m_host);
        QVERIFY(client.open());
        client.send(request(method, target));
        const RawAnswer answer = client.read();
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(answer.message(), message);
        // Nothing happened: no charge was made, none was paid.
        client.send(request("GET", "/api/verify-transaction?payment_id=1043") +
                    request("GET", "/api/verify-transaction?payment_id=1001"));
        // The two reads belong to the two requests above, in order. The connection is still open
        // after this 400, unlike after the refusals in eachBoundAtItsEdge().
        QCOMPARE(client.read().status, 404);
        QCOMPARE(client.read().body, QByteArray(R"({"status":false})"));
    }

    // Short injected time-outs: a head that is not complete in time gets 408, an idle kept-alive
    // connection is closed without a word.
    void timeouts_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answeredFirst");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing sent") << QByteArray() << false << 408;
        QTest::newRow("half a head") << QByteArray("GET /api/verify-transaction?payment_id=1001 HTTP/1.1\r\nHo")
                                     << false << 408;
        QTest::newRow("a head without its body")
            << request("POST", "/api/pix-app?value=100&access_code=PADARIA123", "Content-Length: 10\r\n") << false
            << 408;
        // Status 0 stands for a connection closed without an answer, as read() then returns an
        // empty RawAnswer.
        QTest::newRow("idle after an answer") << request("GET", "/api/verify-transaction?payment_id=1001") << true << 0;
        QTest::newRow("a second head left half-sent")
            << request("GET", "/api/verify-transaction?payment_id=1001") + "GET /api/verify" << true << 408;
    }
    // Replaces the server from init() with one whose limits are 1.5 seconds for a head and 3
    // seconds of idleness. Where a first answer is expected it is read beforehand, so last holds
    // only what the time-out brought.
    void timeouts()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, answeredFirst);
        QFETCH(int, status);
        // Long enough for a handshake and an answer on a loaded machine (a sanitizer build
        // under a parallel test run), short enough to wait for.
        startHost(1500, 3000);
        RawClient client(*m_host);
        QVERIFY(client.open());
        if (!sent.isEmpty())
            client.send(sent);
        if (answeredFirst)
            QCOMPARE(client.read().status, 200);
        const RawAnswer last = client.read();
        QCOMPARE(last.status, status);
        QVERIFY(client.closedByServer());
    }

    // A head sent a byte at a time does not buy time: the clock runs from its first byte.
    void slowHeadIsCutOff()
    {
        startHost(1500, 5000);
        RawClient client(*m_host);
        QVERIFY(client.open());
        const QByteArray head = headOfSize(4000);
        qsizetype sent = 0;
        // At up to 20 ms a byte the 4000 bytes would need about 80 seconds, and the limit of 1.5
        // seconds comes after some 75 of them. A clock restarted by new bytes would not run out
        // before the head is complete.
        while (sent < head.size() && client.socket().state() == QAbstractSocket::ConnectedState &&
               client.socket().bytesAvailable() == 0) {
            client.send(head.mid(sent++, 1));
            client.socket().waitForReadyRead(20);
        }
        QVERIFY(sent < head.size());
        QCOMPARE(client.read().status, 408);
        QVERIFY(client.closedByServer());
    }

    // At most MaxConnections at once; one more is closed before its handshake, and a freed
    // place is taken again.
    void connectionCap()
    {
        // A minute for both limits keeps the first connections, which sit idle, from being closed
        // while the later ones are still being opened; a place freed that way would let the extra
        // one in.
        startHost(60000, 60000);
        // Held by pointer because a RawClient contains a socket and cannot be moved when the
        // vector grows.
        std::vector<std::unique_ptr<RawClient>> open;
        for (int i = 0; i < MaxConnections; ++i) {
            open.push_back(std::make_unique<RawClient>(*m_host));
            QVERIFY2(open.back()->open(), qPrintable(QString::number(i)));
        }
        RawClient refused(*m_host);
        QVERIFY(!refused.open());

        open.back()->send(request("GET", "/api/verify-transaction?payment_id=1001"));
        QCOMPARE(open.back()->read().status, 200);
        open.front()->socket().disconnectFromHost();
        open.front()->closedByServer();
        open.erase(open.begin());
        // The server may not have seen the close yet: try again until a connection is let in,
        // and keep that one (QTRY looks at its condition more than once; a condition that
        // opened a new connection each time would drop the one let in and be refused).
        std::unique_ptr<RawClient> again;
        const auto letIn = [&] {
            if (!again || !again->socket().isEncrypted()) {
                again = std::make_unique<RawClient>(*m_host);
                again->open();
            }
            return again->socket().isEncrypted();
        };
        QTRY_VERIFY_WITH_TIMEOUT(letIn(), WaitMs);
        again->send(request("GET", "/api/verify-transaction?payment_id=1001"));
        QCOMPARE(again->read().status, 200);
    }

    // Pipelined requests are answered in order on one connection, scripted delays included.
    void pipelinedRequestsKeepTheirOrder()
    {
        ScriptedAnswer slow{200, "application/json", R"({"status":"lento"})"};
        slow.delayMs = 200;
        m_host->scriptNext(QStringLiteral("/api/verify-transaction"), slow);
        RawClient client(*m_host);
        QVERIFY(client.open());
        // The 401 needs no delay of its own but has to wait behind the slow answer. The script
        // serves one request only, so the third gets the endpoint's own answer.
        client.send(request("GET", "/api/verify-transaction?payment_id=1001") +
                    request("GET", "/api/get-point-of-sale?access_code=NOPE") +
                    request("GET", "/api/verify-transaction?payment_id=1001"));
        QCOMPARE(client.read().body, QByteArray(R"({"status":"lento"})"));
        QCOMPARE(client.read().status, 401);
        QCOMPARE(client.read().body, QByteArray(R"({"status":false})"));
    }
};

QTEST_GUILESS_MAIN(TestSandboxHttpBounds)
#include "tst_SandboxHttpBounds.moc"
