#include "ui/dialogs/DialogCard.h"

#include "ui/paint/BorderRadius.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/MyThemes.h"

#include <QLayout>
#include <QPainter>

DialogCard::DialogCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dialogCard"));
    auto *shadow = new ElevationShadow(this);
    shadow->setShape(BorderRadius::all(radius));
    shadow->setElevation(24);
}

QSize DialogCard::sizeHint() const
{
    return QWidget::sizeHint().boundedTo(maximumSize()).expandedTo(minimumSize());
}

int DialogCard::heightForWidth(int width) const
{
    const int h = QWidget::heightForWidth(width);
    return h < 0 ? h : std::clamp(h, minimumHeight(), maximumHeight());
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(BorderRadius::all(radius).path(QRectF(rect())), MyThemes::of().primaryBackground());
}
