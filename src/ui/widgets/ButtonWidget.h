#pragma once

#include "ui/widgets/ButtonOptions.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class ElevationShadow;
class ShrinkLabel;

// The raised button every screen uses (made through ButtonBase). Enabled exactly when it
// has an action; each press runs the action once, at once, and does nothing else.
//
// Layout, by the first rule that applies:
//  - label only: a box width x height (width capped at 500) on a surface of elevation 5,
//    so the button casts a second, deeper shadow;
//  - topContent: a centred column of topContent, 10 px and the label (icons not shown);
//  - otherwise a row of leadingIcon, 10 px, the label, 10 px, trailingIcon.
// In the last two the box is capped at 500 x 150 and has no outer surface. An infinite
// width means as wide as the parent allows.
class ButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double maxWidth = 500;
    static constexpr double maxHeightWithContent = 150;
    static constexpr double surfaceElevation = 5;
    static constexpr int minimumFontSize = 10;

    enum class Layout { Plain, Column, Row };

    struct Params {
        QString text;
        QWidget *leadingIcon = nullptr;
        QWidget *trailingIcon = nullptr;
        QWidget *topContent = nullptr;
        std::function<void()> onPressed;
        ButtonOptions options;
        int maxLines = 1;
    };

    explicit ButtonWidget(Params params, QWidget *parent = nullptr);

    [[nodiscard]] const ButtonOptions &options() const { return m_options; }
    [[nodiscard]] Layout layoutKind() const { return m_layout; }
    [[nodiscard]] ShrinkLabel *label() const { return m_label; }
    [[nodiscard]] double elevation() const;
    // The shadow effect (exposed so tests and screens can read the depth drawn).
    [[nodiscard]] ElevationShadow *elevationShadow() const { return m_shadow; }
    // Whether the keyboard focus is drawn now (it has the focus, not from a click).
    [[nodiscard]] bool showsFocus() const;
    [[nodiscard]] QColor currentBackground() const;
    [[nodiscard]] QColor currentForeground() const;

    // Replaces the action; without one the button is disabled.
    void setOnPressed(std::function<void()> onPressed);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyState();
    void run();

    ButtonOptions m_options;
    std::function<void()> m_onPressed;
    Layout m_layout;
    ShrinkLabel *m_label;
    ElevationShadow *m_shadow;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
