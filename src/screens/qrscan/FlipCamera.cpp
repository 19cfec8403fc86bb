#include "screens/qrscan/FlipCamera.h"

#include "ui/theme/AppFonts.h"

FlipCamera::FlipCamera(CameraViewController *controller, std::function<void()> onPressed, QWidget *parent)
    : CircleIconButton(iconPixels, parent)
    , m_controller(controller)
    , m_onPressed(std::move(onPressed))
{
    setObjectName(QStringLiteral("flipCamera"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    refresh();
}

void FlipCamera::setController(CameraViewController *controller)
{
    m_controller = controller;
}

void FlipCamera::refresh()
{
    const quint64 question = ++m_question;
    if (m_controller)
        ask(this, m_controller, question);
}

QCoro::Task<> FlipCamera::ask(QPointer<FlipCamera> self, QPointer<CameraViewController> controller, quint64 question)
{
    std::optional<CameraPosition> answer;
    try {
        answer = co_await controller->getCameraInfo();
    } catch (...) {
        // Not known: the icon stays as it was.
    }
    if (!self || self->m_question != question || !answer)
        co_return;
    self->m_inUse = answer;
    self->setGlyph(MaterialIcons::cameraSwitch);
}
