#include "ui/paint/ElevationShadow.h"

#include "base/AppContext.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {
// Widths of three box blurs whose succession comes within a few percent of a Gaussian of
// `sigma` (each box is odd, so it stays centred).
std::array<int, 3> boxesForGaussian(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double lowerCount =
        std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4));
    return {0 < lowerCount ? lower : upper, 1 < lowerCount ? lower : upper, 2 < lowerCount ? lower : upper};
}

// The rounded averages of a box `width` values wide, looked up by their sum: a division per
// pixel was most of the blur's time.
std::vector<uchar> averagesFor(int width)
{
    std::vector<uchar> averages(static_cast<size_t>(255 * width + 1));
    for (size_t sum = 0; sum < averages.size(); ++sum)
        averages[sum] = uchar((int(sum) + width / 2) / width);
    return averages;
}

// One box blur of `radius` over `count` values read from `in` (contiguous) and written to
// `out` (contiguous), edges clamped.
void boxLine(const uchar *in, uchar *out, int count, int radius, const uchar *average)
{
    int sum = (radius + 1) * in[0];
    for (int i = 1; i <= radius; ++i)
        sum += in[std::min(i, count - 1)];
    for (int x = 0; x < count; ++x) {
        out[x] = average[sum];
        sum += in[std::min(x + radius + 1, count - 1)] - in[std::max(x - radius, 0)];
    }
}

// Gaussian blur of an 8-bit alpha image in place, as three box blurs in each direction: a
// running sum costs the same for any radius, where a direct Gaussian of a large elevation
// took tens of milliseconds per shadow at start-up.
void blurAlpha(QImage &image, double sigma)
{
    if (sigma < 0.3)
        return;
    const int w = image.width(), h = image.height();
    if (w == 0 || h == 0)
        return;
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();
    std::vector<uchar> line(static_cast<size_t>(w));
    std::vector<uchar> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::vector<int> sums(static_cast<size_t>(w));
    for (const int box : boxesForGaussian(sigma)) {
        const int radius = box / 2;
        if (radius < 1)
            continue;
        const std::vector<uchar> averages = averagesFor(2 * radius + 1);
        const uchar *average = averages.data();
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + qsizetype(y) * stride;
            std::copy(row, row + w, line.begin());
            boxLine(line.data(), row, w, radius, average);
        }
        // Down the columns, a row at a time: a running sum per column, so memory is read in
        // order (a column at a time strides through the whole picture for every pixel).
        for (int y = 0; y < h; ++y)
            std::copy_n(bits + qsizetype(y) * stride, w, rows.begin() + qsizetype(y) * w);
        const auto rowAt = [&](int y) { return rows.data() + qsizetype(std::clamp(y, 0, h - 1)) * w; };
        for (int x = 0; x < w; ++x)
            sums[size_t(x)] = (radius + 1) * rows[size_t(x)];
        for (int i = 1; i <= radius; ++i) {
            const uchar *row = rowAt(i);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += row[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar *out = bits + qsizetype(y) * stride;
            const uchar *entering = rowAt(y + radius + 1);
            const uchar *leaving = rowAt(y - radius);
            for (int x = 0; x < w; ++x) {
                out[x] = average[sums[size_t(x)]];
                sums[size_t(x)] += entering[x] - leaving[x];
            }
        }
    }
}

// Shadow pictures already made, shared by every shadow of the application context: a screen made again
// (a charge after another, a page of the menu) finds its cards' shadows ready. The least
// recently used go first once the pictures pass the budget.
class ShadowCache {
public:
    struct Key {
        QSizeF size;
        ShadowLayer layer;
        qreal dpr;
        BorderRadius shape;
        bool operator==(const Key &) const = default;
    };

    std::optional<QImage> find(const Key &key)
    {
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            if (m_entries.at(i).key == key) {
                m_entries.move(i, m_entries.size() - 1);
                return m_entries.constLast().image;
            }
        }
        return std::nullopt;
    }

    void insert(const Key &key, const QImage &image)
    {
        m_entries.append({key, image});
        m_bytes += image.sizeInBytes();
        while (m_bytes > budgetBytes && m_entries.size() > 1) {
            m_bytes -= m_entries.constFirst().image.sizeInBytes();
            m_entries.removeFirst();
        }
    }

private:
    static constexpr qsizetype budgetBytes = 12 * 1024 * 1024;
    struct Entry {
        Key key;
        QImage image;
    };
    QList<Entry> m_entries;
    qsizetype m_bytes = 0;
};

ShadowCache &shadowCache()
{
    return AppContext::current().part<ShadowCache>(); // used by widgets, so on the GUI thread only
}

