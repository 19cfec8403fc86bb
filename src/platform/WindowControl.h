#pragma once

#include <QSize>

#include <functional>

class QWidget;

struct WindowOptions {
    QSize minimumSize{800, 600};
    bool hideTitleBar = true;      // no system title bar
    bool hideWindowButtons = true; // no system minimise/maximise/close
};

// Control of the application's desktop window.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    virtual void ensureInitialized() = 0;
    // Once the native window can be shown: applies the options (title bar style, leaves full
    // screen, un-maximises, restores, minimum size), then runs `completion`. Does not block.
    virtual void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> completion) = 0;

    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    // Leaves the minimised state for the one before it (maximised stays maximised).
    virtual void unminimize() = 0;
    virtual void close() = 0;
};
