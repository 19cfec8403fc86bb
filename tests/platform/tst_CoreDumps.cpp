#include "platform/CoreDumps.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class TestCoreDumps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In a child process: the change cannot be undone, and this one keeps its own dumps.
    void disableLeavesNoCoreDumps()
    {
        rlimit allowed{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &allowed), 0);
        if (allowed.rlim_max == 0)
            QSKIP("core dumps cannot be turned on for this process");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Dumps on as far as allowed, so only disable() can turn them off.
            const rlimit on{allowed.rlim_max, allowed.rlim_max};
            ::setrlimit(RLIMIT_CORE, &on);
            ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
            CoreDumps::disable();
            rlimit after{};
            int faults = 0;
            if (::getrlimit(RLIMIT_CORE, &after) != 0 || after.rlim_cur != 0)
                faults |= 1;
            if (after.rlim_max != 0)
                faults |= 2;
            if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
                faults |= 4;
            ::_exit(faults);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // 1: a core size limit left; 2: a hard limit that could raise it again; 4: still dumpable.
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_APPLESS_MAIN(TestCoreDumps)
#include "tst_CoreDumps.moc"
