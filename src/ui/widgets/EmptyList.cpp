/*
 * Puts an icon and a message in a column centred by equal stretches, and ties the icon's size to
 * the window: the callback given to WindowResizeWatcher sets it from ScreenSize, replacing the 48
 * used at construction.
 */
#include "ui/widgets/EmptyList.h"

#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QVBoxLayout>

#include <cmath>

EmptyList::EmptyList(const QString &message, char16_t icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(new IconLabel(icon, 48, MyThemes::of().primaryColor()))
    , m_message(new ShrinkLabel(message, MyThemes::of().title1().withWeight(400)))
{
    setObjectName(QStringLiteral("emptyList"));
    m_icon->setObjectName(QStringLiteral("emptyListIcon"));
    m_message->setObjectName(QStringLiteral("emptyListMessage"));
    m_message->setMaxLines(0);
    m_message->setMinimumFontSize(24);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(m_message);
    column->addStretch(1);

    // A height of 800 gives 800 * 0.13 = 104 px; the lower bound of 1 keeps a height near zero
    // from giving size 0.
    new WindowResizeWatcher(this, [this] {
        m_icon->setPixelSize(std::max(1, int(std::lround(ScreenSize::getDeviceHeight(this) * iconFraction))));
    });
}
