#include "server/UserApi.h"

#include "server/AppConfig.h"
#include "server/ServerCall.h"

QCoro::Task<ResultMap> implementAuthToLogin(RequestParameters parameters)
{
    AppConfig config;
    const QString url = config.url(QStringLiteral("get-point-of-sale"));
    const auto answer = co_await ServerCall::send(config, url, "GET", std::move(parameters));
    co_return ServerCall::resultOf(answer, &ResultMap::successWithData);
}
