/*
 * Lays out a caption over a tinted box with a value in it, and sizes both from the window's
 * height. The constructor builds the widgets once; resizeTexts() then does all the sizing, first
 * at construction and again whenever the window watcher calls it. It sets the text styles before
 * measuring, because the box's width and the minimum heights come from the new fonts.
 */
#include "screens/payment/ValueLabel.h"

#include "ui/accessible/Accessible.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {
class TintedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = MyThemes::of().primaryColor();
        tint.setAlphaF(0.35f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

ShrinkLabel *centredLabel(const QString &text, const char *name)
{
    auto *label = new ShrinkLabel(text, MyThemes::of().title1());
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumFontSize(12);
    label->setMaxLines(1);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

ValueLabel::ValueLabel(const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_caption(centredLabel(QStringLiteral("Valor:"), "valueCaption"))
    , m_box(new TintedBox)
    , m_value(centredLabel(value, "valueText"))
{
    setObjectName(QStringLiteral("valueLabel"));
    // One element for a screen reader: "Valor: R$ 12,34".
    Accessible::setRole(this, QAccessible::StaticText);
    Accessible::setLeaf(this);
    setAccessibleName(QStringLiteral("Valor: ") + value);
    m_box->setObjectName(QStringLiteral("valueBox"));
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(20, 15, 20, 15);
    inner->addWidget(m_value);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With 1000 parts against 1 and 1, the box gets nearly all the width until it reaches the
    // maximum set in resizeTexts(). What is left then goes equally to both stretches, which
    // centres it.
    row->addWidget(m_box, 1000);
    row->addStretch(1);
    column->addLayout(row);

    new WindowResizeWatcher(this, [this] { resizeTexts(); });
    resizeTexts();
}

void ValueLabel::resizeTexts()
{
    const double h = ScreenSize::getDeviceHeight(this);
    const TextStyle title = MyThemes::of().title1();
    // A height of 800 gives a caption of 32 and a value of 40; at 200 the results of 8 and 10 are
    // both raised to 12.
    m_caption->setTextStyle(title.withSize(std::max(12.0, std::round(h * captionFraction))));
    m_value->setTextStyle(title.withSize(std::max(12.0, std::round(h * valueFraction))));
    // The box hugs the value (plus its margins) but never outgrows the row.
    const QFontMetrics metrics(m_value->textStyle().font());
    // 40 is the inner layout's left and right margins of 20 each, and 8 is slack. A text 100 px
    // wide allows 148; one of 20 px would give 68 and is raised to 80.
    m_box->setMaximumWidth(std::max(80, metrics.horizontalAdvance(m_value->text()) + 40 + 8));
    // Keeps the layout from squeezing either text below one line of its full-size font.
    m_caption->setMinimumHeight(int(std::ceil(QFontMetrics(m_caption->textStyle().font()).height())));
    m_value->setMinimumHeight(int(std::ceil(metrics.height())));
}
