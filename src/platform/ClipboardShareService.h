#pragma once

#include "platform/ShareService.h"

#include <functional>

// The desktop's share: the text goes on the clipboard (and the X11 selection where there is
// one) and `notify` tells the operator so, with a short message.
class ClipboardShareService final : public ShareService {
public:
    static inline const QString copiedNotice = QStringLiteral("Link de pagamento copiado");

    explicit ClipboardShareService(std::function<void(const QString &)> notify = {});

    QCoro::Task<> shareText(QString text) override;

    // `text` on the clipboard, and on the X11 selection where there is one.
    static void copyToClipboard(const QString &text);

private:
    std::function<void(const QString &)> m_notify;
};
