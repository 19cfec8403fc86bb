#include "server/ServerSettings.h"

#include <BuildSettings.h>

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

QMutex &settingsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<ServerSettings> &storedSettings()
{
    static std::optional<ServerSettings> settings;
    return settings;
}

} // namespace

ServerSettings ServerSettings::current()
{
    QMutexLocker lock(&settingsMutex());
    if (!storedSettings())
        storedSettings() = fromBuild();
    return *storedSettings();
}

void ServerSettings::setCurrent(ServerSettings settings)
{
    QMutexLocker lock(&settingsMutex());
    storedSettings() = std::move(settings);
}

QString ServerSettings::currentAddress()
{
    QMutexLocker lock(&settingsMutex());
    return storedSettings() ? storedSettings()->address : QString::fromUtf8(BuildSettings::serverAddress);
}

int ServerSettings::defaultRequestDeadlineMs()
{
    return BuildSettings::requestDeadlineMs;
}

ServerSettings ServerSettings::fromBuild()
{
    ServerSettings settings;
    settings.address = QString::fromUtf8(BuildSettings::serverAddress);
    settings.extraCaCertificates = QSslCertificate::fromData(QByteArray(BuildSettings::serverCaPem), QSsl::Pem);
    return settings;
}
