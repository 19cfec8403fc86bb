/*
 * Puts a text box near the bottom of a host widget and deletes it when a one-shot timer fires. The
 * static show schedules older banners for deletion; the constructor then starts the timer, places
 * the box and raises it. Host resizes arrive through the event filter and place it again.
 */
#include "ui/widgets/NoticeBanner.h"

#include "ui/theme/MyThemes.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

NoticeBanner *NoticeBanner::show(QWidget *host, const QString &text)
{
    if (!host)
        return nullptr;
    // Deletion waits for the event loop, so an old banner can briefly coexist with the new one,
    // which is raised above it.
    for (auto *old : host->findChildren<NoticeBanner *>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    return new NoticeBanner(host, text);
}

NoticeBanner::NoticeBanner(QWidget *host, const QString &text)
    : QWidget(host)
    , m_text(text)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("noticeBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
    host->installEventFilter(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QObject::deleteLater);
    m_timer->start(visibleMs);
    place();
    // Qualified because the static show hides the inherited one.
    QWidget::show();
    raise();
}

void NoticeBanner::place()
{
    QWidget *host = parentWidget();
    const QFont font = MyThemes::of().subtitle1().font();
    // In a host 400 wide, a 500 px text gives min(368, 548) = 368, leaving 16 px on each side.
    const int w = std::min(host->width() - 32, QFontMetrics(font).horizontalAdvance(m_text) + 48);
    const int h = QFontMetrics(font).height() + 24;
    setGeometry((host->width() - w) / 2, host->height() - h - 24, w, h);
}

bool NoticeBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NoticeBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x32, 0x32, 0x32, 235));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setFont(MyThemes::of().subtitle1().font());
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter, m_text);
}
