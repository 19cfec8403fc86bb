#pragma once

#include "model/TransactionRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <stdexcept>

// The history as a spreadsheet for the accountant: a CSV file that a spreadsheet set to
// Portuguese opens with the right columns, accents and numbers.
namespace PaymentsSpreadsheet {

// A file could not be written; what() is the system's reason, for the operator.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One cell as the file holds it. A text that a spreadsheet would run as a formula (it
// begins with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe;
// then a cell holding ";", a double quote, a line feed or a carriage return is quoted, its
// quotes doubled (RFC 4180).
QString cell(const QString &text);

// "Número;Data;Hora;Status;Valor" and one line per charge, in the order given: the charge's
// number, its date (dd/mm/aaaa) and time (HH:mm) in local time, "Aprovado", "Pendente" or
// the server's own status, and the value with the decimal comma and no grouping (1234,50).
// What cannot be read stays an empty cell. UTF-8 with a byte-order mark, CRLF line ends,
// ";" between cells.
QByteArray csv(const TransactionList &rows);

// "tarvo-pagamentos-2026-12-13.csv" for that day.
QString defaultFileName(QDate day);

// Writes `bytes` to a temporary file beside `path` and moves it into place: a write that
// fails (a full disk, a folder without rights) leaves `path` as it was and no temporary
// behind. Throws SaveError with the reason.
void save(const QString &path, const QByteArray &bytes);

} // namespace PaymentsSpreadsheet
