#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace sandbox {

class SandboxStore;
struct ChargeSeed;

// The points of sale every sandbox starts with, their histories and the logos it serves.
class DemoData {
public:
    // (code, description), in the order the points of sale are seeded.
    static QList<QPair<QString, QString>> accessCodes();

    // Seeds the store. With generatedHistory > 0 the first point of sale gets that many charges
    // instead of its usual history. Dates are spread over the months before now.
    static void seed(SandboxStore &store, const QDateTime &now, int generatedHistory);

    // count charges, oldest first, ending shortly before now, in every form the app has to read:
    // approved, pending and canceled; price as number and as text; each date form; some with
    // only a transaction reference. The same seed gives the same history.
    static QList<ChargeSeed> history(int count, const QDateTime &now, quint32 seed);

    // Path on the server -> PNG bytes, drawn at start.
    static QHash<QString, QByteArray> staticFiles();

    static constexpr int DefaultHistory = 36;
};

} // namespace sandbox
