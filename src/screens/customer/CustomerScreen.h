#pragma once

#include "screens/customer/CustomerLayout.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class CustomerFeed;
class DotsLoading;

// The customer display: a window of its own that draws what the feed says the operator's
// window shows. It has no controls and never takes the keyboard focus; clicks on it do
// nothing, and closing it (by the window manager) only hides it.
//
// The QR code is drawn from the modules of the code's text, a whole number of pixels per
// module, with its quiet zone; without a text that could be read, the server's picture is
// drawn as large as a whole scale allows. The time left is redrawn when its second changes.
class CustomerScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString windowTitleText = QStringLiteral("Tarvo · Tela do cliente");

    explicit CustomerScreen(CustomerFeed &feed, QWidget *parent = nullptr);

    [[nodiscard]] const CustomerLayout &currentLayout() const { return m_layout; }
    // The QR code's modules (one pixel each, no quiet zone) and how large each is drawn.
    [[nodiscard]] const QImage &qrModules() const { return m_modules; }
    [[nodiscard]] int pixelsPerModule() const;
    // Where the code's modules (without the quiet zone) are drawn.
    [[nodiscard]] QRect qrSymbolRect() const;
    // What the status line reads now: the time left, or "Aguardando pagamento".
    [[nodiscard]] QString statusText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sceneChanged();
    void relayout();
    void scheduleTick();
    void paintQr(QPainter &p);
    [[nodiscard]] QImage logoPicture() const;

    CustomerFeed &m_feed;
    CustomerLayout m_layout;
    QImage m_modules;
    QImage m_tarvoLogo;
    DotsLoading *m_loading;
    QTimer m_tick;
    QString m_shownStatus;
};
