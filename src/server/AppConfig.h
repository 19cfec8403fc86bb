#pragma once

#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>

// The payment server's endpoints, made anew for every call from ServerSettings::current().
class AppConfig {
public:
    AppConfig();

    QString serverAddress;
    // Endpoint key → "https://" + serverAddress + path: "get-point-of-sale",
    // "pix-app" and "verify-transaction".
    QMap<QString, QString> _requestsUrls;
    // Certificate authorities trusted for the server on top of the system store.
    QList<QSslCertificate> extraCaCertificates;
    // Milliseconds a request may take before it ends as unanswered.
    int requestDeadlineMs = 30000;
    // Bytes an answer may have before it counts as no answer.
    qint64 maxAnswerBytes = 0;
    // Bytes the point of sale's answer (with its history) may have.
    qint64 maxHistoryAnswerBytes = 0;

    // The URL of an endpoint key; throws DataError for a key that is not in the table.
    [[nodiscard]] QString url(const QString &endpointKey) const;
};
