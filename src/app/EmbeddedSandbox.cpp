#include "app/EmbeddedSandbox.h"

#include "sandbox/SandboxHost.h"
#include "server/ServerSettings.h"

#include <stdexcept>

std::unique_ptr<sandbox::SandboxHost> EmbeddedSandbox::startIfNeeded()
{
    if (!ServerSettings::current().address.isEmpty())
        return nullptr;
    sandbox::SandboxOptions options;
    options.autoPayAfterSeconds = autoPayAfterSeconds;
    auto host = std::make_unique<sandbox::SandboxHost>(options);
    if (!host->start())
        throw std::runtime_error("the sandbox payment server could not listen on 127.0.0.1");
    ServerSettings::setCurrent(ServerSettings{host->address(), {host->certificate()}});
    return host;
}
