#pragma once

#include "format/InputFormatter.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ElevationShadow;
class QLineEdit;
class QVariantAnimation;
class ShrinkLabel;

// The framed text field of the login, payment and filter forms: a rounded frame (radius
// 10, `fillColor`, as wide as the window but at most 500) on a raised surface (elevation 5
// by default), holding the input with a floating label, the hint, an optional suffix at
// the right, and the validation error under the input. No underline, no counter.
//
// Validation runs only when asked (validate()). Enter runs onFieldSubmitted with the text;
// a click on the field runs onTap, also when it is read-only. Input formatters rewrite the
// text on every edit, in order.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxWidth = 500;
    static constexpr double radius = 10;
    static constexpr double defaultElevation = 5;

    enum class KeyboardType { Text, Number };

    struct Params {
        QString text; // what the field starts with
        KeyboardType keyboardType = KeyboardType::Text;
        std::optional<QString> labelText;
        QWidget *suffix = nullptr;
        bool autofocus = false;
        bool obscureText = false;
        std::optional<QString> hintText;
        int maxLength = 255;
        int maxLines = 1; // one line is what the forms use; more is not supported
        QList<std::shared_ptr<InputFormatter>> inputFormatters;
        std::function<std::optional<QString>(const QString &)> validator;
        std::function<void(const QString &)> onFieldSubmitted;
        std::function<void()> onTap;
        QColor fillColor = Qt::white;
        std::optional<double> elevation;
        bool readOnly = false;
    };

    explicit AuthTextField(Params params, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }

    void setObscureText(bool obscure);
    [[nodiscard]] bool obscureText() const;
    void setReadOnly(bool readOnly);

    // Runs the validator on the current text and shows or clears its error; true when
    // there is no error (or no validator).
    bool validate();
    void clearError();
    [[nodiscard]] std::optional<QString> errorText() const { return m_error; }

    void setElevation(double elevation);
    [[nodiscard]] double elevation() const { return m_elevation; }
    // The framed box (for tests and for the forms' own measuring).
    [[nodiscard]] QWidget *frame() const;
    // 0 while the label rests inside the empty field, 1 once it floats above the text.
    [[nodiscard]] double labelFloat() const { return m_float; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Frame;
    class InputArea;
    void onEdited(const QString &text);
    void updateLabel(bool animate);
    void updatePlaceholder();

    Params m_params;
    Frame *m_frame;
    InputArea *m_input;
    QLineEdit *m_edit;
    ShrinkLabel *m_errorLabel;
    ElevationShadow *m_shadow;
    QVariantAnimation *m_floatAnimation;
    std::optional<QString> m_error;
    QString m_current;
    QString m_beforeEdit;
    double m_elevation;
    double m_float = 0;
    bool m_shownOnce = false;
};
