/*
 * Maps one HTTP request to one answer by path and method, taking parameters from the query string
 * and the path. answer() refuses repeated parameters, then picks a handler; the handler checks its
 * parameters in a fixed order, asks the store and turns the optional or enum it gets back into a
 * status with JSON or HTML. The router keeps a reference to the store, so the store must outlive
 * it. The time comes from the injected clock, which lets the store settle auto-payments that have
 * fallen due.
 */
#include "sandbox/SandboxRouter.h"

#include "sandbox/PayerPage.h"
#include "sandbox/SandboxQuery.h"
#include "sandbox/SandboxStore.h"

#include <QJsonObject>

namespace sandbox {

namespace {

const QString MissingCode = QStringLiteral("Informe o código de acesso (parâmetro access_code).");
const QString UnknownCode = QStringLiteral("Código de acesso inválido.");
const QString MissingId = QStringLiteral("Informe o número da cobrança (parâmetro payment_id).");
const QString BadId = QStringLiteral("Número da cobrança inválido: use apenas dígitos.");
const QString UnknownId = QStringLiteral("Cobrança não encontrada.");

// A sign or surrounding space is refused here because toLongLong() would accept both: "+5" would
// otherwise read as 5.
bool isAsciiDigits(const QString &text)
{
    // The loop below would let empty text through, and toLongLong() turns it into 0; the path
    // "/pay/" would then ask for charge 0.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A parameter that is absent or empty counts as missing.
std::optional<QString> required(const SandboxQuery &query, const QString &key)
{
    std::optional<QString> value = query.value(key);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

SandboxAnswer methodNotAllowed(const QByteArray &allowed)
{
    SandboxAnswer answer = SandboxAnswer::message(405, QStringLiteral("Método não permitido."));
    // HTTP requires a 405 answer to name the methods the resource does accept.
    answer.headers.append({"Allow", allowed});
    return answer;
}

} // namespace

SandboxRouter::SandboxRouter(SandboxStore &store, QHash<QString, QByteArray> staticFiles,
                             std::function<QDateTime()> clock)
    : m_store(store)
    , m_staticFiles(std::move(staticFiles))
    , m_clock(std::move(clock))
{
}

// Callers must look at rejection before centavos, which stays 0 in a rejected amount. The order of
// the checks decides which message wins: not digits, then zero, then padding, then length.
SandboxRouter::Amount SandboxRouter::parseAmount(const QString &text)
{
    Amount amount;
    if (!isAsciiDigits(text)) {
        amount.rejection = SandboxAnswer::message(
            422, QStringLiteral("Valor inválido: informe o valor em centavos, apenas com dígitos."));
        return amount;
    }
    // Counts the leading zeros: "005" gives first = 2 and the significant text "5".
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char('0'))
        ++first;
    const QString significant = text.mid(first);
    // Nothing but zeros. Tested before the padding rule, so "0" and "0000" are told that the value
    // must be above zero, not that they have leading zeros.
    if (significant.isEmpty()) {
        amount.rejection = SandboxAnswer::message(422, QStringLiteral("O valor da cobrança deve ser maior que zero."));
        return amount;
    }
    // The app writes the centavos of its money text: a leading zero only under R$ 1,00, as
    // the "0" of "0,05" ("005"). Padding beyond that is not a value a client means.
    if (first > 0 && text.size() != ChargeDigitsUnderOneReal) {
        // "05" and "0500" end here, while "005" and "050" pass as 5 and 50 centavos. With three
        // digits in all and at least one leading zero, the value stays under 100.
        amount.rejection =
            SandboxAnswer::message(400, QStringLiteral("Valor inválido: o valor não pode ter zeros à esquerda."));
        return amount;
    }
    // Fifteen digits (R$ 9,9 trilhões) is far beyond any limit and still fits in 64 bits.
    if (significant.size() > 15) {
        amount.rejection = SandboxAnswer::message(422, QStringLiteral("Valor inválido: número grande demais."));
        return amount;
    }
    // Cannot fail: the text is one to fifteen ASCII digits by now.
    amount.centavos = significant.toLongLong();
    return amount;
}

// Leading zeros are accepted, so "007" is charge 7. Eighteen digits always fit in a qint64; a
// longer number becomes -1 instead of nothing, so that it goes on to the store's lookup and is
// answered as an unknown charge (404), not as a malformed one (422).
std::optional<qint64> SandboxRouter::parseId(const QString &text)
{
    if (!isAsciiDigits(text))
        return std::nullopt;
    if (text.size() > 18)
        return qint64(-1); // a number, but no charge has it
    return text.toLongLong();
}

// The path is compared before the method, so an unknown path is a 404 with any method and a known
// one with the wrong method is a 405.
SandboxAnswer SandboxRouter::answer(const Request &request) const
{
    const QString &path = request.path;
    // HEAD is answered as GET; the HTTP layer leaves the body out.
    const QByteArray method = request.method == "HEAD" ? QByteArrayLiteral("GET") : request.method;
    // Comes before the routing, so it holds for every path, and no handler has to choose between
    // two values of one parameter.
    if (const std::optional<QString> repeated = SandboxQuery(request.rawQuery).repeatedKey())
        return SandboxAnswer::message(400, QStringLiteral("Parâmetro repetido: %1.").arg(*repeated));
    if (path == QLatin1String("/api/get-point-of-sale"))
        return method == "GET" ? pointOfSale(request.rawQuery) : methodNotAllowed("GET");
    if (path == QLatin1String("/api/pix-app"))
        return method == "POST" ? createCharge(request.rawQuery) : methodNotAllowed("POST");
    if (path == QLatin1String("/api/verify-transaction"))
        return method == "GET" ? verify(request.rawQuery) : methodNotAllowed("GET");
    if (path == QLatin1String("/sandbox/pay"))
        return method == "POST" ? pay(request.rawQuery) : methodNotAllowed("POST");
    // What follows the five characters of "/pay/" is the charge number: "/pay/12" passes "12". The
    // method goes along because the page takes both GET and POST.
    if (path.startsWith(QLatin1String("/pay/")))
        return payerPage(method, path.mid(5));
    // Looked up by the exact path, after the routes, so an entry under a route's path would not be
    // reached. The content type below is fixed, so the map must hold PNG pictures only.
    if (const auto file = m_staticFiles.constFind(path); file != m_staticFiles.cend()) {
        if (method != "GET")
            return methodNotAllowed("GET");
        SandboxAnswer answer;
        answer.contentType = "image/png";
        answer.body = file.value();
        return answer;
    }
    return SandboxAnswer::message(404, QStringLiteral("Página não encontrada."));
}

SandboxAnswer SandboxRouter::pointOfSale(const QByteArray &rawQuery) const
{
    const SandboxQuery query(rawQuery);
    const std::optional<QString> code = required(query, QStringLiteral("access_code"));
    if (!code)
        return SandboxAnswer::message(422, MissingCode);
    std::optional<QList<QByteArray>> body = m_store.pointOfSaleJsonParts(*code, m_clock());
    if (!body)
        return SandboxAnswer::message(401, UnknownCode);
    // Taken for its status and type; the body gives way to the parts, which stay separate so that
    // a long history is not copied into one text here.
    SandboxAnswer answer = SandboxAnswer::json(200, {});
    answer.body.clear();
    answer.bodyParts = std::move(*body);
    return answer;
}

// Checks run in this order: both parameters present (422), code known (401), amount well formed,
// and last the point of sale's limit, which the store applies.
SandboxAnswer SandboxRouter::createCharge(const QByteArray &rawQuery) const
{
    const SandboxQuery query(rawQuery);
    const std::optional<QString> code = required(query, QStringLiteral("access_code"));
    if (!code)
        return SandboxAnswer::message(422, MissingCode);
    const std::optional<QString> value = required(query, QStringLiteral("value"));
    if (!value)
        return SandboxAnswer::message(422, QStringLiteral("Informe o valor da cobrança (parâmetro value)."));
    // The store looks the code up again when it creates the charge. Asking here first decides
    // which refusal wins: an unknown code with value "abc" gets 401, not 422.
    if (!m_store.hasAccessCode(*code))
        return SandboxAnswer::message(401, UnknownCode);
    const Amount amount = parseAmount(*value);
    if (amount.rejection)
        return *amount.rejection;

    const SandboxStore::CreateResult created = m_store.createCharge(*code, amount.centavos, m_clock());
    switch (created.kind) {
    case SandboxStore::CreateResult::Kind::Created:
        // Without a body for the new charge, the case falls through to the 422 at the end, which
        // it shares with Failed.
        if (const auto body = m_store.creationJson(created.id))
            return SandboxAnswer::json(200, *body);
        break;
    case SandboxStore::CreateResult::Kind::OverLimit:
        // A refusal the app shows as such: status 200 with "error" set.
        return SandboxAnswer::json(200,
                                   QJsonObject{{QStringLiteral("error"), true},
                                               {QStringLiteral("message"),
                                                QStringLiteral("O valor excede o limite de %1 deste ponto de venda.")
                                                    .arg(PayerPage::money(created.limitCentavos))}});
    case SandboxStore::CreateResult::Kind::UnknownCode:
        return SandboxAnswer::message(401, UnknownCode);
    case SandboxStore::CreateResult::Kind::Failed:
        break;
    }
    return SandboxAnswer::message(422, QStringLiteral("Não foi possível gerar a cobrança para este valor."));
}

// A number too long to be a charge comes back as id -1 with no rejection; the caller's store
// lookup then refuses it.
SandboxRouter::ChargeId SandboxRouter::chargeIdFrom(const QByteArray &rawQuery)
{
    const SandboxQuery query(rawQuery);
    const std::optional<QString> idText = required(query, QStringLiteral("payment_id"));
    if (!idText)
        return {0, SandboxAnswer::message(422, MissingId)};
    const std::optional<qint64> id = parseId(*idText);
    if (!id)
        return {0, SandboxAnswer::message(422, BadId)};
    return {*id, std::nullopt};
}

// A poll can itself turn a charge to paid, since isPaid() settles a due auto-payment before it
// looks. A canceled charge answers false, just like a pending one.
SandboxAnswer SandboxRouter::verify(const QByteArray &rawQuery) const
{
    const ChargeId charge = chargeIdFrom(rawQuery);
    if (charge.rejection)
        return *charge.rejection;
    const qint64 id = charge.id;
    const std::optional<bool> paid = m_store.isPaid(id, m_clock());
    if (!paid)
        return SandboxAnswer::message(404, UnknownId);
    return SandboxAnswer::json(200, QJsonObject{{QStringLiteral("status"), *paid}});
}

// Paying twice is not an error: the second call also answers 200 with status true, and only the
// message differs.
SandboxAnswer SandboxRouter::pay(const QByteArray &rawQuery) const
{
    const ChargeId charge = chargeIdFrom(rawQuery);
    if (charge.rejection)
        return *charge.rejection;
    const qint64 id = charge.id;
    // The result is dropped on purpose, as markPaid() reports an unknown id itself. With auto-pay
    // after 10 seconds and a call at second 12, this line makes the answer "already paid".
    m_store.isPaid(id, m_clock()); // settle a due auto-payment first, so the answer is truthful
    switch (m_store.markPaid(id)) {
    case SandboxStore::PayResult::Paid:
        return SandboxAnswer::json(200,
                                   QJsonObject{{QStringLiteral("status"), true},
                                               {QStringLiteral("message"), QStringLiteral("Pagamento simulado.")}});
    case SandboxStore::PayResult::AlreadyPaid:
        return SandboxAnswer::json(
            200, QJsonObject{{QStringLiteral("status"), true},
                             {QStringLiteral("message"), QStringLiteral("Cobrança já estava paga.")}});
    case SandboxStore::PayResult::Canceled:
        return SandboxAnswer::message(409, QStringLiteral("Esta cobrança foi cancelada e não pode ser paga."));
    case SandboxStore::PayResult::Unknown:
        break;
    }
    return SandboxAnswer::message(404, UnknownId);
}

SandboxAnswer SandboxRouter::payerPage(const QByteArray &method, const QString &idText) const
{
    // Every HTML page below goes out through this, so that none lacks the policy header; the
    // redirect and the 405 do without it.
    auto withPolicy = [](SandboxAnswer answer) {
        answer.headers.append({"Content-Security-Policy", PayerPage::contentSecurityPolicy()});
        return answer;
    };
    const std::optional<qint64> id = parseId(idText);
    if (!id)
        return withPolicy(SandboxAnswer::html(404, PayerPage::notFound()));
    if (method == "POST") {
        // Paid, already paid and canceled all lead back to the page, which shows the charge's
        // state, so no settling is needed first.
        if (m_store.markPaid(*id) == SandboxStore::PayResult::Unknown)
            return withPolicy(SandboxAnswer::html(404, PayerPage::notFound()));
        // Back to the page with a GET, so reloading it does not post again.
        SandboxAnswer answer;
        answer.status = 303;
        // Built from the parsed number, not from the request's text: "/pay/007" leads to "/pay/7".
        answer.headers.append({"Location", QStringLiteral("/pay/%1").arg(*id).toLatin1()});
        return answer;
    }
    // HEAD does not end here, since answer() has already turned it into GET.
    if (method != "GET")
        return methodNotAllowed("GET, POST");
    const std::optional<ChargeView> charge = m_store.view(*id, m_clock());
    if (!charge)
        return withPolicy(SandboxAnswer::html(404, PayerPage::notFound()));
    return withPolicy(SandboxAnswer::html(200, PayerPage::render(*charge)));
}

} // namespace sandbox
