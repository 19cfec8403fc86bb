/*
 * Fills a store with four made-up points of sale and generates the charges for three of them. Each
 * point of sale is added first, and the index returned for it is where its charges go. The charges
 * come from a seeded random generator plus fixed cycles over their position, which vary date form,
 * price form and reference. The logo paths given to two points of sale are also the keys under
 * which their images are served.
 */
#include "sandbox/DemoData.h"

#include "sandbox/LogoPainter.h"
#include "sandbox/SandboxStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace sandbox {

namespace {

const QString PadariaCode = QStringLiteral("PADARIA123");
const QString MercadoCode = QStringLiteral("MERCADO456");
// Characters that break naive query handling: "&", "+", "=", a space and a "ç"/"ã".
const QString CafeCode = QStringLiteral("café & pão+1=2");
const QString FeiraCode = QStringLiteral("FEIRA789");

const QString PadariaLogo = QStringLiteral("/static/logo-padaria.png");
const QString MercadoLogo = QStringLiteral("/static/logo-mercado.png");

// The upper bounds are exclusive. Case 1 gives 2 to 79 reais plus 50 centavos, R$ 2,50 to R$
// 79,50; the default takes half the draws and gives R$ 1,00 to R$ 800,00.
qint64 amountFor(QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0:
        return qint64(random.bounded(5, 301)) * 100; // whole reais: R$ 5,00 to R$ 300,00
    case 1:
        return qint64(random.bounded(2, 80)) * 100 + 50;
    default:
        return random.bounded(100, 80001);
    }
}

} // namespace

QList<QPair<QString, QString>> DemoData::accessCodes()
{
    // The charge counts in these texts repeat DefaultHistory and the counts passed in seed; change
    // them together.
    return {
        {PadariaCode, QStringLiteral("Padaria Pão Dourado: logo served by the sandbox, history of 36 charges "
                                     "over the last six months (or --history N)")},
        {MercadoCode, QStringLiteral("Mercadinho São João: logo served by the sandbox, empty history")},
        {CafeCode, QStringLiteral("Café & Pão: code with '&', '+', '=', spaces and accents; empty logo text; "
                                  "4 charges")},
        {FeiraCode, QStringLiteral("Feira da Praça: logo that is not a web address; 2 charges")},
    };
}

QList<ChargeSeed> DemoData::history(int count, const QDateTime &now, quint32 seed)
{
    QList<ChargeSeed> seeds;
    if (count <= 0)
        return seeds;
    // All draws come from this one sequence, so adding, removing or reordering a draw in the loop
    // changes the charges that follow, even with the same seed.
    QRandomGenerator random(seed);
    const QDateTime end = now.toUTC().addSecs(-2 * 3600);
    const QDateTime start = end.addDays(-180);
    const qint64 span = start.secsTo(end);
    static constexpr std::array forms = {DateForm::UtcMicros, DateForm::Naive, DateForm::PlusThree, DateForm::DateOnly,
                                         DateForm::MinusThree};

    seeds.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChargeSeed charge;
        // Each charge falls at a random point in its own equal share of the span. With 36 charges
        // over 180 days a share is five days: i = 2 with a draw of 0.5 lands 2.5 / 36 of the way,
        // 12.5 days after start.
        const double slot = (i + random.generateDouble()) / count;
        QDateTime when = start.addSecs(qint64(slot * double(span)));
        when.setTime(QTime(when.time().hour(), when.time().minute())); // whole minutes, as a till records them
        charge.dateForm = forms[std::size_t(i) % forms.size()];
        if (charge.dateForm == DateForm::DateOnly) {
            // A date alone means its local midnight; keep the instant equal to what is shown.
            const QDate day = when.toLocalTime().date();
            // At UTC-3, 02:30 UTC on the 10th is still the 9th locally, so the instant becomes
            // 03:00 UTC on the 9th. The result thus depends on the machine's time zone.
            when = QDateTime(day, QTime(0, 0)).toUTC();
        }
        charge.createdAt = when;
        charge.centavos = amountFor(random);
        const int roll = int(random.bounded(100));
        // Of the rolls 0 to 99, 60 give approved, 33 pending and 7 canceled.
        charge.status =
            roll < 60 ? ChargeStatus::Approved : (roll < 93 ? ChargeStatus::Pending : ChargeStatus::Canceled);
        // The cycles of 3, 7 and 5 (date forms) share no factor, so every combination occurs
        // within 105 charges. The first charge with both a text price and only a reference is i =
        // 10.
        charge.priceAsText = i % 3 == 1;
        charge.referenceOnly = i % 7 == 3;
        seeds.append(charge);
    }
    // Moving a date-only charge back to midnight can put it before its predecessors, so the list
    // is sorted again; equal instants keep their order.
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const ChargeSeed &a, const ChargeSeed &b) { return a.createdAt < b.createdAt; });

    // Every status shows up in any history long enough to hold them.
    auto has = [&seeds](ChargeStatus status) {
        return std::any_of(seeds.cbegin(), seeds.cend(), [status](const ChargeSeed &c) { return c.status == status; });
    };
    if (count >= 3) {
        if (!has(ChargeStatus::Approved))
            seeds[0].status = ChargeStatus::Approved;
        if (!has(ChargeStatus::Pending))
            seeds[count - 1].status = ChargeStatus::Pending;
        if (!has(ChargeStatus::Canceled))
            seeds[count / 2].status = ChargeStatus::Canceled;
    }
    return seeds;
}

