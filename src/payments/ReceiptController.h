#pragma once

#include "model/Payment.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

// The charge receipt of a new charge. Shows "Carregando...", captures `valueLabelArea`
// (the payment view's area around the value label) as a PNG picture, hands the receipt to
// the print service and returns once the job has started, without waiting for it. The
// loading dialog closes at the first layout, or when the job ends; a job that fails is
// reported to the operator. Needs the navigation layer's print service.
QCoro::Task<> implementBuildPaymentReceipt(QPointer<QWidget> valueLabelArea, Payment payment);

inline QCoro::Task<> buildPaymentReceipt(QPointer<QWidget> valueLabelArea, Payment payment)
{
    return implementBuildPaymentReceipt(std::move(valueLabelArea), std::move(payment));
}

// The statement of the picked charges, one entry each. Shows "Carregando comprovantes...",
// hands the statement to the print service and completes when the job is over. The loading
// dialog is always gone afterwards. A statement longer than the page limit is not printed:
// the operator is told how many charges fit. A failed job is reported to the operator.
QCoro::Task<> implementBuildPaymentComprovant(QList<Payment> payments);

inline QCoro::Task<> buildPaymentComprovant(QList<Payment> payments)
{
    return implementBuildPaymentComprovant(std::move(payments));
}

// The receipt a customer keeps for a paid charge ("Comprovante Pix"), naming the signed-in
// point of sale. Shows "Carregando...", hands the receipt to the print service and completes
// when the job is over; a failed job is reported to the operator.
QCoro::Task<> implementBuildCustomerReceipt(Payment payment);

inline QCoro::Task<> buildCustomerReceipt(Payment payment)
{
    return implementBuildCustomerReceipt(std::move(payment));
}

// The notice shown once a document was saved as PDF: "PDF salvo em <path>".
QString savedNotice(const QString &path);
