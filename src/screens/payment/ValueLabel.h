#pragma once

#include <QWidget>

class ShrinkLabel;

// "Valor:" over a rounded box tinted with the primary colour that holds the charge's value.
// Both texts are centred and shrink (down to 12 px) to fit; their sizes follow the window's
// height (4 % and 5 %).
class ValueLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr double captionFraction = 0.04;
    static constexpr double valueFraction = 0.05;

    explicit ValueLabel(const QString &value, QWidget *parent = nullptr);

    [[nodiscard]] ShrinkLabel *valueText() const { return m_value; }

private:
    void resizeTexts();

    ShrinkLabel *m_caption;
    QWidget *m_box;
    ShrinkLabel *m_value;
};
