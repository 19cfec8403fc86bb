/*
 * Runs the sandbox payment server inside the application in builds that carry it, and makes it the
 * current server. In other builds startIfNeeded() gives null and Host is an empty type.
 */
#include "app/EmbeddedSandbox.h"

#include "server/ServerSettings.h"

#include <stdexcept>

#if TARVO_EMBEDDED_SANDBOX
#include "sandbox/SandboxHost.h"

struct EmbeddedSandbox::Host {
    explicit Host(const sandbox::SandboxOptions &options)
        : server(options)
    {
    }
    sandbox::SandboxHost server;
};
#else
// Still a complete type, which the unique_ptr needs in order to delete it.
struct EmbeddedSandbox::Host {};
#endif

EmbeddedSandbox::EmbeddedSandbox(std::unique_ptr<Host> host)
    : m_host(std::move(host))
{
}

// Defaulted here and not in the header, where Host is only declared.
EmbeddedSandbox::~EmbeddedSandbox() = default;

std::unique_ptr<EmbeddedSandbox> EmbeddedSandbox::startIfNeeded(quint16 port)
{
#if TARVO_EMBEDDED_SANDBOX
    sandbox::SandboxOptions options;
    options.autoPayAfterSeconds = autoPayAfterSeconds;
    options.port = port;
    // Nothing in the app reads them back: a flood of requests leaves no trace in memory.
    options.maxRecordedRequests = 0;
    auto host = std::make_unique<Host>(options);
    if (!host->server.start()) {
        const QString why = host->server.errorString();
        throw std::runtime_error((QStringLiteral("the sandbox payment server could not start: ") +
                                  (why.isEmpty() ? QStringLiteral("no reason given") : why))
                                     .toStdString());
    }
    // Published only after a successful start, so a failed one leaves the current settings alone.
    ServerSettings::setCurrent(ServerSettings{host->server.address(), {host->server.certificate()}});
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<EmbeddedSandbox>(new EmbeddedSandbox(std::move(host)));
#else
    // The build names its server.
    Q_UNUSED(port);
    return nullptr;
#endif
}
