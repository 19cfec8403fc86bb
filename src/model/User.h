#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in point of sale. One instance for the whole run: filled by setUserData,
// cleared by setUserLogout, never replaced.
class User {
public:
    std::optional<QString> accessCode;
    std::optional<QString> posName;
    std::optional<QString> tradeName;
    std::optional<QString> logoUrl;
    std::optional<QString> appVersion;

    // Takes the code and the "get-point-of-sale" answer; keeps appVersion. Throws DataError
    // when a field holds a JSON value other than a string or null.
    void setUserData(const QString &code, const QJsonObject &data);
    // Clears everything but appVersion.
    void setUserLogout();

    [[nodiscard]] bool isSignedIn() const { return accessCode.has_value(); }
};
