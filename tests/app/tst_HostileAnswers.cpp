// The whole application against a payment server that answers badly: every flow that
// talks to the server (sign-in, automatic sign-in at start-up, charge creation, automatic
// and button checks, the history, the point of sale's logo) meets answers drawn by a
// seeded generator from the sandbox over verified TLS. After each answer settles, no
// exception reached the event loop, no loading dialog is left open, the operator can act
// on what is shown, and an alert, if any, has a title of the application's own.
//
// TARVO_CAMPAIGN_ANSWERS (default 280) sets how many answers are tried, TARVO_CAMPAIGN_SEED
// the seed; scripts/hostile-campaign runs 10,000.
#include "HostileCampaign.h"

#include "access/LocalStorage.h"
#include "app/MyApp.h"
#include "model/Payment.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "payments/PaymentController.h"
#include "platform/QtPreferenceStore.h"
#include "platform/TickSource.h"
#include "sandbox/SandboxServer.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentPage.h"
#include "server/ErrorMessage.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/ShrinkLabel.h"

#include "AwaitTask.h"
#include "DialogProbe.h"
#include "EventWaits.h"
#include "LoopbackProbe.h"
#include "SandboxScript.h"
#include "SteppedTicks.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString padaria = QStringLiteral("PADARIA123");
const QString pointOfSalePath = QStringLiteral("/api/get-point-of-sale");
const QString pixPath = QStringLiteral("/api/pix-app");
const QString verifyPath = QStringLiteral("/api/verify-transaction");
constexpr int deadlineMs = 1500;

// Catches what would otherwise end the process: an exception thrown out of an event
// handler or a slot. The campaign counts them; there must be none.
class CatchingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ++escaped;
            return false;
        }
    }
    static inline int escaped = 0;
};

QString settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(QtPreferenceStore::organization),
                     QString::fromLatin1(QtPreferenceStore::application))
        .fileName();
}

// The alert titles the operator may read: the application's own, its messages for a
// status (a failed check is titled with its message), and the message the drawn answer
// itself carries, decoded the way the application decodes it.
QStringList expectedTitles(const sandbox::ScriptedAnswer &answer)
{
    QStringList titles{
        QStringLiteral("Erro ao validar código!"),        QStringLiteral("Algo deu errado!"),
        QStringLiteral("Pagamento não realizado ainda!"), QStringLiteral("Não foi possível verificar o pagamento."),
        QStringLiteral("Código não lembrado!"),
    };
    for (int status : {400, 403, 404, 422, 500})
        titles << getErrorMessage(HttpAnswer{status, QJsonValue()});
    RawReply raw;
    raw.answered = true;
    raw.statusCode = answer.status;
    raw.contentType = answer.contentType;
    raw.body = answer.body;
    // A redirect, wherever it points, is that answer itself: it is never followed.
    titles << getErrorMessage(ServerCall::decode(raw));
    return titles;
}

} // namespace

class TestHostileAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<MyApp> m_app;
    QJsonObject m_validLogin;
    QJsonObject m_validCharge;
    QJsonObject m_validVerify;
    QByteArray m_validPicture;
    QString m_logoKey;
    QVariant m_storedCode;
    qint64 m_pendingId = 0;
    QPointer<SteppedTicks> m_ticks;
    CampaignCounts m_counts;
    QStringList m_failures;

    void fail(const QString &what)
    {
        m_failures << what;
        qWarning("%s", qPrintable(what));
    }

    Navigator &nav() { return m_app->navigator(); }

    std::unique_ptr<MyApp> startApp()
    {
        auto app = std::make_unique<MyApp>(probingPort(m_server->port()), ServerSettings::current());
        app->start();
        return app;
    }

    bool loadingOpen()
    {
        for (DialogOverlay *d : nav().dialogs())
            if (d->card() && d->card()->objectName() == QLatin1String("loadingDialog"))
                return true;
        return false;
    }

    bool alertOnTop() { return topCardName(nav()) == QLatin1String("alertDialog"); }

    bool quiet() { return ServerCall::requestsInFlight() == 0 && !loadingOpen(); }

    template <typename T> T *onPage(const char *name = nullptr)
    {
        QWidget *page = nav().currentPage();
        if (!page)
            return nullptr;
        return name ? page->findChild<T *>(QString::fromLatin1(name)) : page->findChild<T *>();
    }

    void signInDirectly()
    {
        nav().user().setUserLogout();
        nav().user().setUserData(padaria, m_validLogin);
    }

    // Waits for the flow to settle, then checks what the operator is left with.
    void settleAndCheck(const QString &flow, const HostileAnswers::Drawn &drawn, const std::function<bool()> &settled)
    {
        m_counts.answersTried[flow]++;
        const int escapedBefore = CatchingApplication::escaped;
        // Generous, for a loaded machine and a sanitizer build: only a flow that never ends
        // reaches it.
        const int timeout = deadlineMs + (drawn.slow ? 16000 : 15000);
        const QString what = flow + QStringLiteral(": ") + drawn.description;
        // How long each answer took is printed on request, for a long campaign; nothing is
        // judged by it.
        QElapsedTimer took;
        took.start();
        const auto report = qScopeGuard([&] {
            if (qEnvironmentVariableIsSet("TARVO_CAMPAIGN_VERBOSE"))
                qInfo("%lld ms: %s", took.elapsed(), qPrintable(what));
        });
        if (!waitUntil([&] { return settled() && quiet(); }, timeout)) {
            ++m_counts.unsettled;
            fail(QStringLiteral("never settled: ") + what);
        }
        // What the last step posted (an alert opened on the way out, a late exception) has
        // been delivered before the screen is judged.
        turnEventLoop();

        if (CatchingApplication::escaped != escapedBefore) {
            m_counts.exceptionsInEventLoop += CatchingApplication::escaped - escapedBefore;
            fail(QStringLiteral("exception in the event loop: ") + what);
        }
        if (loadingOpen()) {
            ++m_counts.loadingDialogsLeftOpen;
            fail(QStringLiteral("loading dialog left open: ") + what);
        }
        DialogOverlay *top = nav().topDialog();
        bool usable = nav().currentPage() && nav().currentPage()->isVisible() && nav().currentPage()->isEnabled();
        if (top) {
            auto *ok = top->findChild<QWidget *>(QStringLiteral("alertOkButton"));
            usable = alertOnTop() && ok && ok->isVisible() && ok->isEnabled();
            const QString text = alertTitle(top);
            QStringList expected = expectedTitles(drawn.answer);
            for (QString &title : expected)
                title = alertShownText(title);
            if (text.trimmed().isEmpty() || !expected.contains(text)) {
                ++m_counts.alertsWithoutText;
                fail(QStringLiteral("alert titled '%1': ").arg(text) + what);
            }
        }
        if (!usable) {
            ++m_counts.unusableScreens;
            fail(QStringLiteral("screen not usable (route %1, top dialog %2): ")
                     .arg(nav().currentRoute(),
                          top && top->card() ? top->card()->objectName() : QStringLiteral("none")) +
                 what);
        }
    }

    // Ends whatever the last answer left: scripts, requests still running, dialogs.
    void reset()
    {
        m_server->clearScripts();
        waitUntil([] { return ServerCall::requestsInFlight() == 0; }, deadlineMs + 15000);
        // The flows count the requests the server received; the server keeps only the
        // latest 10,000, so a long run would stop seeing new ones.
        m_server->clearReceivedRequests();
        if (m_app && !nav().dialogs().isEmpty())
            nav().offAllNamed(nav().user().accessCode ? RouteNames::home : RouteNames::login);
        turnEventLoop();
    }

    void signInByHand(const HostileAnswers::Drawn &drawn)
    {
        nav().user().setUserLogout();
        nav().offAllNamed(RouteNames::login);
        auto *input = onPage<QLineEdit>("authFieldInput");
        auto *validate = onPage<QWidget>("validateButton");
        QVERIFY(input && validate);
        m_server->scriptNext(pointOfSalePath, drawn.answer);
        QTest::keyClicks(input, padaria);
        QTest::mouseClick(validate, Qt::LeftButton);
        settleAndCheck(QStringLiteral("sign-in"), drawn,
                       [this] { return nav().currentRoute() == RouteNames::home || alertOnTop(); });
    }

    void signInAtStart(const HostileAnswers::Drawn &drawn)
    {
        m_app.reset();
        QSettings(settingsFile(), QSettings::IniFormat).setValue(LocalStorage::accessCodeKey, m_storedCode);
        m_server->scriptNext(pointOfSalePath, drawn.answer);
        m_app = startApp();
        settleAndCheck(QStringLiteral("automatic sign-in"), drawn, [this] {
            const QString route = nav().currentRoute();
            return route == RouteNames::home || route == RouteNames::login;
        });
    }

    PaymentPage *openCharge(std::optional<qint64> id)
    {
        signInDirectly();
        nav().offAllNamed(RouteNames::home);
        Payment payment;
        payment.value = QStringLiteral("R$\u00A012,50");
        if (id) {
            payment.id = id;
            payment.status = QStringLiteral("pending");
        }
        nav().toNamed(RouteNames::payment, QVariant::fromValue(payment));
        return onPage<PaymentPage>();
    }

    bool chargeSettled()
    {
        auto *page = onPage<PaymentPage>();
        auto *result = page ? page->findChild<FutureBuilderRespost *>() : nullptr;
        return !page || alertOnTop() || (result && result->view() != FutureBuilderRespost::View::Loading);
    }

    void createCharge(const HostileAnswers::Drawn &drawn)
    {
        m_server->scriptNext(pixPath, drawn.answer);
        QVERIFY(openCharge(std::nullopt));
        settleAndCheck(QStringLiteral("charge"), drawn, [this] { return chargeSettled(); });
    }

    void automaticCheck(const HostileAnswers::Drawn &drawn)
    {
        PaymentPage *page = openCharge(std::nullopt);
        QVERIFY(page);
        QVERIFY(waitUntil([this] { return chargeSettled() && quiet(); }, 30000));
        QPointer<PaymentConfirmVerification> panel = page->verification();
        QVERIFY2(panel && m_ticks && m_ticks->isActive(), "the charge did not start its countdown");
        const int before = requestsTo(*m_server, verifyPath);
        m_server->scriptNext(verifyPath, drawn.answer);
        m_ticks->step(179);
        settleAndCheck(QStringLiteral("automatic check"), drawn,
                       [this, before] { return requestsTo(*m_server, verifyPath) > before; });
    }

    void buttonCheck(const HostileAnswers::Drawn &drawn)
    {
        PaymentPage *page = openCharge(m_pendingId);
        QVERIFY(page && page->verification() && page->verification()->verifyButton());
        const int before = requestsTo(*m_server, verifyPath);
        m_server->scriptNext(verifyPath, drawn.answer);
        QTest::mouseClick(page->verification()->verifyButton(), Qt::LeftButton);
        settleAndCheck(QStringLiteral("button check"), drawn,
                       [this, before] { return requestsTo(*m_server, verifyPath) > before; });
    }

    void history(const HostileAnswers::Drawn &drawn)
    {
        signInDirectly();
        nav().offAllNamed(RouteNames::home);
        m_server->scriptNext(pointOfSalePath, drawn.answer);
        nav().toNamed(RouteNames::paymentHistory);
        settleAndCheck(QStringLiteral("history"), drawn, [this] {
            auto *page = onPage<QWidget>("paymentsHistoryPage");
            auto *result = page ? page->findChild<FutureBuilderRespost *>() : nullptr;
            return alertOnTop() || (result && result->view() != FutureBuilderRespost::View::Loading);
        });
    }

    void logo(int index, const HostileAnswers::Drawn &drawn)
    {
        // A new address every time: a picture that loaded is cached by its address.
        const QString path = QStringLiteral("/static/campaign-%1.png").arg(index);
        QJsonObject data = m_validLogin;
        data.insert(m_logoKey, m_server->baseUrl().toString() + path);
        nav().user().setUserLogout();
        nav().user().setUserData(padaria, data);
        m_server->scriptNext(path, drawn.answer);
        nav().offAllNamed(RouteNames::home);
        settleAndCheck(QStringLiteral("logo"), drawn, [this, path] {
            auto *image = onPage<CustomNetworkImage>("userLogo");
            return requestsTo(*m_server, path) > 0 && image && image->state() != CustomNetworkImage::State::Loading;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        setupSingletonClasses();
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings settings{m_server->address(), {m_server->certificate()}};
        settings.requestDeadlineMs = deadlineMs;
        ServerSettings::setCurrent(settings);

        PaymentConfirmVerification::setTimingFactory([this] {
            auto *ticks = new SteppedTicks;
            m_ticks = ticks;
            return PaymentConfirmVerification::Timing{std::unique_ptr<TickSource>(ticks), [] { return qint64(0); }};
        });

        // The real answers, to draw hostile ones from.
        const ResultMap login = awaitTask(implementAuthToLogin({{QStringLiteral("access_code"), padaria}}));
        QVERIFY(login.success());
        m_validLogin = login.data().toObject();
        for (auto it = m_validLogin.begin(); it != m_validLogin.end(); ++it)
            if (it.value().toString().contains(QLatin1String("logo-padaria")))
                m_logoKey = it.key();
        QVERIFY(!m_logoKey.isEmpty());
        Payment sample;
        sample.value = QStringLiteral("R$\u00A07,50");
        const ResultMap charge = awaitTask(implementManager(padaria, sample));
        QVERIFY(charge.success());
        m_validCharge = charge.data().toObject();
        m_pendingId = qint64(m_validCharge.value(QStringLiteral("payment_id")).toDouble());
        m_validVerify = QJsonObject{{QStringLiteral("status"), false}};
        QImage picture(48, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer buffer(&m_validPicture);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");

        // A remembered code, as a sign-in with the switch on leaves it.
        m_app = startApp();
        QTRY_COMPARE_WITH_TIMEOUT(nav().currentRoute(), RouteNames::login, 10000);
        QTest::keyClicks(onPage<QLineEdit>("authFieldInput"), padaria);
        QTest::mouseClick(onPage<QWidget>("validateButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(nav().currentRoute(), RouteNames::home, 10000);
        m_storedCode = QSettings(settingsFile(), QSettings::IniFormat).value(LocalStorage::accessCodeKey);
        QVERIFY(m_storedCode.isValid());
    }

    void everyFlowSurvivesHostileAnswers()
    {
        const int total = qEnvironmentVariableIsSet("TARVO_CAMPAIGN_ANSWERS")
                              ? qEnvironmentVariableIntValue("TARVO_CAMPAIGN_ANSWERS")
                              : 280;
        const quint32 seed = qEnvironmentVariableIsSet("TARVO_CAMPAIGN_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TARVO_CAMPAIGN_SEED"))
                                 : 20261216u;
        HostileAnswers answers(seed, deadlineMs, m_server->baseUrl().toString());
        for (int i = 0; i < total; ++i) {
            QElapsedTimer round;
            round.start();
            const auto report = qScopeGuard([&] {
                if (qEnvironmentVariableIsSet("TARVO_CAMPAIGN_VERBOSE"))
                    qInfo("answer %d: %lld ms in all", i, round.elapsed());
            });
            switch (i % 7) {
            case 0:
                signInByHand(answers.draw(m_validLogin));
                break;
            case 1:
                signInAtStart(answers.draw(m_validLogin));
                break;
            case 2:
                createCharge(answers.draw(m_validCharge));
                break;
            case 3:
                automaticCheck(answers.draw(m_validVerify));
                break;
            case 4:
                buttonCheck(answers.draw(m_validVerify));
                break;
            case 5:
                history(answers.draw(m_validLogin));
                break;
            default:
                logo(i, answers.drawPicture(m_validPicture));
                break;
            }
            if (QTest::currentTestFailed())
                return;
            reset();
            if ((i + 1) % 500 == 0)
                qInfo("%d answers tried, %d failures so far", i + 1, m_counts.failures());
        }
        qInfo("hostile answers, seed %u:\n%s", seed, qPrintable(m_counts.summary()));
        QCOMPARE(m_counts.failures(), 0);
    }

    void cleanupTestCase()
    {
        m_app.reset();
        PaymentConfirmVerification::setTimingFactory({});
    }
};

int main(int argc, char **argv)
{
    // A long campaign runs for an hour: its own timeout is the test runner's.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    CatchingApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHostileAnswers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HostileAnswers.moc"
