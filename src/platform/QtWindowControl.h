#pragma once

#include "platform/WindowControl.h"

#include <QPointer>
#include <QWidget>

// WindowControl over a top-level QWidget.
class QtWindowControl final : public WindowControl {
public:
    explicit QtWindowControl(QWidget *window)
        : m_window(window)
    {
    }

    void ensureInitialized() override;
    void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> completion) override;
    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void show() override;
    void focus() override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    void unminimize() override;
    void close() override;

    // The window states to undo before first showing it, applied in this order.
    static void applyOptions(QWidget *window, const WindowOptions &options);

private:
    QPointer<QWidget> m_window;
};
