/*
 * Builds a fixed-height strip with two labels and keeps the right one current by rebuilding its
 * text instead of tracking changes. Window resizes go to relayout, which sets the height and then
 * calls refreshTexts; resize, show and paint events and setClock lead there too. refreshTexts
 * takes the version from the navigator's user and the year from m_clock, so neither is stored
 * here.
 */
#include "ui/page/BottomBar.h"

#include "model/User.h"
#include "navigation/Navigator.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

#include <cmath>

const QString BottomBar::creditText = QStringLiteral("Tarvo · Pagamentos PIX");

namespace {
ShrinkLabel *footerLabel(const QString &text, Qt::Alignment align, const char *name)
{
    auto *label = new ShrinkLabel(text, MyThemes::of().bodyText1());
    label->setObjectName(QString::fromLatin1(name));
    label->setMaxLines(1);
    label->setMinimumFontSize(12);
    // The strip is lower than a line of Poppins at 12 px: fit on width, let the empty
    // top and bottom of the line box clip.
    label->setFitHeight(false);
    label->setAlignment(align | Qt::AlignVCenter);
    // With the size hints ignored, the equal stretches in the row give each label half the width,
    // however long its text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

BottomBar::BottomBar(QWidget *parent)
    : QWidget(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_credit(footerLabel(creditText, Qt::AlignLeft, "creditText"))
    , m_version(footerLabel(QString(), Qt::AlignRight, "versionText"))
{
    setObjectName(QStringLiteral("bottomBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);
    row->addWidget(m_credit, 1);
    row->addWidget(m_version, 1);

    auto *shadow = new ElevationShadow(this);
    shadow->setCustomLayers({ShadowLayer{QColor(0, 0, 0, 51), QPointF(0, 2), 4}});

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new WindowResizeWatcher(this, [this] { relayout(); });
    relayout();
    refreshTexts();
}

// The clock must be callable: refreshTexts invokes it at once and without a check, and an empty
// std::function throws.
void BottomBar::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refreshTexts();
}

void BottomBar::relayout()
{
    // A window 768 high gives 21.504, rounded to 22; the floor of 1 keeps the strip from
    // vanishing.
    setFixedHeight(std::max(1, int(std::lround(ScreenSize::getDeviceHeight(this) * heightFraction))));
    refreshTexts();
}

void BottomBar::refreshTexts()
{
    // Stays empty without a navigator or an appVersion; the label then still shows its prefix, the
    // dash and the year.
    QString version;
    if (Navigator *nav = Navigator::of(this))
        version = nav->user().appVersion.value_or(QString());
    const QString year = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_clock(), QStringLiteral("yyyy"));
    m_version->setText(QStringLiteral("Versão ") + version + QStringLiteral(" - ") + year);
}

void BottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshTexts();
}

void BottomBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTexts();
}

void BottomBar::paintEvent(QPaintEvent *)
{
    // The labels are painted after this, so a year that changed shows in this very frame.
    refreshTexts();
    QPainter p(this);
    p.fillRect(rect(), MyThemes::of().primaryBackground());
}
