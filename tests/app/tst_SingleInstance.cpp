// One running copy per user: a second start, in this process or as the real executable, asks
// the running copy to come forward and leaves; the running window comes back from minimised
// and takes the focus; a socket left by a killed copy does not keep the next one out.
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "platform/SingleInstance.h"

#include "LoopbackProbe.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

namespace {
// A name of this test's own, so runs in parallel and a real Tarvo of the same user never meet.
QString privateName()
{
    return QStringLiteral("tarvo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

bool someoneListens(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(1000);
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

    // The real executable, in an environment of its own: settings and runtime folder in
    // `home`, offscreen.
    std::unique_ptr<QProcess> tarvo(const QString &home)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(TARVO_EXECUTABLE));
        return process;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        setupSingletonClasses();
    }

    void laterStartsAskTheFirst()
    {
        const QString name = privateName();
        SingleInstance first(name);
        QVERIFY(first.claim());
        QVERIFY(first.isPrimary());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        for (int start = 1; start <= 2; ++start) {
            SingleInstance later(name);
            QVERIFY(!later.claim());
            QVERIFY(!later.isPrimary());
            QTRY_COMPARE(asked.count(), start);
        }
        // Another name is another user: it runs on its own.
        SingleInstance otherUser(privateName());
        QVERIFY(otherUser.claim());
        QCOMPARE(asked.count(), 2);
    }

    void defaultNameIsPerUser()
    {
        QCOMPARE(SingleInstance::nameFor(QStringLiteral("/run/user/1000")),
                 SingleInstance::nameFor(QStringLiteral("/run/user/1000/")));
        QVERIFY(SingleInstance::nameFor(QStringLiteral("/run/user/1000")) !=
                SingleInstance::nameFor(QStringLiteral("/run/user/1001")));
        QVERIFY(SingleInstance::defaultName().startsWith(QStringLiteral("tarvo-")));
    }

    void theRunningWindowComesForward_data()
    {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<bool>("maximizedAfter");
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false;
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized) << true;
        QTest::newRow("behind another window") << Qt::WindowStates(Qt::WindowNoState) << false;
    }

    void theRunningWindowComesForward()
    {
        QFETCH(Qt::WindowStates, before);
        QFETCH(bool, maximizedAfter);
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        MyApp app(probingPort(network.serverPort()));
        const QString name = privateName();
        SingleInstance running(name);
        QVERIFY(running.claim());
        connect(&running, &SingleInstance::activationRequested, &app, &MyApp::bringToFront);
        app.start();
        QTRY_VERIFY(app.window()->isVisible());

        QWidget other;
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        app.window()->setWindowState(before);
        QTRY_VERIFY(!app.window()->isActiveWindow());

        SingleInstance second(name);
        QVERIFY(!second.claim());
        QTRY_VERIFY(app.window()->isActiveWindow());
        QVERIFY(!app.window()->isMinimized());
        QVERIFY(app.window()->isVisible());
        QCOMPARE(app.window()->isMaximized(), maximizedAfter);
    }

    void realExecutable()
    {
#ifndef Q_OS_UNIX
        QSKIP("the child's runtime folder, which names its socket, is moved with XDG_RUNTIME_DIR only on Unix");
#endif
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString name = SingleInstance::nameFor(home.path());

        // Started while a copy runs, the executable asks it to come forward and ends at once.
        {
            SingleInstance running(name);
            QVERIFY(running.claim());
            QSignalSpy asked(&running, &SingleInstance::activationRequested);
            auto second = tarvo(home.path());
            second->start();
            QVERIFY(second->waitForFinished(60000));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            QTRY_COMPARE(asked.count(), 1);
        }

        // Alone, it becomes the running copy: a later start leaves it running and ends.
        auto first = tarvo(home.path());
        first->start();
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(someoneListens(name), 60000);
        auto second = tarvo(home.path());
        second->start();
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        SingleInstance fromHere(name);
        QVERIFY(!fromHere.claim());

        // Killed, it leaves its socket behind; the next start takes the name over.
        first->kill();
        QVERIFY(first->waitForFinished());
        QVERIFY(!someoneListens(name));
        QVERIFY(QFile::exists(QDir(QDir::tempPath()).filePath(name)));
        SingleInstance next(name);
        QVERIFY(next.claim());
        QVERIFY(next.isPrimary());
        QVERIFY(someoneListens(name));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
