#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// A round button filled with black at 50 % opacity, with a 5 px margin around a white
// Material Icons glyph; without a glyph it is the bare circle.
class CircleIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int margin = 5;

    explicit CircleIconButton(int iconSize, QWidget *parent = nullptr);

    void setGlyph(std::optional<char16_t> glyph);
    [[nodiscard]] std::optional<char16_t> glyph() const { return m_glyph; }
    [[nodiscard]] int iconSize() const { return m_iconSize; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iconSize;
    std::optional<char16_t> m_glyph;
};
