// The charge manager against the sandbox payment server over verified TLS: what is sent,
// the shapes of the results, the refusal rule, and what verification does to the dialogs.
#include "AwaitTask.h"
#include "DialogProbe.h"
#include "EventWaits.h"
#include "GuiHost.h"
#include "SandboxScript.h"
#include "TestEnvironment.h"

#include "base/DataError.h"
#include "navigation/DialogOverlay.h"
#include "payments/PaymentController.h"
#include "sandbox/SandboxServer.h"
#include "server/ServerSettings.h"
#include "ui/dialogs/LoadingAlert.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTest>
#include <QScopeGuard>
#include <QTcpServer>
#include <QUrlQuery>

namespace {
const QString padaria = QStringLiteral("PADARIA123");
const QString pixPath = QStringLiteral("/api/pix-app");
const QString verifyPath = QStringLiteral("/api/verify-transaction");

// Leaves the id unset, which makes implementManager create a charge rather than ask about one.
Payment newPayment(const QString &value)
{
    Payment p;
    p.value = value;
    return p;
}

// QJsonObject keeps its keys sorted, so the compact text is stable and can be compared whole:
// "data" and "message" come before "success".
QString json(const ResultMap &result)
{
    return QString::fromUtf8(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact));
}
} // namespace

// All tests share one environment and one sandbox server, started once. Recorded requests are
// cleared before each test and scripted answers after it, so a test sees only its own traffic.
// Most tests script an answer for a path, run the charge code to its end with awaitTask, and then
// look at the result, the requests or the open dialogs.
class TestChargeManager : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;

    // Copies the recorded requests for one path in the order they arrived, so first() is the
    // earliest since the test began.
    QList<sandbox::ReceivedRequest> requestsTo(const QString &path) const
    {
        QList<sandbox::ReceivedRequest> found;
        for (const auto &r : m_server->receivedRequests())
            if (r.path == path)
                found << r;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_server = std::make_unique<sandbox::SandboxServer>();
        // The server has to run before the next line hands its address and certificate to the
        // settings; the certificate is added as an extra authority so that TLS verification
        // accepts it.
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
    }

    // Runs before each data row too, which keeps the exact request counts below valid.
    void init() { m_server->clearReceivedRequests(); }
    // Runs after a failed test as well, so a script left over or set to repeat cannot answer the
    // next test.
    void cleanup() { m_server->clearScripts(); }

    // The amount travels as text made of the digits alone: "R$ 1.234,56" loses its sign, space,
    // point and comma and becomes "123456". As it is not turned into a number, 0,05 keeps its
    // zeros as "005".
    void valueTextIsTheAmountInCentavos_data()
    {
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("sent");
        QTest::newRow("grouping and no-break space") << QStringLiteral("R$\u00A01.234,56") << QStringLiteral("123456");
        QTest::newRow("leading zeros kept") << QStringLiteral("R$\u00A00,05") << QStringLiteral("005");
        QTest::newRow("ordinary space") << QStringLiteral("R$ 1.234,56") << QStringLiteral("123456");
        QTest::newRow("minus removed") << QStringLiteral("-R$\u00A012,34") << QStringLiteral("1234");
        QTest::newRow("millions") << QStringLiteral("R$\u00A01.000.000,00") << QStringLiteral("100000000");
    }
    void valueTextIsTheAmountInCentavos()
    {
        QFETCH(QString, masked);
        QFETCH(QString, sent);
        QCOMPARE(chargeValueText(masked), sent);
    }

    void createsOneChargeWithTheValueAndCodeInOrder()
    {
        const ResultMap result = awaitTask(implementManager(padaria, newPayment(QStringLiteral("R$\u00A01.234,56"))));
        QVERIFY2(result.success(), qPrintable(json(result)));
        const QJsonObject body = result.data().toObject();
        QVERIFY(body.value(QStringLiteral("payment_id")).isDouble());
        QVERIFY(!body.value(QStringLiteral("qr_code_base64")).toString().isEmpty());
        QVERIFY(body.value(QStringLiteral("link_payment")).toString().startsWith(QStringLiteral("https://127.0.0.1:")));
        // The creation request's own map, nothing added.
        QCOMPARE(result.toJson().keys(), (QStringList{QStringLiteral("data"), QStringLiteral("success")}));

        const auto sent = requestsTo(pixPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        // Comparing the raw query fixes the order of the parameters as well as their values, and
        // shows that they travel in the query although the method is POST.
        QCOMPARE(sent.first().rawQuery, QByteArray("value=123456&access_code=PADARIA123"));
    }

    // Any "error" that is not null refuses the charge, even false or an empty text, and even with
    // status 200. Null counts as absent.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error false with message") << 200 << QByteArray(R"({"error":false,"message":"Recusado"})")
                                                  << QStringLiteral(R"({"message":"Recusado","success":false})");
        // The refusal still carries a "message" key, set to null, and the payment_id beside the
        // error is dropped.
        QTest::newRow("error text without message") << 200 << QByteArray(R"({"error":"","payment_id":9})")
                                                    << QStringLiteral(R"({"message":null,"success":false})");
        // On success the whole body is passed on under "data", including the null error.
        QTest::newRow("error null is no refusal")
            << 200 << QByteArray(R"({"error":null,"payment_id":9})")
            << QStringLiteral(R"({"data":{"error":null,"payment_id":9},"success":true})");
        QTest::newRow("server error message") << 503 << QByteArray(R"({"message":"Em manutenção"})")
                                              << QStringLiteral(R"({"message":"Em manutenção","success":false})");
    }
    void refusalsAndFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Takes the place of the sandbox's own answer to the next request on this path, so it must
        // be set before the call.
        m_server->scriptNext(pixPath, answer(status, body));
        QCOMPARE(json(awaitTask(implementManager(padaria, newPayment(QStringLiteral("R$\u00A01,00"))))), expected);
    }

    void overTheLimitIsRefusedWithTheServersMessage()
    {
        // Nothing is scripted here: the value goes out as 10000001 and the sandbox itself refuses
        // it. Only one word of its message is compared.
        const ResultMap result = awaitTask(implementManager(padaria, newPayment(QStringLiteral("R$\u00A0100.000,01"))));
        QVERIFY(!result.success());
        QVERIFY(result.message().value_or(QString()).contains(QStringLiteral("limite")));
    }

    // Unlike a refusal, which comes back as a result without success, a 200 answer of the wrong
    // shape throws. A status must be a JSON boolean, so the text "true" is rejected just as a
    // missing one is.
    void bodiesThatAreNotChargeAnswersThrow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("creation: array") << pixPath << QByteArray("[1,2]");
        QTest::newRow("creation: bare number") << pixPath << QByteArray("42");
        QTest::newRow("status: text") << verifyPath << QByteArray(R"({"status":"true"})");
        QTest::newRow("status: missing") << verifyPath << QByteArray(R"({})");
    }
    void bodiesThatAreNotChargeAnswersThrow()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        m_server->scriptNext(path, answer(200, body));
        Payment payment = newPayment(QStringLiteral("R$\u00A01,00"));
        // The id decides the request: with one, the manager asks for the status, without one it
        // creates a charge. The number needs no real charge behind it, because the answer is
        // scripted.
        if (path == verifyPath)
            payment.id = 1001;
        QVERIFY_THROWS_EXCEPTION(DataError, awaitTask(implementManager(padaria, payment)));
    }

    void statusOfAnExistingCharge()
    {
        Payment approved = newPayment(QStringLiteral("R$\u00A01,00"));
        approved.id = 424242; // unknown to the server: must not be asked
        approved.status = QStringLiteral("approved");
        // An approved charge is answered from the payment itself, as the empty request list below
        // confirms.
        QCOMPARE(json(awaitTask(implementManager(padaria, approved))),
                 QStringLiteral(R"({"status":"approved","success":true})"));
        QVERIFY(requestsTo(verifyPath).isEmpty());

        // Creates a real charge first, so that the server knows the id asked about next.
        const ResultMap created = awaitTask(implementManager(padaria, newPayment(QStringLiteral("R$\u00A05,00"))));
        Payment pending = newPayment(QStringLiteral("R$\u00A05,00"));
        // JSON numbers are read as double, which holds whole numbers exactly up to 2^53.
        pending.id = qint64(created.data().toObject().value(QStringLiteral("payment_id")).toDouble());
        pending.status = QStringLiteral("pending");
        QCOMPARE(json(awaitTask(implementManager(padaria, pending))),
                 QStringLiteral(R"({"status":"pending","success":true})"));
        QVERIFY(m_server->markPaid(*pending.id));
        // The local status still says "pending", so "approved" can only come from the server's new
        // answer.
        QCOMPARE(json(awaitTask(implementManager(padaria, pending))),
                 QStringLiteral(R"({"status":"approved","success":true})"));
        // One request before markPaid and one after it; the approved payment sent none, and
        // creation uses the other path.
        QCOMPARE(requestsTo(verifyPath).size(), 2);
        QCOMPARE(requestsTo(verifyPath).first().rawQuery, "payment_id=" + QByteArray::number(*pending.id));

        pending.id = 999999; // unknown: the server answers 404
        // An HTTP error is returned as a failed result with a message and does not throw.
        const ResultMap failed = awaitTask(implementManager(padaria, pending));
        QVERIFY(!failed.success());
        QVERIFY(!failed.message().value_or(QString()).isEmpty());
    }

    // The button's check: the waiting dialog closes on any answer; a failure shows its alert
    // and gives false while the alert is still open; "Ok" then goes back once more.
    void failedVerificationClosesTheWaitingDialogAndAlerts()
    {
        GuiHost host;
        QVERIFY(host.show());
        host.setPage(new QWidget);
        // The second page gives "Ok" a route to close, so the stack can be seen to fall from 2 to
        // 1.
        host.pushPage(new QWidget);
        QCOMPARE(host.navigator()->routeStack().size(), 2);

        // Gives up the returned handle, which would otherwise be destroyed at the end of this
        // statement while the waiting dialog still has to be up for the check to close.
        loadingAlert(QStringLiteral("Verificando...")).release();
        m_server->scriptNext(verifyPath, answer(500, R"({"message":"Falha no servidor"})"));
        QCOMPARE(awaitTask(implementVerifyPayment(1001)), false);
        // Checked without waiting: by the time the task gives false, the overlay is already closed
        // and the alert already open.
        QVERIFY(!host.navigator()->isOverlayOpen());
        QCOMPARE(host.navigator()->dialogCount(), 1);
        QCOMPARE(alertTitle(*host.navigator()), QStringLiteral("Falha no servidor"));

        QVERIFY(pressOk(*host.navigator()));
        // Closing may take some turns of the event loop, so these two comparisons retry.
        QTRY_COMPARE(host.navigator()->dialogCount(), 0);
        QTRY_COMPARE(host.navigator()->routeStack().size(), 1); // the pushed route is closed

        // Answered: no alert, the server's boolean, and only an open waiting dialog is closed.
        QCOMPARE(awaitTask(implementVerifyPayment(1001)), false);
        // No waiting dialog is open this time, so closing one without looking would have taken the
        // last page away.
        QCOMPARE(host.navigator()->routeStack().size(), 1);
        QCOMPARE(host.navigator()->dialogCount(), 0);
    }

    // A server that takes the connection and never answers: the request ends at the
    // deadline as one without an answer, and the waiting dialog does not stay up.
    void aHungServerEndsAtTheDeadline()
    {
        // Connections are accepted by the system while listening, but no code here reads or
        // answers them. Port 0 picks a free port.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const ServerSettings before = ServerSettings::current();
        ServerSettings hung{QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), before.extraCaCertificates};
        // The default is 30000 ms, and this test waits out the deadline twice.
        hung.requestDeadlineMs = 300;
        ServerSettings::setCurrent(hung);
        // A failing QCOMPARE returns from the function at once, so the guard is what puts the real
        // server's settings back in that case too.
        const auto restore = qScopeGuard([before] { ServerSettings::setCurrent(before); });

        // Running out of time gives a failed result with the general message rather than an
        // exception.
        const ResultMap created = awaitTask(implementManager(padaria, newPayment(QStringLiteral("R$\u00A01,00"))));
        QCOMPARE(json(created),
                 QStringLiteral(R"({"message":"Algo deu errado, tente novamente mais tarde!","success":false})"));

        GuiHost host;
        QVERIFY(host.show());
        host.setPage(new QWidget);
        loadingAlert(QStringLiteral("Verificando...")).release();
        QCOMPARE(awaitTask(implementVerifyPayment(1001)), false);
        QVERIFY(!host.navigator()->isOverlayOpen());
        QCOMPARE(alertTitle(*host.navigator()), QStringLiteral("Algo deu errado, tente novamente mais tarde!"));
        // The shorter deadline belongs to one settings object and leaves the default as it was.
        QCOMPARE(ServerSettings::defaultRequestDeadlineMs(), 30000);
    }

    // Automatic checks while the server is down: one alert, not one per check.
    void automaticFailuresShowOneAlertAtATime()
    {
        GuiHost host;
        QVERIFY(host.show());
        host.setPage(new QWidget);
        sandbox::ScriptedAnswer down = answer(502, R"({"message":"Fora do ar"})");
        // With 0 the script keeps answering until the scripts are cleared, so one entry serves all
        // the checks in the loop.
        down.times = 0;
        m_server->scriptNext(verifyPath, down);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(awaitTask(implementVerifyPayment(1001, VerifyOrigin::Automatic)), false);
        QCOMPARE(host.navigator()->dialogCount(), 1);
        QCOMPARE(alertTitle(*host.navigator()), QStringLiteral("Fora do ar"));
        // The button's failures are the operator's own request: each one is shown.
        QCOMPARE(awaitTask(implementVerifyPayment(1001, VerifyOrigin::Button)), false);
        // The button's alert opens on top of the automatic one still showing: 1 + 1 = 2.
        QCOMPARE(host.navigator()->dialogCount(), 2);

        // One call for each open alert, the top one first.
        host.navigator()->back();
        host.navigator()->back();
        QTRY_COMPARE(host.navigator()->dialogCount(), 0);

        // An unreadable answer to automatic checks: one alert too, never an error per check.
        m_server->clearScripts();
        // The status is a text where a boolean is needed, so reading the answer fails although the
        // server replied with 200.
        sandbox::ScriptedAnswer odd = answer(200, R"({"status":"sim"})");
        odd.times = 0;
        m_server->scriptNext(verifyPath, odd);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(awaitTask(implementVerifyPayment(1001, VerifyOrigin::Automatic)), false);
        QCOMPARE(host.navigator()->dialogCount(), 1);
        // The same answer lets DataError reach the caller when the button asked; only automatic
        // checks turn it into an alert and false.
        QVERIFY_THROWS_EXCEPTION(DataError, awaitTask(implementVerifyPayment(1001, VerifyOrigin::Button)));
        host.navigator()->back();
        QTRY_COMPARE(host.navigator()->dialogCount(), 0);
        // The odd answer repeats without end, so it has to go before the server can be scripted as
        // down again.
        m_server->clearScripts();
        m_server->scriptNext(verifyPath, down);
        // Once the operator has closed it, the next automatic failure is shown again.
        QCOMPARE(awaitTask(implementVerifyPayment(1001, VerifyOrigin::Automatic)), false);
        QCOMPARE(host.navigator()->dialogCount(), 1);
    }

    // A charge found paid closes the alert of its own automatic checks only.
    void aPaidChargeClosesOnlyItsAutomaticAlert()
    {
        GuiHost host;
        QVERIFY(host.show());
        host.setPage(new QWidget);
        sandbox::ScriptedAnswer down = answer(502, R"({"message":"Fora do ar"})");
        down.times = 0;
        m_server->scriptNext(verifyPath, down);
        const auto cleared = qScopeGuard([this] { m_server->clearScripts(); });

        // The alert is tied to the charge's id, which is what lets the calls below close it for
        // 1002 and leave it alone for 1003.
        QCOMPARE(awaitTask(implementVerifyPayment(1002, VerifyOrigin::Automatic)), false);
        QCOMPARE(host.navigator()->dialogCount(), 1);
        closeAutomaticCheckAlerts(1003); // another charge: its alert stays
        QCOMPARE(host.navigator()->dialogCount(), 1);

        // The operator's own check opens its alert above; it stays when the charge is found paid.
        QCOMPARE(awaitTask(implementVerifyPayment(1002, VerifyOrigin::Button)), false);
        QCOMPARE(host.navigator()->dialogCount(), 2);
        // Remembered to prove which alert survives: the count alone would also be 1 if the wrong
        // one had closed. The automatic alert lies underneath, so closing it must not simply take
        // the top dialog.
        DialogOverlay *own = host.navigator()->topDialog();
        closeAutomaticCheckAlerts(1002);
        QTRY_COMPARE(host.navigator()->dialogCount(), 1);
        QCOMPARE(host.navigator()->topDialog(), own);
        QCOMPARE(alertTitle(*host.navigator()), QStringLiteral("Fora do ar"));

        // A check of the paid charge that fails afterwards, on its way when it was found paid,
        // says nothing; another charge's failure is still shown.
        host.navigator()->back();
        QTRY_COMPARE(host.navigator()->dialogCount(), 0);
        // The server is still down and no alert is open, so the one-alert rule does not explain
        // the silence; it comes from closeAutomaticCheckAlerts(1002) above.
        QCOMPARE(awaitTask(implementVerifyPayment(1002, VerifyOrigin::Automatic)), false);
        QVERIFY(turnEventLoop()); // an alert posted on the way out would be open now
        QCOMPARE(host.navigator()->dialogCount(), 0);
        // Charge 1004 was not reported paid, so its failure opens an alert as usual.
        QCOMPARE(awaitTask(implementVerifyPayment(1004, VerifyOrigin::Automatic)), false);
        QCOMPARE(host.navigator()->dialogCount(), 1);
    }
};

// Creates a QApplication, which the widgets and dialogs need.
QTEST_MAIN(TestChargeManager)
#include "tst_ChargeManager.moc"
