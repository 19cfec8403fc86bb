#pragma once

#include <QWidget>

#include <functional>

class ToggleSwitch;

namespace qrscan {

// The remember switch of the QR scan screen: "Lembre-me?" in light text and the switch at
// the right end, on a rounded box of black at 50 % opacity laid over the camera picture.
// Moving the switch calls `onChanged` with its new position. (The login form's remember
// switch is drawn differently.)
class KeepConnected : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 10;

    KeepConnected(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    void setValue(bool value);
    [[nodiscard]] bool value() const;
    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToggleSwitch *m_switch;
    std::function<void(bool)> m_onChanged;
};

} // namespace qrscan
