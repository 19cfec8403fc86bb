#pragma once

#include <QWidget>

class QTimer;

// A short message at the bottom of the window that goes away by itself after a few
// seconds. It is not a dialog: it takes no input and does not count in the navigation.
// A new message replaces the one on display.
class NoticeBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 2500;

    // Shows `text` over `host` (the window's page area).
    static NoticeBanner *show(QWidget *host, const QString &text);

    [[nodiscard]] QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NoticeBanner(QWidget *host, const QString &text);
    void place();

    QString m_text;
    QTimer *m_timer;
};
