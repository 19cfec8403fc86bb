/*
 * Stacks a header over a padded body in a column layout and keeps an optional floating button
 * outside that layout. Because no layout manages the button, placeFloatingButton positions it by
 * hand, whenever the page is resized or the button gets a layout request, which eventFilter
 * watches for.
 */
#include "ui/page/PageBaseStructure.h"

#include "ui/page/PageAppBar.h"
#include "ui/page/TapToUnfocus.h"
#include "ui/theme/MyThemes.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

PageBaseStructure::PageBaseStructure(Params params, QWidget *parent)
    : QWidget(parent)
    , m_appBar(new PageAppBar({
          .title = params.title,
          .action = params.action,
          .color = std::nullopt,
          .onBack = std::move(params.onBack),
          .titleAlign = Qt::AlignHCenter,
          .showBack = params.showBack,
      }))
    , m_body(params.body ? params.body : new QWidget)
    , m_floating(params.floatingButton)
{
    setObjectName(QStringLiteral("pageBaseStructure"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(10, 5, 10, 5);
    bodyBox->addWidget(m_body);
    column->addLayout(bodyBox, 1);

    if (m_floating) {
        // setParent hides the widget, so it has to be shown again explicitly.
        m_floating->setParent(this);
        m_floating->installEventFilter(this);
        m_floating->raise();
        m_floating->show();
    }
    TapToUnfocus::install(this);
}

void PageBaseStructure::placeFloatingButton()
{
    if (!m_floating)
        return;
    // The maximum is applied last and so wins over the hint and the minimum. A 56 by 56 button on
    // a 400 by 600 page lands at 328, 528.
    const QSize size =
        m_floating->sizeHint().expandedTo(m_floating->minimumSize()).boundedTo(m_floating->maximumSize());
    m_floating->setGeometry(width() - floatingMargin - size.width(), height() - floatingMargin - size.height(),
                            size.width(), size.height());
    m_floating->raise();
}

void PageBaseStructure::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

bool PageBaseStructure::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_floating && event->type() == QEvent::LayoutRequest)
        placeFloatingButton();
    // The request is only observed here and still goes on to the button.
    return QWidget::eventFilter(watched, event);
}

void PageBaseStructure::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), MyThemes::of().primaryBackground());
}
