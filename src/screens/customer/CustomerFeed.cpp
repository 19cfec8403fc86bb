/*
 * Holds the one scene the customer display draws and moves it from phase to phase as the
 * operator's screens report. Charge calls are ignored while signed out, so signedIn() has to come
 * first. A charge's address is only compared, never dereferenced, and reports about any charge but
 * the current one are dropped. Each change is completed before changed() is emitted.
 */
#include "screens/customer/CustomerFeed.h"

#include "base/AppContext.h"

#include <algorithm>

qint64 CustomerScene::msLeft() const
{
    // Checks ending at 60000 with the clock at 45000 leave 15000; past the end the result is 0.
    if (phase != Phase::Charging || !clock)
        return 0;
    return std::max<qint64>(0, checksEndAt - clock());
}

namespace {
struct FeedInForce {
    std::unique_ptr<CustomerFeed> feed = std::make_unique<CustomerFeed>();
};
} // namespace

CustomerFeed &CustomerFeed::current()
{
    return *AppContext::current().part<FeedInForce>().feed;
}

CustomerFeed::CustomerFeed()
{
    m_paidTimer.setSingleShot(true);
    m_paidTimer.setInterval(paidShownMs);
    connect(&m_paidTimer, &QTimer::timeout, this, &CustomerFeed::endConfirmation);
}

CustomerFeed::~CustomerFeed() = default;

// Forgets the charge but carries the shop's name and logo over the reset. Emits nothing, so
// callers can fill in more of the scene before a single changed().
void CustomerFeed::toIdle()
{
    m_charge = nullptr;
    m_paidTimer.stop();
    const QString tradeName = m_scene.tradeName;
    const QString logoUrl = m_scene.logoUrl;
    const bool signedIn = m_scene.phase != CustomerScene::Phase::SignedOut;
    m_scene = CustomerScene{};
    if (signedIn) {
        m_scene.phase = CustomerScene::Phase::Idle;
        m_scene.tradeName = tradeName;
        m_scene.logoUrl = logoUrl;
    }
}

void CustomerFeed::signedIn(const QString &tradeName, const QString &logoUrl)
{
    if (m_scene.phase != CustomerScene::Phase::SignedOut && m_scene.tradeName == tradeName &&
        m_scene.logoUrl == logoUrl)
        return;
    // A new name or logo during a charge leaves its phase alone.
    if (m_scene.phase == CustomerScene::Phase::SignedOut)
        m_scene.phase = CustomerScene::Phase::Idle;
    m_scene.tradeName = tradeName;
    m_scene.logoUrl = logoUrl;
    Q_EMIT changed();
}

void CustomerFeed::signedOut()
{
    if (m_scene.phase == CustomerScene::Phase::SignedOut)
        return;
    m_charge = nullptr;
    m_paidTimer.stop();
    m_scene = CustomerScene{};
    Q_EMIT changed();
}

void CustomerFeed::chargeCreating(const void *charge, const QString &valueText)
{
    if (m_scene.phase == CustomerScene::Phase::SignedOut)
        return;
    toIdle();
    m_charge = charge;
    m_scene.phase = CustomerScene::Phase::Creating;
    m_scene.valueText = valueText;
    Q_EMIT changed();
}

void CustomerFeed::chargeShown(const void *charge, const QString &valueText, const QImage &qrPicture,
                               const QString &pixCode, MonotonicClock clock, qint64 checksEndAt)
{
    if (m_scene.phase == CustomerScene::Phase::SignedOut)
        return;
    // A charge announced by chargeCreating() carries on; any other starts from a clean scene,
    // which also ends an older confirmation.
    if (charge != m_charge) {
        toIdle();
        m_charge = charge;
    }
    m_paidTimer.stop();
    m_scene.phase = CustomerScene::Phase::Charging;
    m_scene.valueText = valueText;
    m_scene.qrPicture = qrPicture;
    m_scene.pixCode = pixCode;
    m_scene.clock = std::move(clock);
    m_scene.checksEndAt = checksEndAt;
    Q_EMIT changed();
}

void CustomerFeed::checksEnded(const void *charge)
{
    // With no charge m_charge is null too, so a null argument would match it without the first
    // test.
    if (!charge || charge != m_charge || m_scene.phase != CustomerScene::Phase::Charging)
        return;
    m_scene.phase = CustomerScene::Phase::Waiting;
    Q_EMIT changed();
}

void CustomerFeed::chargePaid(const void *charge)
{
    // A charge already Paid fails showsCharge(), so a repeated report neither restarts the timer
    // nor emits paymentConfirmed again.
    if (!charge || charge != m_charge || !m_scene.showsCharge())
        return;
    // Copied because a listener of changed() may reset the scene before paymentConfirmed is
    // emitted.
    const QString valueText = m_scene.valueText;
    m_scene.phase = CustomerScene::Phase::Paid;
    m_scene.qrPicture = {};
    m_scene.pixCode.clear();
    m_scene.clock = {};
    m_paidTimer.start();
    Q_EMIT changed();
    Q_EMIT paymentConfirmed(valueText, m_scene.tradeName);
}

void CustomerFeed::chargeLeft(const void *charge)
{
    if (!charge || charge != m_charge || m_scene.phase == CustomerScene::Phase::Paid)
        return;
    toIdle();
    Q_EMIT changed();
}

void CustomerFeed::endConfirmation()
{
    if (m_scene.phase != CustomerScene::Phase::Paid)
        return;
    toIdle();
    Q_EMIT changed();
}
