#include "DialogProbe.h"
#include "GuiHost.h"

#include "ui/dialogs/FlowGuard.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPromise>
#include <QTest>

#include <optional>
#include <stdexcept>

// A flow tied to a widget with runFor: its answer reaches the widget only while the widget
// lives, and only once the parts that show it are built; a throw tells the operator.
namespace {
enum class Form { Member, WithContext, ResultOnly };

// An answer to a request: `value` when `later` finishes (at once without it), thrown
// instead when negative, as an answer that cannot be read. `answered` is set once it is in.
QCoro::Task<int> answer(std::optional<QFuture<int>> later, int value, bool *answered)
{
    if (later) {
        QFuture<int> future = *later;
        value = co_await future;
    }
    if (answered)
        *answered = true;
    if (value < 0)
        throw std::runtime_error("unreadable answer");
    co_return value;
}

struct Log {
    QList<int> shown;
    QList<bool> partsBuilt; // for each answer shown, whether the label existed then
};

// A screen that asks before it builds the label that shows the answer, as the payment and
// history screens do.
class AskingPage : public QWidget {
public:
    AskingPage(QCoro::Task<int> asking, Form form, bool hold, bool showThrows, Log *log)
        : m_showThrows(showThrows)
        , m_log(log)
    {
        std::optional<DeliveryHold> untilBuilt;
        if (hold)
            untilBuilt.emplace(this);
        switch (form) {
        case Form::Member:
            runFor(this, std::move(asking), &AskingPage::show);
            break;
        case Form::WithContext:
            runFor(this, std::move(asking), [](AskingPage *page, int value) { page->show(value); });
            break;
        case Form::ResultOnly:
            runFor(this, std::move(asking), [this](int value) { show(value); });
            break;
        }
        m_label = new QLabel(this);
        if (untilBuilt)
            untilBuilt->release();
    }

    void show(int value)
    {
        if (m_showThrows)
            throw std::runtime_error("broken view");
        m_log->shown.append(value);
        m_log->partsBuilt.append(m_label != nullptr);
        if (m_label)
            m_label->setNum(value);
    }

private:
    bool m_showThrows;
    Log *m_log;
    QLabel *m_label = nullptr;
};
} // namespace

Q_DECLARE_METATYPE(Form)

class TestTiedFlows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerReachesOnlyALivingBuiltContext_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("showThrows");
        QTest::addColumn<bool>("goneFirst");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<bool>("alert");

        const QList<int> none;
        const QList<int> seven{7};
        // form, at once, held while building, answer, view throws, page gone first
        QTest::newRow("later, member") << Form::Member << false << false << 7 << false << false << seven << false;
        QTest::newRow("later, callable with context")
            << Form::WithContext << false << false << 7 << false << false << seven << false;
        QTest::newRow("later, callable with result")
            << Form::ResultOnly << false << false << 7 << false << false << seven << false;
        QTest::newRow("later, held while building")
            << Form::Member << false << true << 7 << false << false << seven << false;
        QTest::newRow("page gone first, member")
            << Form::Member << false << false << 7 << false << true << none << false;
        QTest::newRow("page gone first, callable with context")
            << Form::WithContext << false << false << 7 << false << true << none << false;
        QTest::newRow("page gone first, callable with result")
            << Form::ResultOnly << false << false << 7 << false << true << none << false;
        QTest::newRow("answer throws") << Form::Member << false << false << -1 << false << false << none << true;
        QTest::newRow("answer throws, page gone first")
            << Form::Member << false << false << -1 << false << true << none << true;
        QTest::newRow("view throws") << Form::Member << false << false << 7 << true << false << none << true;
        QTest::newRow("at once, held while building")
            << Form::Member << true << true << 7 << false << false << seven << false;
        QTest::newRow("at once, callable with result, held")
            << Form::ResultOnly << true << true << 7 << false << false << seven << false;
        QTest::newRow("at once, throws, held") << Form::Member << true << true << -1 << false << false << none << true;
        QTest::newRow("at once, view throws, held")
            << Form::Member << true << true << 7 << true << false << none << true;
    }

    void answerReachesOnlyALivingBuiltContext()
    {
        QFETCH(Form, form);
        QFETCH(bool, atOnce);
        QFETCH(bool, hold);
        QFETCH(int, value);
        QFETCH(bool, showThrows);
        QFETCH(bool, goneFirst);
        QFETCH(QList<int>, shown);
        QFETCH(bool, alert);

        GuiHost host;
        QVERIFY(host.show());
        QPromise<int> promise;
        promise.start();
        bool answered = false;
        Log log;
        std::optional<QFuture<int>> later;
        if (!atOnce)
            later = promise.future();
        auto *page = new AskingPage(answer(later, value, &answered), form, hold, showThrows, &log);
        // An answer that ends at once is in when the page is made; a later one is not yet.
        QCOMPARE(log.shown, atOnce ? shown : QList<int>());
        if (goneFirst)
            delete page;
        promise.addResult(value);
        promise.finish();

        QTRY_VERIFY(answered);
        QCOMPARE(log.shown, shown);
        QCOMPARE(log.partsBuilt, QList<bool>(shown.size(), true));
        QCOMPARE(alertTitle(*host.navigator()), alert ? QStringLiteral("Algo deu errado!") : QString());
        if (!goneFirst)
            delete page;
    }

    // Without a hold, an answer that ends at once arrives while the page is still being made.
    void unheldAnswerAtOnceComesBeforeTheParts()
    {
        Log log;
        AskingPage page(answer(std::nullopt, 7, nullptr), Form::Member, false, false, &log);
        QCOMPARE(log.shown, QList<int>{7});
        QCOMPARE(log.partsBuilt, QList<bool>{false});
    }

    void heldAnswersComeInOrderOrGoWithTheirContext_data()
    {
        QTest::addColumn<QString>("fate");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("context lives") << QStringLiteral("lives") << QList<int>{1, 2};
        QTest::newRow("context gone while held") << QStringLiteral("gone") << QList<int>{};
        QTest::newRow("its making throws") << QStringLiteral("throws") << QList<int>{};
    }

    void heldAnswersComeInOrderOrGoWithTheirContext()
    {
        QFETCH(QString, fate);
        QFETCH(QList<int>, shown);
        auto *context = new QObject;
        QList<int> delivered;
        const auto take = [&delivered](int value) { delivered.append(value); };
        try {
            DeliveryHold hold(context);
            runFor(context, answer(std::nullopt, 1, nullptr), take);
            runFor(context, answer(std::nullopt, 2, nullptr), take);
            QVERIFY(delivered.isEmpty());
            if (fate == QLatin1String("gone")) {
                delete context;
                context = nullptr;
            }
            if (fate == QLatin1String("throws"))
                throw std::runtime_error("page not made");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(delivered, shown);
        delete context;
    }
};

QTEST_MAIN(TestTiedFlows)
#include "tst_TiedFlows.moc"
