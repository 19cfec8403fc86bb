/*
 * Keeps points of sale and their charges in memory and writes them out as JSON, payment links and
 * QR pictures. Charges are appended to one vector under consecutive ids, so id - FirstId is a
 * charge's index, and m_chargesOf lists the ids of each point of sale. m_mutex guards this state,
 * and methods ending in Locked expect it to be held. Each charge caches its list item with the
 * status it was written for; prepareItems() fills that cache on several threads, and
 * transactionJsonLocked() rewrites an item that is missing or outdated. Status moves from Pending
 * to Approved, through markPaid() or settleLocked().
 */
#include "sandbox/SandboxStore.h"

#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"

#include <QJsonDocument>
#include <QLocale>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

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

// As text the amount has two decimals: 1005 gives "10.05". As a number, 1000 gives 10 and 1050
// gives 10.5.
QJsonValue priceValue(qint64 centavos, bool asText)
{
    if (asText)
        return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
    if (centavos % 100 == 0)
        return QJsonValue(centavos / 100); // a whole amount goes out as an integer (10, not 10.0)
    return QJsonValue(double(centavos) / 100.0);
}

// A JSON string as QJsonDocument writes it (these texts are plain ASCII; quotes, backslashes
// and control characters are escaped all the same).
void appendJsonString(QByteArray &out, QByteArrayView text)
{
    out += '"';
    // Plain characters are copied in runs, not one by one. For ab"c the run ab is copied, then the
    // escaped quote, and plain moves to 3; the c follows after the loop.
    qsizetype plain = 0; // start of the run not yet appended
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The cast matters where char is signed: a byte from 0x80 up would be negative and pass
        // for a control character.
        if (c != '"' && c != '\\' && uchar(c) >= 0x20)
            continue;
        out += text.sliced(plain, i - plain);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += "\\u00";
            out += "0123456789abcdef"[(c >> 4) & 0xF];
            out += "0123456789abcdef"[c & 0xF];
        }
        plain = i + 1;
    }
    out += text.sliced(plain);
    out += '"';
}

} // namespace

SandboxStore::SandboxStore(std::optional<int> autoPayAfterSeconds)
    : m_autoPayAfterSeconds(autoPayAfterSeconds)
{
}

// The flag makes the writing loops stop after their current item, so the join is short. The thread
// uses this object's members, and destroying a std::thread that is still joinable ends the
// program.
SandboxStore::~SandboxStore()
{
    m_stopping = true;
    if (m_background.joinable())
        m_background.join();
}

void SandboxStore::setBaseUrl(const QUrl &baseUrl)
{
    QMutexLocker lock(&m_mutex);
    if (baseUrl == m_baseUrl)
        return;
    m_baseUrl = baseUrl;
    // An empty text counts as missing, so each item is written again with the new links when it is
    // next needed. Setting the same URL again returns above and keeps the items.
    for (Charge &charge : m_charges)
        charge.itemJson.clear(); // their links change
}

QUrl SandboxStore::baseUrl() const
{
    QMutexLocker lock(&m_mutex);
    return m_baseUrl;
}

// Both lists grow together, so the returned index is valid in m_pointsOfSale and in m_chargesOf
// alike.
int SandboxStore::addPointOfSale(const PointOfSale &pointOfSale)
{
    QMutexLocker lock(&m_mutex);
    m_pointsOfSale.append(pointOfSale);
    m_chargesOf.append(QList<qint64>());
    return int(m_pointsOfSale.size() - 1);
}

