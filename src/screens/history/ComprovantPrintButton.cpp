/*
 * Draws a round printer button and runs one print job per click. A click fetches the picked
 * payments, disables the button and starts printStatement(), whose local guard enables it again.
 * The owner calls refresh() when the selection changes, since the button does not watch it.
 */
#include "screens/history/ComprovantPrintButton.h"

#include "ui/paint/FocusRing.h"
#include "ui/widgets/ButtonKeys.h"

#include "payments/ReceiptController.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

#include <QPainter>
#include <QPointer>

namespace {
// Both parameters are taken by value because the coroutine outlives the click that started it. The
// QPointer turns null if the button is deleted while the job is running.
QCoro::Task<> printStatement(QPointer<ComprovantPrintButton> button, QList<Payment> payments)
{
    // Enabled again however the job ends.
    struct Reenable {
        QPointer<ComprovantPrintButton> button;
        // Runs when the coroutine ends, by an exception too, so a failed job does not leave the
        // button disabled.
        ~Reenable()
        {
            if (button)
                button->setEnabled(true);
        }
    } reenable{button};
    co_await buildPaymentComprovant(std::move(payments));
}
} // namespace

ComprovantPrintButton::ComprovantPrintButton(std::function<QList<Payment>()> selectedPayments, QWidget *parent)
    : QAbstractButton(parent)
    , m_selectedPayments(std::move(selectedPayments))
{
    setObjectName(QStringLiteral("comprovantPrintButton"));
    setAccessibleName(QStringLiteral("Imprimir comprovantes selecionados"));
    setToolTip(QStringLiteral("Imprimir comprovantes selecionados"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(diameter, diameter);
    // Enter and Return as well as Space, as every button of the application.
    ButtonKeys::clickOnEnter(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const QList<Payment> picked = m_selectedPayments ? m_selectedPayments() : QList<Payment>();
        if (picked.isEmpty())
            return;
        // Must come before the task starts: a QCoro task runs at once up to its first suspension,
        // and a job that ended there would enable the button before this line disabled it for
        // good.
        setEnabled(false);
        runGuarded(printStatement(QPointer<ComprovantPrintButton>(this), picked));
    });
    // Calls the selection function during construction, so whatever it reads must already exist.
    refresh();
}

void ComprovantPrintButton::refresh()
{
    const bool any = m_selectedPayments && !m_selectedPayments().isEmpty();
    if (!any)
        hide();
    else if (parentWidget())
        show();
}

void ComprovantPrintButton::paintEvent(QPaintEvent *)
{
    const auto &theme = MyThemes::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Of the 56 pixels the circle takes 50, from 2 to 52 vertically; its shadow, 2 lower, ends at
    // 54 and is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(3, 2, -3, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(circle.translated(0, 2));
    QColor fill = theme.primaryColor();
    if (!isEnabled())
        fill = fill.lighter(180);
    else if (isDown())
        fill = fill.lighter(140);
    else if (underMouse())
        fill = fill.lighter(125);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (hasFocus())
        FocusRing::paint(p, circle, -1, Qt::white);
    p.setFont(MaterialIcons::font(26));
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, MaterialIcons::text(MaterialIcons::print));
}
