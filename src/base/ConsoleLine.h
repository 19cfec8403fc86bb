#pragma once

#include <QString>

#include <functional>

// The application's few console lines. They go to standard output unless a sink is set
// (tests capture them).
class ConsoleLine {
public:
    using Sink = std::function<void(const QString &line)>;

    static void print(const QString &line);
    // Replaces where lines go; an empty sink restores standard output. Returns the
    // previous sink.
    static Sink setSink(Sink sink);
};
