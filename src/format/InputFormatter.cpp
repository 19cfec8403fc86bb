#include "format/InputFormatter.h"

#include <QLineEdit>

#include <memory>

void InputFormatter::attach(QLineEdit *field, QList<InputFormatter *> formatters)
{
    // textEdited arrives before textChanged, so the last known text is still the one before
    // the edit when the formatters run.
    auto lastText = std::make_shared<QString>(field->text());
    // After a formatter's setText() QLineEdit still emits textChanged with the unformatted
    // text: read the field itself rather than the signal's argument.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [field, lastText](const QString &) { *lastText = field->text(); });
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [field, lastText, formatters = std::move(formatters)](const QString &text) {
                         EditValue value{text, field->cursorPosition()};
                         for (InputFormatter *formatter : formatters)
                             value = formatter->format(*lastText, value);
                         if (value.text != field->text())
                             field->setText(value.text);
                         field->setCursorPosition(value.cursor);
                     });
}
