#pragma once

#include <QPixmap>
#include <QWidget>

// A picture scaled to fit inside the widget's box, keeping its proportions, centred.
// An optional cap limits the drawn height.
class FittedImage : public QWidget {
    Q_OBJECT
public:
    explicit FittedImage(const QString &resource, QWidget *parent = nullptr);

    void setMaximumImageHeight(int px);
    [[nodiscard]] const QPixmap &pixmap() const { return m_pixmap; }
    // The rectangle the picture occupies inside the widget.
    [[nodiscard]] QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    int m_maxHeight = -1;
};
