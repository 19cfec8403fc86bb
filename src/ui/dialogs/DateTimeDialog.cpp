/*
 * Opens a card with a calendar and two buttons, and hands the result to a callback instead of
 * returning it. The calendar keeps the picked day until "Ok" reads it, closes the card and calls
 * `onSelected`. That call carries no value when no day was picked, whereas "Cancelar" only goes
 * back and leaves the callback uncalled. The card's size is fixed from the window's before opening
 * and computed again by a resize watcher.
 */
#include "ui/dialogs/DateTimeDialog.h"

#include "navigation/Navigator.h"
#include "ui/dialogs/DatePickerCalendar.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/ButtonKeys.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Returns as soon as the dialog is opened, without waiting for a choice. With no Navigator nothing
// opens and `onSelected` is never called.
void dateTimeDialog(std::function<void(std::optional<QDateTime>)> onSelected)
{
    Navigator *navigator = Navigator::global();
    if (!navigator)
        return;
    const auto &theme = MyThemes::of();

    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("dateDialog"));
    card->describe(DialogCard::Kind::Dialog, QStringLiteral("Selecionar data"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *calendar = new DatePickerCalendar;
    calendar->setObjectName(QStringLiteral("dateCalendar"));
    column->addWidget(calendar, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(0);
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("dateCancelButton"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    const TextStyle cancelStyle = theme.subtitle1().withColor(theme.primaryColor()).withWeight(400);
    cancel->setFont(cancelStyle.font());
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 4px; padding: 6px 8px; }"
                                         "QPushButton:hover { background: rgba(0, 0, 102, 15); }"
                                         "QPushButton:pressed { background: rgba(0, 0, 102, 40); }")
                              .arg(cancelStyle.color.name()));
    ButtonKeys::clickOnEnter(cancel);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [] {
        if (Navigator *nav = Navigator::global())
            nav->back();
    });
    actions->addWidget(cancel, 0, Qt::AlignVCenter);
    actions->addSpacing(10);

    // Turns null if the calendar is destroyed, in which case "Ok" reports no date.
    QPointer<DatePickerCalendar> picker = calendar;
    auto *ok = new ButtonBase({
        .text = QStringLiteral("Ok"),
        .onPressed =
            [picker, onSelected] {
                // Read the pick before closing: the calendar goes with the dialog.
                std::optional<QDateTime> selected;
                // The time is midnight in the local zone: picking 5 March 2025 gives 2025-03-05
                // 00:00.
                if (picker && picker->pickedDate())
                    selected = QDateTime(*picker->pickedDate(), QTime(0, 0), Qt::LocalTime);
                if (Navigator *nav = Navigator::global())
                    nav->back();
                // Called after going back, so a dialog that the callback opens is not the one
                // closed by that step.
                if (onSelected)
                    onSelected(selected);
            },
        .width = 100,
        .height = 40,
        .elevation = 0,
    });
    ok->setObjectName(QStringLiteral("dateOkButton"));
    actions->addWidget(ok);
    column->addLayout(actions);

    // As wide as the window but at most 400, and 60 % of the window's height.
    const auto resize = [card] {
        // A window of 1280 by 800 gives a card of 400 by 480; one of 360 by 700 gives 360 by 420.
        const double w = ScreenSize::getDeviceWidth(card);
        const double h = ScreenSize::getDeviceHeight(card);
        card->setFixedSize(int(std::min(w, 400.0)), int(std::lround(h * 0.6)));
    };
    new WindowResizeWatcher(card, resize);
    // The card has no parent yet, so this first size is measured from the navigator's host; the
    // later ones go through the card itself. Both places must use the same formula, or the card
    // would jump at the first resize.
    card->setFixedSize(int(std::min(ScreenSize::getDeviceWidth(navigator->host()), 400.0)),
                       int(std::lround(ScreenSize::getDeviceHeight(navigator->host()) * 0.6)));

    // The calendar has the focus from the start: the arrows move its cursor at once.
    navigator->openDialog(card, DialogOptions{.dismissible = true, .initialFocus = calendar});
}
