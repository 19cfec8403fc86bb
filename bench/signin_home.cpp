// Sign-in as the operator does it: the app as src/app/main.cpp starts it, with nothing
// remembered, shows the login screen; the access code is typed into its field, and the
// figure runs from the Enter that confirms it to the home screen painted and flushed. With a
// large history this is the point-of-sale request that brings it, read and let go.
// Usage: tarvo-bench-signin HOST:PORT CA-FILE [CODE]
// Prints "@ signin_home_ms" and "@ signin_peak_mb" (the process's peak resident memory).
#include "BenchReport.h"

#include "app/MyApp.h"
#include "server/ServerSettings.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {
class SignIn : public QObject {
public:
    explicit SignIn(QString code)
        : m_code(std::move(code))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (!m_typed && watched->objectName() == QLatin1String("loginPage")) {
            m_typed = true;
            QTimer::singleShot(0, [this, page = static_cast<QWidget *>(watched)] { confirm(page); });
        } else if (m_enterNs > 0 && !m_home && watched->objectName() == QLatin1String("homePage")) {
            m_home = true;
            // After this paint pass (the screen's children included) has been flushed.
            QTimer::singleShot(0, [this] {
                bench::report("signin_home_ms", double(bench::monotonicNs() - m_enterNs) / 1e6);
                bench::report("signin_peak_mb", double(bench::peakResidentKb()) / 1024);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    void confirm(QWidget *page)
    {
        auto *box = page->findChild<QWidget *>(QStringLiteral("accessCodeField"));
        auto *field = box ? box->findChild<QLineEdit *>() : nullptr;
        if (!field) {
            std::fprintf(stderr, "the login screen has no access-code field\n");
            std::_Exit(1);
        }
        field->setFocus();
        QTest::keyClicks(field, m_code);
        m_enterNs = bench::monotonicNs();
        QTest::keyClick(field, Qt::Key_Return);
    }

    QString m_code;
    bool m_typed = false;
    bool m_home = false;
    qint64 m_enterNs = 0;
};
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST:PORT CA-FILE [CODE]\n", argv[0]);
        return 2;
    }
    // From here to app.exec() as in main.cpp, with the server given.
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    SignIn signIn(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("PADARIA123"));
    app.installEventFilter(&signIn);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "no home screen within 120 s\n");
        std::_Exit(1);
    });

    MyApp root({}, ServerSettings{QString::fromLocal8Bit(argv[1]),
                                  QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2]))});
    root.start();
    return app.exec();
}
