// The app as src/app/main.cpp starts it, reporting the moment its first screen after the
// splash has been painted: the login screen, or with a remembered code the home screen.
// Usage: tarvo-bench-start login|home      (prints paint_ns= at the first paint, and hwm_kb=
//                                          once the screen has settled)
//        tarvo-bench-start remember CODE   (stores CODE as the remembered access code)
#include "BenchReport.h"

#include "access/Cryptography.h"
#include "access/LocalStorage.h"
#include "app/MyApp.h"
#include "platform/QtPreferenceStore.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include <QCoroTask>

#include <cstdlib>

namespace {
constexpr int settleMs = 1500;

class ScreenPainted : public QObject {
public:
    explicit ScreenPainted(QString name)
        : m_name(std::move(name))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->objectName() == m_name) {
            m_seen = true;
            // After this paint pass (the screen's children included) has been flushed.
            QTimer::singleShot(0, [] {
                std::printf("paint_ns=%lld\n", bench::monotonicNs());
                std::fflush(stdout);
            });
            // The memory of the screen as the operator meets it: after what it does once it
            // has been drawn (asking for cameras on the login screen, the logo on the home
            // screen) has settled.
            QTimer::singleShot(settleMs, [] {
                std::printf("hwm_kb=%ld\n", bench::peakResidentKb());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
};
} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("login");
    // From here to app.exec() as in main.cpp.
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    if (mode == QLatin1String("remember") && argc > 2) {
        QtPreferenceStore store;
        QCoro::waitFor(store.open());
        QCoro::waitFor(store.write(LocalStorage::accessCodeKey, Cryptography::encryptAES(QString::fromUtf8(argv[2]))));
        return 0;
    }
    ScreenPainted watcher(mode == QLatin1String("home") ? QStringLiteral("homePage") : QStringLiteral("loginPage"));
    app.installEventFilter(&watcher);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    MyApp root;
    root.start();
    return app.exec();
}
