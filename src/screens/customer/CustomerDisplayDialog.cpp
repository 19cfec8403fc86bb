/*
 * Builds one row per screen connected at construction, then the window and off rows and the sound
 * switch. A click goes straight to the display, whose choiceChanged comes back to sync(), which
 * marks the matching row and sets the switch; changes made elsewhere therefore show here too. The
 * display is held by reference and must outlive the dialog.
 */
#include "screens/customer/CustomerDisplayDialog.h"

#include "screens/customer/CustomerDisplay.h"
#include "screens/login/ToggleSwitch.h"
#include "ui/dialogs/OpenDialog.h"
#include "ui/theme/MyThemes.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

ChoiceRow::ChoiceRow(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    // Applies among rows that share a parent; once a row is in a QButtonGroup, the group's own
    // exclusivity takes over.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize ChoiceRow::sizeHint() const
{
    const QFontMetrics metrics(MyThemes::of().subtitle1().font());
    // 48 is the 40 pixels before the label plus 8 after it, as paintEvent() lays it out;
    // heightForWidth() uses the same figure, so all three must change together.
    return {metrics.horizontalAdvance(text()) + 48, std::max(40, metrics.height() + 16)};
}

int ChoiceRow::heightForWidth(int width) const
{
    const QFontMetrics metrics(MyThemes::of().subtitle1().font());
    // The very tall rectangle lets only the width limit the wrapping. Text 40 pixels high gives a
    // row of 56, while text of 20 stays at the minimum of 40.
    const QRect text =
        metrics.boundingRect(QRect(0, 0, std::max(1, width - 48), 10'000), Qt::TextWordWrap, this->text());
    return std::max(40, text.height() + 16);
}

void ChoiceRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits the same clicked signal as the mouse, so the choice is applied and not
        // merely marked.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ChoiceRow::paintEvent(QPaintEvent *)
{
    const auto &theme = MyThemes::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = theme.primaryColor();
    if (underMouse() || isDown()) {
        QColor hover = primary;
        hover.setAlphaF(0.06f);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    // Centred in the height, the ring ends at x 30, ten pixels before the label. The dot inside it
    // is inset by 4.5 on each side, which makes it 9 across.
    const QRectF mark(12, height() / 2.0 - 9, 18, 18);
    const QColor idle = isEnabled() ? QColor(0x70, 0x70, 0x78) : QColor(0xB0, 0xB0, 0xB8);
    p.setPen(QPen(isChecked() ? primary : idle, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawEllipse(mark.adjusted(4.5, 4.5, -4.5, -4.5));
    }
    p.setFont(theme.subtitle1().font());
    p.setPen(isEnabled() ? theme.primaryText() : QColor(0x80, 0x80, 0x88));
    p.drawText(QRect(40, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

QString CustomerDisplayDialog::screenLabel(const QString &name, QSize size)
{
    return QStringLiteral("%1 (%2 × %3)").arg(name).arg(size.width()).arg(size.height());
}

CustomerDisplayDialog::CustomerDisplayDialog(CustomerDisplay &display, QWidget *parent)
    : QWidget(parent)
    , m_display(display)
    , m_sound(new ToggleSwitch)
{
    setObjectName(QStringLiteral("customerDisplayDialog"));
    using Mode = CustomerDisplayChoice::Mode;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *group = new QButtonGroup(this);
    auto addChoice = [&](const QString &label, CustomerDisplayChoice choice, const QString &name) {
        auto *row = new ChoiceRow(label);
        row->setObjectName(name);
        // Kept in its text form so that sync() can match a row to the current choice by comparing
        // strings.
        row->setProperty("choice", choice.toText());
        group->addButton(row);
        column->addWidget(row);
        m_choices.append(row);
        // setChecked() does not emit clicked, so sync() can mark a row without choosing it again.
        // The choice is captured by value because addChoice's argument is gone by the time of the
        // click.
        connect(row, &QAbstractButton::clicked, this, [this, choice] { m_display.choose(choice); });
    };
    int index = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        ++index;
        // Some systems name no screen: its model, else its place in the list.
        QString shown = screen->name().trimmed();
        if (shown.isEmpty())
            shown = screen->model().trimmed();
        if (shown.isEmpty())
            shown = QStringLiteral("Tela %1").arg(index);
        // The display full screen over the operator's own window would hide it.
        const bool operators = screen == m_display.operatorScreen();
        if (operators)
            shown += operatorSuffix;
        // The choice carries the screen's raw name, not the trimmed or suffixed label, because the
        // display looks the screen up by exact name.
        addChoice(screenLabel(shown, screen->size()), {Mode::Screen, screen->name()},
                  QStringLiteral("customerChoiceScreen%1").arg(index));
        // Disabling stops clicks only; sync() can still mark this row if its screen is the current
        // choice.
        m_choices.last()->setEnabled(!operators);
    }
    addChoice(windowChoice, {Mode::Window, {}}, QStringLiteral("customerChoiceWindow"));
    addChoice(offChoice, {Mode::Off, {}}, QStringLiteral("customerChoiceOff"));

    column->addSpacing(8);
    auto *soundRow = new QHBoxLayout;
    soundRow->setContentsMargins(12, 0, 0, 0);
    auto *soundText = new QLabel(soundLabel);
    soundText->setFont(MyThemes::of().subtitle1().font());
    soundText->setWordWrap(true);
    soundText->setBuddy(m_sound);
    m_sound->setObjectName(QStringLiteral("customerSoundSwitch"));
    m_sound->setAccessibleName(soundLabel);
    soundRow->addWidget(soundText, 1);
    soundRow->addWidget(m_sound);
    column->addLayout(soundRow);
    // toggled also fires when sync() sets the switch; setSoundEnabled() ignores a value it already
    // has, which ends the loop.
    connect(m_sound, &QAbstractButton::toggled, this, [this](bool on) { m_display.setSoundEnabled(on); });

    connect(&m_display, &CustomerDisplay::choiceChanged, this, &CustomerDisplayDialog::sync);
    sync();
}

// Checking one row unchecks the previous one through the button group. If the chosen screen was
// not connected when the dialog was built, no row matches and none is newly marked.
void CustomerDisplayDialog::sync()
{
    const QString current = m_display.choice().toText();
    for (ChoiceRow *row : std::as_const(m_choices)) {
        if (row->property("choice").toString() == current && !row->isChecked())
            row->setChecked(true);
    }
    if (m_sound->isChecked() != m_display.soundEnabled())
        m_sound->setChecked(m_display.soundEnabled());
}

void CustomerDisplayDialog::open()
{
    // Without a display in force there is nothing to edit, and the call does nothing.
    if (CustomerDisplay *display = CustomerDisplay::current())
        openDialog(new CustomerDisplayDialog(*display), title);
}