void DemoData::seed(SandboxStore &store, const QDateTime &now, int generatedHistory)
{
    PointOfSale padaria;
    padaria.accessCode = PadariaCode;
    padaria.name = QStringLiteral("Padaria Pão Dourado");
    padaria.fantasyName = QStringLiteral("Pão Dourado");
    padaria.logo = {LogoRef::Kind::Served, PadariaLogo};
    padaria.pixKey = QStringLiteral("7d9f0335-8dcc-4054-9bf9-0dbd61d36906");
    padaria.city = QStringLiteral("São Paulo");
    const int padariaIndex = store.addPointOfSale(padaria);
    // Zero or a negative number falls back to the default. The seeds 1, 2 and 3 used in this
    // method are fixed, so the same now and time zone reproduce the same histories.
    store.addCharges(padariaIndex, history(generatedHistory > 0 ? generatedHistory : DefaultHistory, now, 1));

    PointOfSale mercado;
    mercado.accessCode = MercadoCode;
    mercado.name = QStringLiteral("Mercadinho São João Ltda");
    mercado.fantasyName = QStringLiteral("Mercadinho São João");
    mercado.logo = {LogoRef::Kind::Served, MercadoLogo};
    mercado.pixKey = QStringLiteral("+5561912345678");
    mercado.city = QStringLiteral("Brasília");
    store.addPointOfSale(mercado);

    PointOfSale cafe;
    cafe.accessCode = CafeCode;
    cafe.name = QStringLiteral("Café & Pão Comércio de Alimentos");
    cafe.fantasyName = QStringLiteral("Café & Pão");
    cafe.logo = {LogoRef::Kind::Literal, QString()};
    cafe.pixKey = QStringLiteral("pix@cafeepao.com.br");
    cafe.city = QStringLiteral("Belo Horizonte");
    const int cafeIndex = store.addPointOfSale(cafe);
    store.addCharges(cafeIndex, history(4, now, 2));

    PointOfSale feira;
    feira.accessCode = FeiraCode;
    feira.name = QStringLiteral("Feira da Praça");
    feira.fantasyName = QStringLiteral("Barraca do Zé");
    feira.logo = {LogoRef::Kind::Literal, QStringLiteral("logo-feira.png")};
    feira.pixKey = QStringLiteral("12345678000195");
    feira.city = QStringLiteral("Florianópolis");
    const int feiraIndex = store.addPointOfSale(feira);
    store.addCharges(feiraIndex, history(2, now, 3));
}

QHash<QString, QByteArray> DemoData::staticFiles()
{
    // The keys must equal the Served paths set in seed, or those logos would have no file behind
    // them.
    return {{PadariaLogo, LogoPainter::bakery()}, {MercadoLogo, LogoPainter::grocery()}};
}

} // namespace sandbox
