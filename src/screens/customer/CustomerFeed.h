#pragma once

#include "platform/TickSource.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// What the customer's side of the counter shows, as the operator's window decides it.
struct CustomerScene {
    enum class Phase {
        SignedOut, // no point of sale signed in: the Tarvo logo only
        Idle,      // signed in, no charge on screen: the shop and "Pague com Pix"
        Creating,  // a new charge is being created: its value and a loading animation
        Charging,  // the charge's QR code while the automatic checks run, with the time left
        Waiting,   // the QR code after the automatic checks ("Aguardando pagamento")
        Paid,      // "Pagamento confirmado!" and the value
    };

    Phase phase = Phase::SignedOut;
    QString tradeName;
    QString logoUrl;
    QString valueText;
    // The charge's picture as the server sent it, and the text read from it (its Pix
    // copy-and-paste code; empty when none could be read).
    QImage qrPicture;
    QString pixCode;
    // Charging: when the automatic checks end, on `clock`'s scale.
    MonotonicClock clock;
    qint64 checksEndAt = 0;

    [[nodiscard]] bool showsCharge() const { return phase == Phase::Charging || phase == Phase::Waiting; }
    // Charging: the milliseconds left of the automatic checks (never below 0).
    [[nodiscard]] qint64 msLeft() const;
};

// The one source of the customer display: the operator's screens tell it what they show,
// the display only draws it. A charge is known by the address of its Payment, so a view of
// an older charge that goes away never clears a newer one. Nothing here asks the payment
// server for anything.
//
// One per application context: current().
class CustomerFeed : public QObject {
    Q_OBJECT
public:
    // How long "Pagamento confirmado!" stays before the idle screen, unless a new charge
    // starts first.
    static constexpr int paidShownMs = 10'000;

    CustomerFeed();
    ~CustomerFeed() override;

    static CustomerFeed &current();

    [[nodiscard]] const CustomerScene &scene() const { return m_scene; }

    void signedIn(const QString &tradeName, const QString &logoUrl);
    void signedOut();

    void chargeCreating(const void *charge, const QString &valueText);
    void chargeShown(const void *charge, const QString &valueText, const QImage &qrPicture, const QString &pixCode,
                     MonotonicClock clock, qint64 checksEndAt);
    void checksEnded(const void *charge);
    void chargePaid(const void *charge);
    // The charge left the operator's screen (refused, failed, the operator went elsewhere). A
    // paid charge keeps its confirmation on until its time is up.
    void chargeLeft(const void *charge);

    // Ends the confirmation now (what its timer does when it fires).
    void endConfirmation();
    [[nodiscard]] bool confirmationPending() const { return m_paidTimer.isActive(); }

Q_SIGNALS:
    void changed();
    // A charge on the operator's screen was found paid.
    void paymentConfirmed(const QString &valueText, const QString &tradeName);

private:
    void toIdle();

    CustomerScene m_scene;
    const void *m_charge = nullptr;
    QTimer m_paidTimer;
};
