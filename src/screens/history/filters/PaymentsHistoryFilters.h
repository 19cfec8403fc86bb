#pragma once

#include "payments/PaymentHistory.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AuthTextField;
class QAbstractButton;
class ButtonBase;
class QLabel;

// "Valor": the "Mínimo" and "Máximo" money fields side by side.
class ValueFilter : public QWidget {
    Q_OBJECT
public:
    explicit ValueFilter(QWidget *parent = nullptr);

    [[nodiscard]] AuthTextField *minimumField() const { return m_minimum; }
    [[nodiscard]] AuthTextField *maximumField() const { return m_maximum; }

    // A field's amount in reais: none when it is empty or holds no number (a lone "-").
    static std::optional<double> amountOf(const QString &masked);

private:
    AuthTextField *m_minimum;
    AuthTextField *m_maximum;
};

// "Data": the shortcuts "Hoje", "Ontem", "Últimos 7 dias" and "Este mês", then the
// "Inícial" and "Final" dates, read-only fields that open the date dialog. A shortcut fills
// both dates with local days (through the two callbacks), and shows itself chosen while
// they hold its days.
class DateFilter : public QWidget {
    Q_OBJECT
public:
    enum class Shortcut { Today, Yesterday, LastSevenDays, ThisMonth };
    struct Days {
        QDate first;
        QDate last;
        bool operator==(const Days &) const = default;
    };
    // The days a shortcut stands for, `today` being the local date: the last seven are
    // today and the six days before it; this month runs from its first day to today.
    static Days shortcutDays(Shortcut shortcut, QDate today);
    static QString shortcutName(Shortcut shortcut);

    DateFilter(std::optional<QDateTime> initialDate, std::optional<QDateTime> finalDate,
               std::function<void(std::optional<QDateTime>)> onInitialChanged,
               std::function<void(std::optional<QDateTime>)> onFinalChanged, QWidget *parent = nullptr);

    void setDates(std::optional<QDateTime> initialDate, std::optional<QDateTime> finalDate);
    [[nodiscard]] AuthTextField *initialField() const { return m_initial; }
    [[nodiscard]] AuthTextField *finalField() const { return m_final; }
    [[nodiscard]] QAbstractButton *shortcutButton(Shortcut shortcut) const;
    // Takes the dates typed in both fields (dd/mm/aaaa; an emptied field clears its bound).
    // False when one names no day: its field then shows why.
    bool takeTypedDates();

private:
    class ShortcutButton;
    bool takeTyped(AuthTextField *field);

    std::function<void(std::optional<QDateTime>)> m_onInitialChanged;
    std::function<void(std::optional<QDateTime>)> m_onFinalChanged;
    std::optional<QDateTime> m_initialDate;
    std::optional<QDateTime> m_finalDate;
    AuthTextField *m_initial;
    AuthTextField *m_final;
    QList<ShortcutButton *> m_shortcuts;
};

// "Ordenação": "Mais recentes" and "Mais antigas", joined side by side; the chosen one is
// filled with the primary colour.
class ListOrderingFilter : public QWidget {
    Q_OBJECT
public:
    ListOrderingFilter(bool recentFirst, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    void setRecentFirst(bool recentFirst);
    [[nodiscard]] bool recentFirst() const { return m_recentFirst; }

private:
    class Segment;
    bool m_recentFirst;
    Segment *m_recent;
    Segment *m_oldest;
};

// The "Filtros" panel over the history: starts from the stored filter, and "Filtrar" cuts
// a copy of the whole history down to the value and date ranges and orders it, storing
// the filter; "Limpar filtros" (shown only while a bound is stored) forgets it. Either
// hands the list to `onFiltered` and closes the panel.
class PaymentsHistoryFilters : public QWidget {
    Q_OBJECT
public:
    PaymentsHistoryFilters(TransactionList payments, std::function<void(TransactionList)> onFiltered,
                           QWidget *parent = nullptr);

    void filter();
    void clear();

    [[nodiscard]] ValueFilter *valueFilter() const { return m_value; }
    [[nodiscard]] DateFilter *dateFilter() const { return m_date; }
    [[nodiscard]] ListOrderingFilter *orderingFilter() const { return m_order; }
    [[nodiscard]] ButtonBase *filterButton() const { return m_filter; }
    // Null when nothing is stored.
    [[nodiscard]] ButtonBase *clearButton() const { return m_clear; }

private:
    TransactionList m_payments;
    std::function<void(TransactionList)> m_onFiltered;
    std::optional<QDateTime> m_initialDate;
    std::optional<QDateTime> m_finalDate;
    bool m_recentFirst = true;
    ValueFilter *m_value;
    DateFilter *m_date;
    ListOrderingFilter *m_order;
    ButtonBase *m_filter;
    ButtonBase *m_clear = nullptr;
};
