#include "platform/CoreDumps.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

void CoreDumps::disable()
{
#if defined(Q_OS_UNIX)
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#endif
#if defined(Q_OS_LINUX)
    // A core handler behind a pipe (systemd-coredump, apport) is handed the dump whatever the
    // size limit says, and not every one honours it; a process that is not dumpable produces
    // none at all. The same mark keeps other programs of the same user from attaching to it or
    // reading its memory through /proc.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
