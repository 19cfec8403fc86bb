#include "server/UserApi.h"

#include "server/AppConfig.h"
#include "server/PointOfSaleAnswer.h"
#include "server/ServerCall.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <utility>

const QString historyTooLargeMessage = QStringLiteral("Histórico grande demais para este computador");

namespace {

// The HTTP client's thread and the reading thread each free much of what the transfer and
// the reading used in memory pools of their own, which glibc keeps from the system unless asked.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QCoro::Task<PointOfSaleAnswer> pointOfSale(RequestParameters parameters, bool withHistory)
{
    const ServerCall::InFlightScope counted; // until the answer has been read
    AppConfig config;
    const QString url = config.url(QStringLiteral("get-point-of-sale"));
    RawReply raw =
        co_await ServerCall::receive(config, url, std::move(parameters), config.maxHistoryAnswerBytes, !withHistory);
    if (raw.tooLarge) {
        PointOfSaleAnswer none;
        none.tooLarge = true;
        co_return none;
    }
    // 100,000 charges take a while to read: off the interface thread, which keeps painting.
    // The bytes move to the reader, which lets them go once the records exist.
    // The future is a named local and the reader's closure dies before the suspension: GCC 12
    // destroys a temporary of a co_await's operand twice when it lives across the suspension.
    auto bytes = std::make_shared<RawReply>(std::move(raw));
    QFuture<PointOfSaleAnswer> reading = QtConcurrent::run([bytes, withHistory] {
        PointOfSaleAnswer read = readPointOfSale(std::exchange(*bytes, RawReply()), withHistory);
        returnFreedMemory();
        return read;
    });
    bytes.reset();
    co_return co_await reading;
}

} // namespace

QCoro::Task<ResultMap> implementAuthToLogin(RequestParameters parameters)
{
    const PointOfSaleAnswer read = co_await pointOfSale(std::move(parameters), false);
    co_return ServerCall::resultOf(read.tooLarge ? std::nullopt : read.answer, &ResultMap::successWithData);
}

QCoro::Task<ResultMap> implementGetPointOfSaleHistory(RequestParameters parameters)
{
    const PointOfSaleAnswer read = co_await pointOfSale(std::move(parameters), true);
    if (read.tooLarge)
        co_return ResultMap::failure(500, historyTooLargeMessage);
    ResultMap result = ServerCall::resultOf(read.answer, &ResultMap::successWithData);
    if (result.success())
        result.setTransactions(read.items);
    co_return result;
}
