/*
 * Turns Qt's calendar into a day picker that keeps two separate states: Qt's selected date, used
 * only as the keyboard cursor, and the picked day, which starts empty. Clicks, Enter and Space all
 * end in one method that checks the date, stores it, repaints and emits the signal. Each day is
 * painted here from both states and the focus of the day table. The table and the arrow buttons
 * belong to Qt and are found by their internal object names, so the code copes with a lookup that
 * finds nothing.
 */
#include "ui/dialogs/DatePickerCalendar.h"

#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

DatePickerCalendar::DatePickerCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    setLocale(ptBR);
    setFirstDayOfWeek(ptBR.firstDayOfWeek());
    setGridVisible(false);
    setSelectionMode(QCalendarWidget::SingleSelection);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate today = QDate::currentDate();
    // Both ends can be picked: during 2025 the range runs from 1 January 1970 to 1 January 2075.
    setDateRange(QDate(1970, 1, 1), QDate(today.year() + 50, 1, 1));
    // Places the keyboard cursor only; the picked day stays empty, so pickedDate() has no value
    // yet.
    setSelectedDate(today);

    const auto &theme = MyThemes::of();
    // Weekends read like the other days; the header letters are quieter.
    QTextCharFormat dayFormat;
    dayFormat.setForeground(theme.primaryText());
    setWeekdayTextFormat(Qt::Saturday, dayFormat);
    setWeekdayTextFormat(Qt::Sunday, dayFormat);
    QTextCharFormat header;
    header.setForeground(QColor(0x75, 0x75, 0x75));
    header.setFont(theme.bodyText1().font());
    header.setBackground(theme.primaryBackground());
    setHeaderTextFormat(header);

    const QString bg = theme.primaryBackground().name();
    const QString fg = theme.primaryText().name();
    // %1 is the background and %2 the text colour. The table's own selection and focus outline are
    // turned off because paintCell draws the cursor and the picked day itself.
    setStyleSheet(QStringLiteral("QWidget#qt_calendar_navigationbar { background: %1; }"
                                 "QToolButton { color: %2; background: transparent; border: none; padding: 4px 6px;"
                                 " font-family: 'Poppins-Regular'; font-size: 16px; font-weight: 500; }"
                                 "QToolButton:hover { background: rgba(0, 0, 102, 20); border-radius: 6px; }"
                                 "QToolButton::menu-indicator { image: none; }"
                                 "QSpinBox { font-family: 'Poppins-Regular'; font-size: 16px; }"
                                 "QTableView { background: %1; selection-background-color: transparent;"
                                 " selection-color: %2; outline: 0; }")
                      .arg(bg, fg));

    // Material chevrons instead of the style's small arrows; as icons they need names.
    struct Arrow {
        const char *objectName;
        char16_t glyph;
        QString name;
    };
    const Arrow arrows[] = {{"qt_calendar_prevmonth", 0xe5cb, QStringLiteral("Mês anterior")},
                            {"qt_calendar_nextmonth", 0xe5cc, QStringLiteral("Próximo mês")}};
    for (const Arrow &arrow : arrows) {
        // If a Qt version names the button differently, the style's own arrow stays and the
        // calendar still works.
        if (auto *button = findChild<QToolButton *>(QString::fromLatin1(arrow.objectName))) {
            button->setIcon(MaterialIcons::icon(arrow.glyph, 24, theme.primaryText()));
            button->setIconSize(QSize(24, 24));
            button->setAccessibleName(arrow.name);
            button->setToolTip(arrow.name);
        }
    }

    // A double click also emits activated, so the same day can be picked, and announced through
    // the signal, more than once in a row.
    connect(this, &QCalendarWidget::clicked, this, &DatePickerCalendar::pick);
    // Enter on the keyboard cursor (the calendar's own selection) picks its day.
    connect(this, &QCalendarWidget::activated, this, &DatePickerCalendar::pick);
    // The cursor is drawn while the day table has the keyboard focus.
    m_view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (m_view)
        m_view->installEventFilter(this);
}

bool DatePickerCalendar::keyboardCursorShown() const
{
    // False also when the day table was not found, in which case no cursor is drawn.
    return m_view && m_view->hasFocus();
}

