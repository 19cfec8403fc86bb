/*
 * Draws and runs a raised button whose look follows from a few state flags. The constructor picks
 * one layout, fixes the size rules and wires the signals; from then on pointer, press, focus and
 * enabled changes end in applyState, which recolours the label, sets cursor and shadow and asks
 * for a repaint. paintEvent and elevation() derive what they show from the same flags, so
 * applyState has to follow a change of them. A click, by mouse, Space or Enter, reaches the action
 * through run().
 */
#include "ui/widgets/ButtonWidget.h"

#include "ui/dialogs/FlowGuard.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/widgets/ButtonKeys.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include "ui/paint/FocusRing.h"

#include <QPainter>

#include <cmath>

namespace {
// The toolkit's own state colours for a raised button: disabled surfaces and labels are
// the on-surface colour (black) at 12 % and 38 %; the pressed overlay is the foreground
// at 24 %, hover 8 %.
const QColor kDisabledBackground(0, 0, 0, 31);
// The alphas are those shares of 255: 0.12 gives 30.6 and 0.38 gives 96.9, rounded to 31 and 97.
const QColor kDisabledForeground(0, 0, 0, 97);

// Replaces the alpha instead of scaling it, so an overlay has the same strength whatever the alpha
// of the foreground.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

void makeDisplayOnly(QWidget *w)
{
    // Icons and top content are decoration: presses fall through to the button.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
}
} // namespace

// Widgets in Params pass to the button: those laid out become its children, while a column deletes
// its icons, so callers must not keep pointers to them. The initialisers run in member order,
// which puts m_options before the label that reads its textStyle.
ButtonWidget::ButtonWidget(Params params, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(std::move(params.options))
    , m_onPressed(std::move(params.onPressed))
    , m_label(new ShrinkLabel(params.text, m_options.textStyle))
    , m_shadow(new ElevationShadow(this))
{
    if (params.topContent)
        m_layout = Layout::Column;
    else if (params.leadingIcon || params.trailingIcon)
        m_layout = Layout::Row;
    else
        m_layout = Layout::Plain;

    // The label draws the text; the base class gets it too because screen readers take a button's
    // name from there.
    setText(params.text);
    m_label->setObjectName(QStringLiteral("buttonLabel"));
    m_label->setMaxLines(std::max(1, params.maxLines));
    m_label->setMinimumFontSize(minimumFontSize);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);

    switch (m_layout) {
    case Layout::Plain: {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->addWidget(m_label, 1);
        break;
    }
    case Layout::Column: {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 4, 8, 4);
        column->setSpacing(0);
        column->addStretch(1);
        makeDisplayOnly(params.topContent);
        column->addWidget(params.topContent, 0, Qt::AlignHCenter);
        column->addSpacing(10);
        column->addWidget(m_label);
        column->addStretch(1);
        // A column drops the icons: they are not shown at all.
        delete params.leadingIcon;
        delete params.trailingIcon;
        break;
    }
    case Layout::Row: {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(0);
        if (params.leadingIcon) {
            makeDisplayOnly(params.leadingIcon);
            row->addWidget(params.leadingIcon, 0, Qt::AlignVCenter);
            row->addSpacing(10);
        }
        // The label takes what is left: a box 200 wide with two 24 px icons leaves it 200 - 16 - 2
        // * (24 + 10) = 116. A missing icon takes its gap with it.
        row->addWidget(m_label, 1);
        if (params.trailingIcon) {
            makeDisplayOnly(params.trailingIcon);
            row->addSpacing(10);
            row->addWidget(params.trailingIcon, 0, Qt::AlignVCenter);
        }
        break;
    }
    }

    // Box size: the width capped at 500 (infinite: as wide as the parent allows up to the
    // cap); with content or icons the height is capped at 150 too.
    const double heightCap = m_layout == Layout::Plain ? double(QWIDGETSIZE_MAX) : maxHeightWithContent;
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (std::isfinite(m_options.width)) {
        // Asking for 600 gives 500, 130 stays 130, and a negative width ends at 0.
        setFixedWidth(int(std::lround(std::clamp(m_options.width, 0.0, maxWidth))));
    } else {
        setMinimumWidth(0);
        setMaximumWidth(int(maxWidth));
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
    }
    if (std::isfinite(m_options.height)) {
        setFixedHeight(int(std::lround(std::clamp(m_options.height, 0.0, heightCap))));
    } else {
        setMaximumHeight(int(std::min(heightCap, double(QWIDGETSIZE_MAX))));
        policy.setVerticalPolicy(QSizePolicy::Expanding);
    }
    setSizePolicy(policy);

    m_shadow->setShape(m_options.borderRadius);
    m_shadow->setBaseElevation(m_layout == Layout::Plain ? surfaceElevation : 0);

    setAttribute(Qt::WA_Hover);
    ButtonKeys::clickOnEnter(this);
    connect(this, &QAbstractButton::clicked, this, &ButtonWidget::run);
    // isDown() has already changed when these two signals come, so applyState sees the new state.
    connect(this, &QAbstractButton::pressed, this, &ButtonWidget::applyState);
    connect(this, &QAbstractButton::released, this, &ButtonWidget::applyState);
    // With an action the button stays enabled as it was created, so no EnabledChange arrives and
    // applyState must be called by hand for the first look.
    setEnabled(bool(m_onPressed));
    applyState();
    m_shadow->setElevation(elevation(), false);
}

