#include "navigation/SettleFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
// Counts the layout requests delivered while it is installed.
class LayoutRequestCounter : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++delivered;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void settleFrame()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Each round lays out one more level of parents; a window is far less deep than this.
    LayoutRequestCounter counter;
    app->installEventFilter(&counter);
    for (int level = 0; level < 64; ++level) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (counter.delivered == 0)
            break;
    }
    app->removeEventFilter(&counter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
