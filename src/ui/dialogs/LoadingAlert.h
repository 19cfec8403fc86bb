#pragma once

#include "navigation/DialogOverlay.h"
#include "navigation/Navigator.h"

#include <QPointer>
#include <QString>

// A waiting dialog held by the flow that opened it. The flow closes it when its work is
// done (by going back once, or with close()); if the flow ends without doing so, because
// it threw or returned early, the handle closes it on destruction. Only this dialog is
// ever closed, never another flow's.
class [[nodiscard]] LoadingDialog {
public:
    LoadingDialog() = default;
    LoadingDialog(QPointer<Navigator> navigator, QPointer<DialogOverlay> overlay);
    LoadingDialog(LoadingDialog &&other) noexcept;
    LoadingDialog &operator=(LoadingDialog &&other) noexcept;
    LoadingDialog(const LoadingDialog &) = delete;
    LoadingDialog &operator=(const LoadingDialog &) = delete;
    ~LoadingDialog();

    // Closes the dialog if it is still open; afterwards the handle holds nothing.
    void close();
    [[nodiscard]] bool isOpen() const;
    // Gives the dialog up without closing it: whoever holds the returned overlay (or goes
    // back over it) closes it.
    DialogOverlay *release();
    [[nodiscard]] DialogOverlay *overlay() const { return m_overlay; }

private:
    QPointer<Navigator> m_navigator;
    QPointer<DialogOverlay> m_overlay;
};

// The waiting dialog: the dots animation (8 % of the window's height, primary colour), a
// gap of 10 and `text`. It fades in, counts as the navigation layer's own overlay
// (Navigator::isOverlayOpen()), ignores clicks outside and Esc, and has no button: the
// code that opened it closes it by going back once, and the returned handle closes it if
// that code ends without doing so.
LoadingDialog loadingAlert(QString text);