// Draws `image` over `target` in nine parts: the corners (`marginX` by `marginY` logical
// pixels) as they are, the edges and the middle stretched. A margin of half the picture or more
// leaves that direction unstretched.
void drawNineSlice(QPainter *painter, const QRectF &target, const QImage &image, double marginX, double marginY)
{
    const qreal dpr = image.devicePixelRatio();
    const int w = image.width(), h = image.height();
    const auto pixels = [dpr](double margin, int size) {
        return std::min(int(std::floor(std::min(margin * dpr, double(size)))), (size - 1) / 2);
    };
    const int mx = pixels(marginX, w);
    const int my = pixels(marginY, h);
    const std::array<double, 4> sx{0.0, double(mx), double(w - mx), double(w)};
    const std::array<double, 4> sy{0.0, double(my), double(h - my), double(h)};
    // The parts meet on device pixels: at a fractional scale, parts ending and starting inside
    // one pixel left it to neither, a faint line across the shadow.
    const QTransform device = painter->deviceTransform();
    const bool aligned = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    const auto snapX = [&](double x) {
        return aligned ? (std::round(x * device.m11() + device.dx()) - device.dx()) / device.m11() : x;
    };
    const auto snapY = [&](double y) {
        return aligned ? (std::round(y * device.m22() + device.dy()) - device.dy()) / device.m22() : y;
    };
    const std::array<double, 4> tx{snapX(target.left()), snapX(target.left() + mx / dpr),
                                   snapX(target.right() - mx / dpr), snapX(target.right())};
    const std::array<double, 4> ty{snapY(target.top()), snapY(target.top() + my / dpr),
                                   snapY(target.bottom() - my / dpr), snapY(target.bottom())};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            const QRectF to(tx[i], ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
            if (to.width() > 0 && to.height() > 0)
                painter->drawImage(to, image, QRectF(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]));
        }
    }
}

double padFor(const ShadowLayer &layer)
{
    return std::ceil(layer.blur * 1.5) + 1;
}

// Paints, on one parent, the shadows of its raised children. It is a see-through child
// kept below its siblings and as large as the parent, so it paints after the parent's own
// content and before every other child, without taking over the parent's paint events
// (an item view's viewport, for one, paints through its view).
class ShadowHost : public QWidget {
public:
    static ShadowHost *of(QWidget *parent)
    {
        for (QObject *child : parent->children())
            if (auto *host = dynamic_cast<ShadowHost *>(child))
                return host;
        return new ShadowHost(parent);
    }

    void add(ElevationShadow *shadow)
    {
        if (!m_shadows.contains(shadow))
            m_shadows.append(shadow);
        show();
        lower();
    }
    void remove(ElevationShadow *shadow) { m_shadows.removeAll(shadow); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setClipRegion(event->region());
        // Children later in the stacking order cast their shadow over earlier ones.
        for (QObject *child : parentWidget()->children())
            for (ElevationShadow *s : std::as_const(m_shadows))
                if (s->widget() == child && s->widget()->isVisibleTo(parentWidget()))
                    s->paint(&p);
    }

private:
    explicit ShadowHost(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("shadowCanvas"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }

    QList<ElevationShadow *> m_shadows;
};
} // namespace

ElevationShadow::ElevationShadow(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    attachToParent();
}

ElevationShadow::~ElevationShadow()
{
    if (auto *host = static_cast<ShadowHost *>(m_host.data()))
        host->remove(this);
    if (m_parent)
        m_parent->update(m_lastBounds.toAlignedRect());
}

void ElevationShadow::attachToParent()
{
    QWidget *parent = m_widget->isWindow() ? nullptr : m_widget->parentWidget();
    // A splitter would take the shadow canvas for one of its panes.
    if (qobject_cast<QSplitter *>(parent))
        parent = nullptr;
    if (parent == m_parent)
        return;
    if (auto *host = static_cast<ShadowHost *>(m_host.data()))
        host->remove(this);
    if (m_parent)
        m_parent->update(m_lastBounds.toAlignedRect());
    m_parent = parent;
    m_host = nullptr;
    if (m_parent) {
        ShadowHost *host = ShadowHost::of(m_parent);
        host->add(this);
        m_host = host;
    }
    refresh();
}

