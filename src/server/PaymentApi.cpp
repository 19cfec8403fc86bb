/*
 * Makes the two payment calls, which share one path: a fresh AppConfig supplies the URL,
 * ServerCall::send is awaited, and resultOf builds the result with the success function it is
 * given.
 */
#include "server/PaymentApi.h"

#include "base/ConsoleLine.h"
#include "server/AppConfig.h"
#include "server/ServerCall.h"

namespace {

ResultMap verificationOf(const QJsonValue &body)
{
    return ResultMap::successWithStatus(body.isObject() ? body.toObject().value(QStringLiteral("status"))
                                                        : QJsonValue(QJsonValue::Null));
}

} // namespace

QCoro::Task<ResultMap> implementPostPayment(RequestParameters parameters)
{
    // Lives in the coroutine's frame, so it stays valid while the request is awaited.
    AppConfig config;
    const QString url = config.url(QStringLiteral("pix-app"));
    ConsoleLine::print(url);
    // The parameters are moved away here and must not be read afterwards.
    const auto answer = co_await ServerCall::send(config, url, "POST", std::move(parameters));
    co_return ServerCall::resultOf(answer, &ResultMap::successWithData);
}

QCoro::Task<ResultMap> implementGetPaymentVerification(RequestParameters parameters)
{
    AppConfig config;
    const QString url = config.url(QStringLiteral("verify-transaction"));
    const auto answer = co_await ServerCall::send(config, url, "GET", std::move(parameters));
    co_return ServerCall::resultOf(answer, &verificationOf);
}
