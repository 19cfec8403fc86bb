/*
 * Builds a one-line input inside a painted frame, with a label drawn by hand so that it can glide
 * and shrink. Typed text passes through onEdited, which strips line breaks and runs the
 * formatters, while other text changes only update the label, the hint and listeners. Focus
 * changes and clicks on the input arrive through the event filter. The nested widgets read
 * m_params, m_float and m_error straight from the field when they paint, so code that changes what
 * they draw must also call update() on the input area.
 */
#include "ui/widgets/AuthTextField.h"

#include "ui/dialogs/FlowGuard.h"
#include "ui/paint/BorderRadius.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// The input decoration's quiet colours: resting label and hint in black at 60 %, the
// error in the toolkit's red.
const QColor kQuiet(0, 0, 0, 153);
const QColor kError = QColor::fromRgba(0xFFD32F2F);
constexpr int kFloatingLabelSize = 12;
// Used for both the input and the error row, so that their left edges line up.
constexpr int kInputSideMargin = 10;
} // namespace

// The rounded frame filled with the field colour; a click on it focuses the input.
class AuthTextField::Frame : public QWidget {
public:
    Frame(AuthTextField *field, QColor fill)
        : QWidget(field)
        , m_field(field)
        , m_fill(fill)
    {
        setObjectName(QStringLiteral("authFieldFrame"));
        setMaximumWidth(int(maxWidth));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::IBeamCursor);
    }
    [[nodiscard]] QSize sizeHint() const override { return {int(maxWidth), QWidget::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the rounded path is filled, so the corners outside it are left unpainted.
        p.fillPath(BorderRadius::all(radius).path(QRectF(rect())), m_fill);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_field->m_edit->setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the frame and released outside does not count as a tap.
        // Clicks on the input area are accepted there and do not reach this handler, so onTap runs
        // once for each click.
        if (rect().contains(event->position().toPoint()) && m_field->m_params.onTap) {
            guardedCall(m_field->m_params.onTap);
        }
        event->accept();
    }

private:
    AuthTextField *m_field;
    QColor m_fill;
};

// The input with its label: the label rests inside the empty, unfocused field and floats
// above the text (smaller) once there is text or focus.
class AuthTextField::InputArea : public QWidget {
public:
    InputArea(AuthTextField *field, QLineEdit *edit)
        : QWidget(field)
        , m_field(field)
        , m_edit(edit)
    {
        // The line edit was created without a parent; from here on this widget owns it.
        edit->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

    [[nodiscard]] bool hasLabel() const { return m_field->m_params.labelText.has_value(); }
    [[nodiscard]] double floatingLineHeight() const
    {
        // Measures the label at its floated size, because that is the room it needs above the
        // input.
        QFont f = MyThemes::of().bodyText1().font();
        f.setPixelSize(kFloatingLabelSize);
        return QFontMetricsF(f).height();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // The extra 4 pixels leave 2 above and 2 below the input. A label line of 18 and an input
        // of 22 give 44.
        const int editH = m_edit->sizeHint().height();
        const int labelH = hasLabel() ? int(std::ceil(floatingLineHeight())) : 0;
        return {200, labelH + editH + 4};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Pins the input to the bottom edge: at height 44 with an input of 22 it starts at y = 20,
        // just below an 18 pixel label. The width stays at least 1 when the area is narrower than
        // its two margins.
        const int editH = m_edit->sizeHint().height();
        m_edit->setGeometry(kInputSideMargin, height() - editH - 2, std::max(1, width() - 2 * kInputSideMargin), editH);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_edit->setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Repeats the frame's tap rule for the strip around the input, since the event is accepted
        // here and goes no further.
        if (rect().contains(event->position().toPoint()) && m_field->m_params.onTap) {
            guardedCall(m_field->m_params.onTap);
        }
        event->accept();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!hasLabel())
            return;
        // Runs from 0 (resting) to 1 (floating) and drives the size, the position and part of the
        // colour choice below.
        const double t = m_field->m_float;
        const TextStyle base = MyThemes::of().bodyText1();
        // Goes from 14 at t = 0 through 13 at t = 0.5 to 12 at t = 1.
        const double size = base.size + (kFloatingLabelSize - base.size) * t;
        QFont font = base.font();
        font.setPixelSize(std::max(1, int(std::lround(size))));
        const QFontMetricsF fm(font);
        // Resting: centred on the input line; floating: on the line above it.
        const QRectF editRect = m_edit->geometry();
        // With a height of 44 and a line of 20 the label rests at 12, passes 6 at t = 0.5 and ends
        // at 0.
        const double restingTop = (height() - fm.height()) / 2;
        const double top = restingTop + (0 - restingTop) * t;
        // An error outranks focus. The focus colour waits until the label is more than halfway up,
        // so it does not switch at the start of the move.
        QColor color = kQuiet;
        if (m_field->m_error)
            color = kError;
        else if (m_edit->hasFocus() && t > 0.5)
            color = MyThemes::of().primaryColor();
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(color);
        const QRectF line(editRect.left() + 2, top, editRect.width() - 2, fm.height());
        // A label wider than the input is cut with an ellipsis instead of running out of the
        // frame.
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(*m_field->m_params.labelText, Qt::ElideRight, line.width()));
    }

