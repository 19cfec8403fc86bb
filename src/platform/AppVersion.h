/*
 * Puts the version lookup behind an asynchronous interface, with an implementation backed by Qt.
 */
#pragma once

#include <QCoroTask>
#include <QString>

// The application's own version text.
class AppVersion {
public:
    virtual ~AppVersion() = default;
    virtual QCoro::Task<QString> version() = 0;
};

class QtAppVersion final : public AppVersion {
public:
    QCoro::Task<QString> version() override;
};
