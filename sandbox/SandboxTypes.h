#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace sandbox {

// One scripted answer that replaces the next normal answer of an endpoint.
struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8"; // empty = no Content-Type header
    QByteArray body;
    int delayMs = 0;             // answer after this delay (timer-based, never sleeps the server thread)
    bool dropConnection = false; // close the connection without any answer
};

// What the server received, exactly as it arrived.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct SandboxOptions {
    quint16 port = 0;                       // 0 = ephemeral
    std::optional<int> autoPayAfterSeconds; // off unless set
    int generatedHistory = 0;               // >0: the first demo point of sale gets N generated charges
    std::function<QDateTime()> clock;       // injectable "now" (UTC); default current time
};

} // namespace sandbox
