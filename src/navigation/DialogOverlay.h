#pragma once

#include <QPointer>
#include <QWidget>

struct DialogOptions {
    // A click on the scrim, or Esc, closes the dialog (through the navigator's back()).
    bool dismissible = true;
    // Opened through the navigation layer's own dialog call: counts for isOverlayOpen().
    bool navigationOverlay = false;
    bool fadeIn = false;
    // Space kept between the card and the window's edges.
    int margin = 24;
    // The widget that has the keyboard focus when the dialog opens; without one, the first
    // of the card that takes Tab focus, else the dialog itself.
    QWidget *initialFocus = nullptr;
};

// A modal dialog inside the window: a scrim over the host widget below the window's own
// title bar, which stays usable, with a card in its middle. The scrim swallows input meant
// for the screens below. When it closes, the keyboard focus goes back to the widget that
// had it when it opened.
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    DialogOverlay(QWidget *host, QWidget *card, const DialogOptions &options);

    [[nodiscard]] const DialogOptions &options() const { return m_options; }
    [[nodiscard]] QWidget *card() const { return m_card; }

    // Lays the card out again (call after its size hint changed).
    void relayout();
    // Follows the host's size and the title bar's place, then lays the card out.
    void syncGeometry();
    // The first widget inside `root` that Tab would reach, or null.
    [[nodiscard]] static QWidget *firstTabStop(QWidget *root);
    // The widget that had the focus when the dialog opened (null when it is gone).
    [[nodiscard]] QWidget *returnFocus() const { return m_returnFocus; }

Q_SIGNALS:
    // Asked to close by a click outside the card or by Esc (only when dismissible).
    void dismissRequested();
    // Emitted once, when the navigator closes the dialog.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class Navigator;
    void finish();

    QPointer<QWidget> m_card;
    QPointer<QWidget> m_returnFocus;
    DialogOptions m_options;
    bool m_finished = false;
};
