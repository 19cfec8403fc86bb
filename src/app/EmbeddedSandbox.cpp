#include "app/EmbeddedSandbox.h"

#include "sandbox/SandboxHost.h"
#include "server/ServerSettings.h"

#include <stdexcept>

std::unique_ptr<sandbox::SandboxHost> EmbeddedSandbox::startIfNeeded(quint16 port)
{
    if (!ServerSettings::currentAddress().isEmpty())
        return nullptr;
    sandbox::SandboxOptions options;
    options.autoPayAfterSeconds = autoPayAfterSeconds;
    options.port = port;
    auto host = std::make_unique<sandbox::SandboxHost>(options);
    if (!host->start()) {
        const QString why = host->errorString();
        throw std::runtime_error(
            ("the sandbox payment server could not start: " + (why.isEmpty() ? QStringLiteral("no reason given") : why))
                .toStdString());
    }
    ServerSettings::setCurrent(ServerSettings{host->address(), {host->certificate()}});
    return host;
}
