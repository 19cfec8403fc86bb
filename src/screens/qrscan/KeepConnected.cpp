/*
 * Puts a label and a switch in a row over a translucent box that it paints itself. The switch
 * holds the only copy of the value: value() reads it there and setValue() writes it there. Only
 * changes that arrive through the switch's toggled signal reach the callback.
 */
#include "screens/qrscan/KeepConnected.h"

#include "screens/login/ToggleSwitch.h"
#include "ui/theme/MyThemes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qrscan {

KeepConnected::KeepConnected(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_switch(new ToggleSwitch)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("qrKeepConnected"));
    const auto &theme = MyThemes::of();
    const TextStyle style = theme.subtitle1().withColor(theme.primaryBackground());
    auto *title = new QLabel(QStringLiteral("Lembre-me?"));
    title->setObjectName(QStringLiteral("keepConnectedTitle"));
    title->setFont(style.font());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, style.color);
    title->setPalette(pal);

    m_switch->setObjectName(QStringLiteral("keepConnectedSwitch"));
    m_switch->setOnColor(theme.primaryBackground());
    // Set before the signal is connected, so the starting value is not reported as a change.
    m_switch->setChecked(value);
    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) {
        if (m_onChanged)
            m_onChanged(on);
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    row->addWidget(title, 1);
    row->addWidget(m_switch, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void KeepConnected::setValue(bool value)
{
    // Silences the switch for this call, so a value set from code does not come back through
    // m_onChanged as if the user had moved it.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(value);
}

bool KeepConnected::value() const
{
    return m_switch->isChecked();
}

void KeepConnected::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 0x80));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace qrscan
