#include "model/User.h"

#include "model/JsonRead.h"

void User::setUserData(const QString &code, const QJsonObject &data)
{
    // Read everything first so a malformed answer leaves the record as it was.
    auto name = JsonRead::optionalString(data, QStringLiteral("point_of_sales_name"));
    auto trade = JsonRead::optionalString(data, QStringLiteral("fantasy_name"));
    auto logo = JsonRead::optionalString(data, QStringLiteral("customer_logo"));
    accessCode = code;
    posName = std::move(name);
    tradeName = std::move(trade);
    logoUrl = std::move(logo);
}

void User::setUserLogout()
{
    accessCode.reset();
    posName.reset();
    tradeName.reset();
    logoUrl.reset();
}
