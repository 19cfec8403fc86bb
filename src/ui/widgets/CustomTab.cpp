/*
 * Builds a display-only label for a tab: the constructor colours icon and text once from the
 * current theme and centres them between two equal stretches, and the getters read back from the
 * child widgets.
 */
#include "ui/widgets/CustomTab.h"

#include "ui/theme/MyThemes.h"
#include "ui/widgets/IconLabel.h"

#include <QHBoxLayout>
#include <QLabel>

CustomTab::CustomTab(const QString &text, char16_t icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(new IconLabel(icon, iconSize, MyThemes::of().primaryColor()))
    , m_text(new QLabel(text))
{
    const TextStyle style = MyThemes::of().subtitle2().withColor(MyThemes::of().primaryColor());
    m_text->setFont(style.font());
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, style.color);
    m_text->setPalette(pal);
    m_text->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch(1);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Mouse events go to the parent instead, so CustomTabBar can follow the pointer over its tabs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString CustomTab::text() const
{
    return m_text->text();
}

char16_t CustomTab::icon() const
{
    return m_icon->glyph();
}
