/*
 * Paints the customer's window from the feed's current scene, which is read again whenever it is
 * needed and not copied here. A change in the feed goes through sceneChanged(), which encodes the
 * QR modules, has relayout() compute the boxes and then sets the timer; a resize or an arriving
 * logo needs relayout() alone. paintEvent() draws into the boxes of m_layout, so a new scene must
 * be laid out before it is painted. While a charge runs down, the single-shot m_tick asks for a
 * repaint of the status box and arms itself again.
 */
#include "screens/customer/CustomerScreen.h"

#include "qrcode/QrCodeMatrix.h"
#include "screens/customer/CustomerFeed.h"
#include "ui/accessible/Accessible.h"
#include "ui/images/NetworkImageCache.h"
#include "ui/paint/BundledImage.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/DotsLoading.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QString tarvoLogo = QStringLiteral(":/assets/images/logo.png");
constexpr QRgb confirmedGreen = 0xFF1B8A4B;
} // namespace

CustomerScreen::CustomerScreen(CustomerFeed &feed, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus)
    , m_feed(feed)
    , m_tarvoLogo(readBundledPng(tarvoLogo))
    , m_loading(new DotsLoading(MyThemes::of().primaryColor(), 40, this))
{
    setObjectName(QStringLiteral("customerScreen"));
    setWindowTitle(windowTitleText);
    setAccessibleName(windowTitleText);
    Accessible::setRole(this, QAccessible::Window);
    setFocusPolicy(Qt::NoFocus);
    // Together with the window flag that refuses focus, this leaves the operator's window active
    // when the display appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only the operator's window ends the run.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt then skips clearing the background before a paint, so paintEvent() has to fill it itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_loading->hide();

    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // Compared with the text worked out by the last paint, so a wake-up that changes nothing
        // asks for no repaint.
        const QString now = statusText();
        if (now != m_shownStatus)
            update(m_layout.status);
        // Comes after the repaint request: when no time is left the timer stops here, and the
        // final text is still drawn.
        scheduleTick();
    });
    connect(&m_feed, &CustomerFeed::changed, this, &CustomerScreen::sceneChanged);
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this, [this](const QString &url) {
        // The logo's proportions decide its box, so its arrival needs a new layout and not just a
        // repaint. Other pictures landing in the shared cache are ignored.
        if (url == m_feed.scene().logoUrl && m_feed.scene().phase == CustomerScene::Phase::Idle)
            relayout();
    });
    resize(800, 600);
    // A hidden widget gets its resize event only once it is shown, so the first layout is computed
    // here, for the size just set.
    sceneChanged();
}

// Asked by both relayout() and paintEvent(), so the box and the picture drawn in it follow the
// same choice. A null image means that there is no logo to draw, because of the phase or because
// the cache has none yet.
QImage CustomerScreen::logoPicture() const
{
    const CustomerScene &scene = m_feed.scene();
    if (scene.phase == CustomerScene::Phase::SignedOut)
        return m_tarvoLogo;
    // The picture the profile already loaded; the display asks the network for nothing.
    if (scene.phase == CustomerScene::Phase::Idle && !scene.logoUrl.isEmpty())
        return NetworkImageCache::instance().image(scene.logoUrl);
    return {};
}

void CustomerScreen::sceneChanged()
{
    const CustomerScene &scene = m_feed.scene();
    // Encoded once per scene and not at each paint. If this gives a null image during a charge,
    // paintQr() falls back to the server's picture.
    m_modules = scene.showsCharge() ? QrCodeMatrix::encode(scene.pixCode) : QImage();
    relayout();
    scheduleTick();
}

void CustomerScreen::relayout()
{
    const QImage logo = logoPicture();
    // A picture of 400 by 100 gives 4.0. A null one gives 0, the layout's sign for no logo, and
    // the height is checked to avoid dividing by zero.
    const double aspect = logo.isNull() || logo.height() == 0 ? 0.0 : double(logo.width()) / logo.height();
    m_layout = CustomerLayout::compute(size(), m_feed.scene(), aspect);
    if (m_layout.loading.isEmpty()) {
        m_loading->hide();
    } else {
        // The animation is a child widget that paints itself, so it is placed over its box here
        // and paintEvent() has no step for it.
        m_loading->setSide(m_layout.loading.width());
        m_loading->move(m_layout.loading.topLeft());
        m_loading->show();
    }
    update();
}

void CustomerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CustomerScreen::scheduleTick()
{
    const CustomerScene &scene = m_feed.scene();
    if (scene.phase != CustomerScene::Phase::Charging) {
        m_tick.stop();
        return;
    }
    // Wakes when the shown second changes (the time is shown rounded up), not more often.
    const qint64 left = scene.msLeft();
    if (left <= 0) {
        m_tick.stop();
        return;
    }
    // With 61500 ms left the display reads 1:02 and the timer is set to 501 ms; it wakes at 60999,
    // which reads 1:01. On an exact second, such as 61000, it waits 1001 ms and wakes at 59999,
    // reading 1:00. The extra millisecond carries it past the boundary.
    const qint64 intoSecond = left % 1000;
    m_tick.start(int(intoSecond == 0 ? 1000 : intoSecond) + 1);
}

