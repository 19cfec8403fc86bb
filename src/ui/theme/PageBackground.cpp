/*
 * Colours a page through its palette; auto-fill makes Qt paint that colour before the page's own
 * content.
 */
#include "ui/theme/PageBackground.h"

#include "ui/theme/MyThemes.h"

#include <QWidget>

void fillWithPageBackground(QWidget *page)
{
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyThemes::of().primaryBackground());
    page->setPalette(pal);
    page->setAutoFillBackground(true);
}
