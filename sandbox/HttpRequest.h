#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace sandbox {

// One request as the HTTP layer read it, within its bounds.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent, e.g. "/api/pix-app?value=100"
    QString path;      // decoded
    QByteArray rawQuery;
    QByteArray version;                           // "HTTP/1.1" or "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> headers; // as sent, in order
    QByteArray body;

    // The first value of a header (names compare without case), or a null array.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

} // namespace sandbox
