#pragma once

#include <QWidget>

class FittedImage;

// The profile banner: the brand gradient across the full width, as high as the top inset
// plus 180, top-left corner rounded, with the white logo a quarter of its height below a
// gap of the inset plus 35.
class HomeImgGradientContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double bandHeight = 180;

    explicit HomeImgGradientContainer(QWidget *parent = nullptr);

    [[nodiscard]] FittedImage *logo() const { return m_logo; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FittedImage *m_logo;
};
