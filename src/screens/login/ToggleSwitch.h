#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QVariantAnimation;

// An on/off switch: a rounded track with a round thumb that slides to the right when on,
// in the theme's primary colour (or the colour given); grey when off.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {52, 32}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    void setOnColor(const QColor &color);
    [[nodiscard]] QColor onColor() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation *m_slide;
    double m_position; // 0 off, 1 on
    bool m_hovered = false;
    bool m_keyboardFocus = false; // the focus ring shows
    std::optional<QColor> m_onColor;
};
