/*
 * Tells screen readers what the application's self-drawn widgets are. Screens mark a widget
 * through setRole(), setLeaf() and setProgress(), which only store dynamic properties on it. Once
 * install() has registered the factory, Qt calls it when an interface is wanted for an object, and
 * it picks a class from those properties and the widget's type. The interfaces hold almost no
 * state and read the widget on each question, so setProgress(), announce() and nameChanged() send
 * events to say that something is worth asking about again.
 */
#include "ui/accessible/Accessible.h"

#include "ui/widgets/CustomTab.h"
#include "ui/widgets/CustomTabBar.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QAccessibleWidget>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char *const roleProperty = "tarvoAccessibleRole";
const char *const leafProperty = "tarvoAccessibleLeaf";
const char *const progressProperty = "tarvoAccessibleProgress";

// A widget with a role of its own; optionally one element without children.
class RoledWidget : public QAccessibleWidget {
public:
    RoledWidget(QWidget *widget, QAccessible::Role role, bool leaf)
        : QAccessibleWidget(widget, role)
        , m_leaf(leaf)
    {
    }

    // The three overrides must agree: a leaf has no children, returns null for any index and finds
    // no child, so the widgets inside it stay out of the tree.
    [[nodiscard]] int childCount() const override { return m_leaf ? 0 : QAccessibleWidget::childCount(); }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        return m_leaf ? nullptr : QAccessibleWidget::child(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_leaf ? -1 : QAccessibleWidget::indexOfChild(child);
    }

private:
    bool m_leaf;
};

// A progress indicator: its value is read from the widget as it is now.
class ProgressWidget : public RoledWidget, public QAccessibleValueInterface {
public:
    explicit ProgressWidget(QWidget *widget)
        : RoledWidget(widget, QAccessible::ProgressBar, true)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return RoledWidget::interface_cast(type);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QStringLiteral("%1 %").arg(qRound(currentValue().toDouble()));
        return RoledWidget::text(t);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = RoledWidget::state();
        // Goes with setCurrentValue(), which ignores what it is given.
        s.readOnly = true;
        return s;
    }

    // setProgress() stores the number already clamped, which keeps it within the minimum and
    // maximum given below.
    [[nodiscard]] QVariant currentValue() const override { return widget()->property(progressProperty); }
    void setCurrentValue(const QVariant &) override {}
    [[nodiscard]] QVariant maximumValue() const override { return 100.0; }
    [[nodiscard]] QVariant minimumValue() const override { return 0.0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 0.0; }
};

// A text drawn by the application: read as its text, or as its accessible name when set.
class TextWidget : public RoledWidget {
public:
    TextWidget(ShrinkLabel *label, QAccessible::Role role)
        : RoledWidget(label, role, true)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the label wins; otherwise the shown text is used, with line
        // breaks turned into spaces so that it reads as one phrase.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString shown = static_cast<const ShrinkLabel *>(object())->text();
            shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return shown;
        }
        return RoledWidget::text(t);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = RoledWidget::state();
        s.readOnly = true;
        return s;
    }
};

// A tab of the history's tab bar: named by its label, selected when it is the current one;
// choosing it (its press action) makes it current.
class TabAccessible : public QAccessibleWidget {
public:
    explicit TabAccessible(CustomTab *tab)
        : QAccessibleWidget(tab, QAccessible::PageTab)
    {
        addControllingSignal(QStringLiteral("currentChanged(int)"));
    }

    // Null when the tab's parent is no longer a tab bar, so callers check it before use.
    [[nodiscard]] CustomTabBar *bar() const { return qobject_cast<CustomTabBar *>(widget()->parentWidget()); }
    [[nodiscard]] int index() const
    {
        // Searched for on every call instead of remembered, so the number stays right when tabs
        // are added or removed; -1 when the bar does not hold this tab.
        CustomTabBar *b = bar();
        for (int i = 0; b && i < b->count(); ++i)
            if (b->tab(i) == widget())
                return i;
        return -1;
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const CustomTab *>(object())->text();
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        CustomTabBar *b = bar();
        s.selectable = true;
        s.selected = b && b->currentIndex() == index();
        s.focusable = b && b->focusPolicy() != Qt::NoFocus;
        // Keyboard focus belongs to the bar, not to its tabs, so the selected tab reports the
        // bar's focus as its own.
        s.focused = s.selected && b && b->hasFocus();
        return s;
    }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            if (CustomTabBar *b = bar())
                b->setCurrentIndex(index());
    }
};

// The order of the tests decides: a stored progress value wins over any role or leaf mark, and the
// widget types come before the plain role. Null leaves the object to Qt's other factories and its
// built-in interfaces.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWidgetType())
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    const bool leaf = widget->property(leafProperty).toBool();
    if (widget->property(progressProperty).isValid())
        return new ProgressWidget(widget);
    // Qt's own interface of a scroll area trusts the index it is asked for, and a screen
    // reader holding an old count of its children (a scroll bar that has just gone) makes it
    // read past its end. The plain widget interface checks the index.
    if (qobject_cast<QScrollArea *>(widget))
        return new RoledWidget(widget, role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Client, leaf);
    // A tab outside a tab bar has no index or selection to report, so it goes on to the tests
    // below.
    if (auto *tab = qobject_cast<CustomTab *>(widget); tab && qobject_cast<CustomTabBar *>(tab->parentWidget()))
        return new TabAccessible(tab);
    if (qobject_cast<CustomTabBar *>(widget))
        return new RoledWidget(widget, QAccessible::PageTabList, false);
    if (auto *label = qobject_cast<ShrinkLabel *>(widget))
        return new TextWidget(label, role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::StaticText);
    if (role.isValid())
        return new RoledWidget(widget, QAccessible::Role(role.toInt()), leaf);
    // A leaf without a role of its own is presented as static text.
    if (leaf)
        return new RoledWidget(widget, QAccessible::StaticText, true);
    return nullptr;
}
} // namespace

namespace Accessible {

void install()
{
    // The static is initialised once, so calling install() again does not register the factory
    // twice.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    // Kept as an int because the factory reads it back with toInt(). Qt keeps the interface it has
    // made for a widget, and the role is fixed when that is built, so set it before the widget is
    // first asked about.
    widget->setProperty(roleProperty, int(role));
}

void setLeaf(QWidget *widget)
{
    widget->setProperty(leafProperty, true);
}

void setProgress(QWidget *widget, double percent)
{
    const double clamped = std::clamp(percent, 0.0, 100.0);
    // Taken before the new value overwrites it, for the comparison below: 41.2 to 41.4 is silent,
    // 41.4 to 41.6 is told because 41 becomes 42. The first value ever set has nothing to compare
    // with and is silent too.
    const QVariant before = widget->property(progressProperty);
    widget->setProperty(progressProperty, clamped);
    // Told only when the whole percent changes: a bar redrawn every frame would flood the bus.
    if (before.isValid() && qRound(before.toDouble()) != qRound(clamped)) {
        QAccessibleValueChangeEvent event(widget, clamped);
        QAccessible::updateAccessibility(&event);
    }
}

void announce(QWidget *widget)
{
    // The event carries no text of its own: what can be read comes from the widget's interface, so
    // the widget's text must be in place before this call.
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void nameChanged(QWidget *widget)
{
    // Names are worked out when asked for, so a reader holding the old one learns of a change only
    // through this event; send it after the text has changed.
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace Accessible
