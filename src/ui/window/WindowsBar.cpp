/*
 * Draws a title bar with icon, title and three caption buttons, and turns mouse input on it into
 * window actions. Button clicks act on whichever window holds the bar. A press only arms a drag;
 * enough movement hands it to the platform or, failing that, moves the window by hand. A double
 * click toggles maximizing. The bar filters its window's events from the first show on, so the
 * middle button's glyph and names follow the window's state.
 */
#include "ui/window/WindowsBar.h"

#include "navigation/WindowCaption.h"
#include "ui/paint/FittedImage.h"
#include "ui/theme/MyThemes.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <utility>

CaptionButton::CaptionButton(Glyph glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    // Clicking a caption button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_Hover);
}

void CaptionButton::setGlyph(Glyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void CaptionButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool close = m_glyph == Glyph::Close;
    QColor glyphColor = MyThemes::of().primaryText();
    if (isDown() || m_hovered) {
        // Black at alpha 23 under the mouse and 46 while pressed darkens whatever lies behind; the
        // close button uses opaque red, lightened when pressed.
        QColor bg = close ? QColor(0xC4, 0x2B, 0x1C) : QColor(0, 0, 0, isDown() ? 46 : 23);
        if (close && isDown())
            bg = bg.lighter(115);
        p.fillRect(rect(), bg);
        if (close)
            glyphColor = Qt::white;
    }

    // The glyph is drawn in device pixels: a 10 px box and strokes one pixel thick, both
    // rounded to whole device pixels, so it stays crisp and keeps its weight at any scale.
    const qreal dpr = devicePixelRatioF();
    // Undoes the painter's device pixel scale, so one unit below is one device pixel.
    p.scale(1 / dpr, 1 / dpr);
    const int t = std::max(1, qRound(dpr));
    // Rounding half the side keeps it even, so it halves exactly around the centre. At a scale of
    // 1.5 the side is 2 * 8 = 16 and the stroke 2; at 1.25 they are 12 and 1.
    const int side = 2 * qRound(5 * dpr);
    const QRect box(qRound(width() * dpr / 2) - side / 2, qRound(height() * dpr / 2) - side / 2, side, side);
    // Four filled strips lying inside the rectangle. QRect's right and bottom are the last pixel,
    // hence the + 1 when stepping back by t.
    const auto outline = [&p, t, &glyphColor](const QRect &r) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), t), glyphColor);
        p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), glyphColor);
        p.fillRect(QRect(r.left(), r.top(), t, r.height()), glyphColor);
        p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), glyphColor);
    };
    switch (m_glyph) {
    case Glyph::Minimize:
        p.fillRect(QRect(box.left(), box.center().y() - t / 2, box.width(), t), glyphColor);
        break;
    case Glyph::Maximize:
        outline(box);
        break;
    case Glyph::Restore: {
        // A window in front, lower left, and the edges of the one behind it.
        const int shift = std::max(t + 1, qRound(2 * dpr));
        const QRect front(box.left(), box.top() + shift, box.width() - shift, box.height() - shift);
        const QRect back(box.left() + shift, box.top(), box.width() - shift, box.height() - shift);
        outline(front);
        p.fillRect(QRect(back.left(), back.top(), back.width(), t), glyphColor);
        p.fillRect(QRect(back.right() - t + 1, back.top(), t, back.height()), glyphColor);
        // The back window's left and bottom edges are drawn only where they stick out past the
        // front one, so nothing has to be erased.
        p.fillRect(QRect(back.left(), back.top(), t, front.top() - back.top()), glyphColor);
        p.fillRect(QRect(front.right() + 1, back.bottom() - t + 1, back.right() - front.right(), t), glyphColor);
        break;
    }
    case Glyph::Close: {
        // Only the diagonals need smoothing; the other glyphs are made of whole-pixel rectangles.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(glyphColor, t, Qt::SolidLine, Qt::FlatCap));
        // Half a pixel inwards puts the line ends on the centres of the corner pixels.
        const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        break;
    }
    }
}

