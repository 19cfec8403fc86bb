/*
 * Copies the current server settings into a new object and builds the endpoint table from the
 * copied address. The table holds finished URLs, so changing serverAddress afterwards does not
 * alter what url() returns.
 */
#include "server/AppConfig.h"

#include "base/DataError.h"
#include "server/ServerSettings.h"

AppConfig::AppConfig()
{
    const ServerSettings settings = ServerSettings::current();
    serverAddress = settings.address;
    extraCaCertificates = settings.extraCaCertificates;
    requestDeadlineMs = settings.requestDeadlineMs;
    maxAnswerBytes = settings.maxAnswerBytes;
    maxHistoryAnswerBytes = settings.maxHistoryAnswerBytes;
    const QString base = QStringLiteral("https://") + serverAddress;
    _requestsUrls = {
        {QStringLiteral("get-point-of-sale"), base + QStringLiteral("/api/get-point-of-sale")},
        {QStringLiteral("pix-app"), base + QStringLiteral("/api/pix-app")},
        {QStringLiteral("verify-transaction"), base + QStringLiteral("/api/verify-transaction")},
    };
}

QString AppConfig::url(const QString &endpointKey) const
{
    // constFind never inserts, so an unknown key is reported instead of becoming an empty URL.
    const auto found = _requestsUrls.constFind(endpointKey);
    if (found == _requestsUrls.constEnd())
        throw DataError(QStringLiteral("endpoint desconhecido: %1").arg(endpointKey));
    return *found;
}
