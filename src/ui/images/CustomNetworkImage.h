#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSslCertificate>
#include <QWidget>

#include <optional>

class NetworkImageFetch;
class QVariantAnimation;

// A picture loaded from an address (through the process-wide NetworkImageCache) in a box
// width x height. While it loads, a ring of stroke 2 in progressColor shows the fraction
// received when the total is known (and not exceeded) and spins otherwise; once loaded the
// picture covers the box, clipped to the four corner radii. An empty address, one without
// "http", or a failed fetch shows the fallback icon at half the height in iconColor.
class CustomNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Fallback, Loading, Loaded };

    struct Params {
        QString imageUrl;
        double height = 100;
        double width = 100;
        char16_t fallbackIcon = 0;
        double topLeftRadius = 0;
        double topRightRadius = 0;
        double bottomLeftRadius = 0;
        double bottomRightRadius = 0;
        QColor iconColor;
        QColor progressColor;
    };

    explicit CustomNetworkImage(Params params, QWidget *parent = nullptr);

    // Extra certificate authorities the pictures' servers may use (the app's server
    // settings); the system's own are always trusted.
    static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);

    [[nodiscard]] State state() const { return m_state; }
    // The fraction shown by the ring; empty while it spins.
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }
    [[nodiscard]] const Params &params() const { return m_params; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setState(State state);
    void updateSpinner();

    Params m_params;
    State m_state = State::Fallback;
    std::optional<double> m_progress;
    QImage m_image;
    QPixmap m_scaled;
    QVariantAnimation *m_spin;
    double m_angle = 0;
};
