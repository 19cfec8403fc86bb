#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The progressive-dots waiting animation: a row of four dots that moves one place per
// 800 ms cycle, the first dot shrinking away while a new last one grows in. It fills a
// square of the given side and animates only while it is visible.
class DotsLoading : public QWidget {
    Q_OBJECT
public:
    static constexpr int cycleMs = 800;

    explicit DotsLoading(const QColor &color, int side = 40, QWidget *parent = nullptr);

    // The side of the square the dots are drawn in; the widget is fixed to it.
    void setSide(int side);
    [[nodiscard]] int side() const { return m_side; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }

    // Position within the current cycle, 0 to 1.
    [[nodiscard]] double phase() const { return m_phase; }
    // Draws a chosen frame; the running animation overwrites it on its next step.
    void setPhase(double phase);
    [[nodiscard]] bool isAnimating() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_side;
    double m_phase = 0.0;
    QVariantAnimation *m_animation;
};
