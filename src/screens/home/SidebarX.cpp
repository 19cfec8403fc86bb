#include "screens/home/SidebarX.h"

#include "screens/home/SidebarXController.h"
#include "screens/home/SidebarXItemButton.h"
#include "ui/components/IconButton.h"
#include "ui/components/WindowResizeWatcher.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

SidebarX::SidebarX(SidebarXController *controller, QList<SidebarXItem> items, QList<SidebarXItem> footerItems,
                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_items(items + footerItems)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebarX"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, 10, sideMargin, 10);
    column->setSpacing(4);
    for (int i = 0; i < m_items.size(); ++i) {
        if (i == items.size())
            column->addStretch(1);
        auto *entry = new SidebarXItemButton(m_items.at(i), this);
        connect(entry, &SidebarXItemButton::clicked, this, [this, i] { choose(i); });
        column->addWidget(entry);
        m_entries << entry;
    }
    if (footerItems.isEmpty())
        column->addStretch(1);

    QColor toggleColor = MyThemes::of().primaryColor();
    toggleColor.setAlphaF(0.75f);
    m_toggle = new IconButton(MaterialIcons::arrowBack, SidebarXItemButton::iconSize, toggleColor, 8, this);
    m_toggle->setObjectName(QStringLiteral("sidebarToggle"));
    m_toggle->setFocusPolicy(Qt::NoFocus);
    connect(m_toggle, &IconButton::clicked, this, &SidebarX::onToggle);
    // The toggle's glyph sits in the entries' icon column.
    const int toggleLeft = SidebarXItemButton::iconCentre - m_toggle->sizeHint().width() / 2;
    auto *toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(std::max(0, toggleLeft), 4, 0, 0);
    toggleRow->addWidget(m_toggle);
    toggleRow->addStretch(1);
    column->addLayout(toggleRow);

    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyWidth(value.toInt()); });
    connect(m_animation, &QVariantAnimation::finished, this,
            [this] { applyWidth(m_controller->extended() ? extendedWidth() : collapsedWidth); });

    connect(m_controller, &SidebarXController::selectedIndexChanged, this, &SidebarX::syncSelection);
    connect(m_controller, &SidebarXController::extendedChanged, this,
            [this](bool extended) { animateTo(extended ? extendedWidth() : collapsedWidth); });
    new WindowResizeWatcher(this, [this] { followWindow(); });

    syncSelection();
    applyWidth(m_controller->extended() ? extendedWidth() : collapsedWidth);
}

int SidebarX::extendedWidth() const
{
    return std::max(collapsedWidth, int(ScreenSize::getDeviceWidth(this) * extendedFraction));
}

bool SidebarX::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void SidebarX::choose(int index)
{
    m_controller->selectIndex(index);
    if (const auto &action = m_items.at(index).onTap)
        action();
}

void SidebarX::onToggle()
{
    if (isAnimating())
        return;
    m_controller->toggleExtended();
}

void SidebarX::animateTo(int target)
{
    m_animation->stop();
    m_animation->setStartValue(width());
    m_animation->setEndValue(target);
    m_animation->start();
}

void SidebarX::applyWidth(int w)
{
    setFixedWidth(w);
    const int extended = extendedWidth();
    const double opacity = extended > collapsedWidth ? double(w - collapsedWidth) / (extended - collapsedWidth) : 0.0;
    for (SidebarXItemButton *entry : std::as_const(m_entries))
        entry->setLabelOpacity(opacity);
    const bool showBack = isAnimating() ? m_controller->extended() : w > collapsedWidth;
    m_toggle->setGlyph(showBack ? MaterialIcons::arrowBack : MaterialIcons::menu);
    m_toggle->setToolTip(showBack ? QStringLiteral("Recolher menu") : QStringLiteral("Expandir menu"));
}

void SidebarX::syncSelection()
{
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries.at(i)->setSelected(i == m_controller->selectedIndex());
}

void SidebarX::followWindow()
{
    if (!isAnimating())
        applyWidth(m_controller->extended() ? extendedWidth() : collapsedWidth);
}

void SidebarX::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), MyThemes::of().primaryBackground());
    // A hairline between the menu and the page area.
    p.fillRect(QRect(width() - 1, 0, 1, height()), QColor(0, 0, 0, 0x14));
}
