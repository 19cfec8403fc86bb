#include "ui/dialogs/AlertMessage.h"

#include "navigation/Navigator.h"
#include "ui/components/ButtonBase.h"
#include "ui/components/ShrinkLabel.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/theme/MyThemes.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace {
ShrinkLabel *wrappingLabel(const QString &text, const TextStyle &style, Qt::Alignment align, const char *name)
{
    auto *label = new ShrinkLabel(text, style);
    label->setObjectName(QString::fromLatin1(name));
    label->setMaxLines(0);
    label->setMinimumFontSize(int(style.size));
    label->setAlignment(align | Qt::AlignTop);
    return label;
}
} // namespace

QCoro::Task<> alertMessage(QString title, std::optional<QString> subtitle, std::function<void()> function)
{
    Navigator *navigator = Navigator::global();
    if (!navigator)
        co_return;

    const TextStyle base = MyThemes::of().title3().withColor(Qt::black);
    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("alertDialog"));
    card->setMinimumWidth(280);
    card->setMaximumWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(24, 24, 24, subtitle ? 0 : 20);
    titleBox->addWidget(wrappingLabel(title,
                                      subtitle ? base.withSize(20).withWeight(500) : base.withSize(19).withWeight(400),
                                      Qt::AlignLeft, "alertTitle"));
    column->addLayout(titleBox);

    if (subtitle) {
        auto *body = new QVBoxLayout;
        body->setContentsMargins(24, 20, 24, 24);
        body->addWidget(wrappingLabel(*subtitle, base.withSize(18).withWeight(300), Qt::AlignJustify, "alertSubtitle"));
        column->addLayout(body);
    }

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(8, 8, 8, 8);
    actions->addStretch(1);
    auto *ok = new ButtonBase({
        .text = QStringLiteral("Ok"),
        .onPressed =
            [function] {
                if (Navigator *nav = Navigator::global())
                    nav->back();
                if (function)
                    function();
            },
        .width = 100,
        .height = 40,
    });
    ok->setObjectName(QStringLiteral("alertOkButton"));
    actions->addWidget(ok);
    column->addLayout(actions);

    QPointer<DialogOverlay> overlay = navigator->openDialog(card, DialogOptions{.dismissible = false});
    co_await qCoro(overlay.data(), &DialogOverlay::closed);
    // "Ok" closes the dialog and then runs `function` in the same click: resume the
    // caller only after that, on the next turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}
