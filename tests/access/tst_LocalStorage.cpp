#include "access/Cryptography.h"
#include "access/LocalStorage.h"
#include "access/SignInPreparation.h"
#include "base/DataError.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "platform/PlatformServices.h"
#include "platform/QtPreferenceStore.h"
#include "server/ServerSettings.h"

#include "AwaitTask.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether this program has libcrypto mapped.
bool cipherLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcrypto.so");
}

std::optional<QString> readFreshly(const QString &path)
{
    QtPreferenceStore store(path);
    awaitTask(store.open());
    return store.read(LocalStorage::accessCodeKey);
}
} // namespace

// The store operations as the controllers use them: through the running navigator's
// platform services, on a real INI file.
class TestLocalStorage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_host;
    User m_user;
    PlatformServices m_services;
    Navigator *m_navigator = nullptr;
    QString m_path;

    QtPreferenceStore &store() { return static_cast<QtPreferenceStore &>(*m_services.preferenceStore); }

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // First of all: nothing in this program may have loaded libcrypto yet.
    void theSignInIsPreparedOnlyForARememberedCode()
    {
#if defined(Q_OS_LINUX)
        if (cipherLibraryLoaded())
            QSKIP("libcrypto was loaded before this test");
        // The login screen's start: no code in the user's store, nothing is loaded.
        prepareAutomaticSignIn(ServerSettings::inForce());
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!cipherLibraryLoaded());

        // A start with a remembered code: the cipher is ready before the sign-in reads the code.
        QtPreferenceStore user;
        awaitTask(user.open());
        awaitTask(user.write(LocalStorage::accessCodeKey, QStringLiteral("stored"))); // the store does not encrypt
        QVERIFY(!cipherLibraryLoaded());
        prepareAutomaticSignIn(ServerSettings::inForce());
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(cipherLibraryLoaded());
        awaitTask(user.remove(LocalStorage::accessCodeKey));
#else
        QSKIP("the cipher library is linked, not loaded, on this platform");
#endif
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("prefs.ini"));
        m_services.preferenceStore = std::make_unique<QtPreferenceStore>(m_path);
        m_host = std::make_unique<QWidget>();
        m_navigator = new Navigator(m_host.get(), &m_user, m_host.get());
        m_navigator->setServices(&m_services);
    }

    void cleanup()
    {
        m_host.reset();
        m_services.preferenceStore.reset();
    }

    void saveReadDeleteAreLastingAndEncrypted()
    {
        const QString code = QStringLiteral("café & pão+1=2");
        QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::nullopt);

        awaitTask(implementSaveAccessCodeDataLocally(code));
        QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::optional<QString>(code));
        // On disk already (not only when the store goes away), under the one key, encrypted.
        const std::optional<QString> onDisk = readFreshly(m_path);
        QCOMPARE(onDisk, std::optional<QString>(Cryptography::encryptAES(code)));
        const QByteArray bytes = fileBytes(m_path);
        QVERIFY(!bytes.contains(code.toUtf8()));
        QVERIFY(!bytes.contains("caf"));
        QSettings raw(m_path, QSettings::IniFormat);
        QCOMPARE(raw.allKeys(), QStringList{LocalStorage::accessCodeKey});

        // The same code saved again gives the same text; another code replaces it.
        awaitTask(implementSaveAccessCodeDataLocally(code));
        QCOMPARE(readFreshly(m_path), onDisk);
        awaitTask(implementSaveAccessCodeDataLocally(QStringLiteral("MERCADO456")));
        QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::optional<QString>(QStringLiteral("MERCADO456")));

        awaitTask(implementDeleteUserDataLocally());
        QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::nullopt);
        QCOMPARE(readFreshly(m_path), std::nullopt);
        // Deleting when nothing is stored is harmless.
        awaitTask(implementDeleteUserDataLocally());
    }

    void storedValuesThatAreNotACode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty text") << QString() << false;
        QTest::newRow("not base64") << QStringLiteral("%%%") << true;
        QTest::newRow("wrong length") << QStringLiteral("QUJD") << true;
        QTest::newRow("clear text") << QStringLiteral("PADARIA123") << true;
        const Cryptography otherKey(QByteArray(32, 'k'), Cryptography::iv());
        // Made with another key: the padding check fails (this value is known to).
        QTest::newRow("another key") << otherKey.encrypt(QStringLiteral("PADARIA123")) << true;
    }

    void storedValuesThatAreNotACode()
    {
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        {
            QSettings raw(m_path, QSettings::IniFormat);
            raw.setValue(LocalStorage::accessCodeKey, stored);
        }
        if (refused)
            QVERIFY_THROWS_EXCEPTION(DataError, awaitTask(implementGetAccessCodeDataLocally()));
        else
            QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::nullopt);
    }

    void aFailedWriteIsReportedAndForgotten()
    {
        // A file where the folder should be: the INI file can never be written, even as root.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_services.preferenceStore =
            std::make_unique<QtPreferenceStore>(m_dir->filePath(QStringLiteral("blocker/prefs.ini")));

        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError,
                                 awaitTask(implementSaveAccessCodeDataLocally(QStringLiteral("ABC123"))));
        // Memory holds what the disk holds: nothing.
        QCOMPARE(awaitTask(implementGetAccessCodeDataLocally()), std::nullopt);

        // Once the disk can be written again, so can the store.
        QVERIFY(blocker.remove());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("blocker")));
        awaitTask(implementSaveAccessCodeDataLocally(QStringLiteral("ABC123")));
        QCOMPARE(readFreshly(m_dir->filePath(QStringLiteral("blocker/prefs.ini"))),
                 std::optional<QString>(Cryptography::encryptAES(QStringLiteral("ABC123"))));
    }

    void withoutAStoreTheOperationsFail()
    {
        m_services.preferenceStore.reset();
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, awaitTask(implementGetAccessCodeDataLocally()));
    }

    void defaultLocationIsTheApplicationsOwnIniFile()
    {
        QtPreferenceStore defaults;
        awaitTask(defaults.open());
        QCOMPARE(defaults.fileName(), m_env->path() + QStringLiteral("/settings/Tarvo/Tarvo.ini"));
    }
};

QTEST_MAIN(TestLocalStorage)
#include "tst_LocalStorage.moc"
