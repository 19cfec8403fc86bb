/*
 * Puts the shared text on the clipboard, then hands a fixed notice to the callback; the coroutine
 * never suspends, so both are done when shareText returns.
 */
#include "platform/ClipboardShareService.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardShareService::ClipboardShareService(std::function<void(const QString &)> notify)
    : m_notify(std::move(notify))
{
}

void ClipboardShareService::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text, QClipboard::Clipboard);
        if (clipboard->supportsSelection())
            clipboard->setText(text, QClipboard::Selection);
    }
}

QCoro::Task<> ClipboardShareService::shareText(QString text)
{
    copyToClipboard(text);
    // Calling an empty std::function throws, and the constructor's default is empty.
    if (m_notify)
        m_notify(copiedNotice);
    co_return;
}
