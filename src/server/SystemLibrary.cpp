/*
 * Tries library names in order until one loads, then writes the address of each requested function
 * into the caller's own pointer.
 */
#include "server/SystemLibrary.h"

#include <QStringList>

#include <cstdio>

SystemLibrary::SystemLibrary(QString what)
    : m_what(std::move(what))
{
}

bool SystemLibrary::load(const QList<Name> &candidates)
{
    // Reasons are gathered and printed only when every candidate has failed: if the second name
    // loads, the first one's error is never shown.
    QStringList errors;
    for (const Name &candidate : candidates) {
        if (candidate.version >= 0)
            m_library.setFileNameAndVersion(candidate.name, candidate.version);
        else
            m_library.setFileName(candidate.name);
        if (m_library.load())
            return true;
        errors << m_library.errorString();
    }
    std::fprintf(stderr, "%s could not be loaded: %s\n", qPrintable(m_what),
                 qPrintable(errors.join(QStringLiteral("; "))));
    return false;
}

bool SystemLibrary::resolve(std::initializer_list<Function> functions)
{
    for (const Function &function : functions) {
        const QFunctionPointer found = m_library.resolve(function.symbol);
        if (!found) {
            std::fprintf(stderr, "%s was loaded from %s but lacks %s, which this program needs\n", qPrintable(m_what),
                         qPrintable(m_library.fileName()), function.symbol);
            return false;
        }
        // Pointers are filled as they are found: when the third symbol is missing, the first two
        // are already set although the result is false.
        function.assign(found);
    }
    return true;
}
