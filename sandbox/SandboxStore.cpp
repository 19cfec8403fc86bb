#include "sandbox/SandboxStore.h"

#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QThread>

#include <thread>
#include <vector>

namespace sandbox {

namespace {

QString statusText(ChargeStatus status)
{
    switch (status) {
    case ChargeStatus::Approved:
        return QStringLiteral("approved");
    case ChargeStatus::Canceled:
        return QStringLiteral("canceled");
    case ChargeStatus::Pending:
        break;
    }
    return QStringLiteral("pending");
}

QJsonValue priceValue(qint64 centavos, bool asText)
{
    if (asText)
        return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
    if (centavos % 100 == 0)
        return QJsonValue(centavos / 100); // a whole amount goes out as an integer (10, not 10.0)
    return QJsonValue(double(centavos) / 100.0);
}

} // namespace

SandboxStore::SandboxStore(std::optional<int> autoPayAfterSeconds)
    : m_autoPayAfterSeconds(autoPayAfterSeconds)
{
}

void SandboxStore::setBaseUrl(const QUrl &baseUrl)
{
    QMutexLocker lock(&m_mutex);
    m_baseUrl = baseUrl;
    for (Charge &charge : m_charges)
        charge.itemJson.clear(); // their links change
}

QUrl SandboxStore::baseUrl() const
{
    QMutexLocker lock(&m_mutex);
    return m_baseUrl;
}

int SandboxStore::addPointOfSale(const PointOfSale &pointOfSale)
{
    QMutexLocker lock(&m_mutex);
    m_pointsOfSale.append(pointOfSale);
    m_chargesOf.append(QList<qint64>());
    return int(m_pointsOfSale.size() - 1);
}

QList<qint64> SandboxStore::addCharges(int pointOfSaleIndex, QList<ChargeSeed> seeds)
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> ids;
    if (pointOfSaleIndex < 0 || pointOfSaleIndex >= m_pointsOfSale.size())
        return ids;
    const PointOfSale &pos = m_pointsOfSale.at(pointOfSaleIndex);
    ids.reserve(seeds.size());
    m_charges.reserve(m_charges.size() + seeds.size());
    for (const ChargeSeed &seed : seeds) {
        Charge charge;
        charge.id = m_nextId++;
        charge.pointOfSale = pointOfSaleIndex;
        charge.seed = seed;
        charge.createdAtText = dateText(seed.createdAt, seed.dateForm);
        charge.brCode = brCodeLocked(pos, charge.id, seed.centavos);
        m_charges.insert(charge.id, charge);
        m_chargesOf[pointOfSaleIndex].append(charge.id);
        ids.append(charge.id);
    }
    return ids;
}

bool SandboxStore::hasAccessCode(const QString &accessCode) const
{
    QMutexLocker lock(&m_mutex);
    for (const PointOfSale &pos : m_pointsOfSale) {
        if (pos.accessCode == accessCode)
            return true;
    }
    return false;
}

QJsonObject SandboxStore::pointOfSaleHeaderLocked(const PointOfSale &pos) const
{
    QJsonObject body;
    body.insert(QStringLiteral("point_of_sales_name"), pos.name);
    body.insert(QStringLiteral("fantasy_name"), pos.fantasyName);
    switch (pos.logo.kind) {
    case LogoRef::Kind::Served:
        body.insert(QStringLiteral("customer_logo"), m_baseUrl.resolved(QUrl(pos.logo.text)).toString());
        break;
    case LogoRef::Kind::Literal:
        body.insert(QStringLiteral("customer_logo"), pos.logo.text);
        break;
    case LogoRef::Kind::Null:
        body.insert(QStringLiteral("customer_logo"), QJsonValue::Null);
        break;
    }
    return body;
}

std::optional<QJsonObject> SandboxStore::pointOfSaleJson(const QString &accessCode, const QDateTime &now)
{
    // Its transactions carry their QR images: draw the missing ones on all cores first, not
    // one by one under the lock.
    prepareQrImages(accessCode);
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_pointsOfSale.size(); ++i) {
        const PointOfSale &pos = m_pointsOfSale.at(i);
        if (pos.accessCode != accessCode)
            continue;
        QJsonObject body = pointOfSaleHeaderLocked(pos);
        QJsonArray transactions;
        for (qint64 id : m_chargesOf.at(i))
            transactions.append(transactionLocked(m_charges[id], now));
        body.insert(QStringLiteral("transactions"), transactions);
        return body;
    }
    return std::nullopt;
}

