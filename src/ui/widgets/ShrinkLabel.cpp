/*
 * Fits a text into the widget's box by laying it out at falling font sizes and, failing that,
 * cutting it with an ellipsis. compute does the work for a given width and height and leaves the
 * widget untouched. Painting and the display queries share one cached result through currentFit,
 * while the size hints run compute with an unlimited height. Setters that change the outcome go
 * through invalidate, which drops the cache and asks for a new layout and a repaint.
 */
#include "ui/widgets/ShrinkLabel.h"

#include "ui/accessible/Accessible.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// The outcome of one compute call. width and height are the box it was made for and serve as the
// cache key in currentFit.
struct ShrinkLabel::Fit {
    double width = 0;
    double height = 0;
    int pixelSize = 0;
    QFont font;
    std::unique_ptr<QTextLayout> layout;
    // Lines of `layout` drawn as laid out; when `elidedLast` is set it is drawn after them.
    int wholeLines = 0;
    QString elidedLast;
    bool elided = false;
    double blockHeight = 0;
    double lineHeight = 0;
};

namespace {
// As a height, it passes the height test at any font size, and the isfinite check then skips
// cutting lines by height.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Lays `text` out in lines of `width` (word wrapping only) and returns the layout.
std::unique_ptr<QTextLayout> wrap(const QString &text, const QFont &font, double width, Qt::Alignment align)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, y));
        // Line positions are relative to the top of the layout, so paintEvent only has to add the
        // block's offset.
        y += line.height();
    }
    layout->endLayout();
    return layout;
}
} // namespace

ShrinkLabel::ShrinkLabel(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ShrinkLabel::ShrinkLabel(const QString &text, const TextStyle &style, QWidget *parent)
    : ShrinkLabel(parent)
{
    m_text = text;
    m_style = style;
}

// Defined here, where Fit is complete, because the unique_ptr must be able to delete it.
ShrinkLabel::~ShrinkLabel() = default;

void ShrinkLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
    // An accessible name set explicitly does not change with the text, so only a label without one
    // reports a change.
    if (accessibleName().isEmpty())
        Accessible::nameChanged(this);
}

void ShrinkLabel::setTextStyle(const TextStyle &style)
{
    if (style == m_style)
        return;
    m_style = style;
    invalidate();
}

void ShrinkLabel::setMinimumFontSize(int pixelSize)
{
    m_minimumSize = std::max(1, pixelSize);
    invalidate();
}

void ShrinkLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(0, lines);
    invalidate();
}

void ShrinkLabel::setFitHeight(bool fitHeight)
{
    m_fitHeight = fitHeight;
    invalidate();
}

void ShrinkLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void ShrinkLabel::invalidate()
{
    // The cache key holds only the box size, so currentFit cannot notice a changed text, style or
    // limit by itself.
    m_fit.reset();
    updateGeometry();
    update();
}

QString ShrinkLabel::layoutText() const
{
    QString t = m_text;
    // One line: a line break would only push text out of sight, so it reads as a space.
    t.replace(QLatin1Char('\n'), m_maxLines == 1 ? QChar(QLatin1Char(' ')) : QChar(QChar::LineSeparator));
    return t;
}

