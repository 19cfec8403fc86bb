#pragma once

#include "platform/CameraView.h"
#include "screens/qrscan/CircleIconButton.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

// The camera-switch button of the QR scan screen: a round button that shows the switch
// icon (34 px) once the camera in use is known and none before; pressing it runs
// `onPressed` in either case. refresh() asks again which camera is in use.
class FlipCamera : public CircleIconButton {
    Q_OBJECT
public:
    static constexpr int iconPixels = 34;

    FlipCamera(CameraViewController *controller, std::function<void()> onPressed, QWidget *parent = nullptr);

    void setController(CameraViewController *controller);
    void refresh();

    // The camera in use as last answered; none before the first answer.
    [[nodiscard]] std::optional<CameraPosition> cameraInUse() const { return m_inUse; }

private:
    // The controller's answer; none when it could not give one.
    static QCoro::Task<std::optional<CameraPosition>> ask(QPointer<CameraViewController> controller);

    QPointer<CameraViewController> m_controller;
    std::function<void()> m_onPressed;
    quint64 m_question = 0;
    std::optional<CameraPosition> m_inUse;
};
