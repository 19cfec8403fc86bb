#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// One caption button of the title bar; paints its own glyph and hover/pressed highlight.
class CaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { Minimize, Maximize, Restore, Close };
    CaptionButton(Glyph glyph, QWidget *parent = nullptr);

    void setGlyph(Glyph glyph);
    [[nodiscard]] Glyph glyph() const { return m_glyph; }
    [[nodiscard]] QSize sizeHint() const override { return {46, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Glyph m_glyph;
    bool m_hovered = false;
};

// The window's own title bar, drawn in place of the system one: icon and name (the move
// handle; a double click maximises or restores), then minimise, maximise/restore and close.
class WindowsBar : public QWidget {
    Q_OBJECT
public:
    explicit WindowsBar(QWidget *parent = nullptr);

    static constexpr int barHeight = 40;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void toggleMaximized();
    void syncWithWindowState();

    CaptionButton *m_minimize;
    CaptionButton *m_maximize;
    CaptionButton *m_close;
    QPointer<QWidget> m_watchedWindow;
    bool m_dragArmed = false;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
};