// Returns the new ids in the order of the seeds. An index out of range adds nothing and returns an
// empty list.
QList<qint64> SandboxStore::addCharges(int pointOfSaleIndex, QList<ChargeSeed> seeds)
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> ids;
    if (pointOfSaleIndex < 0 || pointOfSaleIndex >= m_pointsOfSale.size())
        return ids;
    ids.reserve(seeds.size());
    m_charges.reserve(m_charges.size() + std::size_t(seeds.size()));
    m_chargesOf[pointOfSaleIndex].reserve(m_chargesOf[pointOfSaleIndex].size() + seeds.size());
    for (const ChargeSeed &seed : seeds) {
        Charge charge;
        charge.id = m_nextId++;
        charge.pointOfSale = pointOfSaleIndex;
        charge.seed = seed;
        m_charges.push_back(std::move(charge));
        m_chargesOf[pointOfSaleIndex].append(m_charges.back().id);
        ids.append(m_charges.back().id);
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
        // A served logo is a path, made absolute with the base URL; a literal one goes out exactly
        // as given.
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

// If two points of sale had the same code, the first would win, as it does in createCharge().
std::optional<int> SandboxStore::pointOfSaleIndexLocked(const QString &accessCode) const
{
    for (int i = 0; i < m_pointsOfSale.size(); ++i) {
        if (m_pointsOfSale.at(i).accessCode == accessCode)
            return i;
    }
    return std::nullopt;
}

// Builds every item anew, QR picture included, without the cached texts. This is the plain form
// that the faster pointOfSaleJsonParts() has to match.
std::optional<QJsonObject> SandboxStore::pointOfSaleJson(const QString &accessCode, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    const std::optional<int> index = pointOfSaleIndexLocked(accessCode);
    if (!index)
        return std::nullopt;
    QJsonObject body = pointOfSaleHeaderLocked(m_pointsOfSale.at(*index));
    QJsonArray transactions;
    // The lookup needs no null check: these ids were listed when their charges were stored, and
    // charges are not removed.
    for (qint64 id : m_chargesOf.at(*index))
        transactions.append(transactionLocked(*findLocked(id), now));
    body.insert(QStringLiteral("transactions"), transactions);
    return body;
}

std::optional<QByteArray> SandboxStore::pointOfSaleJsonText(const QString &accessCode, const QDateTime &now)
{
    const std::optional<QList<QByteArray>> parts = pointOfSaleJsonParts(accessCode, now);
    if (!parts)
        return std::nullopt;
    // Sums the sizes first, so the text is allocated once however long the history is.
    qsizetype size = 0;
    for (const QByteArray &part : *parts)
        size += part.size();
    QByteArray text;
    text.reserve(size);
    for (const QByteArray &part : *parts)
        text += part;
    return text;
}

std::optional<QList<QByteArray>> SandboxStore::pointOfSaleJsonParts(const QString &accessCode, const QDateTime &now)
{
    // Items missing or written with an outdated status are written on all cores first, not
    // one by one under the lock.
    prepareItems(accessCode);
    // Locked only after prepareItems(), which takes this lock for itself and releases it while it
    // writes. A charge added or paid in between is caught below by transactionJsonLocked().
    QMutexLocker lock(&m_mutex);
    const std::optional<int> index = pointOfSaleIndexLocked(accessCode);
    if (!index)
        return std::nullopt;
    // Keys are written in sorted order, and "transactions" sorts after every header key:
    // the list goes where the header's closing brace was.
    QByteArray head = QJsonDocument(pointOfSaleHeaderLocked(m_pointsOfSale.at(*index))).toJson(QJsonDocument::Compact);
    // A header ending in "point_of_sales_name":"X"} loses its brace and goes on with
    // ,"transactions":[ instead. The comma is left out if only the opening brace remains. A new
    // header key that sorts after "transactions" would break the order.
    head.chop(1);
    head += head.size() > 1 ? ",\"transactions\":[" : "\"transactions\":[";
    const QList<qint64> &ids = m_chargesOf.at(*index);
    QList<QByteArray> parts;
    // The head, n items, n - 1 commas and the end make 2n + 1 parts, or 2 for an empty list, so
    // this room is enough for both.
    parts.reserve(2 * ids.size() + 2);
    parts.append(head);
    const QByteArray comma(",");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            parts.append(comma);
        // The part shares its bytes with the cached text until one of them changes, so rewriting
        // the item later does not alter an answer already handed out.
        parts.append(transactionJsonLocked(*findLocked(ids.at(i)), now));
    }
    parts.append(QByteArray("]}"));
    return parts;
}

// Settles first, so the comparison sees the status as of now. The returned reference points into
// the charge and holds only while the lock does.
const QByteArray &SandboxStore::transactionJsonLocked(Charge &charge, const QDateTime &now)
{
    settleLocked(charge, now);
    if (charge.itemJson.isEmpty() || charge.itemStatus != charge.seed.status) {
        charge.itemJson = itemText(m_pointsOfSale.at(charge.pointOfSale), m_baseUrl, charge.id, charge.seed);
        charge.itemStatus = charge.seed.status;
    }
    return charge.itemJson;
}

