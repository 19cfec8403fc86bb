// The spreadsheet of the history: its cells, its exact bytes, the file read back by
// Python's csv module, a write that fails, and the totals of a list.
#include "payments/PaymentTotals.h"
#include "payments/PaymentsSpreadsheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Goes through fromJson, so ids and prices reach the tests in each JSON form used below: 1234.5 as
// a number, "89" as text, an id under "payment_id" or under "transaction_reference".
TransactionRecord charge(const QJsonObject &fields)
{
    return TransactionRecord::fromJson(fields);
}

// Charges that exercise every column; the test runs in America/Sao_Paulo (UTC-3).
TransactionList rows()
{
    // The order of these rows is the order of the lines in expectedBytes and in the array of
    // readBackByPython, so a row added or moved here has to change in both. A time without an
    // offset is taken as local, 14:05 stays 14:05, while 01:30Z on the 14th becomes 22:30 on the
    // 13th.
    return {
        charge({{"payment_id", 101},
                {"payment_status", "approved"},
                {"price", 1234.5},
                {"created_at", "2026-12-13T14:05:00"}}),
        charge({{"transaction_reference", "202"},
                {"payment_status", "pending"},
                {"price", "89"},
                {"created_at", "2026-12-14T01:30:00Z"}}),
        // A hostile server: a formula in the status, a negative number.
        charge({{"payment_id", -7},
                {"payment_status", "=HYPERLINK(\"http://x\";\"y\")"},
                {"price", "0.005"},
                {"created_at", "2026-01-02T03:04:00-03:00"}}),
        charge({{"payment_id", 8}, {"payment_status", "a;b\r\nc"}, {"price", -19.99}}),
        // Nothing readable but the status.
        charge({{"payment_status", "@SUM(A1)"}, {"price", "abc"}, {"created_at", "ontem"}}),
    };
}

// UTF-8 with a byte order mark, semicolons between fields, a decimal comma, and CRLF after each
// row including the last. The price "0.005" rounds up to 0,01, and an unreadable price or date
// leaves its fields empty. The id -7 gets an apostrophe, but the price -19,99 does not. A hex
// escape swallows the hex digits that follow it, so take care when editing the text after \xBA.
const QByteArray expectedBytes = "\xEF\xBB\xBF"
                                 "N\xC3\xBAmero;Data;Hora;Status;Valor\r\n"
                                 "101;13/12/2026;14:05;Aprovado;1234,50\r\n"
                                 "202;13/12/2026;22:30;Pendente;89,00\r\n"
                                 "'-7;02/01/2026;03:04;\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";0,01\r\n"
                                 "8;;;\"a;b\r\nc\";-19,99\r\n"
                                 ";;;'@SUM(A1);\r\n";

} // namespace

