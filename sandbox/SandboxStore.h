#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sandbox {

// How a point of sale's logo is announced in "customer_logo".
struct LogoRef {
    enum class Kind { Served, Literal, Null };
    Kind kind = Kind::Null;
    QString text; // Served: a path on this server ("/static/…png"); Literal: sent as it stands
};

struct PointOfSale {
    QString accessCode;
    QString name;        // "point_of_sales_name"
    QString fantasyName; // "fantasy_name"
    LogoRef logo;
    QString pixKey;
    QString city;
    qint64 limitCentavos = 10'000'000; // R$ 100.000,00
};

enum class ChargeStatus { Pending, Approved, Canceled };

// The forms in which "created_at" is written, as other servers of this kind write it.
enum class DateForm {
    UtcMicros,  // 2023-05-04T13:20:00.000000Z
    Naive,      // 2023-05-04 13:20:00 (local time, no zone)
    PlusThree,  // 2023-05-04T16:20:00+03:00
    MinusThree, // 2023-05-04T10:20:00-03:00
    DateOnly,   // 2023-05-04
};

struct ChargeSeed {
    qint64 centavos = 0;
    ChargeStatus status = ChargeStatus::Pending;
    QDateTime createdAt; // the instant; DateOnly forms are moved to the local midnight
    DateForm dateForm = DateForm::UtcMicros;
    bool priceAsText = false;   // "price" as "12.50" instead of 12.5
    bool referenceOnly = false; // "transaction_reference" instead of "payment_id"
};

// A charge as the payer page shows it.
struct ChargeView {
    qint64 id = 0;
    qint64 centavos = 0;
    ChargeStatus status = ChargeStatus::Pending;
    QDateTime createdAt;
    QString merchantName;
    QByteArray brCode;
    QByteArray qrPng;
};

// Points of sale and their charges. Every member is safe to call from any thread.
class SandboxStore {
public:
    enum class PayResult { Paid, AlreadyPaid, Canceled, Unknown };
    struct CreateResult {
        enum class Kind { Created, UnknownCode, OverLimit, Failed } kind = Kind::Failed;
        qint64 id = 0;
        qint64 limitCentavos = 0;
    };

    explicit SandboxStore(std::optional<int> autoPayAfterSeconds = std::nullopt);
    ~SandboxStore();
    SandboxStore(const SandboxStore &) = delete;
    SandboxStore &operator=(const SandboxStore &) = delete;

    void setBaseUrl(const QUrl &baseUrl);
    QUrl baseUrl() const;

    int addPointOfSale(const PointOfSale &pointOfSale);
    // Seeded history; charges must come oldest first. Returns the new ids.
    QList<qint64> addCharges(int pointOfSaleIndex, QList<ChargeSeed> seeds);

    bool hasAccessCode(const QString &accessCode) const;
    // The "get-point-of-sale" answer body, or nothing for an unknown code.
    std::optional<QJsonObject> pointOfSaleJson(const QString &accessCode, const QDateTime &now);
    // The same body as compact JSON text, the same bytes QJsonDocument writes. Each charge's
    // item is written once and again only when its status changes: a history of thousands
    // of charges is then answered without building and writing them all anew.
    std::optional<QByteArray> pointOfSaleJsonText(const QString &accessCode, const QDateTime &now);
    // The same text in pieces, in order: the items themselves, shared, not copied into one
    // body (a generated history of 300,000 charges is about 460 MB).
    std::optional<QList<QByteArray>> pointOfSaleJsonParts(const QString &accessCode, const QDateTime &now);
    CreateResult createCharge(const QString &accessCode, qint64 centavos, const QDateTime &now);
    // The charge's "payment_id", "qr_code_base64" and "link_payment" (the creation answer).
    std::optional<QJsonObject> creationJson(qint64 id);
    std::optional<bool> isPaid(qint64 id, const QDateTime &now);
    std::optional<ChargeView> view(qint64 id, const QDateTime &now);
    PayResult markPaid(qint64 id);

    // Writes every missing or outdated transaction item now, QR picture included, on all
    // cores. A non-null access code limits it to that point of sale's charges. Waits for a
    // preparation already running, so an answer never goes out with items still missing
    // their turn.
    void prepareItems(const QString &accessCode = QString());
    // The same for every charge on a thread of its own, started now: a large generated
    // history is ready by the time it is first asked for, or sooner than drawn on demand.
    void prepareItemsInBackground();

    QString linkFor(qint64 id) const;
    static QString dateText(const QDateTime &instant, DateForm form);

private:
    struct Charge {
        qint64 id = 0;
        int pointOfSale = 0;
        ChargeSeed seed;
        bool autoPay = false; // created through the API, so the auto-pay delay applies
        // The transaction item as compact JSON, QR picture included, and the status it was
        // written with. The only copy of the picture: the payer page and the creation answer
        // draw theirs again (a few microseconds), so a large history holds each picture once.
        QByteArray itemJson;
        ChargeStatus itemStatus = ChargeStatus::Pending;
    };
    static constexpr qint64 FirstId = 1001;

    // What every item of one point of sale shares, worked out once for a batch: the BR Code
    // around its amount and txid, and the link without the charge number. Empty parts: not
    // known, made the general way.
    struct Shared {
        QByteArray brCodeBeforeAmount, brCodeBeforeTxid, linkPrefix;
    };
    static Shared sharedParts(const PointOfSale &pointOfSale, const QUrl &baseUrl);
    // The item's text for a charge in the given status, without the store: workers write
    // items in parallel from copies.
    static QByteArray itemText(const PointOfSale &pointOfSale, const QUrl &baseUrl, qint64 id, const ChargeSeed &seed,
                               const Shared *shared = nullptr);
    static QByteArray qrBase64(const PointOfSale &pointOfSale, qint64 id, qint64 centavos,
                               const Shared *shared = nullptr);
    static QString linkOf(const QUrl &baseUrl, qint64 id);
    static QByteArray brCodeOf(const PointOfSale &pointOfSale, qint64 id, qint64 centavos);
    std::optional<int> pointOfSaleIndexLocked(const QString &accessCode) const;

    Charge *findLocked(qint64 id);
    void settleLocked(Charge &charge, const QDateTime &now);
    QJsonObject transactionLocked(Charge &charge, const QDateTime &now);
    const QByteArray &transactionJsonLocked(Charge &charge, const QDateTime &now);
    QJsonObject pointOfSaleHeaderLocked(const PointOfSale &pos) const;
    QString linkLocked(qint64 id) const;

    mutable QMutex m_mutex;
    std::optional<int> m_autoPayAfterSeconds;
    QUrl m_baseUrl;
    QList<PointOfSale> m_pointsOfSale;
    QList<QList<qint64>> m_chargesOf; // per point of sale, oldest first
    std::vector<Charge> m_charges;    // by id, from FirstId on (ids are given in order)
    qint64 m_nextId = FirstId;

    std::mutex m_preparing; // held while items are being written
    std::thread m_background;
    std::atomic<bool> m_stopping{false};
};

} // namespace sandbox