namespace {

// Must give the same text as the txid in brCodeOf(): id 42 is TARVO000000000042.
QByteArray txidOf(qint64 id)
{
    return "TARVO" + QByteArray::number(id).rightJustified(12, '0');
}

// One field of the code: its two-digit number, the length in two digits, then the value. Field 54
// with 123.45 becomes 5406123.45. The value must stay under 100 bytes for the length to fit.
QByteArray tlvOf(const char *field, const QByteArray &value)
{
    return field + QByteArray::number(value.size()).rightJustified(2, '0') + value;
}

} // namespace

// Works out what all charges of one point of sale have in common, so that writing an item only has
// to fill in amount, number and checksum. A part that cannot be found or does not pass the
// comparison at the end stays empty, and the callers then take the general way.
SandboxStore::Shared SandboxStore::sharedParts(const PointOfSale &pointOfSale, const QUrl &baseUrl)
{
    Shared shared;
    // The BR Code of a sample charge, cut around its amount (54) and its additional data (62).
    const QByteArray sample = brCodeOf(pointOfSale, 1, 100);
    qsizetype at = 0, amountAt = -1, amountEnd = -1, txidAt = -1, txidEnd = -1;
    // Walks field by field: two characters of field number, two of length, then the value. A
    // length that is not a number reads as 0, so the walk still moves on by four and comes to an
    // end.
    while (at + 4 <= sample.size()) {
        const QByteArray field = sample.mid(at, 2);
        const qsizetype end = at + 4 + sample.mid(at + 2, 2).toInt();
        if (field == "54") {
            amountAt = at;
            amountEnd = end;
        } else if (field == "62") {
            txidAt = at;
            txidEnd = end;
        }
        at = end;
    }
    // The pieces fit only if 62 comes after 54 and the checksum field 6304 follows at once;
    // anything between them would be lost when the code is put together again.
    if (amountAt >= 0 && txidAt > amountEnd && sample.mid(txidEnd, 4) == "6304") {
        shared.brCodeBeforeAmount = sample.left(amountAt);
        shared.brCodeBeforeTxid = sample.mid(amountEnd, txidAt - amountEnd);
    }
    // The link of charge 0 ends in /pay/0; without its last character it is the prefix for every
    // number.
    const QString zero = linkOf(baseUrl, 0);
    if (zero.endsWith(QLatin1Char('0')))
        shared.linkPrefix = zero.chopped(1).toUtf8();
    // Used only where it gives what the general way gives.
    const qint64 probeId = 987654;
    const qint64 probeCentavos = 12345;
    if (!shared.brCodeBeforeAmount.isEmpty() &&
        qrBase64(pointOfSale, probeId, probeCentavos, &shared) != qrBase64(pointOfSale, probeId, probeCentavos))
        shared.brCodeBeforeAmount.clear();
    if (shared.linkPrefix + QByteArray::number(probeId) != linkOf(baseUrl, probeId).toUtf8())
        shared.linkPrefix.clear();
    return shared;
}

// Depends on its arguments alone, which lets several threads run it without the lock. Without
// shared parts it gives the same text, only more slowly.
QByteArray SandboxStore::itemText(const PointOfSale &pointOfSale, const QUrl &baseUrl, qint64 id,
                                  const ChargeSeed &seed, const Shared *shared)
{
    // The keys in QJsonObject's (sorted) order, values written as QJsonDocument writes them;
    // pointOfSaleJson() is the reference this must equal.
    const QByteArray qr = qrBase64(pointOfSale, id, seed.centavos, shared);
    QByteArray item;
    item.reserve(qr.size() + 200);
    item += "{\"created_at\":";
    appendJsonString(item, dateText(seed.createdAt, seed.dateForm).toLatin1());
    item += ",\"link_payment\":";
    if (shared && !shared->linkPrefix.isEmpty())
        appendJsonString(item, shared->linkPrefix + QByteArray::number(id));
    else
        appendJsonString(item, linkOf(baseUrl, id).toUtf8());
    // The number goes out either here as a JSON number or at the end as text under
    // "transaction_reference". The two places are apart because the keys must stay sorted.
    if (!seed.referenceOnly) {
        item += ",\"payment_id\":";
        item += QByteArray::number(id);
    }
    item += ",\"payment_status\":";
    appendJsonString(item, statusText(seed.status).toLatin1());
    item += ",\"price\":";
    // Whole amounts are written from the integer: 1000 gives 10. Others use the shortest digits
    // that read back as the same double, so 1010 gives 10.1 without a tail of rounding digits.
    const QJsonValue price = priceValue(seed.centavos, seed.priceAsText);
    if (price.isString())
        appendJsonString(item, price.toString().toLatin1());
    else if (seed.centavos % 100 == 0)
        item += QByteArray::number(seed.centavos / 100);
    else
        item += QByteArray::number(price.toDouble(), 'g', QLocale::FloatingPointShortest);
    item += ",\"qr_code_base64\":\"";
    item += qr; // base64: nothing to escape
    item += '"';
    if (seed.referenceOnly) {
        item += ",\"transaction_reference\":";
        appendJsonString(item, QByteArray::number(id));
    }
    item += '}';
    return item;
}

