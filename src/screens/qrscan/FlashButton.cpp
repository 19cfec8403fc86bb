/*
 * Shows the flash state that the camera reports, asked for asynchronously. Each refresh() takes a
 * new number, and only the answer carrying the latest number reaches showAnswer(). setController()
 * asks nothing by itself, so refresh() must follow it.
 */
#include "screens/qrscan/FlashButton.h"

#include "platform/CameraView.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"

FlashButton::FlashButton(CameraViewController *controller, std::function<void()> onPressed, QWidget *parent)
    : CircleIconButton(iconPixels, parent)
    , m_controller(controller)
    , m_onPressed(std::move(onPressed))
{
    setObjectName(QStringLiteral("flashButton"));
    setVisible(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    refresh();
}

void FlashButton::setController(CameraViewController *controller)
{
    m_controller = controller;
}

void FlashButton::refresh()
{
    // Counted up before the controller is checked, so that losing the controller also outdates an
    // answer still on its way, which would otherwise show the button again.
    const quint64 question = ++m_question;
    if (!m_controller) {
        m_shown.reset();
        setVisible(false);
        return;
    }
    QCoro::Task<std::optional<bool>> asking = ask(m_controller);
    runFor(this, std::move(asking), [question](FlashButton *self, std::optional<bool> answer) {
        // A later question makes this answer stale.
        if (self->m_question == question)
            self->showAnswer(answer);
    });
}

QCoro::Task<std::optional<bool>> FlashButton::ask(QPointer<CameraViewController> controller)
{
    std::optional<bool> answer;
    try {
        answer = co_await controller->getFlashStatus();
    } catch (...) {
        answer.reset();
    }
    co_return answer;
}

void FlashButton::showAnswer(std::optional<bool> flashOn)
{
    m_shown = flashOn.value_or(false);
    setGlyph(*m_shown ? MaterialIcons::flashOn : MaterialIcons::flashOff);
    setVisible(true);
}

std::optional<bool> FlashButton::shownFlashOn() const
{
    // isHidden() reflects this button's own setVisible() calls, so a hidden parent alone does not
    // turn the answer into none.
    return isHidden() ? std::nullopt : m_shown;
}
