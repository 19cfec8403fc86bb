/*
 * Learns asynchronously which camera is in use and shows the switch icon once it knows. Answers
 * are matched by number, so only the latest refresh() counts. A failed question keeps the earlier
 * camera and icon, and setController() takes effect on display only after a refresh().
 */
#include "screens/qrscan/FlipCamera.h"

#include "ui/dialogs/FlowGuard.h"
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
    // Numbered even without a controller: an answer pending from the former one is then dropped,
    // while the last known camera and icon stay.
    const quint64 question = ++m_question;
    if (!m_controller)
        return;
    QCoro::Task<std::optional<CameraPosition>> asking = ask(m_controller);
    runFor(this, std::move(asking), [question](FlipCamera *self, std::optional<CameraPosition> answer) {
        // A later question makes this answer stale; none leaves the icon as it was.
        if (self->m_question != question || !answer)
            return;
        self->m_inUse = answer;
        self->setGlyph(MaterialIcons::cameraSwitch);
    });
}

QCoro::Task<std::optional<CameraPosition>> FlipCamera::ask(QPointer<CameraViewController> controller)
{
    std::optional<CameraPosition> answer;
    try {
        answer = co_await controller->getCameraInfo();
    } catch (...) {
        // Not known.
    }
    co_return answer;
}