// The short way joins the shared pieces with this charge's own fields; it must produce the same
// code as brCodeOf(), which sharedParts() tests on a sample.
QByteArray SandboxStore::qrBase64(const PointOfSale &pointOfSale, qint64 id, qint64 centavos, const Shared *shared)
{
    if (shared && !shared->brCodeBeforeAmount.isEmpty() && centavos > 0) {
        const QByteArray amount =
            QByteArray::number(centavos / 100) + '.' + QByteArray::number(centavos % 100).rightJustified(2, '0');
        const QByteArray txid = txidOf(id);
        // Thirteen characters reach up to 9999999999.99. Longer values are left to the general
        // way, which applies the code's own rules.
        if (amount.size() <= 13 && txid.size() <= BrCode::MaxTxid) {
            QByteArray code = shared->brCodeBeforeAmount + tlvOf("54", amount) + shared->brCodeBeforeTxid +
                              tlvOf("62", tlvOf("05", txid)) + "6304";
            // The checksum also covers its own field number and length, so 6304 has to be in the
            // text before it is computed.
            code += BrCode::crcText(code);
            return QrImage::png(code).toBase64();
        }
    }
    return QrImage::png(brCodeOf(pointOfSale, id, centavos)).toBase64();
}

// Checks and insertion happen under one lock, so two requests cannot get the same id. The early
// return for a failed code leaves kind untouched and so relies on a new CreateResult starting as
// Failed.
SandboxStore::CreateResult SandboxStore::createCharge(const QString &accessCode, qint64 centavos, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    CreateResult result;
    for (int i = 0; i < m_pointsOfSale.size(); ++i) {
        const PointOfSale &pos = m_pointsOfSale.at(i);
        if (pos.accessCode != accessCode)
            continue;
        // Filled in before the comparison because the refusal quotes it. The limit itself is
        // allowed: with 5000, a charge of 5000 passes and 5001 does not.
        result.limitCentavos = pos.limitCentavos;
        if (centavos > pos.limitCentavos) {
            result.kind = CreateResult::Kind::OverLimit;
            return result;
        }
        Charge charge;
        // The counter moves on only once the code is known to work. An id used up by a refused
        // charge would leave a gap, and every later id would point to the wrong place in
        // m_charges.
        charge.id = m_nextId;
        charge.pointOfSale = i;
        charge.seed.centavos = centavos;
        charge.seed.status = ChargeStatus::Pending;
        charge.seed.createdAt = now.toUTC();
        charge.seed.dateForm = DateForm::UtcMicros;
        charge.autoPay = true;
        if (brCodeOf(pos, charge.id, centavos).isEmpty())
            return result; // Failed: the amount cannot be written into a PIX code
        ++m_nextId;
        m_charges.push_back(std::move(charge));
        m_chargesOf[i].append(m_charges.back().id);
        result.kind = CreateResult::Kind::Created;
        result.id = charge.id;
        return result;
    }
    result.kind = CreateResult::Kind::UnknownCode;
    return result;
}

