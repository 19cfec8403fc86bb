#pragma once

#include "screens/qrscan/CircleIconButton.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class CameraViewController;

// The flash button of the QR scan screen. It shows nothing until the camera has answered
// whether the flash is on; then a round button with the flash-on or flash-off icon (35 px)
// that runs `onPressed`. A question that ends without an answer, or fails, shows the
// flash-off icon: the operator can still press it and learn what the camera can do.
// refresh() asks again; the shown icon stays until the new answer arrives.
class FlashButton : public CircleIconButton {
    Q_OBJECT
public:
    static constexpr int iconPixels = 35;

    FlashButton(CameraViewController *controller, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setController(CameraViewController *controller);
    void refresh();

    // Whether the flash is shown on; none while nothing is shown.
    [[nodiscard]] std::optional<bool> shownFlashOn() const;

private:
    // The controller's answer; none when it could not give one.
    static QCoro::Task<std::optional<bool>> ask(QPointer<CameraViewController> controller);
    void showAnswer(std::optional<bool> flashOn);

    QPointer<CameraViewController> m_controller;
    std::function<void()> m_onPressed;
    quint64 m_question = 0;
    std::optional<bool> m_shown;
};