std::optional<QByteArray> SandboxStore::pointOfSaleJsonText(const QString &accessCode, const QDateTime &now)
{
    prepareQrImages(accessCode);
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_pointsOfSale.size(); ++i) {
        const PointOfSale &pos = m_pointsOfSale.at(i);
        if (pos.accessCode != accessCode)
            continue;
        // Keys are written in sorted order, and "transactions" sorts after every header key:
        // the list goes where the header's closing brace was.
        QByteArray text = QJsonDocument(pointOfSaleHeaderLocked(pos)).toJson(QJsonDocument::Compact);
        text.chop(1);
        qsizetype size = text.size() + 20;
        for (qint64 id : m_chargesOf.at(i))
            size += transactionJsonLocked(m_charges[id], now).size() + 1;
        text.reserve(size);
        text += text.size() > 1 ? ",\"transactions\":[" : "\"transactions\":[";
        bool first = true;
        for (qint64 id : m_chargesOf.at(i)) {
            if (!first)
                text += ',';
            first = false;
            text += m_charges[id].itemJson;
        }
        text += "]}";
        return text;
    }
    return std::nullopt;
}

const QByteArray &SandboxStore::transactionJsonLocked(Charge &charge, const QDateTime &now)
{
    settleLocked(charge, now);
    if (charge.itemJson.isEmpty() || charge.itemStatus != charge.seed.status) {
        charge.itemJson = QJsonDocument(transactionLocked(charge, now)).toJson(QJsonDocument::Compact);
        charge.itemStatus = charge.seed.status;
    }
    return charge.itemJson;
}

SandboxStore::CreateResult SandboxStore::createCharge(const QString &accessCode, qint64 centavos, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    CreateResult result;
    for (int i = 0; i < m_pointsOfSale.size(); ++i) {
        const PointOfSale &pos = m_pointsOfSale.at(i);
        if (pos.accessCode != accessCode)
            continue;
        result.limitCentavos = pos.limitCentavos;
        if (centavos > pos.limitCentavos) {
            result.kind = CreateResult::Kind::OverLimit;
            return result;
        }
        Charge charge;
        charge.id = m_nextId;
        charge.pointOfSale = i;
        charge.seed.centavos = centavos;
        charge.seed.status = ChargeStatus::Pending;
        charge.seed.createdAt = now.toUTC();
        charge.seed.dateForm = DateForm::UtcMicros;
        charge.createdAtText = dateText(charge.seed.createdAt, DateForm::UtcMicros);
        charge.autoPay = true;
        charge.brCode = brCodeLocked(pos, charge.id, centavos);
        if (charge.brCode.isEmpty())
            return result; // Failed: the amount cannot be written into a PIX code
        ++m_nextId;
        m_charges.insert(charge.id, charge);
        m_chargesOf[i].append(charge.id);
        result.kind = CreateResult::Kind::Created;
        result.id = charge.id;
        return result;
    }
    result.kind = CreateResult::Kind::UnknownCode;
    return result;
}

std::optional<QJsonObject> SandboxStore::creationJson(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    Charge *charge = findLocked(id);
    if (!charge)
        return std::nullopt;
    QJsonObject body;
    body.insert(QStringLiteral("payment_id"), charge->id);
    body.insert(QStringLiteral("qr_code_base64"), QString::fromLatin1(qrLocked(*charge)));
    body.insert(QStringLiteral("link_payment"), linkLocked(charge->id));
    return body;
}

std::optional<bool> SandboxStore::isPaid(qint64 id, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    Charge *charge = findLocked(id);
    if (!charge)
        return std::nullopt;
    settleLocked(*charge, now);
    return charge->seed.status == ChargeStatus::Approved;
}

std::optional<ChargeView> SandboxStore::view(qint64 id, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    Charge *charge = findLocked(id);
    if (!charge)
        return std::nullopt;
    settleLocked(*charge, now);
    ChargeView view;
    view.id = charge->id;
    view.centavos = charge->seed.centavos;
    view.status = charge->seed.status;
    view.createdAt = charge->seed.createdAt;
    view.merchantName = m_pointsOfSale.at(charge->pointOfSale).name;
    view.brCode = charge->brCode;
    view.qrPng = QByteArray::fromBase64(qrLocked(*charge));
    return view;
}

SandboxStore::PayResult SandboxStore::markPaid(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    Charge *charge = findLocked(id);
    if (!charge)
        return PayResult::Unknown;
    switch (charge->seed.status) {
    case ChargeStatus::Approved:
        return PayResult::AlreadyPaid;
    case ChargeStatus::Canceled:
        return PayResult::Canceled;
    case ChargeStatus::Pending:
        break;
    }
    charge->seed.status = ChargeStatus::Approved;
    return PayResult::Paid;
}