// With the default base of 2 the result is 0 when disabled, 8 pressed, 4 hovered or focused and 2
// at rest. The order of the tests matters, since a pressed button is usually hovered too.
double ButtonWidget::elevation() const
{
    const double base = m_options.elevation.value_or(2);
    // The state elevations of a raised button: flat when disabled, lifted under the
    // pointer or keyboard focus, highest while pressed.
    if (!isEnabled())
        return 0;
    if (isDown())
        return base + 6;
    if (m_hovered || showsFocus())
        return base + 2;
    return base;
}

bool ButtonWidget::showsFocus() const
{
    return m_keyboardFocus && hasFocus();
}

// isEnabled() is false under a disabled parent as well, so the disabled colours can appear while
// an action is set.
QColor ButtonWidget::currentBackground() const
{
    return isEnabled() ? m_options.color : m_options.disabledColor.value_or(kDisabledBackground);
}

QColor ButtonWidget::currentForeground() const
{
    return isEnabled() ? m_options.textStyle.color : m_options.disabledTextColor.value_or(kDisabledForeground);
}

void ButtonWidget::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    // Going between an action and none sends EnabledChange, and changeEvent restyles the button;
    // swapping one action for another changes nothing visible.
    setEnabled(bool(m_onPressed));
}

void ButtonWidget::run()
{
    // A copy: the action may close the dialog that owns this button.
    const auto action = m_onPressed;
    if (action)
        guardedCall(action);
}

void ButtonWidget::applyState()
{
    m_label->setTextStyle(m_options.textStyle.withColor(currentForeground()));
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_shadow->setElevation(elevation(), true);
    update();
}

QSize ButtonWidget::sizeHint() const
{
    const int w =
        std::isfinite(m_options.width) ? int(std::lround(std::clamp(m_options.width, 0.0, maxWidth))) : int(maxWidth);
    const QSize content = layout() ? layout()->sizeHint() : QSize();
    // With a finite height maximumHeight() is the fixed height; otherwise the content's own hint
    // counts, up to the cap.
    const int h = std::isfinite(m_options.height) ? maximumHeight() : std::min(maximumHeight(), content.height());
    return {w, h};
}

QSize ButtonWidget::minimumSizeHint() const
{
    return {std::min(minimumWidth() > 0 ? minimumWidth() : 48, int(maxWidth)),
            std::isfinite(m_options.height) ? maximumHeight() : 24};
}

void ButtonWidget::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyState();
}

void ButtonWidget::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    applyState();
    QAbstractButton::enterEvent(event);
}

void ButtonWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    applyState();
    QAbstractButton::leaveEvent(event);
}

void ButtonWidget::focusInEvent(QFocusEvent *event)
{
    // The focus shows unless a click gave it (the press shows then); a dialog that opens
    // with this button focused, or the focus coming back to it, shows it too. The window
    // becoming active again keeps what was shown.
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    applyState();
    QAbstractButton::focusInEvent(event);
}

void ButtonWidget::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    applyState();
    QAbstractButton::focusOutEvent(event);
}

void ButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = m_options.borderRadius.path(QRectF(rect()));
    p.fillPath(shape, currentBackground());

    QColor overlay;
    if (isEnabled()) {
        const QColor fg = currentForeground();
        // One overlay at most: pressed wins over focus, and focus over hover. A splashColor is
        // used as given, with its own alpha.
        if (isDown())
            overlay = m_options.splashColor.value_or(withAlpha(fg, 0.24));
        else if (showsFocus())
            overlay = withAlpha(fg, 0.24);
        else if (m_hovered)
            overlay = withAlpha(fg, 0.08);
    }
    if (overlay.isValid())
        p.fillPath(shape, overlay);

    if (showsFocus()) {
        // The ring's radius is cut to half the shorter side: a radius of 30 on a 200 x 40 button
        // becomes 20.
        const QRectF r(rect());
        FocusRing::paint(p, r, std::min({m_options.borderRadius.topLeft, r.height() / 2, r.width() / 2}),
                         currentForeground());
    }

    const BorderSide &side = m_options.borderSide;
    if (side.color.alpha() > 0 && side.width > 0) {
        // A stroke is centred on its path, so moving in by half its width, 0.5 for a width of 1,
        // keeps the whole line inside the widget.
        const double inset = side.width / 2.0;
        p.strokePath(m_options.borderRadius.path(QRectF(rect()).adjusted(inset, inset, -inset, -inset)),
                     QPen(side.color, side.width));
    }
}
