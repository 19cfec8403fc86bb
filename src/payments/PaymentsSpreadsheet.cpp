/*
 * Builds the history's CSV text in memory and, as a separate step, writes finished bytes to disk,
 * so nothing on disk changes while rows are still being built. Number and status pass through the
 * escaping helper, whereas the date, time and value are appended directly from digits and fixed
 * punctuation. Each row writes four separators whatever is missing, which keeps its cells under
 * the header's five columns.
 */
#include "payments/PaymentsSpreadsheet.h"

#include "format/Centavos.h"

#include <QDateTime>
#include <QSaveFile>

namespace {

const QString separator = QStringLiteral(";");
const QString lineEnd = QStringLiteral("\r\n");

void appendTwoDigits(QString &text, int value)
{
    // The value must lie in 0 to 99: 7 gives "07" and 13 gives "13", but 100 would put a non-digit
    // first.
    text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

// The status as the tabs name it; another status as the server sent it.
QString statusText(const TransactionRecord &row)
{
    if (row.hasStatus("approved"))
        return QStringLiteral("Aprovado");
    if (row.hasStatus("pending"))
        return QStringLiteral("Pendente");
    return row.status().value_or(QString());
}

} // namespace

QString PaymentsSpreadsheet::cell(const QString &text)
{
    QString shown = text;
    if (!shown.isEmpty()) {
        const QChar first = shown.at(0);
        // This test comes before the quoting, which would hide the first character: "=A1;B1"
        // becomes "'=A1;B1" and is then quoted whole.
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            shown.prepend(QLatin1Char('\''));
    }
    const bool quoted = shown.contains(QLatin1Char(';')) || shown.contains(QLatin1Char('"')) ||
                        shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r'));
    if (!quoted)
        return shown;
    // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
    // a"b becomes "a""b".
    shown.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QByteArray PaymentsSpreadsheet::csv(const TransactionList &rows)
{
    QString text;
    text.reserve(32 + rows.size() * 48);
    text += QStringLiteral("Número;Data;Hora;Status;Valor");
    text += lineEnd;
    for (const TransactionRecord &row : rows) {
        if (const std::optional<qint64> number = row.number())
            text += cell(QString::number(*number));
        text += separator;
        // The date and the time digit by digit: QDateTime::toString reads its pattern at every call.
        if (const std::optional<qint64> instant = row.createdAtMsecs()) {
            // The day depends on the zone: 01:00 UTC on 13/12 is written as 12/12 and 22:00 at
            // UTC-3.
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(*instant, Qt::LocalTime);
            const QDate date = local.date();
            const QTime time = local.time();
            appendTwoDigits(text, date.day());
            text += QLatin1Char('/');
            appendTwoDigits(text, date.month());
            text += QLatin1Char('/');
            text += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            text += separator;
            appendTwoDigits(text, time.hour());
            text += QLatin1Char(':');
            appendTwoDigits(text, time.minute());
        } else {
            // Stands for the separator between date and time, so both cells stay empty and the
            // later ones keep their columns.
            text += separator;
        }
        text += separator;
        text += cell(statusText(row));
        text += separator;
        // A number the file itself writes: never taken for a formula, even when negative.
        if (const std::optional<qint64> centavos = row.priceCentavos())
            text += Centavos::decimalCommaText(*centavos);
        text += lineEnd;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString PaymentsSpreadsheet::defaultFileName(QDate day)
{
    return QStringLiteral("tarvo-pagamentos-%1.csv").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

void PaymentsSpreadsheet::save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never straight into the file when no temporary can be made beside it: then a failure
    // would leave half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw SaveError(file.errorString().toStdString());
    // A short write counts as a failure. The reason is copied before cancelling, so it describes
    // the write itself.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw SaveError(reason.toStdString());
    }
    // Only the commit replaces the file at the path, and it can still fail after a full write.
    if (!file.commit())
        throw SaveError(file.errorString().toStdString());
}
