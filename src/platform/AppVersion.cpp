/*
 * Reads the version that was set on QCoreApplication, without suspending.
 */
#include "platform/AppVersion.h"

#include <QCoreApplication>

QCoro::Task<QString> QtAppVersion::version()
{
    co_return QCoreApplication::applicationVersion();
}
