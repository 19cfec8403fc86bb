#pragma once

#include <QPixmap>
#include <QWidget>

// A picture scaled to fit inside the widget's box, keeping its proportions, centred, drawn
// at the screen's own resolution. An optional cap limits the drawn height.
class FittedImage : public QWidget {
    Q_OBJECT
public:
    explicit FittedImage(const QString &resource, QWidget *parent = nullptr);

    void setMaximumImageHeight(int px);
    [[nodiscard]] const QPixmap &pixmap() const { return m_pixmap; }
    // What the last paint drew: the picture scaled to the device pixels it covered.
    [[nodiscard]] const QPixmap &drawnPixmap() const { return m_scaled; }
    // The rectangle the picture occupies inside the widget.
    [[nodiscard]] QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    QPixmap m_scaled;
    QSize m_scaledFor;
    int m_maxHeight = -1;
};
