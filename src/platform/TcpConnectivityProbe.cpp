/*
 * Parses endpoint lists and races one TCP connection per endpoint. The first success, or the last
 * failure, settles the race through finish(), which stores the result and then emits finished();
 * hasConnection() waits for that signal and reads the stored value.
 */
#include "platform/TcpConnectivityProbe.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// One round of connection attempts; emits finished() exactly once.
class ProbeRace : public QObject {
    Q_OBJECT
public:
    ProbeRace(const QList<ProbeEndpoint> &endpoints, int timeoutMs)
        : m_pending(int(endpoints.size()))
    {
        for (const auto &ep : endpoints) {
            auto *socket = new QTcpSocket(this);
            auto *timer = new QTimer(this);
            timer->setSingleShot(true);
            // One flag per endpoint, shared by its handlers: an error and a timeout on the same
            // socket lower m_pending once, not twice.
            auto settled = std::make_shared<bool>(false);
            auto fail = [this, socket, timer, settled] {
                if (std::exchange(*settled, true))
                    return;
                timer->stop();
                socket->abort();
                // With three endpoints, two refusals leave m_pending at 1 and the race open; the
                // third failure brings it to 0 and reports false.
                if (--m_pending == 0)
                    finish(false);
            };
            connect(socket, &QTcpSocket::connected, this, [this, timer, settled] {
                *settled = true;
                timer->stop();
                finish(true);
            });
            connect(socket, &QTcpSocket::errorOccurred, this, fail);
            connect(timer, &QTimer::timeout, this, fail);
            // Started before connecting, so the limit covers the host name lookup too.
            timer->start(timeoutMs);
            socket->connectToHost(ep.host, ep.port);
        }
        // With no sockets no handler would ever fire. The zero timer delays the answer until the
        // caller can be waiting for it.
        if (endpoints.isEmpty())
            QTimer::singleShot(0, this, [this] { finish(false); });
    }

    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] bool result() const { return m_result; }

Q_SIGNALS:
    void finished(bool connected);

private:
    void finish(bool connected)
    {
        // The first outcome stands; later ones are ignored.
        if (m_done)
            return;
        m_done = true;
        m_result = connected;
        for (auto *socket : findChildren<QTcpSocket *>())
            socket->abort();
        for (auto *timer : findChildren<QTimer *>())
            timer->stop();
        Q_EMIT finished(connected);
    }

    int m_pending;
    bool m_done = false;
    bool m_result = false;
};

} // namespace

std::optional<ProbeEndpoint> ProbeEndpoint::parse(const QString &raw)
{
    const QString text = raw.trimmed();
    QString host;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        // For "[::1]:443" the bracket closes at 4, giving host "::1" and port "443".
        if (close < 0 || text.mid(close + 1, 1) != QLatin1String(":"))
            return std::nullopt;
        host = text.mid(1, close - 1);
        port = text.mid(close + 2);
    } else {
        const int colon = text.lastIndexOf(QLatin1Char(':'));
        // A second colon means an IPv6 address without brackets, where the port cannot be told
        // apart, so it is refused.
        if (colon <= 0 || text.indexOf(QLatin1Char(':')) != colon)
            return std::nullopt;
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
    bool ok = false;
    const uint p = port.toUInt(&ok);
    // The range is checked before narrowing: 65536 would wrap to 0 in a quint16.
    if (!ok || p == 0 || p > 65535 || host.isEmpty())
        return std::nullopt;
    return ProbeEndpoint{host, quint16(p)};
}

QList<ProbeEndpoint> ProbeEndpoint::parseList(const QString &text)
{
    QList<ProbeEndpoint> out;
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString &part : normalised.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (auto ep = ProbeEndpoint::parse(part))
            out.append(*ep);
    return out;
}

QCoro::Task<bool> TcpConnectivityProbe::hasConnection()
{
    QPointer<ProbeRace> race = new ProbeRace(m_endpoints, m_timeoutMs);
    // Waiting on a race already done would miss its only signal.
    if (!race->isDone())
        co_await qCoro(race.data(), &ProbeRace::finished);
    const bool connected = race->result();
    // This may be running inside the race's own signal, so deletion is left to the event loop.
    race->deleteLater();
    co_return connected;
}

#include "TcpConnectivityProbe.moc"
