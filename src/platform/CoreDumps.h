#pragma once

// Core dumps of this process. A dump holds the operator's access code in clear, so builds
// that name a payment server turn them off first thing (BuildSettings::keepCoreDumps).
class CoreDumps {
public:
    // No core file from this process from now on, whatever the system's core handler: the
    // size limit goes to zero (hard limit too, so nothing the process loads raises it again)
    // and, on Linux, the process is marked not dumpable. Programs it starts are not affected
    // by the mark. No effect where neither exists.
    static void disable();
};
