/*
 * Keeps one optional settings value per application context behind a mutex: the static functions
 * of ServerSettings go through inForce() to that context's source, and the first get() that finds
 * it empty fills it from the build.
 */
#include "server/ServerSettings.h"

#include <BuildSettings.h>

#include "base/AppContext.h"

#include <QMutexLocker>

ServerSettings ServerSettingsSource::get()
{
    QMutexLocker lock(&m_mutex);
    // Filled under the lock, so two threads asking first parse the build's certificates once; an
    // earlier set() spares that parsing altogether.
    if (!m_settings)
        m_settings = ServerSettings::fromBuild();
    return *m_settings;
}

void ServerSettingsSource::set(ServerSettings settings)
{
    QMutexLocker lock(&m_mutex);
    m_settings = std::move(settings);
}

QString ServerSettingsSource::address()
{
    QMutexLocker lock(&m_mutex);
    // Leaves m_settings empty, so a later get() still reads the build in full.
    return m_settings ? m_settings->address : QString::fromUtf8(BuildSettings::serverAddress);
}

std::shared_ptr<ServerSettingsSource> ServerSettings::inForce()
{
    return AppContext::current().shared<ServerSettingsSource>();
}

ServerSettings ServerSettings::current()
{
    return inForce()->get();
}

void ServerSettings::setCurrent(ServerSettings settings)
{
    inForce()->set(std::move(settings));
}

QString ServerSettings::currentAddress()
{
    return inForce()->address();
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
