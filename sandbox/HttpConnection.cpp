#include "sandbox/HttpConnection.h"

#include "sandbox/SandboxTypes.h"
#include "sandbox/WireWriter.h"

#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace sandbox {

namespace {

// Time a refused client gets to read its answer before the connection is cut.
constexpr int LingerMs = 2000;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos);
}

bool isToken(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isTokenChar);
}

bool hasControl(const QByteArray &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

QByteArray trimmedOws(const QByteArray &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text.at(first) == ' ' || text.at(first) == '\t'))
        ++first;
    while (last > first && (text.at(last - 1) == ' ' || text.at(last - 1) == '\t'))
        --last;
    return text.mid(first, last - first);
}

bool isDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// Index just past the blank line that ends the head (CRLF or a bare LF), or -1.
qsizetype headEnd(const QByteArray &in, qsizetype from)
{
    for (qsizetype i = in.indexOf('\n', from); i >= 0; i = in.indexOf('\n', i + 1)) {
        if (i + 1 < in.size() && in.at(i + 1) == '\n')
            return i + 2;
        if (i + 2 < in.size() && in.at(i + 1) == '\r' && in.at(i + 2) == '\n')
            return i + 3;
    }
    return -1;
}

bool hasToken(const QByteArray &list, const QByteArray &token)
{
    for (const QByteArray &item : list.split(',')) {
        if (trimmedOws(item).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const QString Malformed = QStringLiteral("Requisição malformada.");

} // namespace

HttpConnection::HttpConnection(QSslSocket *socket, Settings settings, Handler handler, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_writer(new WireWriter(socket, this))
    , m_settings(std::move(settings))
    , m_handler(std::move(handler))
{
    socket->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(socket, &QIODevice::readyRead, this, &HttpConnection::readIncoming);
    connect(socket, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            deleteLater();
    });
    m_writer->setOnEmptied([this] { answerWritten(); });
    // An answer's time-out runs while the client does not read it, not while it does.
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] {
        if (m_waiting == Waiting::Idle || m_waiting == Waiting::Linger)
            m_timer.start();
    });
    // The first request's time runs from the connection: the TLS handshake counts too.
    startTimer(Waiting::Head);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::startTimer(Waiting what)
{
    m_waiting = what;
    switch (what) {
    case Waiting::None:
        m_timer.stop();
        return;
    case Waiting::Head:
        m_timer.start(m_settings.headerTimeoutMs);
        return;
    case Waiting::Body:
    case Waiting::Idle:
        m_timer.start(m_settings.idleTimeoutMs);
        return;
    case Waiting::Linger:
        m_timer.start(LingerMs);
        return;
    }
}

void HttpConnection::timedOut()
{
    switch (m_waiting) {
    case Waiting::Head:
    case Waiting::Body:
        if (m_socket->isEncrypted()) {
            refuse(408, QStringLiteral("Tempo esgotado aguardando a requisição."));
            return;
        }
        break;
    case Waiting::Idle:
        if (m_state == State::ReadingHead) {
            m_state = State::Closing;
            m_socket->disconnectFromHost();
            startTimer(Waiting::Linger);
            return;
        }
        break; // a client that stopped reading its answer
    case Waiting::None:
    case Waiting::Linger:
        break;
    }
    m_socket->abort();
    deleteLater();
}

void HttpConnection::readIncoming()
{
    if (m_state == State::Closing) {
        // Never kept: the answer is already on its way. Closing with unread bytes would reset
        // the connection, and with it the answer the client has not read yet.
        m_socket->skip(m_socket->bytesAvailable());
        m_linger = m_linger || m_refusing;
        return;
    }
    // While a request is being answered, what follows stays in the socket, whose buffer is
    // bounded: a client that sends faster than it reads is slowed down by TCP itself.
    if (m_state == State::Handling || m_state == State::Writing)
        return;
    if (m_socket->bytesAvailable() > 0)
        m_in += m_socket->readAll();
    process();
}

void HttpConnection::process()
{
    if (m_state == State::ReadingHead) {
        // Empty lines before a request are allowed (some clients end a body with one).
        qsizetype blank = 0;
        while (blank < m_in.size() && (m_in.at(blank) == '\r' || m_in.at(blank) == '\n'))
            ++blank;
        if (blank > 0) {
            m_in.remove(0, blank);
            m_scanFrom = 0;
        }
        if (m_in.isEmpty())
            return;
        if (m_waiting == Waiting::Idle)
            startTimer(Waiting::Head); // a request has begun: its head must follow in time
        const qsizetype end = headEnd(m_in, m_scanFrom);
        if (end < 0 && m_in.size() <= MaxHeadBytes) {
            m_scanFrom = std::max<qsizetype>(0, m_in.size() - 2);
            return;
        }
        if (end < 0 || end > MaxHeadBytes) {
            const qsizetype lineEnd = m_in.indexOf('\n');
            const qsizetype lineLength =
                lineEnd < 0 ? m_in.size() : lineEnd - (lineEnd > 0 && m_in.at(lineEnd - 1) == '\r' ? 1 : 0);
            if (lineLength > MaxHeadBytes)
                refuse(414, QStringLiteral("Endereço da requisição longo demais."));
            else
                refuse(431, QStringLiteral("Cabeçalhos da requisição grandes demais."));
            return;
        }
        if (!parseHead(end))
            return;
    }
    if (m_state == State::ReadingBody) {
        if (m_in.size() < m_bodyLength)
            return;
        m_request.body = m_in.left(m_bodyLength);
        m_in.remove(0, m_bodyLength);
    }
    m_state = State::Handling;
    startTimer(Waiting::None); // the handler's own delays are not the client's fault
    const HttpRequest request = std::exchange(m_request, {});
    m_lastMethod = request.method;
    m_handler(request, this);
}

bool HttpConnection::parseHead(qsizetype end)
{
    const QByteArray head = m_in.left(end);
    m_in.remove(0, end);
    m_scanFrom = 0;
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3 || !isToken(parts.at(0)) || parts.at(1).isEmpty() || hasControl(parts.at(1))) {
        refuse(400, Malformed);
        return false;
    }
    m_request.method = parts.at(0);
    m_request.target = parts.at(1);
    m_request.version = parts.at(2);
    if (m_request.version != "HTTP/1.1" && m_request.version != "HTTP/1.0") {
        static const QByteArray prefix = "HTTP/";
        const QByteArray number = m_request.version.mid(prefix.size());
        if (m_request.version.startsWith(prefix) && number.size() == 3 && number.at(1) == '.' &&
            isDigits(number.left(1)) && isDigits(number.right(1)))
            refuse(505, QStringLiteral("Versão do HTTP não suportada."));
        else
            refuse(400, Malformed);
        return false;
    }
    if (!m_request.target.startsWith('/')) {
        refuse(400, Malformed);
        return false;
    }
    // A fixed scheme and host, so that a target starting with "//" stays a path.
    const QUrl url = QUrl::fromEncoded("https://sandbox" + m_request.target);
    m_request.path = url.path();
    m_request.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();

    for (qsizetype i = 1; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no space before the colon: both have been used to smuggle headers.
        if (line.startsWith(' ') || line.startsWith('\t') || colon <= 0 || !isToken(line.left(colon))) {
            refuse(400, Malformed);
            return false;
        }
        const QByteArray value = trimmedOws(line.mid(colon + 1));
        if (hasControl(value)) {
            refuse(400, Malformed);
            return false;
        }
        if (m_request.headers.size() == MaxHeaderFields) {
            refuse(431, QStringLiteral("Cabeçalhos demais na requisição (máximo de %1).").arg(MaxHeaderFields));
            return false;
        }
        m_request.headers.append({line.left(colon), value});
    }

    const bool http11 = m_request.version == "HTTP/1.1";
    int hosts = 0;
    bool transferEncoding = false;
    std::optional<QByteArray> contentLength;
    bool lengthsDiffer = false;
    QByteArray connection;
    QByteArray expect;
    for (const auto &[name, value] : std::as_const(m_request.headers)) {
        if (name.compare("host", Qt::CaseInsensitive) == 0) {
            ++hosts;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            transferEncoding = true;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            lengthsDiffer = lengthsDiffer || (contentLength && *contentLength != value);
            contentLength = value;
        } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            connection += ',' + value;
        } else if (name.compare("expect", Qt::CaseInsensitive) == 0) {
            expect = value;
        }
    }
    if (http11 && hosts == 0) {
        refuse(400, QStringLiteral("Requisição sem o cabeçalho Host."));
        return false;
    }
    if (hosts > 1) {
        refuse(400, QStringLiteral("Requisição com mais de um cabeçalho Host."));
        return false;
    }
    // Two ways to say where the body ends: a proxy in front could read it the other way.
    if (transferEncoding && contentLength) {
        refuse(400, QStringLiteral("Content-Length e Transfer-Encoding juntos não são aceitos."));
        return false;
    }
    if (transferEncoding) {
        refuse(501, QStringLiteral("Transfer-Encoding não suportado: envie o corpo com Content-Length."));
        return false;
    }
    m_bodyLength = 0;
    if (contentLength) {
        if (lengthsDiffer || !isDigits(*contentLength)) {
            refuse(400, QStringLiteral("Content-Length inválido."));
            return false;
        }
        // Nineteen digits could overflow; anything that long is over the limit anyway.
        if (contentLength->size() > 18 || contentLength->toLongLong() > MaxBodyBytes) {
            refuse(413, QStringLiteral("Corpo da requisição grande demais (máximo de 1 MiB)."));
            return false;
        }
        m_bodyLength = contentLength->toLongLong();
    }
    m_closeAfter = http11 ? hasToken(connection, "close") : !hasToken(connection, "keep-alive");
    if (http11 && !expect.isNull()) {
        if (expect.compare("100-continue", Qt::CaseInsensitive) != 0) {
            refuse(417, QStringLiteral("Expectativa não suportada."));
            return false;
        }
        if (m_bodyLength > m_in.size())
            m_writer->enqueue("HTTP/1.1 100 Continue\r\n\r\n", false);
    }
    if (m_bodyLength > 0) {
        m_state = State::ReadingBody;
        startTimer(Waiting::Body);
    }
    return true;
}

