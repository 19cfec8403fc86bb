#pragma once

#include <QList>
#include <QString>

class QLineEdit;

// A text field's content after an edit: the text and where the cursor stands in it.
struct EditValue {
    QString text;
    int cursor = 0;
    bool operator==(const EditValue &) const = default;
};

// Rewrites a text field's content on every edit the operator makes (typing, deleting,
// pasting). Formatters are chained: each one receives the previous one's result.
class InputFormatter {
public:
    virtual ~InputFormatter() = default;

    // oldText: the field's text before the edit; edited: the text (and cursor) the edit
    // produced. Returns what the field should show.
    virtual EditValue format(const QString &oldText, const EditValue &edited) = 0;

    // Runs `formatters`, in order, on every edit of `field`. Programmatic setText() is not
    // reformatted. The formatters are not owned and must outlive the field (the shared
    // valueMask lives for the whole run).
    static void attach(QLineEdit *field, QList<InputFormatter *> formatters);
};
