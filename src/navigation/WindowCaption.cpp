#include "navigation/WindowCaption.h"

#include <QVariant>
#include <QWidget>

namespace {
const char *kCaption = "tarvoWindowCaption";
}

void WindowCaption::mark(QWidget *titleBar)
{
    titleBar->setProperty(kCaption, true);
}

bool WindowCaption::isMarked(const QWidget *widget)
{
    return widget && widget->property(kCaption).toBool();
}

int WindowCaption::bottomIn(const QWidget *host)
{
    if (!host)
        return 0;
    // Pages below the one on top are hidden; only the title bar on display counts.
    for (const QWidget *w : host->findChildren<QWidget *>()) {
        if (isMarked(w) && w->isVisibleTo(host))
            return w->mapTo(host, QPoint(0, w->height())).y();
    }
    return 0;
}