private:
    AuthTextField *m_field;
    QLineEdit *m_edit;
};

// The parameters are moved into m_params, so everything after that reads m_params and not the
// emptied argument. m_elevation may do so in the initialiser list because m_params is declared
// before it.
AuthTextField::AuthTextField(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_edit(new QLineEdit)
    , m_errorLabel(new ShrinkLabel)
    , m_shadow(new ElevationShadow(this))
    , m_floatAnimation(new QVariantAnimation(this))
    , m_elevation(m_params.elevation.value_or(defaultElevation))
{
    setObjectName(QStringLiteral("authTextField"));
    setMaximumWidth(int(maxWidth));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto &theme = MyThemes::of();

    m_edit->setObjectName(QStringLiteral("authFieldInput"));
    // Assistive tools get the label as the name, or the hint when there is no label.
    m_edit->setAccessibleName(m_params.labelText.value_or(m_params.hintText.value_or(QString())));
    m_edit->setFrame(false);
    m_edit->setFont(theme.bodyText1().font());
    // Set before the text so that a long starting value is cut to the limit, which is at least 1.
    m_edit->setMaxLength(std::max(1, m_params.maxLength));
    m_edit->setText(m_params.text);
    m_edit->setReadOnly(m_params.readOnly);
    m_edit->setEchoMode(m_params.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    if (m_params.keyboardType == KeyboardType::Number)
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The background must be transparent because the resting label is painted by the parent,
    // underneath the input.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1;"
                                         " selection-background-color: %2; lineedit-password-character: 8226; }")
                              .arg(theme.primaryText().name(), QColor(0x66, 0x99, 0xFF).name()));
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::PlaceholderText, kQuiet);
    m_edit->setPalette(pal);
    m_edit->installEventFilter(this);
    // Read back from the input, so it holds the starting text after any cut. No signal is
    // connected yet, so that text is not announced.
    m_current = m_edit->text();

    m_frame = new Frame(this, m_params.fillColor);
    m_input = new InputArea(this, m_edit);
    // The constructor needs the field for its state, but the widget has to sit inside the frame.
    m_input->setParent(m_frame);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 5, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_frame);

    auto *inside = new QVBoxLayout(m_frame);
    inside->setContentsMargins(10, 5, 10, 5);
    inside->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_input, 1);
    if (m_params.suffix) {
        // The frame becomes the suffix's parent and deletes it along with itself.
        m_params.suffix->setParent(m_frame);
        row->addWidget(m_params.suffix, 0, Qt::AlignVCenter);
    }
    inside->addLayout(row);

    m_errorLabel->setObjectName(QStringLiteral("authFieldError"));
    m_errorLabel->setTextStyle(theme.bodyText1().withSize(12).withColor(kError));
    m_errorLabel->setMaxLines(0);
    m_errorLabel->setMinimumFontSize(12);
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_errorLabel->setContentsMargins(0, 0, 0, 0);
    auto *errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(kInputSideMargin, 0, kInputSideMargin, 0);
    errorRow->addWidget(m_errorLabel);
    inside->addLayout(errorRow);
    // A hidden label takes no room in the layout, so the frame grows only when an error is shown.
    m_errorLabel->hide();

    // The shadow goes on the whole field, not on the frame: a child cannot paint outside
    // its parent, and the field is the frame plus its top margin.
    m_shadow->setShape(BorderRadius::all(radius));
    // The top value matches the outer layout's top margin of 5; change the two together, or the
    // shadow no longer lines up with the frame.
    m_shadow->setShapeMargins(QMarginsF(0, 5, 0, 0));
    m_shadow->setElevation(m_elevation);

    m_floatAnimation->setDuration(200);
    m_floatAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the new position and repaints the label, which reads it in
    // paintEvent.
    connect(m_floatAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_float = v.toDouble();
        m_input->update();
    });

    // Runs for typed and for programmatic changes. It shifts the last known text into
    // m_beforeEdit: going from "12" to "123" leaves "12" there and "123" in m_current.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_beforeEdit = m_current;
        m_current = text;
        updateLabel(true);
        updatePlaceholder();
        Q_EMIT textChanged(text);
    });
    connect(m_edit, &QLineEdit::textEdited, this, &AuthTextField::onEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // The callback and the text are both copied into the call, so it does not read the field
        // again while it runs.
        if (const auto submit = m_params.onFieldSubmitted)
            guardedCall([submit, text = m_edit->text()] { submit(text); });
    });
    // Puts the label straight into its first position, so a field that starts with text does not
    // animate.
    updateLabel(false);
    updatePlaceholder();
}

