/*
 * Declares a fixed-size square widget that paints one glyph from three stored values; each setter
 * takes effect without a further call.
 */
#pragma once

#include <QColor>
#include <QWidget>

// One Material Icons glyph in a square of its pixel size, in one colour.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    IconLabel(char16_t glyph, int pixelSize, const QColor &color, QWidget *parent = nullptr);

    void setGlyph(char16_t glyph);
    [[nodiscard]] char16_t glyph() const { return m_glyph; }
    void setPixelSize(int pixelSize);
    [[nodiscard]] int pixelSize() const { return m_size; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }

    // Both hints follow m_size, which the constructor and setPixelSize keep at 1 or more.
    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t m_glyph;
    int m_size;
    QColor m_color;
};