WindowsBar::WindowsBar(QWidget *parent)
    : QWidget(parent)
    , m_minimize(new CaptionButton(CaptionButton::Glyph::Minimize, this))
    , m_maximize(new CaptionButton(CaptionButton::Glyph::Maximize, this))
    , m_close(new CaptionButton(CaptionButton::Glyph::Close, this))
{
    setObjectName(QStringLiteral("windowsBar"));
    WindowCaption::mark(this);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_minimize->setObjectName(QStringLiteral("windowsBarMinimize"));
    m_maximize->setObjectName(QStringLiteral("windowsBarMaximize"));
    m_close->setObjectName(QStringLiteral("windowsBarClose"));
    for (auto [button, name] : {std::pair{m_minimize, QStringLiteral("Minimizar")},
                                {m_maximize, QStringLiteral("Maximizar")},
                                {m_close, QStringLiteral("Fechar")}}) {
        button->setToolTip(name);
        button->setAccessibleName(name);
    }

    // Scaled when painted, for the screen the window is on now.
    auto *icon = new FittedImage(QStringLiteral(":/assets/images/icon.png"), this);
    icon->setObjectName(QStringLiteral("windowsBarIcon"));
    const QSize source = icon->pixmap().size();
    // 14 high with the width in proportion: a 64 x 32 source gives 28 x 14. An empty pixmap gets a
    // square, which also avoids dividing by zero.
    icon->setFixedSize(source.isEmpty() ? QSize(14, 14) : QSize(qRound(14.0 * source.width() / source.height()), 14));

    auto *title = new QLabel(QStringLiteral("Tarvo"), this);
    title->setObjectName(QStringLiteral("windowsBarTitle"));
    const auto &theme = MyThemes::of();
    title->setFont(theme.bodyText1().font());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, theme.primaryText());
    title->setPalette(pal);
    // Presses on the title go through to the bar, so dragging and double-clicking work there too.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(icon);
    row->addSpacing(10);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);

    connect(m_minimize, &QAbstractButton::clicked, this, [this] {
        QWidget *w = window();
        if (w->isMinimized())
            w->showNormal();
        else
            w->showMinimized();
    });
    connect(m_maximize, &QAbstractButton::clicked, this, &WindowsBar::toggleMaximized);
    // close sends the window a close event, which it may refuse.
    connect(m_close, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

void WindowsBar::toggleMaximized()
{
    QWidget *w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    // Updates the button at once; the window's state change event may bring the same call again,
    // which does no harm.
    syncWithWindowState();
}

void WindowsBar::syncWithWindowState()
{
    const bool maximized = window()->isMaximized();
    m_maximize->setGlyph(maximized ? CaptionButton::Glyph::Restore : CaptionButton::Glyph::Maximize);
    const QString name = maximized ? QStringLiteral("Restaurar") : QStringLiteral("Maximizar");
    m_maximize->setToolTip(name);
    m_maximize->setAccessibleName(name);
}

// Looks up the window at each show, since the bar may have been built before reaching its final
// parent or moved since. The filter moves along, so the old window no longer drives the glyph.
void WindowsBar::showEvent(QShowEvent *event)
{
    QWidget *w = window();
    if (w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    syncWithWindowState();
    QWidget::showEvent(event);
}

// Catches state changes made without the bar's own button, and passes the event on.
bool WindowsBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        syncWithWindowState();
    return QWidget::eventFilter(watched, event);
}

void WindowsBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The move starts only once the pointer travels, so a double click still reaches us.
    m_dragArmed = true;
    m_manualMove = false;
    m_pressGlobal = event->globalPosition().toPoint();
    // Moves by hand are computed from this position and the press point, not step by step, so
    // errors do not add up.
    m_windowAtPress = window()->pos();
    event->accept();
}

void WindowsBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    if (m_dragArmed && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the attempt, so the platform is asked once per press, even if it
        // declines.
        m_dragArmed = false;
        QWindow *handle = window()->windowHandle();
        // Without window manager support (bare X server, offscreen) we move the window ourselves.
        if (!(handle && handle->startSystemMove()) && !window()->isMaximized())
            m_manualMove = true;
    }
    // With the window at (100, 50), a press at (300, 60) and the pointer at (340, 80), the window
    // goes to (140, 70).
    if (m_manualMove)
        window()->move(m_windowAtPress + (global - m_pressGlobal));
    event->accept();
}

void WindowsBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_manualMove = false;
    m_dragArmed = false;
    QWidget::mouseReleaseEvent(event);
}

void WindowsBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers this event in place of the second press, so clearing both flags keeps
        // movement with the button still held from dragging the toggled window.
        m_manualMove = false;
        m_dragArmed = false;
        toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
