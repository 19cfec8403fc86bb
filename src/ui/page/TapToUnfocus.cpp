#include "ui/page/TapToUnfocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void TapToUnfocus::install(QWidget *page)
{
    page->installEventFilter(new TapToUnfocus(page));
}

bool TapToUnfocus::eventFilter(QObject *watched, QEvent *event)
{
    // Presses that a control accepted never reach the page; these are the rest.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *page = static_cast<QWidget *>(watched);
        QWidget *focused = QApplication::focusWidget();
        if (focused && (focused == page || page->isAncestorOf(focused)))
            focused->clearFocus();
    }
    return QObject::eventFilter(watched, event);
}
