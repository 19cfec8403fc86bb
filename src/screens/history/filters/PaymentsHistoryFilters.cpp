/*
 * Builds the history's filter panel and applies it. PaymentsHistoryFilters reads FilterController
 * once, fills the value, date and order widgets, and keeps its own copy of the dates and the
 * order. DateFilter does not store a new date itself: a shortcut, the calendar or a typed day goes
 * out through a callback, and the panel answers with setDates(), which rewrites both fields and
 * the shortcut marks. Amounts are read only when filter() runs. It takes pending dates first, then
 * cuts a copy of the history by value and by date, orders it, closes the panel and hands the list
 * over.
 */
#include "screens/history/filters/PaymentsHistoryFilters.h"

#include "base/DataError.h"
#include "format/DateMask.h"
#include "format/DateTimeUtils.h"
#include "format/DigitLimit.h"
#include "format/MoneyMask.h"
#include "format/RemoveMasks.h"
#include "format/WordFormat.h"
#include "navigation/Navigator.h"
#include "payments/FilterController.h"
#include "ui/dialogs/DateTimeDialog.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/page/TapToUnfocus.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/ButtonKeys.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(MyThemes::of().subtitle1().font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, MyThemes::of().primaryText());
    label->setPalette(pal);
    return label;
}

// Equal stretch shares the width evenly around the 10 pixel gap. The row has no parent, so the
// caller must add it to a layout, which then owns it.
QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

AuthTextField *moneyField(const QString &label, const char *name)
{
    AuthTextField::Params params;
    params.keyboardType = AuthTextField::KeyboardType::Number;
    params.labelText = label;
    params.fillColor = Qt::white;
    // Both live for the whole run; the field only borrows them.
    params.inputFormatters = {std::shared_ptr<InputFormatter>(&moneyDigitLimit(), [](InputFormatter *) {}),
                              std::shared_ptr<InputFormatter>(&valueMask(), [](InputFormatter *) {})};
    auto *field = new AuthTextField(std::move(params));
    field->setObjectName(QString::fromLatin1(name));
    field->lineEdit()->setAccessibleName(label);
    return field;
}

const QString invalidDate = QStringLiteral("Data inválida. Use dd/mm/aaaa.");

// The keys that open a date field's calendar: Space, Alt+Down and F4 always, Enter while
// nothing is typed; Enter after a typed date takes it.
class DateFieldKeys : public QObject {
public:
    // Being a child of the edit, the filter dies with it, so m_edit stays valid and the caller
    // need not keep the pointer.
    DateFieldKeys(QLineEdit *edit, std::function<void()> openCalendar, std::function<void()> takeTyped)
        : QObject(edit)
        , m_edit(edit)
        , m_open(std::move(openCalendar))
        , m_take(std::move(takeTyped))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter can fall in either group, so this test comes first: in an empty field it opens the
        // calendar, with text it drops to the branch below. Space is caught whatever the field
        // holds, so it is never typed.
        const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 ||
                           (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) ||
                           (enter && m_edit->text().isEmpty());
        if (opens) {
            guardedCall(m_open);
            return true;
        }
        if (enter) {
            // Returning true afterwards keeps Enter from the line edit, which would otherwise
            // raise editingFinished as well and take the date twice.
            m_take();
            return true;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
    std::function<void()> m_open;
    std::function<void()> m_take;
};

// A date field: typed as dd/mm/aaaa, or picked in the calendar that a click or a key opens.
AuthTextField *dateField(const QString &label, const char *name, std::function<void()> onTap)
{
    // One mask serves both date fields and lives for the rest of the run, so the pointer given to
    // attach() stays valid.
    static DateMask mask;
    AuthTextField::Params params;
    params.labelText = label;
    params.hintText = DateMask::pattern;
    params.fillColor = Qt::white;
    params.keyboardType = AuthTextField::KeyboardType::Number;
    params.maxLength = int(DateMask::pattern.size());
    params.onTap = onTap;
    // An empty field passes because it means no bound. Other text that DateMask::parse() rejects
    // fails here, and that is what stops takeTypedDate().
    params.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty() || DateMask::parse(text))
            return std::nullopt;
        return invalidDate;
    };
    auto *field = new AuthTextField(std::move(params));
    field->setObjectName(QString::fromLatin1(name));
    field->lineEdit()->setAccessibleName(label);
    field->lineEdit()->setAccessibleDescription(QStringLiteral("Digite dd/mm/aaaa, ou Espaço para o calendário"));
    InputFormatter::attach(field->lineEdit(), {&mask});
    return field;
}

