#pragma once

#include "ui/paint/BorderRadius.h"

#include <QWidget>

#include <limits>

// A box filled with the brand gradient, 0xFF2FBEC6 at the bottom-left corner to
// 0xFF31186C at the top-right, with rounded corners. An infinite size fills the parent.
// Children can be laid out on it like on any widget.
class GradientContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    static constexpr QRgb startColor = 0xFF2FBEC6;
    static constexpr QRgb endColor = 0xFF31186C;

    GradientContainer(double width, double height, BorderRadius borderRadius, QWidget *parent = nullptr);

    [[nodiscard]] BorderRadius borderRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BorderRadius m_radius;
};