// Tries each whole pixel size from the style's down to the minimum and returns the first that
// fits. With a style size of 16 and a minimum of 12 that is at most five layouts: 16, 15, 14, 13,
// 12.
ShrinkLabel::Fit ShrinkLabel::compute(double width, double height) const
{
    const QString text = layoutText();
    const int base = std::max(1, int(std::lround(m_style.size)));
    // A style already below the minimum is not enlarged: size 10 with a minimum of 12 gives 10,
    // and only that size is tried.
    const int smallest = std::min(base, m_minimumSize);
    width = std::max(1.0, width);

    Fit fit;
    fit.width = width;
    fit.height = height;
    for (int size = base; size >= smallest; --size) {
        QFont font = m_style.font();
        font.setPixelSize(size);
        auto layout = wrap(text, font, width, m_alignment);
        const int count = layout->lineCount();
        double block = 0;
        bool wide = false;
        for (int i = 0; i < count; ++i) {
            const QTextLine line = layout->lineAt(i);
            block += line.height();
            // Word wrapping leaves a word longer than the width on an over-long line.
            wide = wide || line.naturalTextWidth() > width + 0.5;
        }
        // A fit needs no over-long word, few enough lines (0 sets no limit) and, if height counts,
        // a low enough block. The half pixel absorbs fractional text metrics.
        const bool fits = !wide && (m_maxLines == 0 || count <= m_maxLines) && (!m_fitHeight || block <= height + 0.5);
        fit.pixelSize = size;
        fit.font = font;
        fit.lineHeight = count > 0 ? layout->lineAt(0).height() : QFontMetricsF(font).height();
        // The last size keeps its layout even when it does not fit, so fit.layout is set on
        // leaving the loop and the cutting below can use it.
        if (fits || size == smallest) {
            fit.layout = std::move(layout);
            fit.blockHeight = block;
            fit.wholeLines = count;
            if (fits)
                return fit;
            break;
        }
    }

    // Still too big at the smallest size: keep the lines that fit and end the last one
    // with an ellipsis.
    QTextLayout &layout = *fit.layout;
    const int count = layout.lineCount();
    // Lines allowed by count, then by height: a box 50 high with lines of 20 takes int(50.5 / 20)
    // = 2. At least one line is kept, however low the box.
    int shown = m_maxLines == 0 ? count : std::min(count, m_maxLines);
    if (m_fitHeight && std::isfinite(height))
        shown = std::min(shown, std::max(1, int((height + 0.5) / fit.lineHeight)));
    shown = std::max(1, std::min(shown, count));
    // The last shown line takes the rest of the text (and any over-long earlier line is
    // ended there too, since it cannot be drawn whole).
    int firstWide = shown - 1;
    for (int i = 0; i < shown - 1; ++i) {
        if (layout.lineAt(i).naturalTextWidth() > width + 0.5) {
            firstWide = i;
            break;
        }
    }
    // An over-long line ends the display early: with three lines allowed and the second too wide,
    // firstWide is 1 and two lines are shown.
    shown = firstWide + 1;
    if (shown == count && firstWide == count - 1 && layout.lineAt(firstWide).naturalTextWidth() <= width + 0.5) {
        // Everything is there, only taller than the box: draw it whole and let the edges clip.
        return fit;
    }
    const QTextLine last = layout.lineAt(firstWide);
    // Runs from the start of the last shown line to the end of the text, so elidedText fills the
    // width instead of stopping at the old wrap point.
    QString rest = text.mid(last.textStart());
    const bool moreParagraphs = rest.contains(QChar::LineSeparator);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    const QFontMetricsF fm(fit.font);
    QString elided = fm.elidedText(rest, Qt::ElideRight, width);
    if (elided == rest && moreParagraphs) {
        // Hidden lines follow: say so even though this one would fit.
        const QString first = text.mid(last.textStart()).section(QChar::LineSeparator, 0, 0);
        elided = fm.elidedText(first + QChar(0x2026), Qt::ElideRight, width);
        if (!elided.endsWith(QChar(0x2026)))
            elided += QChar(0x2026);
    }
    fit.wholeLines = firstWide;
    fit.elidedLast = elided;
    fit.elided = true;
    // Recounted from what is drawn, so vertical alignment ignores the hidden lines: two whole
    // lines of 18 plus the cut one give 54.
    fit.blockHeight = 0;
    for (int i = 0; i < firstWide; ++i)
        fit.blockHeight += layout.lineAt(i).height();
    fit.blockHeight += fit.lineHeight;
    return fit;
}