bool DatePickerCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The cursor's visibility depends on the focus, so the cells are repainted both when
            // it arrives and when it leaves. The event still goes on to the base class.
            updateCells();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Space picks like Enter does (the table alone would only select).
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                // A held Space picks once; its repeats are swallowed below so that the table does
                // not handle them either.
                if (!key->isAutoRepeat())
                    pick(selectedDate());
                return true;
            }
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void DatePickerCalendar::pick(QDate date)
{
    // Dates outside the range are still visible in the grid, faded, so they are refused here
    // without a signal and the earlier pick stays.
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return;
    // Stored before the signal, so that a receiver calling pickedDate() already gets the new day.
    m_picked = date;
    updateCells();
    Q_EMIT picked(date);
}

QWidget *DatePickerCalendar::dayTableViewport() const
{
    auto *view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    return view ? view->viewport() : nullptr;
}

// Scans the grid row by row, because the cells carry only day numbers and one number can appear
// twice. For 30 October 2025, with weeks starting on Sunday, the cells open with 28, 29 and 30
// September, which are passed over; the first 1 turns inMonth on, and the next 30 is the match.
// The 1 of November turns it off again.
QRect DatePickerCalendar::dateRect(const QDate &date) const
{
    auto *view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!view || !view->model() || date.year() != yearShown() || date.month() != monthShown())
        return {};
    QAbstractItemModel *model = view->model();
    // The first row holds the weekday letters; a day of the month shown is the cell with
    // its number that lies between the cells of day 1 and the last day.
    bool inMonth = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex index = model->index(row, col);
            bool ok = false;
            const int day = model->data(index, Qt::DisplayRole).toInt(&ok);
            // Weekday letters and empty cells do not convert to a number.
            if (!ok)
                continue;
            // Flipped before the comparison below, so that day 1 of the month itself can match.
            if (day == 1)
                inMonth = !inMonth;
            if (inMonth && day == date.day())
                return view->visualRect(index);
        }
    }
    return {};
}

// Paints in layers: background, circle, today's ring, number. A picked day is filled and hides
// today's ring, while today under the cursor gets both the shade and the ring.
void DatePickerCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const auto &theme = MyThemes::of();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, theme.primaryBackground());

    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool enabled = date >= minimumDate() && date <= maximumDate();
    const bool isPicked = m_picked && *m_picked == date;
    const bool isToday = date == QDate::currentDate();
    const bool isCursor = date == selectedDate() && keyboardCursorShown();

    // The circle follows the shorter side and leaves 2 pixels free at each end of it: a 50 by 36
    // cell gives a diameter of 32.
    const int d = std::min(rect.width(), rect.height()) - 4;
    QRectF circle(0, 0, d, d);
    circle.moveCenter(QRectF(rect).center());
    QColor text = theme.primaryText();
    QColor cursorColor = theme.primaryColor();
    if (isPicked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.primaryColor());
        painter->drawEllipse(circle);
        text = Qt::white;
        if (isCursor) {
            // On the picked day the cursor is a ring just inside the filled circle.
            painter->setPen(QPen(QColor(255, 255, 255, 200), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(circle.adjusted(2.5, 2.5, -2.5, -2.5));
        }
    } else if (isCursor) {
        cursorColor.setAlphaF(0.16f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(cursorColor);
        painter->drawEllipse(circle);
    }
    if (!isPicked && isToday) {
        painter->setPen(QPen(theme.primaryColor(), 1.2));
        painter->setBrush(Qt::NoBrush);
        // The inset is half the pen's width of 1.2, so the outer edge of the ring matches the
        // filled circle's.
        painter->drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
        text = theme.primaryColor();
    }
    // Applied last, so it fades whichever text colour was chosen above, including the white of a
    // picked day seen from a neighbouring month.
    if (!inMonth || !enabled)
        text.setAlphaF(0.38f);
    painter->setPen(text);
    QFont f = theme.bodyText1().font();
    if (isPicked || isToday)
        f.setWeight(QFont::Medium);
    painter->setFont(f);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
