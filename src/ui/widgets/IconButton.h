#pragma once

#include <QAbstractButton>
#include <QColor>

// A tappable Material Icons glyph (back arrow, close cross, eye): the glyph in a square
// with `padding` around it, and a round highlight under the mouse, while pressed and while
// it has the keyboard focus (it takes the focus by Tab, not by a click). Return, Enter and
// Space click it. Its tooltip is also its accessible name.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(char16_t glyph, int pixelSize, const QColor &color, int padding = 8, QWidget *parent = nullptr);

    void setGlyph(char16_t glyph);
    [[nodiscard]] char16_t glyph() const { return m_glyph; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }
    // A small round mark at the glyph's upper right, in `color` (none for an invalid colour):
    // something about the button's subject wants noticing, such as a filter in force.
    void setMark(const QColor &color);
    [[nodiscard]] QColor mark() const { return m_mark; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    char16_t m_glyph;
    int m_size;
    int m_padding;
    QColor m_color;
    QColor m_mark;
    QString m_toolTipName;
    bool m_hovered = false;
    bool m_keyboardFocus = false; // the focus ring shows
};
