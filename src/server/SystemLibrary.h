#pragma once

#include <QFunctionPointer>
#include <QLibrary>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

// A library of the system that the program loads by name when it first needs it, instead of
// being linked with it. Failures are told in one console line each and leave it unusable.
class SystemLibrary {
public:
    // A file name as QLibrary takes it, with its major version, or -1 for none.
    struct Name {
        QString name;
        int version = -1;
    };

    // One function to look up, and where to keep it.
    struct Function {
        template <typename Pointer>
        Function(const char *symbol, Pointer &target)
            : symbol(symbol)
            , assign([&target](QFunctionPointer found) { target = reinterpret_cast<Pointer>(found); })
        {
        }
        const char *symbol;
        std::function<void(QFunctionPointer)> assign;
    };

    // `what` names the library in console lines ("libcurl").
    explicit SystemLibrary(QString what);
    SystemLibrary(const SystemLibrary &) = delete;
    SystemLibrary &operator=(const SystemLibrary &) = delete;

    // Loads the first of `candidates` that loads; false when none does.
    bool load(const QList<Name> &candidates);
    // Looks up every function; false when one is missing (and the targets are not to be used).
    bool resolve(std::initializer_list<Function> functions);

private:
    QString m_what;
    QLibrary m_library;
};