// Qt Test finds the tests through the private slots. A slot whose name ends in _data fills a
// table, and the slot of the same name without the suffix runs once for each row of it.
class TestPaymentsSpreadsheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cell_data()
    {
        // String literals can fill these columns because Qt Test stores a plain literal as a
        // QString.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Aprovado"
                               << "Aprovado";
        QTest::newRow("accents stay") << "Pagamento à vista"
                                      << "Pagamento à vista";
        QTest::newRow("equals") << "=1+1"
                                << "'=1+1";
        QTest::newRow("plus") << "+5511"
                              << "'+5511";
        QTest::newRow("minus") << "-3"
                               << "'-3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        // A leading tab gets the apostrophe but no quotes, unlike the carriage return in the next
        // row.
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        // The apostrophe is added first and the quotes go around the result, so it ends up inside
        // them.
        QTest::newRow("carriage return, then quoted") << "\rx"
                                                      << "\"'\rx\"";
        // Only a sign in first place matters; the same sign further in leaves the text as it is.
        QTest::newRow("formula sign inside") << "a=1"
                                             << "a=1";
        QTest::newRow("separator") << "a;b"
                                   << "\"a;b\"";
        // Each inner quote is written twice and the whole is enclosed in one more pair, which
        // gives three in a row at the end.
        QTest::newRow("quotes doubled") << "diz \"oi\""
                                        << "\"diz \"\"oi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        // Amounts such as 1234,50 rely on this: they need no quotes because fields are split at
        // semicolons.
        QTest::newRow("comma is no separator") << "1,5"
                                               << "1,5";
        // An empty field is written as nothing at all, not as a pair of quotes.
        QTest::newRow("empty") << ""
                               << "";
    }
    void cell()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(PaymentsSpreadsheet::cell(text), written);
    }

    void bytes() { QCOMPARE(PaymentsSpreadsheet::csv(rows()), expectedBytes); }

    void readBackByPython()
    {
        // The folder and the file in it are removed when the test ends, whether it passes or not.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The date is passed in, so the suggested name does not depend on the day the test runs.
        const QString path = dir.filePath(PaymentsSpreadsheet::defaultFileName(QDate(2026, 12, 13)));
        QVERIFY(path.endsWith(QLatin1String("/tarvo-pagamentos-2026-12-13.csv")));
        PaymentsSpreadsheet::save(path, PaymentsSpreadsheet::csv(rows()));
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(TARVO_READ_CSV), path});
        // Also false when python3 cannot be started, so a machine without it fails here and not at
        // the comparison.
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        // Output that is not a JSON array turns into an empty array, which the comparison below
        // then reports.
        const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // What a reader gets back: the byte order mark, the enclosing quotes and the doubling are
        // gone, while the apostrophes stay because they are part of the text. The line break
        // inside "a;b\r\nc" has to survive as CRLF.
        const QJsonArray expected = QJsonArray{
            QJsonArray{"Número", "Data", "Hora", "Status", "Valor"},
            QJsonArray{"101", "13/12/2026", "14:05", "Aprovado", "1234,50"},
            QJsonArray{"202", "13/12/2026", "22:30", "Pendente", "89,00"},
            QJsonArray{"'-7", "02/01/2026", "03:04", "'=HYPERLINK(\"http://x\";\"y\")", "0,01"},
            QJsonArray{"8", "", "", "a;b\r\nc", "-19,99"},
            QJsonArray{"", "", "", "'@SUM(A1)", ""},
        };
        QCOMPARE(read, expected);
    }

    // A write that fails leaves nothing: neither the file nor a temporary beside it.
    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        // What to create before saving: a name ending in a slash makes a folder, another name
        // makes an empty file, and an empty text makes nothing.
        QTest::addColumn<QString>("setUp");
        QTest::newRow("a folder that is a file") << "arquivo/planilha.csv"
                                                 << "arquivo";
        QTest::newRow("the name of a folder") << "pasta"
                                              << "pasta/";
        QTest::newRow("a folder that does not exist") << "nada/planilha.csv"
                                                      << "";
    }
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, setUp);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (setUp.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir.path()).mkdir(setUp.chopped(1)));
        } else if (!setUp.isEmpty()) {
            QFile file(dir.filePath(setUp));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Hidden entries are listed too, so a temporary whose name starts with a dot would show up
        // in the comparison after the save.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QString reason;
        try {
            PaymentsSpreadsheet::save(dir.filePath(target), PaymentsSpreadsheet::csv(rows()));
        } catch (const PaymentsSpreadsheet::SaveError &error) {
            // The reason stays empty both when nothing is thrown and when the error carries no
            // text, and either one fails the check below.
            reason = QString::fromStdString(error.what());
        }
        QVERIFY2(!reason.isEmpty(), "the failure has a reason");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // The listing above reads one level only, so the folder that was the target is looked into
        // separately.
        if (setUp == QLatin1String("pasta/"))
            QVERIFY(QDir(dir.filePath(QStringLiteral("pasta"))).isEmpty());
    }

    void saveReplacesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planilha.csv"));
        // Longer than expectedBytes on purpose: if the second save wrote over the start of the
        // file without cutting it, the remaining x bytes would show in the comparison.
        PaymentsSpreadsheet::save(path, QByteArray(1000, 'x'));
        PaymentsSpreadsheet::save(path, expectedBytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expectedBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("planilha.csv")});
    }

    // A disk that fills up while the file is written (a limit on the size of the files this
    // process writes): the file from before stays whole, no temporary is left.
    void aFullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planilha.csv"));
        // Written before the limit is set, and far smaller than it, so this save succeeds.
        PaymentsSpreadsheet::save(path, expectedBytes);
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. The hard one stays as it was, so the process may raise
        // the soft limit again afterwards.
        rlimit small = before;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard restores the
        // limit on that path too; otherwise the tests that follow would run with it.
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &before); });
        // 64 KiB against a limit of 4096 bytes, so the data cannot be written in full.
        QVERIFY_THROWS_EXCEPTION(PaymentsSpreadsheet::SaveError,
                                 PaymentsSpreadsheet::save(path, QByteArray(64 * 1024, 'x')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expectedBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("planilha.csv")});
    }

    void totals_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<qsizetype>("unpriced");
        QTest::addColumn<QString>("text");
        // The casts give each value exactly the type of its column, which Qt Test checks. The sum
        // is 123450 + 1 + 30 = 123481 centavos, with "0.005" rounded to 1. The "NaN" charge is
        // counted among the 4 but adds nothing to the sum, and is reported as the one without a
        // price.
        QTest::newRow("approved") << QByteArray("approved") << qsizetype(4) << qint64(123450 + 1 + 30) << qsizetype(1)
                                  << QStringLiteral("4 pagamentos · R$ 1.234,81 · 1 sem valor");
        QTest::newRow("pending, one") << QByteArray("pending") << qsizetype(1) << qint64(8900) << qsizetype(0)
                                      << QStringLiteral("1 pagamento · R$ 89,00");
        // Zero takes the plural, and the part about missing prices is left out when there are
        // none.
        QTest::newRow("none") << QByteArray("canceled") << qsizetype(0) << qint64(0) << qsizetype(0)
                              << QStringLiteral("0 pagamentos · R$ 0,00");
    }
    // Exact in centavos: 0.1 + 0.2 in reais is 0.30000000000000004 as doubles.
    void totals()
    {
        QFETCH(QByteArray, status);
        QFETCH(qsizetype, count);
        QFETCH(qint64, centavos);
        QFETCH(qsizetype, unpriced);
        QFETCH(QString, text);
        const TransactionList items{
            charge({{"payment_status", "approved"}, {"price", 1234.5}}),
            charge({{"payment_status", "approved"}, {"price", "0.005"}}),
            charge({{"payment_status", "approved"}, {"price", "NaN"}}),
            charge({{"payment_status", "pending"}, {"price", 89}}),
            charge({{"payment_status", "approved"}, {"price", 0.3}}),
        };
        const PaymentTotals totals = PaymentTotals::ofStatus(items, status);
        QCOMPARE(totals.count, count);
        QCOMPARE(totals.centavos, centavos);
        QCOMPARE(totals.unpriced, unpriced);
        QCOMPARE(totals.text(QStringLiteral("pagamento"), QStringLiteral("pagamentos")), text);
    }
};

// No window is needed, so the application object is created without the GUI. The .moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPaymentsSpreadsheet)
#include "tst_PaymentsSpreadsheet.moc"
