#pragma once

#include "sandbox/SandboxTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <random>

// Draws hostile answers for the payment server's endpoints and for pictures: every status
// class, content types, bodies that are empty, cut, bare values, deeply nested, huge,
// invalid UTF-8 or the right shape with one key of the wrong type, null, a huge number or
// missing; delays, connections dropped or cut short, and answers that never come. The
// same seed draws the same answers.
class HostileAnswers {
public:
    enum class Shape { Json, Picture };

    struct Drawn {
        sandbox::ScriptedAnswer answer;
        QString description; // what was drawn, for a failure message
        bool slow = false;   // may outlast the request deadline
    };

    HostileAnswers(quint32 seed, int deadlineMs, QString serverBase);

    // An answer in place of `valid` (an object the endpoint really answers) or, for a
    // picture, of `validPicture`.
    Drawn draw(const QJsonObject &valid);
    Drawn drawPicture(const QByteArray &validPicture);

    // Texts the generator may put in a server message (Portuguese, as a server would).
    static const QStringList &serverMessages();

private:
    int pick(const QList<int> &weights);
    int between(int low, int high);
    QJsonValue hostileValue();
    QJsonObject mutated(const QJsonObject &valid, QString *what);
    QByteArray jsonBody(const QJsonObject &valid, QString *what);
    void drawStatusAndDelivery(Drawn &drawn);

    std::mt19937 m_random;
    int m_deadlineMs;
    QString m_serverBase;
};

// What a campaign saw, by flow.
struct CampaignCounts {
    QMap<QString, int> answersTried;
    int exceptionsInEventLoop = 0;
    int loadingDialogsLeftOpen = 0;
    int unusableScreens = 0;
    int alertsWithoutText = 0;
    int unsettled = 0;

    [[nodiscard]] int failures() const
    {
        return exceptionsInEventLoop + loadingDialogsLeftOpen + unusableScreens + alertsWithoutText + unsettled;
    }
    [[nodiscard]] QString summary() const;
};
