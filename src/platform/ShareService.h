#pragma once

#include <QCoroTask>
#include <QString>

// The system's way of handing a text to another program or person.
class ShareService {
public:
    virtual ~ShareService() = default;
    // Shares `text` alone (no subject); completes once the hand-over is done.
    virtual QCoro::Task<> shareText(QString text) = 0;
};
