#pragma once

// Scripting the sandbox payment server (for tests that link the sandbox library): the
// answers it gives next, and the requests it received.
#include "sandbox/SandboxServer.h"

#include <QByteArray>
#include <QString>

inline sandbox::ScriptedAnswer answer(int status, const QByteArray &body)
{
    sandbox::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

inline sandbox::ScriptedAnswer answer(const QByteArray &body)
{
    return answer(200, body);
}

// How many requests for `path` the server has received since it last forgot them.
inline int requestsTo(const sandbox::SandboxServer &server, const QString &path)
{
    int n = 0;
    for (const auto &r : server.receivedRequests())
        n += r.path == path;
    return n;
}
