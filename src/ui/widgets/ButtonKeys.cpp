/*
 * Filters a button's key presses: an unmodified Return or Enter becomes click() and goes no
 * further, repeats included.
 */
#include "ui/widgets/ButtonKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {
class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Enter on the number pad carries KeypadModifier, so that bit is ignored; Ctrl+Enter still
        // passes on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (!button->isEnabled())
            return false;
        // Held down, the key clicks once.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};
} // namespace

void ButtonKeys::clickOnEnter(QAbstractButton *button)
{
    // The button is the filter's parent, so both are deleted together.
    button->installEventFilter(new EnterClicks(button));
}
