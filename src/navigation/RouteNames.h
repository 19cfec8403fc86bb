/*
 * Gives each route name one shared spelling; Navigator compares names exactly, and one missing
 * from its table opens the table's first route instead of failing.
 */
#pragma once

#include <QString>

namespace RouteNames {
inline const QString splash = QStringLiteral("/splash-page");
inline const QString home = QStringLiteral("/home-page");
inline const QString qrScan = QStringLiteral("/qr-scan-page");
inline const QString login = QStringLiteral("/login-page");
inline const QString noInternet = QStringLiteral("/no-internet-page");
inline const QString payment = QStringLiteral("/payment-page");
inline const QString paymentHistory = QStringLiteral("/payment-history-page");
} // namespace RouteNames