QWidget *AuthTextField::frame() const
{
    return m_frame;
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

void AuthTextField::setText(const QString &text)
{
    // Does not pass through onEdited, so the formatters and the line break removal are skipped for
    // text set by code.
    m_edit->setText(text);
}

void AuthTextField::setObscureText(bool obscure)
{
    m_params.obscureText = obscure;
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

bool AuthTextField::obscureText() const
{
    return m_params.obscureText;
}

void AuthTextField::setReadOnly(bool readOnly)
{
    m_params.readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
}

namespace {
// Covers the Unicode line and paragraph separators and the older control characters besides \n and
// \r. A \r\n pair counts as two characters, and both are dropped.
bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) ||
           c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
}
} // namespace

// Handles edits made by the user. It works on a copy of the text and cursor, and writes back to
// the input only if the copy ends up different.
void AuthTextField::onEdited(const QString &text)
{
    struct {
        QString text;
        int cursorPosition;
    } edit{text, m_edit->cursorPosition()};
    // A one-line field never holds a line break: a pasted code or value that ends with one
    // (copied from a message or a spreadsheet) keeps only its characters.
    if (std::any_of(text.begin(), text.end(), isLineBreak)) {
        QString kept;
        int cursor = edit.cursorPosition;
        // Each break removed before the cursor moves it back by one: "12\n34" with the cursor at 5
        // becomes "1234" with the cursor at 4.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isLineBreak(text.at(i)))
                kept += text.at(i);
            else if (i < edit.cursorPosition)
                --cursor;
        }
        edit = {kept, cursor};
    }
    // With nothing to rewrite, the cursor and selection are left as the input set them.
    if (m_params.inputFormatters.isEmpty() && edit.text == text)
        return;
    const QString old = m_beforeEdit;
    // Each formatter gets the same old text but the new text and cursor as the previous one left
    // them, so their order matters. Null entries are skipped.
    for (const auto &formatter : m_params.inputFormatters) {
        if (!formatter)
            continue;
        const EditValue next = formatter->format(old, EditValue{edit.text, edit.cursorPosition});
        edit.cursorPosition = next.cursor;
        edit.text = next.text;
    }
    if (edit.text != text) {
        // The blocker keeps setText from running the textChanged handler, so its work is done here
        // by hand with the rewritten text. Signals are off until the end of this block, but only
        // those of the input: the field's own textChanged still goes out.
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(edit.text);
        m_beforeEdit = m_current;
        m_current = edit.text;
        updateLabel(true);
        updatePlaceholder();
        Q_EMIT textChanged(edit.text);
    }
    // A negative cursor means the end, and one past the text is pulled back: with 4 characters, -1
    // and 9 both give 4.
    const int cursor =
        edit.cursorPosition < 0 ? int(edit.text.size()) : std::min(edit.cursorPosition, int(edit.text.size()));
    m_edit->setCursorPosition(cursor);
}

