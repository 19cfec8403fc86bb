#pragma once

#include <QWidget>

class IconLabel;
class QLabel;

// A tab label: a centred row of the icon in primaryColor, 5 px and the text in subtitle2
// coloured primaryColor.
class CustomTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 24;
    static constexpr int tabHeight = 46;

    CustomTab(const QString &text, char16_t icon, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] char16_t icon() const;

private:
    IconLabel *m_icon;
    QLabel *m_text;
};