QString CustomerScreen::statusText() const
{
    const CustomerScene &scene = m_feed.scene();
    if (scene.phase == CustomerScene::Phase::Waiting)
        return CustomerLayout::awaitingPayment;
    if (scene.phase == CustomerScene::Phase::Charging)
        return CustomerLayout::timeLeftText(scene.msLeft());
    return {};
}

int CustomerScreen::pixelsPerModule() const
{
    if (m_modules.isNull())
        return 0;
    return QrCodeMatrix::pixelsPerModule(m_modules.width(), m_layout.qr.width());
}

QRect CustomerScreen::qrSymbolRect() const
{
    const int ppm = pixelsPerModule();
    if (ppm <= 0)
        return {};
    const int side = m_modules.width() * ppm;
    QRect symbol(0, 0, side, side);
    symbol.moveCenter(m_layout.qr.center());
    return symbol;
}

void CustomerScreen::paintQr(QPainter &p)
{
    const CustomerScene &scene = m_feed.scene();
    const QRect symbol = qrSymbolRect();
    // The logo may have switched smoothing on for this same painter; it would blur the edges of
    // the modules.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!symbol.isEmpty()) {
        // The white card holds the quiet zone: four modules on every side of the symbol.
        const int quiet = QrCodeMatrix::quietZoneModules * pixelsPerModule();
        // For 29 modules at 8 pixels the symbol is 232 wide, the quiet zone 32 and the card 296.
        const QRect card = symbol.adjusted(-quiet, -quiet, quiet, quiet);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(card), quiet / 2.0, quiet / 2.0);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(symbol, m_modules);
        return;
    }
    const QImage &picture = scene.qrPicture;
    if (picture.isNull())
        return;
    // The server's picture (its own quiet zone included), a whole number of times its size
    // when that fits, else shrunk to the box.
    const int largest = std::max(picture.width(), picture.height());
    // The division rounds down: a 300 pixel picture in a 700 pixel box is drawn at twice its size,
    // 600. In a 250 pixel box the scale is 0 and the picture is shrunk to 250.
    const int scale = largest > 0 ? m_layout.qr.width() / largest : 0;
    QRect target = scale >= 1 ? QRect(0, 0, picture.width() * scale, picture.height() * scale)
                              : QRect(QPoint(), picture.size().scaled(m_layout.qr.size(), Qt::KeepAspectRatio));
    target.moveCenter(m_layout.qr.center());
    p.fillRect(target, Qt::white);
    p.drawImage(target, picture);
}

void CustomerScreen::paintEvent(QPaintEvent *event)
{
    // The time left repaints its own box once a second: only what meets the box is drawn.
    const QRect dirty = event->rect();
    const auto &theme = MyThemes::of();
    const CustomerScene &scene = m_feed.scene();
    QPainter p(this);
    // Painting is clipped to the region being updated, so filling the whole window does not wipe
    // boxes outside a partial repaint.
    p.fillRect(rect(), theme.primaryBackground());

    if (!m_layout.logo.isEmpty()) {
        const QImage logo = logoPicture();
        if (!logo.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(m_layout.logo, logo);
        }
    }
    const QColor text = theme.primaryText();
    // Skips empty boxes and texts, so lines can be requested without checking the phase: the
    // layout decides which of them appear.
    auto drawLine = [&p, &dirty](const QRect &box, const QFont &font, const QColor &colour, const QString &line) {
        if (box.isEmpty() || line.isEmpty() || !dirty.intersects(box))
            return;
        p.setFont(font);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line);
    };
    drawLine(m_layout.title, m_layout.titleFont, text, scene.tradeName);
    QColor dim = text;
    dim.setAlphaF(0.7f);
    drawLine(m_layout.header, m_layout.headerFont, dim, scene.tradeName);

    const bool paid = scene.phase == CustomerScene::Phase::Paid;
    if (scene.phase == CustomerScene::Phase::Idle)
        drawLine(m_layout.headline, m_layout.headlineFont, theme.primaryColor(), CustomerLayout::payWithPix);
    if (paid) {
        drawLine(m_layout.headline, m_layout.headlineFont, QColor::fromRgba(confirmedGreen),
                 CustomerLayout::paymentConfirmed);
        p.setFont(MaterialIcons::font(m_layout.icon.height()));
        p.setPen(QColor::fromRgba(confirmedGreen));
        p.drawText(m_layout.icon, Qt::AlignCenter, MaterialIcons::text(MaterialIcons::checkCircle));
    }
    // Keeps the once-a-second repaint of the status from drawing the code again.
    if (scene.showsCharge() && dirty.intersects(m_layout.qr))
        paintQr(p);
    drawLine(m_layout.value, m_layout.valueFont, paid ? text : theme.primaryColor(), scene.valueText);
    // Kept for the timer, which compares it with the text due at its next wake-up.
    m_shownStatus = statusText();
    drawLine(m_layout.status, m_layout.statusFont, text, m_shownStatus);
    if (!m_layout.pixCode.isEmpty() && dirty.intersects(m_layout.pixCode)) {
        p.setFont(m_layout.pixCodeFont);
        p.setPen(dim);
        p.drawText(m_layout.pixCode, CustomerLayout::pixCodeFlags, scene.pixCode);
    }
}