void HttpConnection::refuse(int status, const QString &message)
{
    const bool headOnly = m_request.method == "HEAD";
    // A slow client is not sending anything; one refused mid-transfer may well go on.
    m_linger = status != 408 &&
               (!m_in.isEmpty() || m_socket->bytesAvailable() > 0 || m_state == State::ReadingBody || status == 413);
    m_state = State::Closing;
    m_refusing = true;
    m_in.clear();
    m_in.squeeze();
    m_request = {};
    startTimer(Waiting::Idle);
    m_writer->enqueue(wireOf(SandboxAnswer::message(status, message), true, headOnly), false);
}

void HttpConnection::respond(const SandboxAnswer &answer, bool cutShort)
{
    if (m_state != State::Handling)
        return;
    const bool headOnly = m_lastMethod == "HEAD";
    bool closeAfter = m_closeAfter;
    QList<QByteArray> pieces = answer.wirePieces(
        closeAfter, m_settings.clock ? m_settings.clock() : QDateTime::currentDateTimeUtc(), headOnly);
    const qsizetype bodySize = answer.bodySize();
    if (cutShort && !headOnly && bodySize > 0) {
        // The last half of the body (at least a byte) stays unsent.
        qsizetype cut = std::max<qsizetype>(1, bodySize / 2);
        while (cut > 0 && !pieces.isEmpty()) {
            QByteArray &last = pieces.last();
            if (last.size() <= cut) {
                cut -= last.size();
                pieces.removeLast();
            } else {
                last.chop(cut);
                cut = 0;
            }
        }
        closeAfter = true;
    }
    m_state = closeAfter ? State::Closing : State::Writing;
    startTimer(Waiting::Idle);
    m_writer->enqueue(std::move(pieces), closeAfter);
}

void HttpConnection::drop()
{
    m_state = State::Closing;
    m_socket->abort();
    deleteLater();
}

void HttpConnection::answerWritten()
{
    if (m_state == State::Closing && m_refusing) {
        if (m_linger)
            startTimer(Waiting::Linger);
        else
            m_socket->disconnectFromHost();
        return;
    }
    if (m_state != State::Writing)
        return;
    m_state = State::ReadingHead;
    startTimer(Waiting::Idle);
    // Queued: a pipelining client's next request is read after this call has returned, so a
    // long pipeline never nests calls.
    QMetaObject::invokeMethod(this, &HttpConnection::readIncoming, Qt::QueuedConnection);
}

QByteArray HttpConnection::wireOf(const SandboxAnswer &answer, bool closeAfter, bool headOnly) const
{
    return answer.toWire(closeAfter, m_settings.clock ? m_settings.clock() : QDateTime::currentDateTimeUtc(), headOnly);
}

} // namespace sandbox