// Having no validator counts as valid. An error is any value the validator returns, even an empty
// string. Once shown it stays while the user types, until the next successful validate() or a
// clearError().
bool AuthTextField::validate()
{
    std::optional<QString> error;
    if (m_params.validator)
        error = m_params.validator(m_edit->text());
    if (!error) {
        clearError();
        return true;
    }
    m_error = error;
    m_errorLabel->setText(*error);
    m_errorLabel->show();
    // Repaints the label, which takes its error colour from m_error.
    m_input->update();
    return false;
}

void AuthTextField::clearError()
{
    m_error.reset();
    m_errorLabel->hide();
    m_errorLabel->setText(QString());
    m_input->update();
}

void AuthTextField::setElevation(double elevation)
{
    m_elevation = elevation;
    m_shadow->setElevation(elevation, true);
}

void AuthTextField::updateLabel(bool animate)
{
    // Text or focus alone is enough to keep the label up; it comes down only when the field is
    // empty and unfocused.
    const double target = (!m_edit->text().isEmpty() || m_edit->hasFocus()) ? 1.0 : 0.0;
    // A field that is not visible jumps to the target, so no half-finished move is seen when it
    // appears.
    if (!animate || !isVisible()) {
        m_floatAnimation->stop();
        m_float = target;
        m_input->update();
        return;
    }
    // Typing calls this on each change; a move already heading for the same target is left to
    // finish and not restarted.
    const bool running = m_floatAnimation->state() == QAbstractAnimation::Running;
    if (running && m_floatAnimation->endValue().toDouble() == target)
        return;
    // Where it rests already, unless a move the other way has just begun (focus that came
    // and went before the first frame): that move is turned back.
    if (!running && m_float == target)
        return;
    m_floatAnimation->stop();
    // Starting from the current position lets a move turn round without a jump: reversed at 0.4,
    // it runs from 0.4 back to 0, again over the full 200 ms.
    m_floatAnimation->setStartValue(m_float);
    m_floatAnimation->setEndValue(target);
    m_floatAnimation->start();
}

void AuthTextField::updatePlaceholder()
{
    // With a label, the hint shows only once the label has made room by floating.
    const bool labelled = m_params.labelText.has_value();
    // Without a label the hint is always set, and Qt draws it only while the input is empty. With
    // a label it needs focus too, or the two would overlap in the resting position.
    const bool show = m_params.hintText && (!labelled || m_edit->hasFocus());
    m_edit->setPlaceholderText(show ? *m_params.hintText : QString());
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // hasFocus() already gives the new state when these events arrive, so both updates can
            // rely on it.
            updateLabel(true);
            updatePlaceholder();
            // Needed when the field has text: the label then stays up, no animation repaints it,
            // and its focus colour would be out of date.
            m_input->update();
            break;
        // The line edit consumes its own mouse events, so the handlers of the frame and the input
        // area do not see this click.
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && m_edit->rect().contains(me->position().toPoint())) {
                if (const auto onTap = m_params.onTap)
                    guardedCall(onTap);
            }
            break;
        }
        default:
            break;
        }
    }
    // The input still handles the event itself; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void AuthTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Autofocus applies to the first show only, so hiding the field and showing it again does not
    // pull focus back to it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_params.autofocus)
            m_edit->setFocus(Qt::OtherFocusReason);
    }
}