void SandboxStore::prepareQrImages(const QString &accessCode)
{
    QList<QPair<qint64, QByteArray>> work;
    {
        QMutexLocker lock(&m_mutex);
        auto note = [&work](const Charge &charge) {
            if (charge.qrBase64.isEmpty())
                work.append({charge.id, charge.brCode});
        };
        if (accessCode.isNull()) {
            for (const Charge &charge : std::as_const(m_charges))
                note(charge);
        } else {
            for (int i = 0; i < m_pointsOfSale.size(); ++i) {
                if (m_pointsOfSale.at(i).accessCode != accessCode)
                    continue;
                for (qint64 id : m_chargesOf.at(i))
                    if (const auto found = m_charges.constFind(id); found != m_charges.constEnd())
                        note(*found);
            }
        }
    }
    if (work.size() < 2) {
        // Not worth a thread: one or none is drawn when its answer needs it.
        return;
    }
    QList<QByteArray> images(work.size());
    const int threads = qBound(1, QThread::idealThreadCount(), 8);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&work, &images, t, threads] {
            for (qsizetype i = t; i < work.size(); i += threads)
                images[i] = QrImage::png(work.at(i).second).toBase64();
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = 0; i < work.size(); ++i) {
        if (Charge *charge = findLocked(work.at(i).first); charge && charge->qrBase64.isEmpty())
            charge->qrBase64 = images.at(i);
    }
}

QString SandboxStore::linkFor(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return linkLocked(id);
}

QString SandboxStore::dateText(const QDateTime &instant, DateForm form)
{
    switch (form) {
    case DateForm::Naive:
        return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case DateForm::PlusThree:
        return instant.toOffsetFromUtc(3 * 3600).toString(Qt::ISODate);
    case DateForm::MinusThree:
        return instant.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
    case DateForm::DateOnly:
        return instant.toLocalTime().date().toString(Qt::ISODate);
    case DateForm::UtcMicros:
        break;
    }
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("000Z");
}

SandboxStore::Charge *SandboxStore::findLocked(qint64 id)
{
    auto it = m_charges.find(id);
    return it == m_charges.end() ? nullptr : &it.value();
}

void SandboxStore::settleLocked(Charge &charge, const QDateTime &now)
{
    // Auto-pay is checked lazily, whenever a charge is looked at, so an injected clock drives it.
    if (charge.autoPay && m_autoPayAfterSeconds && charge.seed.status == ChargeStatus::Pending &&
        charge.seed.createdAt.secsTo(now) >= *m_autoPayAfterSeconds)
        charge.seed.status = ChargeStatus::Approved;
}

const QByteArray &SandboxStore::qrLocked(Charge &charge)
{
    if (charge.qrBase64.isEmpty())
        charge.qrBase64 = QrImage::png(charge.brCode).toBase64();
    return charge.qrBase64;
}

QJsonObject SandboxStore::transactionLocked(Charge &charge, const QDateTime &now)
{
    settleLocked(charge, now);
    QJsonObject item;
    if (charge.seed.referenceOnly)
        item.insert(QStringLiteral("transaction_reference"), QString::number(charge.id));
    else
        item.insert(QStringLiteral("payment_id"), charge.id);
    item.insert(QStringLiteral("payment_status"), statusText(charge.seed.status));
    item.insert(QStringLiteral("price"), priceValue(charge.seed.centavos, charge.seed.priceAsText));
    item.insert(QStringLiteral("created_at"), charge.createdAtText);
    item.insert(QStringLiteral("qr_code_base64"), QString::fromLatin1(qrLocked(charge)));
    item.insert(QStringLiteral("link_payment"), linkLocked(charge.id));
    return item;
}

QString SandboxStore::linkLocked(qint64 id) const
{
    return m_baseUrl.resolved(QUrl(QStringLiteral("/pay/%1").arg(id))).toString();
}

QByteArray SandboxStore::brCodeLocked(const PointOfSale &pointOfSale, qint64 id, qint64 centavos) const
{
    BrCodeFields fields;
    fields.pixKey = pointOfSale.pixKey;
    fields.merchantName = pointOfSale.name;
    fields.merchantCity = pointOfSale.city;
    fields.amountCentavos = centavos;
    fields.txid = QStringLiteral("TARVO%1").arg(id, 12, 10, QLatin1Char('0'));
    fields.initiation = BrCodeFields::Initiation::SingleUse;
    return BrCode::build(fields).value_or(QByteArray());
}

} // namespace sandbox
