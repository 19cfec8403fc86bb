/*
 * Checks that a User takes the access code and three optional texts from a JSON object as one
 * step, and that logging out clears them again. A missing key and a null both leave the field
 * empty, while a value of another type throws DataError. Every test builds its own User, so
 * nothing carries over between them. The wrong-type test runs once for each row of its _data
 * function.
 */
#include "base/DataError.h"
#include "model/User.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestUser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setUserData();
    void wrongTypesThrowAndKeepTheRecord_data();
    void wrongTypesThrowAndKeepTheRecord();
    void logoutKeepsTheVersion();
};

void TestUser::setUserData()
{
    User user;
    user.appVersion = QStringLiteral("1.0.0");
    user.setUserData(
        QStringLiteral("abc 123"),
        QJsonObject{{"point_of_sales_name", "Loja Centro"}, {"customer_logo", QJsonValue::Null}, {"extra", 1}});
    QCOMPARE(user.accessCode, std::optional<QString>(QStringLiteral("abc 123")));
    QCOMPARE(user.posName, std::optional<QString>(QStringLiteral("Loja Centro")));
    QVERIFY(!user.tradeName); // key missing
    QVERIFY(!user.logoUrl);   // null
    QCOMPARE(user.appVersion, std::optional<QString>(QStringLiteral("1.0.0")));
    QVERIFY(user.isSignedIn());
}

void TestUser::wrongTypesThrowAndKeepTheRecord_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("name as number") << "point_of_sales_name" << QJsonValue(12);
    QTest::newRow("trade name as boolean") << "fantasy_name" << QJsonValue(false);
    QTest::newRow("logo as object") << "customer_logo" << QJsonValue(QJsonObject{{"url", "x"}});
    QTest::newRow("logo as array") << "customer_logo" << QJsonValue(QJsonArray{"x"});
}

void TestUser::wrongTypesThrowAndKeepTheRecord()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    User user;
    user.setUserData(QStringLiteral("old"), QJsonObject{{"point_of_sales_name", "Antiga"}});
    // All three texts start valid and differ from the stored ones, so the row spoils exactly one
    // of them. With the logo as an array, a setter that assigned while reading would already have
    // stored "Nova".
    QJsonObject data{
        {"point_of_sales_name", "Nova"}, {"fantasy_name", "Nova Ltda"}, {"customer_logo", "https://x/l.png"}};
    // insert() replaces the value under a key that is already there.
    data.insert(key, value);
    QVERIFY_THROWS_EXCEPTION(DataError, user.setUserData(QStringLiteral("new"), data));
    QCOMPARE(user.accessCode, std::optional<QString>(QStringLiteral("old")));
    QCOMPARE(user.posName, std::optional<QString>(QStringLiteral("Antiga")));
}

void TestUser::logoutKeepsTheVersion()
{
    User user;
    user.appVersion = QStringLiteral("2.1.0");
    user.setUserData(QStringLiteral("c"),
                     QJsonObject{{"point_of_sales_name", "a"}, {"fantasy_name", "b"}, {"customer_logo", "c"}});
    user.setUserLogout();
    QVERIFY(!user.accessCode && !user.posName && !user.tradeName && !user.logoUrl);
    QVERIFY(!user.isSignedIn());
    QCOMPARE(user.appVersion, std::optional<QString>(QStringLiteral("2.1.0")));
}

QTEST_APPLESS_MAIN(TestUser)
#include "tst_User.moc"