// Takes what `field` holds as its bound: a day typed in full, or none when it was emptied.
// A text that names no day is refused with the message under the field; false then.
bool takeTypedDate(AuthTextField *field, const std::optional<QDateTime> &stored,
                   const std::function<void(std::optional<QDateTime>)> &onChanged)
{
    if (!field->validate())
        return false;
    // Past the check above, an absent `typed` can only mean an empty field, since the validator
    // refuses other text that does not parse.
    const std::optional<QDate> typed = DateMask::parse(field->text());
    // Only days are compared, so a field still showing the stored day calls nothing and the stored
    // time of day survives. The day is copied out first because the callback may overwrite the
    // bound behind `stored` through setDates().
    const std::optional<QDate> before = stored ? std::optional<QDate>(stored->date()) : std::nullopt;
    if (typed != before && onChanged)
        onChanged(typed ? std::optional<QDateTime>(typed->startOfDay()) : std::nullopt);
    return true;
}

QString dateText(const std::optional<QDateTime> &date)
{
    if (!date)
        return {};
    try {
        return DateTimeUtils::toDate(*date);
    } catch (const DataError &) {
        return {};
    }
}

// The stored bound as the field shows it: 10.5 → "R$ 10,50".
QString storedAmount(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return {};
    // The formatter is given fixed notation with two decimals: 10.5 goes in as "10.50" and 1234567
    // as "1234567.00", where the default notation would give "1.23457e+06".
    try {
        // The money text with its ordinary space, as the mask would write it.
        QString text = WordFormat::getFormatedMoney(QString::number(*value, 'f', 2));
        text.replace(QStringLiteral("R$ "), QStringLiteral("R$\u00A0"));
        return text;
    } catch (const DataError &) {
        return {};
    }
}
} // namespace

