#include "payments/PaymentController.h"

#include "base/DataError.h"
#include "format/RemoveMasks.h"
#include "base/AppContext.h"
#include "navigation/DialogOverlay.h"
#include "navigation/Navigator.h"
#include "server/ErrorMessage.h"
#include "server/PaymentApi.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/FlowGuard.h"

#include <QJsonObject>
#include <QPointer>

namespace {

const QString successKey = QStringLiteral("success");
const QString messageKey = QStringLiteral("message");
const QString statusKey = QStringLiteral("status");

ResultMap failureWithMessage(const QJsonValue &message)
{
    ResultMap result(QJsonObject{{successKey, false}});
    result.insert(messageKey, message.isUndefined() ? QJsonValue(QJsonValue::Null) : message);
    return result;
}

QJsonValue presentOrNull(const QJsonValue &value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// A successful creation request: its body must be an object, and any "error" other than
// null (false and "" included) turns it into a refusal.
ResultMap creationResult(const ResultMap &answer)
{
    if (!answer.success())
        return failureWithMessage(presentOrNull(answer.value(messageKey)));
    const QJsonValue data = answer.data();
    if (!data.isObject())
        throw DataError(QStringLiteral("a resposta da cobrança não é um objeto"));
    const QJsonObject body = data.toObject();
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        return answer;
    QJsonValue message = answer.value(messageKey);
    if (message.isUndefined() || message.isNull())
        message = body.value(messageKey);
    return failureWithMessage(presentOrNull(message));
}

bool paidStatus(const ResultMap &answer)
{
    const QJsonValue status = answer.status();
    if (!status.isBool())
        throw DataError(QStringLiteral("o \"status\" da verificação não é um valor lógico"));
    return status.toBool();
}

// Closes the top dialog opened through the navigation layer's own call (the caller's
// waiting dialog). An alert opened above it meanwhile stays where it is.
void closeTopNavigationOverlay(Navigator *navigator)
{
    const QList<DialogOverlay *> open = navigator->dialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if ((*it)->options().navigationOverlay) {
            navigator->closeDialog(*it);
            return;
        }
    }
}

// What the automatic checks of an application context have said.
struct AutomaticCheckAlerts {
    // The alert of a failed automatic check while it is open, and the charge it is about. Held
    // by the dialog itself: an alert that went away however it did no longer counts as open.
    QPointer<DialogOverlay> alert;
    qint64 alertCharge = 0;
    // The last charge found paid: a check of it that failed on its way says nothing any more.
    std::optional<qint64> paidCharge;
};

QCoro::Task<> showVerificationFailure(QString message, VerifyOrigin origin, qint64 id)
{
    const auto goBack = [] {
        if (Navigator *nav = Navigator::global())
            nav->back();
    };
    if (origin == VerifyOrigin::Button) {
        co_await alertMessage(message, std::nullopt, goBack);
        co_return;
    }
    // Held across the wait: the context may be dropped while the alert is open.
    const std::shared_ptr<AutomaticCheckAlerts> alerts = AppContext::current().shared<AutomaticCheckAlerts>();
    if (alerts->alert || alerts->paidCharge == id)
        co_return;
    // The alert is open once its task has started: it is the top dialog then.
    QCoro::Task<> alert = alertMessage(message, std::nullopt, goBack);
    Navigator *nav = Navigator::global();
    const QPointer<DialogOverlay> shown = nav ? nav->topDialog() : nullptr;
    alerts->alert = shown;
    alerts->alertCharge = id;
    co_await std::move(alert);
    if (alerts->alert == shown)
        alerts->alert.clear();
}

} // namespace

QString chargeValueText(const QString &maskedValue)
{
    QString text = RemoveMasks::removerCaracteres(maskedValue);
    text.remove(QLatin1Char(','));
    return text;
}

QCoro::Task<ResultMap> implementManager(QString accessCode, Payment payment)
{
    if (!payment.id) {
        RequestParameters parameters;
        parameters.append({QStringLiteral("value"), chargeValueText(payment.value.value_or(QString()))});
        parameters.append({QStringLiteral("access_code"), accessCode});
        const ResultMap answer = co_await implementPostPayment(std::move(parameters));
        co_return creationResult(answer);
    }

    if (payment.status == QStringLiteral("approved"))
        co_return ResultMap(QJsonObject{{successKey, true}, {statusKey, QStringLiteral("approved")}});

    RequestParameters parameters;
    parameters.append({QStringLiteral("payment_id"), *payment.id});
    const ResultMap answer = co_await implementGetPaymentVerification(std::move(parameters));
    if (!answer.success())
        co_return failureWithMessage(presentOrNull(answer.value(messageKey)));
    co_return ResultMap(QJsonObject{
        {successKey, true}, {statusKey, paidStatus(answer) ? QStringLiteral("approved") : QStringLiteral("pending")}});
}

QCoro::Task<bool> implementVerifyPayment(qint64 id, VerifyOrigin origin)
{
    RequestParameters parameters;
    parameters.append({QStringLiteral("payment_id"), id});
    const ResultMap answer = co_await implementGetPaymentVerification(std::move(parameters));
    QPointer<Navigator> navigator(Navigator::global());
    // The waiting dialog closes on any answer, before the answer is looked at.
    if (navigator && navigator->isOverlayOpen())
        closeTopNavigationOverlay(navigator);

    if (answer.success()) {
        if (origin == VerifyOrigin::Automatic && !answer.status().isBool()) {
            // An answer that cannot be read: said once, like a failed request, instead of
            // an error every three seconds.
            runGuarded(showVerificationFailure(ErrorMessage::generic, origin, id));
            co_return false;
        }
        co_return paidStatus(answer);
    }

    // The alert is left to the operator: false is given at once.
    const QString message = answer.message().value_or(ErrorMessage::generic);
    runGuarded(showVerificationFailure(message, origin, id));
    co_return false;
}

void closeAutomaticCheckAlerts(qint64 paidId)
{
    AutomaticCheckAlerts &alerts = AppContext::current().part<AutomaticCheckAlerts>();
    alerts.paidCharge = paidId;
    if (!alerts.alert || alerts.alertCharge != paidId)
        return;
    if (Navigator *nav = Navigator::global())
        nav->closeDialog(alerts.alert);
}
