/*
 * Builds the side menu and keeps it in step with its controller. A click goes through choose or
 * onToggle to the controller, whose signals come back to move the highlight or start the width
 * animation; the widget never changes those two states itself. Each width, animated or immediate,
 * passes through applyWidth, which also derives the label fade and the toggle's glyph. Entry
 * positions count through the items and then the footer entries, and the same number indexes
 * m_items, m_entries and the controller's selection.
 */
#include "screens/home/SidebarX.h"

#include "screens/home/SidebarXController.h"
#include "screens/home/SidebarXItemButton.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/IconButton.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QKeyEvent>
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
    // The stretch goes in just before the first footer entry and pushes the footer down: with 3
    // items and 2 footer entries, before i = 3. Without a footer the loop never reaches that
    // position, so the stretch is added after it.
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
    connect(m_toggle, &IconButton::clicked, this, &SidebarX::onToggle);
    // The toggle's glyph sits in the entries' icon column.
    const int toggleLeft = SidebarXItemButton::iconCentre - m_toggle->sizeHint().width() / 2;
    auto *toggleRow = new QHBoxLayout;
    // A toggle 36 wide gets a left margin of 25 - 18 = 7; one wider than 50 would give a negative
    // margin, so it stops at 0.
    toggleRow->setContentsMargins(std::max(0, toggleLeft), 4, 0, 0);
    toggleRow->addWidget(m_toggle);
    toggleRow->addStretch(1);
    column->addLayout(toggleRow);

    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyWidth(value.toInt()); });
    // The target is worked out again at the end, because the window may have changed size while
    // the animation ran and followWindow skips those changes.
    connect(m_animation, &QVariantAnimation::finished, this,
            [this] { applyWidth(m_controller->extended() ? extendedWidth() : collapsedWidth); });

    connect(m_controller, &SidebarXController::selectedIndexChanged, this, &SidebarX::syncSelection);
    connect(m_controller, &SidebarXController::extendedChanged, this,
            [this](bool extended) { animateTo(extended ? extendedWidth() : collapsedWidth); });
    new WindowResizeWatcher(this, [this] { followWindow(); });

    // Keys go to the focused child, not to the menu, so the menu filters each stop. The entries
    // and the toggle must exist by now.
    for (QWidget *stop : keyboardStops())
        stop->installEventFilter(this);

    // The controller signals only changes, so its starting state is applied here by hand.
    syncSelection();
    applyWidth(m_controller->extended() ? extendedWidth() : collapsedWidth);
}

QList<QWidget *> SidebarX::keyboardStops() const
{
    QList<QWidget *> stops(m_entries.begin(), m_entries.end());
    stops << m_toggle;
    return stops;
}

bool SidebarX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The arrows move the keyboard cursor through the menu, top to bottom, round at the ends.
    const QList<QWidget *> stops = keyboardStops();
    const int at = int(stops.indexOf(static_cast<QWidget *>(watched)));
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    int to = -1;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // Adding the size before taking the remainder keeps the result from going negative: with 6
        // stops, Up from 0 gives (0 + 5) % 6 = 5, the toggle.
        to = (at + int(stops.size()) - 1) % int(stops.size());
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        to = (at + 1) % int(stops.size());
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = int(stops.size()) - 1;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    stops.at(to)->setFocus(Qt::TabFocusReason);
    // Consumes the key, so the button's own arrow handling does not move the focus a second time.
    return true;
}

int SidebarX::extendedWidth() const
{
    // A window 1280 wide gives 256; one 300 wide gives 60, raised to the collapsed 70.
    return std::max(collapsedWidth, int(ScreenSize::getDeviceWidth(this) * extendedFraction));
}

bool SidebarX::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void SidebarX::choose(int index)
{
    // The selection comes before the action, since the menu may be gone once the action has run.
    // For the same reason nothing here may use the menu after the action.
    if (m_items.at(index).selectable)
        m_controller->selectIndex(index);
    // A copy: the action may replace the screen that holds this menu.
    if (const auto action = m_items.at(index).onTap)
        guardedCall(action);
}

void SidebarX::onToggle()
{
    if (isAnimating())
        return;
    m_controller->toggleExtended();
}

void SidebarX::animateTo(int target)
{
    // Starts from the present width, so a change of direction midway continues from there without
    // a jump. A stop before the end does not emit finished.
    m_animation->stop();
    m_animation->setStartValue(width());
    m_animation->setEndValue(target);
    m_animation->start();
}

void SidebarX::applyWidth(int w)
{
    setFixedWidth(w);
    const int extended = extendedWidth();
    // With 256 as the extended width, w = 163 gives 93 / 186 = 0.5. In a narrow window both widths
    // are 70, and the test avoids dividing by zero.
    const double opacity = extended > collapsedWidth ? double(w - collapsedWidth) / (extended - collapsedWidth) : 0.0;
    for (SidebarXItemButton *entry : std::as_const(m_entries))
        entry->setLabelOpacity(opacity);
    // While the width is moving, the glyph follows the controller and so shows the state being
    // moved to; at rest it follows the actual width.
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
    // Setting the width during an animation would be overwritten by its next step, so the finished
    // handler catches up instead.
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
