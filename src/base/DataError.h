#pragma once

#include <QString>

#include <stdexcept>

// The one exception type of the project: data that does not have the shape the code relies
// on (a JSON value of the wrong type, a text that is not a number or a date, ...).
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};
