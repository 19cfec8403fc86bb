#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

#include "sandbox/HttpRequest.h"
#include "sandbox/SandboxAnswer.h"

class QSslSocket;

namespace sandbox {

class WireWriter;

// One HTTP/1.1 connection over TLS. Reads one request at a time within the sandbox's bounds
// (SandboxTypes.h), hands it to the handler and reads the next only once its answer has been
// handed to the socket, so neither a huge request nor a pipelining client that never reads
// makes it hold more than one request and one answer. Owns its socket; deletes itself when
// the connection ends.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, HttpConnection *)>;
    struct Settings {
        int headerTimeoutMs = 0;
        int idleTimeoutMs = 0;
        std::function<QDateTime()> clock; // for the Date header
    };

    HttpConnection(QSslSocket *socket, Settings settings, Handler handler, QObject *parent = nullptr);
    ~HttpConnection() override;

    // The answer to the request being handled; the handler may give it later (a timer on this
    // object dies with the connection). cutShort announces the whole body, sends half of it
    // and closes.
    void respond(const SandboxAnswer &answer, bool cutShort = false);
    void drop(); // ends the connection without an answer

private:
    enum class State { ReadingHead, ReadingBody, Handling, Writing, Closing };
    enum class Waiting { None, Head, Body, Idle, Linger };

    void readIncoming();
    void process();
    bool parseHead(qsizetype headEnd);
    void refuse(int status, const QString &message);
    void startTimer(Waiting what);
    void timedOut();
    void answerWritten();
    QByteArray wireOf(const SandboxAnswer &answer, bool closeAfter, bool headOnly) const;

    QSslSocket *m_socket;
    WireWriter *m_writer;
    Settings m_settings;
    Handler m_handler;
    QTimer m_timer;
    Waiting m_waiting = Waiting::None;
    State m_state = State::ReadingHead;
    QByteArray m_in;
    qsizetype m_scanFrom = 0; // where the search for the head's end resumes
    HttpRequest m_request;
    qint64 m_bodyLength = 0;
    bool m_closeAfter = false;
    QByteArray m_lastMethod; // of the request being answered
    bool m_refusing = false; // the answer on its way is a refusal; the connection ends after it
    bool m_linger = false;   // the client is still sending: read and drop for a while before closing
};

} // namespace sandbox
