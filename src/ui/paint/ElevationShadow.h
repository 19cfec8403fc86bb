#pragma once

#include "ui/paint/BorderRadius.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QPointF>

class QPainter;
class QVariantAnimation;
class QWidget;

// One soft shadow: the surface's shape moved by `offset` and blurred by `blur` (a blur
// radius, as in CSS).
struct ShadowLayer {
    QColor color;
    QPointF offset;
    double blur = 0;

    friend bool operator==(const ShadowLayer &, const ShadowLayer &) = default;
};

// The soft shadow of a raised surface, cast by a widget onto its parent: a see-through
// canvas under the parent's children paints it, after the parent's own content. Graphics
// effects would do it too, but they cannot nest (a raised button in a raised card).
//
// The elevation picks the shadows (deeper surfaces cast larger, softer ones) and changes of
// elevation animate over 200 ms. `baseElevation` adds the shadow of a surface the widget
// sits on; custom layers replace the elevation model.
class ElevationShadow : public QObject {
    Q_OBJECT
public:
    static constexpr int animationMs = 200;

    // Attaches a shadow to `widget` (which owns it).
    explicit ElevationShadow(QWidget *widget);
    ~ElevationShadow() override;

    void setShape(const BorderRadius &radius);
    [[nodiscard]] BorderRadius shape() const { return m_shape; }
    // The surface lies this far inside the widget's rectangle.
    void setShapeMargins(const QMarginsF &margins);
    void setElevation(double elevation, bool animate = false);
    [[nodiscard]] double elevation() const { return m_target; }
    [[nodiscard]] double currentElevation() const { return m_current; }
    void setBaseElevation(double elevation);
    [[nodiscard]] double baseElevation() const { return m_base; }
    void setCustomLayers(const QList<ShadowLayer> &layers);

    [[nodiscard]] QList<ShadowLayer> layers() const;
    [[nodiscard]] static QList<ShadowLayer> layersFor(double elevation);

    // The surface and everything the shadow covers, in the parent's coordinates.
    [[nodiscard]] QRectF surfaceRect() const;
    [[nodiscard]] QRectF shadowBounds() const;
    [[nodiscard]] QWidget *widget() const { return m_widget; }

    // Paints the shadow with `painter` set up in the parent's coordinates.
    void paint(QPainter *painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachToParent();
    void refresh();
    [[nodiscard]] QImage shadowImage(const QSizeF &size, const ShadowLayer &layer, qreal dpr) const;

    QWidget *m_widget;
    QPointer<QWidget> m_parent;
    QPointer<QObject> m_host;
    BorderRadius m_shape;
    QMarginsF m_margins;
    double m_target = 0;
    double m_current = 0;
    double m_base = 0;
    QList<ShadowLayer> m_custom;
    QVariantAnimation *m_animation = nullptr;
    QRectF m_lastBounds;
};
