#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// The charge's QR code, decoded from its base64 text and drawn as large as its box allows,
// square, with corners rounded by 20. It is scaled without smoothing so that its modules
// stay sharp for the customer's camera. Until there is a picture (no text, or an empty
// one) a spinning ring stands in its place; a text that is not a picture shows
// "QR code indisponível" instead of a ring that would never end.
class QrCodeImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Waiting, Shown, Unavailable };

    static constexpr double radius = 20;
    static inline const QString unavailableText = QStringLiteral("QR code indisponível");

    explicit QrCodeImage(const std::optional<QString> &base64, QWidget *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QImage &image() const { return m_image; }
    // The text of the code in the picture (the charge's Pix copy-and-paste code), read once
    // when the picture arrives; empty when the picture holds none that can be read.
    [[nodiscard]] const QString &pixCode() const { return m_pixCode; }
    // Where the picture is drawn inside the widget.
    [[nodiscard]] QRect imageRect() const;

    // The picture in a base64 text; a null image when it is not one.
    static QImage decode(const QString &base64);

    [[nodiscard]] QSize sizeHint() const override { return {500, 300}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    State m_state;
    QImage m_image;
    QString m_pixCode;
    QVariantAnimation *m_spin = nullptr;
    double m_angle = 0;
};