// Returns the cached fit, or computes one for the present size. The reference holds until the next
// invalidate, resize or recomputation, so callers should not store it.
const ShrinkLabel::Fit &ShrinkLabel::currentFit() const
{
    const double w = width();
    const double h = height();
    // The width is clamped as in compute; otherwise a label of width 0 would never match its own
    // cache and would be laid out on each call.
    if (!m_fit || m_fit->width != std::max(1.0, w) || m_fit->height != h)
        m_fit = std::make_unique<Fit>(compute(w, h));
    return *m_fit;
}

int ShrinkLabel::fittedPixelSize() const
{
    return currentFit().pixelSize;
}

QStringList ShrinkLabel::displayedLines() const
{
    const Fit &fit = currentFit();
    QStringList lines;
    const QString text = layoutText();
    for (int i = 0; i < fit.wholeLines; ++i) {
        const QTextLine line = fit.layout->lineAt(i);
        // The line's offsets index the string that was laid out, so the part must come from
        // layoutText.
        QString part = text.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines << part.trimmed();
    }
    if (fit.elided)
        lines << fit.elidedLast;
    return lines;
}

bool ShrinkLabel::isElided() const
{
    return currentFit().elided;
}

// Asks for the widest paragraph at the style's full size. A width of 80.3 becomes 82: rounded up,
// plus one pixel so that rounding does not cause a wrap. The font still shrinks here if there are
// more paragraphs than allowed lines.
QSize ShrinkLabel::sizeHint() const
{
    const QFont font = m_style.font();
    const QFontMetricsF fm(font);
    double w = 0;
    const QStringList paragraphs = m_maxLines == 1 ? QStringList{layoutText()} : m_text.split(QLatin1Char('\n'));
    for (const QString &p : paragraphs)
        w = std::max(w, fm.horizontalAdvance(p));
    const Fit fit = compute(std::ceil(w) + 1, kUnbounded);
    return {int(std::ceil(w)) + 1, int(std::ceil(fit.blockHeight))};
}

// One ellipsis wide and one line high at the smallest size, so a layout may squeeze the label far
// below its text.
QSize ShrinkLabel::minimumSizeHint() const
{
    QFont font = m_style.font();
    font.setPixelSize(std::min(font.pixelSize(), m_minimumSize));
    const QFontMetricsF fm(font);
    return {int(std::ceil(fm.horizontalAdvance(QString(QChar(0x2026))))), int(std::ceil(fm.height()))};
}

int ShrinkLabel::heightForWidth(int width) const
{
    // Height is the answer sought, so it sets no limit here; the font shrinks only for over-long
    // words or too many lines.
    return int(std::ceil(compute(width, kUnbounded).blockHeight));
}

void ShrinkLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_fit.reset();
}

void ShrinkLabel::paintEvent(QPaintEvent *)
{
    const Fit &fit = currentFit();
    if (!fit.layout)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_style.color);
    p.setFont(fit.font);

    double top = 0;
    // A block taller than the box gets a negative top: 20 in 12 gives -4, clipping both ends
    // equally. Without either flag the block starts at 0.
    if (m_alignment & Qt::AlignVCenter)
        top = (height() - fit.blockHeight) / 2.0;
    else if (m_alignment & Qt::AlignBottom)
        top = height() - fit.blockHeight;

    double y = top;
    for (int i = 0; i < fit.wholeLines; ++i) {
        const QTextLine line = fit.layout->lineAt(i);
        // Justified text keeps its last line (or the one before the ellipsis) ragged.
        line.draw(&p, QPointF(0, top));
        y = top + line.y() + line.height();
    }
    if (fit.elided) {
        // The ellipsis line is drawn outside the layout, so it needs its own horizontal alignment;
        // justified text falls back to left.
        Qt::Alignment h = m_alignment & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignJustify)
            h = Qt::AlignLeft;
        const QRectF lineRect(0, y, width(), fit.lineHeight);
        p.drawText(lineRect, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, fit.elidedLast);
    }
}
