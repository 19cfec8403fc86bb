#pragma once

#include <QWidget>

class IconLabel;
class ShrinkLabel;

// What stands in for an empty list: centred, the icon at 13 % of the window's height in
// primaryColor, 10 px, and the message (which may hold line breaks) in title1 at weight
// 400, centred.
class EmptyList : public QWidget {
    Q_OBJECT
public:
    static constexpr double iconFraction = 0.13;

    EmptyList(const QString &message, char16_t icon, QWidget *parent = nullptr);

    [[nodiscard]] IconLabel *iconLabel() const { return m_icon; }
    [[nodiscard]] ShrinkLabel *messageLabel() const { return m_message; }

private:
    IconLabel *m_icon;
    ShrinkLabel *m_message;
};
