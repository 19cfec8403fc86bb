// The preference store's file on disk: kept to its owner, and never read when oversize.
#include "base/ConsoleLine.h"
#include "platform/QtPreferenceStore.h"
#include "platform/SettingsFile.h"

#include "AwaitTask.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Drives QtPreferenceStore against real files and compares what read() returns, the bytes on disk
// and the permission bits. Most tests write a file and set its modes first and open the store
// afterwards, because open() is the step that narrows modes and moves an oversize file away.
// init() gives every row a fresh folder and an empty list of console lines, so rows do not depend
// on each other. Operations that return tasks are run to their end by awaitTask() before the disk
// is looked at.
const QString key = QStringLiteral("accessCode");
const QString value = QStringLiteral("QUJDMTIz");

int modeOf(const QString &path)
{
    // The mask drops the file type from st_mode: a plain file with 0100600 gives 0600. A failed
    // stat gives -1, which equals no expected mode.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool setMode(const QString &path, int mode)
{
    // chmod sets the bits exactly, whatever the umask, so the starting modes are the same on every
    // machine.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing, an unreadable and an empty file all give an empty array. Tests that need a file
    // to be absent therefore ask QFile::exists().
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An INI file holding `key`, padded with a second entry to exactly `size` bytes.
QByteArray iniOfSize(qint64 size)
{
    // The fixed part is 37 bytes: 10 for the section line, 10 for the key, 1 for the equals sign,
    // 8 for the value and 8 for the start of the second entry. For a size of 100 that leaves 62
    // filler letters and the last newline. The size must be at least 38, or the count of letters
    // would be negative.
    QByteArray bytes = "[General]\n" + key.toLatin1() + '=' + value.toLatin1() + "\nfiller=";
    bytes += QByteArray(size - bytes.size() - 1, 'x') + '\n';
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    // Replaced in init(); the old object removes its folder as it goes. Tests that take write
    // permission from the store's folder must give it back before they end, or its content could
    // not be deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_printed;

    // The explicit file of a test, in a folder of its own that nothing has created yet.
    QString explicitPath() const { return m_dir->filePath(QStringLiteral("store/prefs.ini")); }
    // The file that a store made without a path uses, inside the test environment's folder.
    QString userPath() const { return m_env->path() + QStringLiteral("/settings/Tarvo/Tarvo.ini"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        ConsoleLine::setSink([this](const QString &line) { m_printed << line; });
    }

    // The sink holds a pointer to this object, so it is taken out before the object goes.
    void cleanupTestCase() { ConsoleLine::setSink({}); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_printed.clear();
        // The environment lasts for the whole class, so a user file or a set-aside one from an
        // earlier row would otherwise still be there.
        QDir(m_env->path() + QStringLiteral("/settings/Tarvo")).removeRecursively();
        // The user's settings folder as a desktop has it: shared, open to others.
        QVERIFY(QDir().mkpath(m_env->path() + QStringLiteral("/settings")));
        // Set outright because mkpath's result depends on the umask, and a later check expects
        // exactly 0755 to be left alone.
        QVERIFY(setMode(m_env->path() + QStringLiteral("/settings"), 0755));
    }

    void writesLeaveTheFileAndItsFolderPrivate_data()
    {
        QTest::addColumn<bool>("userScope");
        QTest::addColumn<bool>("widenedBetweenWrites");
        QTest::newRow("first write, explicit path") << false << false;
        QTest::newRow("first write, user's folder") << true << false;
        QTest::newRow("later write after the modes were widened") << false << true;
    }

    void writesLeaveTheFileAndItsFolderPrivate()
    {
        QFETCH(bool, userScope);
        QFETCH(bool, widenedBetweenWrites);
        const QString path = userScope ? userPath() : explicitPath();
        const QString folder = QFileInfo(path).absolutePath();
        auto store = userScope ? std::make_unique<QtPreferenceStore>() : std::make_unique<QtPreferenceStore>(path);
        awaitTask(store->open());
        awaitTask(store->write(key, value));
        if (widenedBetweenWrites) {
            // The store is already open, so it is the second write alone that has to narrow both
            // modes again.
            QVERIFY(setMode(path, 0644));
            QVERIFY(setMode(folder, 0755));
            awaitTask(store->write(key, QStringLiteral("outro")));
        }
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700);
        // Only the file's own folder: the user's settings folder is shared with other programs.
        QCOMPARE(modeOf(m_env->path() + QStringLiteral("/settings")), 0755);
        // The entries as they always were.
        QCOMPARE(fileBytes(path), QByteArray("[General]\naccessCode=") +
                                      (widenedBetweenWrites ? QByteArray("outro") : value.toLatin1()) + '\n');
    }

    void openTakesAwayOtherUsersAccess_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("expectedFileMode");
        QTest::addColumn<int>("expectedFolderMode");
        // In each row the expected mode is the old one with the bits of group and others cleared:
        // 0644 becomes 0600, 0750 becomes 0700 and 0555 becomes 0500.
        QTest::newRow("readable by all") << 0644 << 0755 << 0600 << 0700;
        QTest::newRow("writable by all") << 0666 << 0777 << 0600 << 0700;
        QTest::newRow("only the folder open") << 0600 << 0750 << 0600 << 0700;
        // The owner's own choice stays: the folder is not made writable.
        QTest::newRow("read-only folder") << 0644 << 0555 << 0600 << 0500;
    }

    void openTakesAwayOtherUsersAccess()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(int, expectedFileMode);
        QFETCH(int, expectedFolderMode);
        const QString path = explicitPath();
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray bytes = iniOfSize(100);
        // The file comes before the folder's mode, since nothing can be created in a folder set to
        // 0555.
        QVERIFY(writeFile(path, bytes));
        QVERIFY(setMode(path, fileMode));
        QVERIFY(setMode(folder, folderMode));

        QtPreferenceStore store(path);
        awaitTask(store.open());
        QCOMPARE(modeOf(path), expectedFileMode);
        QCOMPARE(modeOf(folder), expectedFolderMode);
        QCOMPARE(store.read(key), std::optional<QString>(value));
        // Opening changes permissions only; the content stays byte for byte, filler included.
        QCOMPARE(fileBytes(path), bytes);
        QVERIFY(setMode(folder, 0700)); // so the temporary folder can be removed
    }

    void anOversizeFileIsSetAside_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("earlierSetAside");
        QTest::addColumn<bool>("setAside");
        // The limit itself is still allowed: the rows differ by a single byte on either side of
        // the decision.
        QTest::newRow("one byte over") << SettingsFile::maximumSize + 1 << false << true;
        QTest::newRow("one byte over, an earlier file set aside") << SettingsFile::maximumSize + 1 << true << true;
        QTest::newRow("exactly the limit") << SettingsFile::maximumSize << false << false;
    }

    void anOversizeFileIsSetAside()
    {
        QFETCH(qint64, size);
        QFETCH(bool, earlierSetAside);
        QFETCH(bool, setAside);
        const QString path = explicitPath();
        const QString aside = path + QStringLiteral(".bad");
        const QByteArray bytes = iniOfSize(size);
        // Checks the helper, because a file one byte off would land on the wrong side of the
        // limit.
        QCOMPARE(bytes.size(), size);
        QVERIFY(writeFile(path, bytes));
        if (earlierSetAside)
            QVERIFY(writeFile(aside, "earlier"));

        QtPreferenceStore store(path);
        awaitTask(store.open());
        if (setAside) {
            // The oversize file holds a valid entry for the key, so an empty answer shows that it
            // was not read. The content is kept whole under the new name, replacing an earlier
            // set-aside file, and with the owner's access only.
            QCOMPARE(store.read(key), std::nullopt);
            QVERIFY(!QFile::exists(path));
            QCOMPARE(fileBytes(aside), bytes);
            QCOMPARE(modeOf(aside), 0600);
            QCOMPARE(m_printed.size(), 1);
            QVERIFY(m_printed.first().contains(aside));
            // The store works on as a new one.
            awaitTask(store.write(key, QStringLiteral("novo")));
            QCOMPARE(fileBytes(path), QByteArray("[General]\naccessCode=novo\n"));
        } else {
            QCOMPARE(store.read(key), std::optional<QString>(value));
            QCOMPARE(fileBytes(path), bytes);
            QVERIFY(!QFile::exists(aside));
            QCOMPARE(m_printed, QStringList());
        }
    }

    void aFileThatCannotBeSetAsideIsNotRead_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("its new name taken by a folder") << false;
        QTest::newRow("read-only folder") << true;
    }

    void aFileThatCannotBeSetAsideIsNotRead()
    {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("a read-only folder does not stop the superuser");
        const QString path = explicitPath();
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray bytes = iniOfSize(SettingsFile::maximumSize + 1);
        QVERIFY(writeFile(path, bytes));
        // With 0500 the owner can still enter the folder and read the file but not rename anything
        // in it, so the empty answer below comes from the size and not from an unreadable file. In
        // the other row a folder with something in it holds the new name, so a file cannot be
        // renamed over it.
        if (readOnlyFolder)
            QVERIFY(setMode(folder, 0500));
        else
            QVERIFY(QDir().mkpath(path + QStringLiteral(".bad/inside")));

        QtPreferenceStore store(path);
        awaitTask(store.open());
        QCOMPARE(store.read(key), std::nullopt);
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(m_printed.first().contains(path));
        // The file stays as found: nothing replaces it, and removing nothing is harmless.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, awaitTask(store.write(key, QStringLiteral("novo"))));
        // Nothing was read, so the key is absent and the removal has nothing to write; it ends
        // without an error where the write threw.
        awaitTask(store.remove(key));
        QCOMPARE(fileBytes(path), bytes);
        QVERIFY(setMode(folder, 0700));
    }

    void theWorkerThreadsCheckLeavesAnOversizeFileToOpen_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("contains");
        QTest::newRow("one byte over") << SettingsFile::maximumSize + 1 << false;
        QTest::newRow("exactly the limit") << SettingsFile::maximumSize << true;
    }

    void theWorkerThreadsCheckLeavesAnOversizeFileToOpen()
    {
        QFETCH(qint64, size);
        QFETCH(bool, contains);
        const QByteArray bytes = iniOfSize(size);
        QVERIFY(writeFile(userPath(), bytes));

        // Asked without a store object, before any open(). An oversize file answers false although
        // the key is in it.
        QCOMPARE(QtPreferenceStore::userStoreContains(key), contains);
        // Only open() renames, on the store's thread: the check never races it.
        QCOMPARE(fileBytes(userPath()), bytes);
        QVERIFY(!QFile::exists(userPath() + QStringLiteral(".bad")));

        QtPreferenceStore store;
        awaitTask(store.open());
        QCOMPARE(store.read(key), contains ? std::optional<QString>(value) : std::nullopt);
        // The column serves twice: where the check said no because of the size, open() must now
        // have set the file aside; at the limit the file stays and its value is read.
        QCOMPARE(QFile::exists(userPath() + QStringLiteral(".bad")), !contains);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
