#pragma once

#include "model/Payment.h"
#include "server/ResultMap.h"

#include <QCoroTask>
#include <QString>

// The charge endpoints as the payment screens use them. Both functions keep no state.

// The value text sent to the server: the masked money text without its mask and without
// its decimal comma, i.e. the amount in centavos ("R$ 1.234,56" → "123456",
// "R$ 0,05" → "005"). Every other character stays where it is.
QString chargeValueText(const QString &maskedValue);

// A payment without id: asks the server for a new charge of its value and gives the
// request's own result map ("data" = the body with "payment_id", "qr_code_base64",
// "link_payment"), or "success" false with "message" (null when neither the request nor a
// refusing body carried one). A body with any non-null "error" is a refusal.
// A payment with id: "success" true with "status" "approved" or "pending" ("approved" at
// once, without a request, when the payment already says so), or "success" false with
// "message" when the request failed.
// Throws DataError when an answer the server accepted is not what a charge answer is (a
// body that is not an object, a "status" that is not a boolean).
QCoro::Task<ResultMap> implementManager(QString accessCode, Payment payment);

// Who asks whether a charge was paid: the operator's button or the panel's own rhythm.
enum class VerifyOrigin { Button, Automatic };

// Asks whether charge `id` has been paid. When the answer arrives, the top waiting dialog
// (the caller's "Verificando...") is closed first, whatever the answer. A failed request
// shows an alert with its message, whose "Ok" also goes back once more, and gives false at
// once. Automatic checks never pile alerts up: while the alert of an automatic check is
// open, further automatic failures show nothing. Throws DataError when the answer's
// "status" is not a boolean (an automatic check shows that like a failed request).
QCoro::Task<bool> implementVerifyPayment(qint64 id, VerifyOrigin origin = VerifyOrigin::Button);

// Charge `paidId` was found paid: the alert of its automatic checks' failures closes (those
// checks no longer matter), and a check of it still on its way shows no failure. An alert
// the operator's own button opened stays.
void closeAutomaticCheckAlerts(qint64 paidId);