void ElevationShadow::refresh()
{
    if (!m_parent)
        return;
    const QRectF bounds = m_widget->isVisible() ? shadowBounds() : QRectF();
    m_parent->update(m_lastBounds.united(bounds).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_lastBounds = bounds;
}

void ElevationShadow::setShape(const BorderRadius &radius)
{
    if (radius == m_shape)
        return;
    m_shape = radius;
    refresh();
}

void ElevationShadow::setShapeMargins(const QMarginsF &margins)
{
    m_margins = margins;
    refresh();
}

void ElevationShadow::setElevation(double elevation, bool animate)
{
    elevation = std::max(0.0, elevation);
    const bool running = m_animation && m_animation->state() == QAbstractAnimation::Running;
    if (elevation == m_target && !running && m_current == elevation)
        return;
    m_target = elevation;
    if (!animate || !m_widget->isVisible()) {
        if (m_animation)
            m_animation->stop();
        m_current = elevation;
        refresh();
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(animationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_current = v.toDouble();
            refresh();
        });
    }
    m_animation->stop();
    m_animation->setStartValue(m_current);
    m_animation->setEndValue(elevation);
    m_animation->start();
}

void ElevationShadow::setBaseElevation(double elevation)
{
    m_base = std::max(0.0, elevation);
    refresh();
}

void ElevationShadow::setCustomLayers(const QList<ShadowLayer> &layers)
{
    m_custom = layers;
    refresh();
}

QList<ShadowLayer> ElevationShadow::layersFor(double elevation)
{
    if (elevation <= 0.01)
        return {};
    // A sharper key light below the surface and a wider, fainter ambient shadow around it;
    // both grow with the elevation, the way raised surfaces of Material look.
    const double e = elevation;
    return {
        ShadowLayer{QColor(0, 0, 0, int(std::min(70.0, 40 + e * 2))), QPointF(0, 0.5 * e), 0.9 * e + 1},
        ShadowLayer{QColor(0, 0, 0, 28), QPointF(0, 0.25 * e), 2.0 * e + 1},
    };
}

QList<ShadowLayer> ElevationShadow::layers() const
{
    if (!m_custom.isEmpty())
        return m_custom;
    QList<ShadowLayer> all = layersFor(m_base);
    all += layersFor(m_current);
    return all;
}

QRectF ElevationShadow::surfaceRect() const
{
    return QRectF(m_widget->geometry()).marginsRemoved(m_margins);
}

QRectF ElevationShadow::shadowBounds() const
{
    const QRectF surface = surfaceRect();
    QRectF bounds;
    for (const ShadowLayer &layer : layers()) {
        const double pad = padFor(layer);
        bounds |= surface.translated(layer.offset).adjusted(-pad, -pad, pad, pad);
    }
    return bounds;
}

bool ElevationShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ParentChange:
            attachToParent();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            refresh();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QImage ElevationShadow::shadowImage(const QSizeF &size, const ShadowLayer &layer, qreal dpr) const
{
    const ShadowCache::Key key{size, layer, dpr, m_shape};
    if (std::optional<QImage> made = shadowCache().find(key))
        return *made;

    const double pad = padFor(layer);
    const QSize px = (QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * dpr).toSize();
    QImage alpha(px, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(m_shape.path(QRectF(QPointF(pad, pad), size)), QColor(0, 0, 0, 255));
    }
    // A blur radius r corresponds to a Gaussian of sigma about r / 2.
    blurAlpha(alpha, layer.blur * 0.5 * dpr);

    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.drawImage(0, 0, alpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), layer.color);
    }
    image.setDevicePixelRatio(dpr);

    shadowCache().insert(key, image);
    return image;
}

void ElevationShadow::paint(QPainter *painter) const
{
    const QRectF surface = surfaceRect();
    if (surface.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const double corner = std::max({m_shape.topLeft, m_shape.topRight, m_shape.bottomLeft, m_shape.bottomRight, 0.0});
    for (const ShadowLayer &layer : layers()) {
        if (layer.color.alpha() == 0)
            continue;
        const double pad = padFor(layer);
        const QPointF origin = surface.topLeft() + layer.offset - QPointF(pad, pad);
        // Along a straight edge a rounded rectangle's shadow does not change: the shadow of
        // a small one, cut in nine with its middle stretched, is the shadow of any larger
        // one. A card that grows or a new screen then costs no new blur. A long, narrow shape
        // (a field, a button) is cut the same way along its length only.
        const double side = 2 * (corner + pad) + 1;
        const bool acrossX = surface.width() >= side;
        const bool acrossY = surface.height() >= side;
        if (acrossX || acrossY) {
            const QSizeF small(acrossX ? side : surface.width(), acrossY ? side : surface.height());
            const QRectF target(origin, surface.size() + QSizeF(2 * pad, 2 * pad));
            const double unstretched = std::numeric_limits<double>::infinity();
            drawNineSlice(painter, target, shadowImage(small, layer, dpr), acrossX ? corner + 2 * pad : unstretched,
                          acrossY ? corner + 2 * pad : unstretched);
        } else {
            painter->drawImage(origin, shadowImage(surface.size(), layer, dpr));
        }
    }
}
