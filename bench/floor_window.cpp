// Floors of the start-up figures: a bare Qt Widgets window that quits after its first paint,
// or with --login what the login screen draws, in stock widgets (the logo picture, its texts
// in Poppins, a line edit, a switch and two buttons, in a window of the same size); with a
// URL, the same window followed by one TLS request with Qt.
// Usage: tarvo-bench-floor-window [--login] [URL CA-FILE]
// Prints paint_ns= (CLOCK_MONOTONIC at the end of the work) and, 1.5 s later, hwm_kb= for
// tarvo-bench-spawn.
#include "BenchReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {
// The memory is read as long after the paint as the app's (tarvo-bench-start) is.
constexpr int settleMs = 1500;

void finish()
{
    std::printf("paint_ns=%lld\n", bench::monotonicNs());
    std::fflush(stdout);
    QTimer::singleShot(settleMs, [] {
        std::printf("hwm_kb=%ld\n", bench::peakResidentKb());
        std::fflush(stdout);
        std::_Exit(0); // the app's figures stop at the same moment, without tear-down
    });
}

class Window : public QWidget {
public:
    std::function<void()> afterFirstPaint;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (afterFirstPaint)
            QTimer::singleShot(0, this, std::exchange(afterFirstPaint, {}));
    }
};

// The login screen's content in stock widgets, with the app's fonts and logo read from the
// source tree.
void fillAsTheLoginScreen(QWidget &window)
{
    for (const char *face : {"Light", "Regular", "Medium", "SemiBold", "Bold"})
        QFontDatabase::addApplicationFont(
            QStringLiteral(TARVO_ASSETS_DIR "/fonts/Poppins-%1.ttf").arg(QLatin1StringView(face)));
    QApplication::setFont(QFont(QStringLiteral("Poppins"), 11));
    auto *layout = new QVBoxLayout(&window);
    auto *logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(TARVO_ASSETS_DIR "/images/white_logo.png"))
                        .scaledToHeight(96, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    logo->setAutoFillBackground(true);
    logo->setBackgroundRole(QPalette::Highlight);
    layout->addWidget(logo);
    layout->addWidget(new QLabel(QStringLiteral("Bem-vindo(a)")));
    layout->addWidget(new QLabel(QStringLiteral("Informe seu código de acesso")));
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Código de acesso"));
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    layout->addWidget(new QCheckBox(QStringLiteral("Lembre-me?")));
    layout->addWidget(new QPushButton(QStringLiteral("Validar código")));
    layout->addWidget(new QPushButton(QStringLiteral("Scanear código")));
    layout->addStretch();
    field->setFocus();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool login = argc > 1 && qstrcmp(argv[1], "--login") == 0;
    const int first = login ? 2 : 1;
    const QString url = argc > first + 1 ? QString::fromLocal8Bit(argv[first]) : QString();
    const QString caFile = argc > first + 1 ? QString::fromLocal8Bit(argv[first + 1]) : QString();
    Window window;
    window.resize(800, 600);
    if (login)
        fillAsTheLoginScreen(window);
    QNetworkAccessManager *manager = nullptr;
    window.afterFirstPaint = [&] {
        if (url.isEmpty()) {
            finish();
            return;
        }
        manager = new QNetworkAccessManager(&window);
        QNetworkRequest request{QUrl(url)};
        request.setSslConfiguration(bench::bareTls(caFile));
        QNetworkReply *reply = manager->get(request);
        QObject::connect(reply, &QNetworkReply::finished, [reply] {
            if (reply->error() != QNetworkReply::NoError) {
                std::fprintf(stderr, "request failed: %s\n", qPrintable(reply->errorString()));
                std::_Exit(1);
            }
            reply->readAll();
            finish();
        });
    };
    window.show();
    return app.exec();
}
