#pragma once

#include <QtGlobal>

#include <memory>

namespace sandbox {
class SandboxHost;
}

// The default build names no payment server: Tarvo then runs the sandbox payment server on
// a worker thread, on 127.0.0.1, and points its client at it, trusting exactly the sandbox's
// own certificate. Nothing is started when a server is configured (by the build, or by a
// test before the root is made).
class EmbeddedSandbox {
public:
    // Seconds after which a new sandbox charge counts as paid, so a newcomer sees the whole flow.
    static constexpr int autoPayAfterSeconds = 20;

    // The running sandbox, listening on `port` (0: a free one), or null when another server
    // is configured. Throws, naming the reason, when the sandbox is needed but cannot start.
    static std::unique_ptr<sandbox::SandboxHost> startIfNeeded(quint16 port = 0);
};
