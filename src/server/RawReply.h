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
    // No answer because it was larger than allowed, or than this computer can hold.
    bool tooLarge = false;
    // An answer larger than allowed of which only the object's own fields before its
    // "transactions" were kept: the body is those fields with "transactions" null.
    bool fieldsOnly = false;
};
