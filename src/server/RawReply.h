#pragma once

#include <QByteArray>

// What came back for one request, before it is decoded: whether an HTTP answer arrived at
// all (not for a failed connection, a refused certificate, an answer cut short or larger
// than allowed, or a request past its deadline), and if so its status, Content-Type and body.
struct RawReply {
    bool answered = false;
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;
    // No answer because the server's certificate was not accepted: nothing was sent.
    bool certificateRefused = false;
};