// Gives nothing for an unknown id. The picture is made here and not cached; the list item is
// written when the list is next asked for.
std::optional<QJsonObject> SandboxStore::creationJson(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    Charge *charge = findLocked(id);
    if (!charge)
        return std::nullopt;
    QJsonObject body;
    body.insert(QStringLiteral("payment_id"), charge->id);
    const QByteArray qr = qrBase64(m_pointsOfSale.at(charge->pointOfSale), charge->id, charge->seed.centavos);
    body.insert(QStringLiteral("qr_code_base64"), QString::fromLatin1(qr));
    body.insert(QStringLiteral("link_payment"), linkLocked(charge->id));
    return body;
}

// Nothing means that no such charge exists; false covers both pending and canceled.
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
    // The picture is drawn from this same text, so the code to copy and the code to scan cannot
    // differ.
    view.brCode = brCodeOf(m_pointsOfSale.at(charge->pointOfSale), charge->id, charge->seed.centavos);
    view.qrPng = QrImage::png(view.brCode);
    return view;
}

// Has no clock and so does not settle auto-payments; a caller that needs an exact AlreadyPaid
// calls isPaid() first.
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
    // The cached item needs no clearing: its itemStatus no longer matches, which marks it as
    // outdated.
    charge->seed.status = ChargeStatus::Approved;
    return PayResult::Paid;
}

// Works in three steps: copies the jobs under the lock, writes the items without it, then stores
// them under the lock if they still hold. Other requests can go on during the slow middle step. A
// null code means all charges.
void SandboxStore::prepareItems(const QString &accessCode)
{
    // Held for the whole call and taken before m_mutex. A second caller waits here, then finds the
    // items done and does not write them twice.
    std::lock_guard preparing(m_preparing);
    // Holds copies because m_charges may grow, and so move, while the threads work. The index
    // stays right, as charges are only ever appended.
    struct Job {
        std::size_t index; // in m_charges
        int pointOfSale;
        qint64 id;
        ChargeSeed seed; // as the item is written, status included
    };
    std::vector<Job> jobs;
    QList<PointOfSale> points;
    QUrl baseUrl;
    {
        QMutexLocker lock(&m_mutex);
        points = m_pointsOfSale;
        baseUrl = m_baseUrl;
        // Does not settle auto-payments, having no clock. A charge that has fallen due is written
        // as pending here and again when its list is answered.
        auto note = [&jobs](const Charge &charge, std::size_t index) {
            if (charge.itemJson.isEmpty() || charge.itemStatus != charge.seed.status)
                jobs.push_back({index, charge.pointOfSale, charge.id, charge.seed});
        };
        if (accessCode.isNull()) {
            for (std::size_t i = 0; i < m_charges.size(); ++i)
                note(m_charges[i], i);
        } else if (const std::optional<int> index = pointOfSaleIndexLocked(accessCode)) {
            for (qint64 id : m_chargesOf.at(*index))
                note(m_charges[std::size_t(id - FirstId)], std::size_t(id - FirstId));
        }
    }
    if (jobs.empty())
        return;
    // Sized before the threads start; each of them writes only the slots of its own range, so the
    // slots need no lock.
    std::vector<QByteArray> items(jobs.size());
    // Contiguous shares, one per core: a QR picture takes tens of microseconds, so a history
    // of 100,000 charges is seconds of work for one core.
    const std::size_t threads =
        std::min<std::size_t>(std::size_t(qBound(1, QThread::idealThreadCount(), 8)), (jobs.size() + 63) / 64);
    auto work = [&](std::size_t from, std::size_t to) {
        // Copies of their own for each thread, names already in the plain ASCII a BR Code
        // takes (the same text again gives the same; transliterating is the costly part).
        QList<PointOfSale> ownPoints = points;
        for (PointOfSale &point : ownPoints) {
            point.name = BrCode::plainAscii(point.name, BrCode::MaxMerchantName);
            point.city = BrCode::plainAscii(point.city, BrCode::MaxMerchantCity);
        }
        const QUrl ownBase = baseUrl;
        // One entry per point of sale, in the order of ownPoints, because a thread's range may
        // span several of them.
        std::vector<Shared> shared;
        for (const PointOfSale &point : std::as_const(ownPoints))
            shared.push_back(sharedParts(point, ownBase));
        // When the store is being destroyed, the remaining slots stay empty and are skipped at the
        // end.
        for (std::size_t i = from; i < to && !m_stopping; ++i)
            items[i] = itemText(ownPoints.at(jobs[i].pointOfSale), ownBase, jobs[i].id, jobs[i].seed,
                                &shared[std::size_t(jobs[i].pointOfSale)]);
    };
    // The count above gives one thread per 64 jobs begun, with at most eight: 64 jobs stay on this
    // thread, 65 use two if the cores are there.
    if (threads <= 1) {
        work(0, jobs.size());
    } else {
        std::vector<std::thread> workers;
        // Rounded up so that no job is left over: 130 jobs on three threads give shares of 44,
        // that is 0-44, 44-88 and 88-130. The bounds are clamped to the job count, and this thread
        // takes the first share itself.
        const std::size_t share = (jobs.size() + threads - 1) / threads;
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(work, std::min(jobs.size(), t * share), std::min(jobs.size(), (t + 1) * share));
        work(0, std::min(jobs.size(), share));
        for (std::thread &worker : workers)
            worker.join();
    }
    QMutexLocker lock(&m_mutex);
    if (m_baseUrl != baseUrl)
        return; // written with links that no longer hold
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Charge &charge = m_charges[jobs[i].index];
        // A charge paid meanwhile keeps what it has; its answer writes it again.
        if (!items[i].isEmpty() && charge.seed.status == jobs[i].seed.status) {
            charge.itemJson = std::move(items[i]);
            charge.itemStatus = jobs[i].seed.status;
        }
    }
}

