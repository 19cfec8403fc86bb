#pragma once

#include <QCalendarWidget>

#include <optional>

class QTableView;

// A month calendar in Brazilian Portuguese for picking one day. Unlike a plain calendar
// it starts with no day picked (nothing highlighted) until the operator clicks a day or
// presses Enter or Space on one; today is marked with a ring. While the day table has the
// keyboard focus its cursor (the day the arrows move, starting on today) is shaded.
class DatePickerCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DatePickerCalendar(QWidget *parent = nullptr);

    [[nodiscard]] std::optional<QDate> pickedDate() const { return m_picked; }
    // Where `date` is drawn, in the coordinates of the day table's viewport (empty when
    // the date is not on the page shown).
    [[nodiscard]] QRect dateRect(const QDate &date) const;
    [[nodiscard]] QWidget *dayTableViewport() const;
    // Whether the keyboard cursor is drawn now.
    [[nodiscard]] bool keyboardCursorShown() const;

Q_SIGNALS:
    void picked(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    void pick(QDate date);

    QTableView *m_view = nullptr;
    std::optional<QDate> m_picked;
};
