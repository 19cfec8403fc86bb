#pragma once

#include <QWidget>

#include <functional>

class ToggleSwitch;

// The remember switch of the login form: "Lembre-me?" with the switch at the right end of
// a row 520 wide. Moving the switch calls `onChanged` with its new position.
class KeepConnected : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowWidth = 520;

    KeepConnected(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    void setValue(bool value);
    [[nodiscard]] bool value() const;
    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }

    [[nodiscard]] QSize sizeHint() const override;

private:
    ToggleSwitch *m_switch;
    std::function<void(bool)> m_onChanged;
};
