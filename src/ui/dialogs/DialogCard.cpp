/*
 * Paints a rounded card with a shadow and reports it to assistive technology. The constructor sets
 * the Dialog role as a default; describe() replaces it and stores the kind that showEvent() later
 * reads. An alert therefore has to be described before its first show, or it is announced as a
 * plain dialog.
 */
#include "ui/dialogs/DialogCard.h"

#include "ui/accessible/Accessible.h"

#include "ui/paint/BorderRadius.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/MyThemes.h"

#include <QLayout>
#include <QPainter>

DialogCard::DialogCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dialogCard"));
    Accessible::setRole(this, QAccessible::Dialog);
    auto *shadow = new ElevationShadow(this);
    shadow->setShape(BorderRadius::all(radius));
    shadow->setElevation(24);
}

QSize DialogCard::sizeHint() const
{
    // The minimum is applied last, so it wins where the two limits conflict.
    return QWidget::sizeHint().boundedTo(maximumSize()).expandedTo(minimumSize());
}

int DialogCard::heightForWidth(int width) const
{
    const int h = QWidget::heightForWidth(width);
    // A negative height means there is none for this width and passes through unclamped. With
    // limits 100 and 400, a height of 650 becomes 400.
    return h < 0 ? h : std::clamp(h, minimumHeight(), maximumHeight());
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(BorderRadius::all(radius).path(QRectF(rect())), MyThemes::of().primaryBackground());
}

void DialogCard::describe(Kind kind, const QString &title, const QString &text)
{
    m_kind = kind;
    Accessible::setRole(this, kind == Kind::Alert ? QAccessible::AlertMessage : QAccessible::Dialog);
    QString name = title;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setAccessibleName(name);
    setAccessibleDescription(text);
}

void DialogCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_announced)
        return;
    // Stays set for the card's life, so hiding and showing it again announces nothing.
    m_announced = true;
    if (m_kind == Kind::Alert) {
        Accessible::announce(this);
    } else {
        QAccessibleEvent opened(this, QAccessible::DialogStart);
        QAccessible::updateAccessibility(&opened);
    }
}
