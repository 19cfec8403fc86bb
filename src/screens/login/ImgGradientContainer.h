#pragma once

#include <QWidget>

class FittedImage;
class GradientContainer;
class QSpacerItem;
class QVBoxLayout;

// The login header: a band as wide as the window and 35 % of its height, raised
// (elevation 10), filled with the brand gradient, lower corners rounded, holding the
// white logo in a box 65 % of its width and 60 % of its height, never more than 100 high.
class ImgGradientContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double heightFraction = 0.35;
    static constexpr double radius = 10;

    explicit ImgGradientContainer(QWidget *parent = nullptr);

    [[nodiscard]] FittedImage *logo() const { return m_logo; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    GradientContainer *m_gradient;
    FittedImage *m_logo;
    QVBoxLayout *m_column;
};
