#pragma once

#include <QtGlobal>

#include <memory>

// The default build names no payment server: Tarvo then runs the sandbox payment server on
// a worker thread, on 127.0.0.1, and points its client at it, trusting exactly the sandbox's
// own certificate. A build that names a server carries no sandbox at all. Whether a root
// wants it at all is the root's to say (a test gives it a server of its own).
class EmbeddedSandbox {
public:
    // Seconds after which a new sandbox charge counts as paid, so a newcomer sees the whole flow.
    static constexpr int autoPayAfterSeconds = 20;

    // The running sandbox, listening on `port` (0: a free one), now the server of the
    // application context in force; null when the build names a server. Throws, naming the
    // reason, when the sandbox cannot start. It stops when the returned object goes.
    static std::unique_ptr<EmbeddedSandbox> startIfNeeded(quint16 port = 0);

    ~EmbeddedSandbox();
    EmbeddedSandbox(const EmbeddedSandbox &) = delete;
    EmbeddedSandbox &operator=(const EmbeddedSandbox &) = delete;

private:
    struct Host;
    explicit EmbeddedSandbox(std::unique_ptr<Host> host);

    std::unique_ptr<Host> m_host;
};