// One half of the ordering switch.
class ListOrderingFilter::Segment : public QAbstractButton {
public:
    Segment(const QString &text, bool left, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_left(left)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        ButtonKeys::clickOnEnter(this);
        setAccessibleName(text);
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {QFontMetrics(MyThemes::of().bodyText1().font()).horizontalAdvance(text()) + 24, 40};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &theme = MyThemes::of();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards centres the 1 pixel outline on whole pixels and keeps it inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        const double radius = 8;
        // Rounded on the outer side only, so the two halves join.
        path.addRoundedRect(r, radius, radius);
        QPainterPath square;
        // Covers the inner half with a plain rectangle, whose corners replace the rounded ones in
        // the union. For a left segment 100 wide, r runs from 0.5 to 99.5 and the rectangle from
        // 50 to 99.5.
        square.addRect(m_left ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
        path = path.united(square);
        p.fillPath(path, isChecked() ? theme.primaryColor() : theme.primaryBackground());
        p.setPen(QPen(theme.primaryColor(), hasFocus() ? 2 : 1));
        p.drawPath(path);
        p.setFont(theme.bodyText1().font());
        p.setPen(isChecked() ? theme.primaryBackground() : theme.primaryColor());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_left;
};

// A shortcut of the date filter: an outlined pill, filled with the primary colour while the
// dates hold its days.
class DateFilter::ShortcutButton : public QAbstractButton {
public:
    ShortcutButton(Shortcut shortcut, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_shortcut(shortcut)
    {
        setText(shortcutName(shortcut));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(text());
        setAccessibleDescription(QStringLiteral("Preenche as datas Inícial e Final"));
        ButtonKeys::clickOnEnter(this);
        setMinimumHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    [[nodiscard]] Shortcut shortcut() const { return m_shortcut; }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {QFontMetrics(MyThemes::of().bodyText1().font()).horizontalAdvance(text()) + 20, 34};
    }
    // Without this the grid could squeeze a button below the width of its text, which paintEvent()
    // does not shorten.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &theme = MyThemes::of();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One free pixel on each side leaves room for the outer half of the 2 pixel focus outline.
        // At a height of 34 the pill is 32 high, and a radius of half that, 16, makes its ends
        // round.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(theme.primaryColor(), hasFocus() ? 2 : 1));
        p.setBrush(isChecked() ? theme.primaryColor() : QColor(Qt::white));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(theme.bodyText1().font());
        p.setPen(isChecked() ? theme.primaryBackground() : theme.primaryColor());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Shortcut m_shortcut;
};

// Both ends are included, so seven days need only six steps back: on the 15th the range is the 9th
// to the 15th. Ranges may coincide: on the 1st Today equals ThisMonth, and on the 7th
// LastSevenDays does.
DateFilter::Days DateFilter::shortcutDays(Shortcut shortcut, QDate today)
{
    switch (shortcut) {
    case Shortcut::Today:
        return {today, today};
    case Shortcut::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Shortcut::LastSevenDays:
        return {today.addDays(-6), today};
    case Shortcut::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    }
    // Reached only by a value without a case above. A new shortcut needs a case here, a name in
    // shortcutName() and a place in the constructor's loop.
    return {today, today};
}

QString DateFilter::shortcutName(Shortcut shortcut)
{
    switch (shortcut) {
    case Shortcut::Today:
        return QStringLiteral("Hoje");
    case Shortcut::Yesterday:
        return QStringLiteral("Ontem");
    case Shortcut::LastSevenDays:
        return QStringLiteral("Últimos 7 dias");
    case Shortcut::ThisMonth:
        return QStringLiteral("Este mês");
    }
    return {};
}

QAbstractButton *DateFilter::shortcutButton(Shortcut shortcut) const
{
    for (ShortcutButton *button : m_shortcuts)
        if (button->shortcut() == shortcut)
            return button;
    return nullptr;
}

std::optional<double> ValueFilter::amountOf(const QString &masked)
{
    if (masked.isEmpty())
        return std::nullopt;
    QString text = RemoveMasks::removerCaracteres(masked);
    // What is left as "10,50" becomes "10.50" and then 10.5; the C locale reads the dot as the
    // decimal sign whatever the user's region.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // What is left of a lone "-" (or any other text that is no number) bounds nothing.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ValueFilter::ValueFilter(QWidget *parent)
    : QWidget(parent)
    , m_minimum(moneyField(QStringLiteral("Mínimo"), "minimumField"))
    , m_maximum(moneyField(QStringLiteral("Máximo"), "maximumField"))
{
    setObjectName(QStringLiteral("valueFilter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Valor")));
    column->addLayout(pair(m_minimum, m_maximum));
}

DateFilter::DateFilter(std::optional<QDateTime> initialDate, std::optional<QDateTime> finalDate,
                       std::function<void(std::optional<QDateTime>)> onInitialChanged,
                       std::function<void(std::optional<QDateTime>)> onFinalChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dateFilter"));
    m_onInitialChanged = onInitialChanged;
    m_onFinalChanged = onFinalChanged;
    m_initial = dateField(QStringLiteral("Inícial"), "initialDateField",
                          [onInitialChanged] { dateTimeDialog(onInitialChanged); });
    m_final =
        dateField(QStringLiteral("Final"), "finalDateField", [onFinalChanged] { dateTimeDialog(onFinalChanged); });
    for (AuthTextField *field : {m_initial, m_final}) {
        const bool initial = field == m_initial;
        auto open = [onInitialChanged, onFinalChanged, initial] {
            dateTimeDialog(initial ? onInitialChanged : onFinalChanged);
        };
        auto take = [this, field] { takeTyped(field); };
        new DateFieldKeys(field->lineEdit(), open, take);
        // Covers leaving the field by Tab or by a click on another control that takes the focus.
        // The result is dropped: a refused text leaves the bound as it was.
        connect(field->lineEdit(), &QLineEdit::editingFinished, this, [this, field] { takeTyped(field); });
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Data")));
    // Two by two: four in a row do not fit the panel's width in a small window.
    auto *shortcuts = new QGridLayout;
    shortcuts->setContentsMargins(0, 0, 0, 0);
    shortcuts->setHorizontalSpacing(10);
    shortcuts->setVerticalSpacing(8);
    for (const Shortcut shortcut :
         {Shortcut::Today, Shortcut::Yesterday, Shortcut::LastSevenDays, Shortcut::ThisMonth}) {
        auto *button = new ShortcutButton(shortcut);
        // The list's size before the append is the button's index, so the four land at (0,0),
        // (0,1), (1,0) and (1,1); appending first would shift them.
        shortcuts->addWidget(button, int(m_shortcuts.size()) / 2, int(m_shortcuts.size()) % 2);
        m_shortcuts.append(button);
        // The click itself flips the checked state; setDates(), which PaymentsHistoryFilters calls
        // from each callback, then recomputes the marks. The first call still pairs the new first
        // day with the old last day, and the second settles it. The date is read at the click, so
        // a panel left open past midnight uses the new day.
        connect(button, &QAbstractButton::clicked, this, [button, onInitialChanged, onFinalChanged] {
            // The days as the date dialog gives them: their first instant in local time.
            const Days days = shortcutDays(button->shortcut(), QDate::currentDate());
            if (onInitialChanged)
                onInitialChanged(days.first.startOfDay());
            if (onFinalChanged)
                onFinalChanged(days.last.startOfDay());
        });
    }
    column->addLayout(shortcuts);
    column->addLayout(pair(m_initial, m_final));
    // Writes to both fields and walks m_shortcuts, so it must come after they are built. It calls
    // neither callback, which matters because the owner has no pointer to this object until the
    // constructor returns.
    setDates(std::move(initialDate), std::move(finalDate));
}

bool DateFilter::takeTyped(AuthTextField *field)
{
    const bool initial = field == m_initial;
    return takeTypedDate(field, initial ? m_initialDate : m_finalDate, initial ? m_onInitialChanged : m_onFinalChanged);
}

bool DateFilter::takeTypedDates()
{
    // Both calls are made before the results are joined: with && between them, a refused initial
    // date would leave the final one unchecked.
    const bool initial = takeTyped(m_initial);
    const bool final = takeTyped(m_final);
    return initial && final;
}

// Replaces both bounds, an absent one emptying its field. It must not notify the callbacks, since
// they call it in turn and the two would loop.
void DateFilter::setDates(std::optional<QDateTime> initialDate, std::optional<QDateTime> finalDate)
{
    m_initialDate = initialDate;
    m_finalDate = finalDate;
    m_initial->setText(dateText(initialDate));
    m_final->setText(dateText(finalDate));
    // The texts were just replaced, so the validators run again; a message about an earlier
    // refused text would no longer fit.
    m_initial->validate();
    m_final->validate();
    const QDate today = QDate::currentDate();
    // A shortcut is marked by its days, not by having been clicked, so typing the same days marks
    // it too. With either bound absent none is marked; two shortcuts covering the same days are
    // both marked.
    for (ShortcutButton *button : m_shortcuts) {
        const Days days = shortcutDays(button->shortcut(), today);
        button->setChecked(initialDate && finalDate && initialDate->date() == days.first &&
                           finalDate->date() == days.last);
    }
}

ListOrderingFilter::ListOrderingFilter(bool recentFirst, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_recentFirst(recentFirst)
    , m_recent(new Segment(QStringLiteral("Mais recentes"), true))
    , m_oldest(new Segment(QStringLiteral("Mais antigas"), false))
{
    setObjectName(QStringLiteral("listOrderingFilter"));
    m_recent->setObjectName(QStringLiteral("recentFirstButton"));
    m_oldest->setObjectName(QStringLiteral("oldestFirstButton"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Ordenação")));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_recent, 1);
    row->addWidget(m_oldest, 1);
    column->addLayout(row);
    // The call is needed even when this half was already chosen: the click has just unchecked it,
    // and neither half would then be filled. onChanged hears of such a repeated click too.
    connect(m_recent, &QAbstractButton::clicked, this, [this, onChanged] {
        setRecentFirst(true);
        if (onChanged)
            onChanged(true);
    });
    connect(m_oldest, &QAbstractButton::clicked, this, [this, onChanged] {
        setRecentFirst(false);
        if (onChanged)
            onChanged(false);
    });
    setRecentFirst(recentFirst);
}

void ListOrderingFilter::setRecentFirst(bool recentFirst)
{
    m_recentFirst = recentFirst;
    m_recent->setChecked(recentFirst);
    m_oldest->setChecked(!recentFirst);
}

PaymentsHistoryFilters::PaymentsHistoryFilters(TransactionList payments,
                                               std::function<void(TransactionList)> onFiltered, QWidget *parent)
    : QWidget(parent)
    , m_payments(std::move(payments))
    , m_onFiltered(std::move(onFiltered))
{
    setObjectName(QStringLiteral("paymentsHistoryFilters"));
    const auto &theme = MyThemes::of();
    // Read only while the panel is built. Later edits go to the members and fields, so changing a
    // control does not touch the stored filter.
    const FilterController &stored = FilterController::instance();
    m_initialDate = stored.initialDate;
    m_finalDate = stored.finalDate;
    m_recentFirst = stored.recentFirst;

    m_value = new ValueFilter;
    m_value->minimumField()->setText(storedAmount(stored.minimumValue));
    m_value->maximumField()->setText(storedAmount(stored.maximumValue));
    m_date = new DateFilter(
        m_initialDate, m_finalDate,
        [this](std::optional<QDateTime> date) {
            // Relies on m_date, which is set only once the DateFilter constructor has returned.
            // Handing both bounds back refreshes the fields and the shortcut marks.
            m_initialDate = std::move(date);
            m_date->setDates(m_initialDate, m_finalDate);
        },
        [this](std::optional<QDateTime> date) {
            m_finalDate = std::move(date);
            m_date->setDates(m_initialDate, m_finalDate);
        });
    m_order = new ListOrderingFilter(m_recentFirst, [this](bool recent) { m_recentFirst = recent; });

    m_filter = new ButtonBase({
        .text = QStringLiteral("Filtrar"),
        .onPressed = [this] { filter(); },
        .height = 45,
        .color = theme.primaryColor(),
        .textColor = Qt::white,
    });
    m_filter->setObjectName(QStringLiteral("filterButton"));
    m_filter->setAccessibleName(QStringLiteral("Filtrar"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_value);
    column->addWidget(m_date);
    column->addWidget(m_order);
    column->addSpacing(4);
    column->addWidget(m_filter);
    // Decided once, when the panel is built; bounds entered later do not add the button, and
    // clearButton() stays null.
    if (stored.hasBounds()) {
        m_clear = new ButtonBase({
            .text = QStringLiteral("Limpar filtros"),
            .onPressed = [this] { clear(); },
            .height = 45,
            .color = theme.secondaryColor(),
            .textColor = Qt::white,
        });
        m_clear->setObjectName(QStringLiteral("clearFiltersButton"));
        m_clear->setAccessibleName(QStringLiteral("Limpar filtros"));
        column->addWidget(m_clear);
    }
    TapToUnfocus::install(this);
}

void PaymentsHistoryFilters::filter()
{
    // A date typed but not yet taken counts; one that names no day stops the filter, with
    // its message under the field.
    if (!m_date->takeTypedDates())
        return;
    const std::optional<double> minimum = ValueFilter::amountOf(m_value->minimumField()->text());
    const std::optional<double> maximum = ValueFilter::amountOf(m_value->maximumField()->text());
    // Each cut narrows this copy, so m_payments keeps the whole history and the list ends with the
    // items that meet both ranges. Both calls take the upper bound before the lower one.
    TransactionList list = m_payments;
    implementGetFilteredPaymentsForValue(maximum, minimum, list);
    implementGetFilteredPaymentsForDate(m_finalDate, m_initialDate, list);
    const bool recentFirst = FilterController::changeOrder(m_recentFirst);
    // The history is taken to run newest first, so only the other order needs reversing; doing it
    // after the cuts moves just the items kept.
    if (!recentFirst)
        std::reverse(list.begin(), list.end());
    // Copies: closing the panel schedules it for deletion.
    const auto onFiltered = m_onFiltered;
    // The panel is told to close before the list is handed over. Without a Navigator the list is
    // still delivered.
    if (Navigator *nav = Navigator::of(this))
        nav->back();
    if (onFiltered)
        onFiltered(std::move(list));
}

// Hands back the whole history in its own order, whatever the order switch shows. The callback and
// the list are copied before back(), as in filter(), so nothing after it reads a member.
void PaymentsHistoryFilters::clear()
{
    FilterController::cleanFilters();
    const auto onFiltered = m_onFiltered;
    TransactionList list = m_payments;
    if (Navigator *nav = Navigator::of(this))
        nav->back();
    if (onFiltered)
        onFiltered(std::move(list));
}
