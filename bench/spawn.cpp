// Starts a program and times it from just before its start: used by scripts/bench for the
// start-up figures and for the sandbox's readiness.
// Usage: tarvo-bench-spawn NAME [--ready TEXT] -- PROGRAM ARGS...
// A "paint_ns=N" line from the program gives "@ NAME_ms", "hwm_kb=N" gives "@ NAME_mb";
// with --ready, the first line holding TEXT gives "@ NAME_ms" and the program is stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tarvo-bench-spawn NAME [--ready TEXT] -- PROGRAM ARGS...\n");
        return 2;
    }
    const std::string name = argv[1];
    std::string ready;
    int first = 2;
    if (std::strcmp(argv[first], "--ready") == 0 && argc > first + 1) {
        ready = argv[first + 1];
        first += 2;
    }
    if (first >= argc || std::strcmp(argv[first], "--") != 0)
        return 2;
    ++first;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    const long long start = monotonicNs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    close(pipeFds[1]);
    FILE *out = fdopen(pipeFds[0], "r");
    char line[4096];
    bool reported = false;
    while (std::fgets(line, sizeof line, out)) {
        if (!ready.empty() && std::strstr(line, ready.c_str())) {
            std::printf("@ %s_ms %.3f\n", name.c_str(), double(monotonicNs() - start) / 1e6);
            reported = true;
            kill(child, SIGTERM);
            break;
        }
        if (std::strncmp(line, "paint_ns=", 9) == 0) {
            std::printf("@ %s_ms %.3f\n", name.c_str(), double(std::atoll(line + 9) - start) / 1e6);
            reported = true;
        } else if (std::strncmp(line, "hwm_kb=", 7) == 0) {
            std::printf("@ %s_mb %.3f\n", name.c_str(), double(std::atol(line + 7)) / 1024.0);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    fclose(out);
    if (!reported) {
        std::fprintf(stderr, "tarvo-bench-spawn: %s reported nothing\n", name.c_str());
        return 1;
    }
    return 0;
}