void SandboxStore::prepareItemsInBackground()
{
    // Assigning to a std::thread that is still joinable would end the program, so an earlier run
    // is waited for.
    if (m_background.joinable())
        m_background.join();
    // A request that comes first prepares its own items, and this thread then finds them done;
    // one that comes later waits for this one (prepareItems takes turns).
    m_background = std::thread([this] { prepareItems(); });
}

QString SandboxStore::linkFor(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return linkLocked(id);
}

// For noon UTC, PlusThree gives 15:00:00+03:00 and MinusThree 09:00:00-03:00, the same instant.
// Naive and DateOnly follow the machine's time zone and do not say so in the text; near midnight
// their day can differ from the UTC one.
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
    // QDateTime keeps milliseconds, so the last three of the six decimals are always zeros: .678
    // becomes .678000Z.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("000Z");
}

// Relies on ids having no gaps: FirstId + 2 is the third charge. The pointer is good only under
// the lock, since adding charges can move the vector.
SandboxStore::Charge *SandboxStore::findLocked(qint64 id)
{
    if (id < FirstId || id - FirstId >= qint64(m_charges.size()))
        return nullptr;
    return &m_charges[std::size_t(id - FirstId)];
}

// With auto-pay after 10 seconds, a charge is still pending 9 seconds after its creation and
// approved from the tenth on. Charges without autoPay, and canceled ones, stay as they are.
void SandboxStore::settleLocked(Charge &charge, const QDateTime &now)
{
    // Auto-pay is checked lazily, whenever a charge is looked at, so an injected clock drives it.
    if (charge.autoPay && m_autoPayAfterSeconds && charge.seed.status == ChargeStatus::Pending &&
        charge.seed.createdAt.secsTo(now) >= *m_autoPayAfterSeconds)
        charge.seed.status = ChargeStatus::Approved;
}

// Any change to the keys or values here must be made in itemText() too, or the two forms of the
// list drift apart. The order of the inserts does not matter, as QJsonObject sorts its keys.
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
    item.insert(QStringLiteral("created_at"), dateText(charge.seed.createdAt, charge.seed.dateForm));
    item.insert(QStringLiteral("qr_code_base64"),
                QString::fromLatin1(qrBase64(m_pointsOfSale.at(charge.pointOfSale), charge.id, charge.seed.centavos)));
    item.insert(QStringLiteral("link_payment"), linkLocked(charge.id));
    return item;
}

QString SandboxStore::linkLocked(qint64 id) const
{
    return linkOf(m_baseUrl, id);
}

// The path starts with a slash, so it replaces any path the base URL has.
QString SandboxStore::linkOf(const QUrl &baseUrl, qint64 id)
{
    return baseUrl.resolved(QUrl(QStringLiteral("/pay/%1").arg(id))).toString();
}

// Empty when the fields cannot be written as a code; createCharge() uses this to refuse an amount
// before storing it.
QByteArray SandboxStore::brCodeOf(const PointOfSale &pointOfSale, qint64 id, qint64 centavos)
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
