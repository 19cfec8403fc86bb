/*
 * Loads a shared library on demand and looks up functions in it by name. The first entry() call
 * does the load and later ones reuse it. A failed load or a name not found sets m_failed, after
 * which entry() answers null without printing again and isUsable() is false.
 */
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

ProgramModule::ProgramModule(QString path)
    : m_path(std::move(path))
{
}

QString ProgramModule::installed(const QString &fileName)
{
#ifdef TARVO_MODULE_DIR
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" TARVO_MODULE_DIR "/") + fileName;
#else
    Q_UNUSED(fileName);
    return {};
#endif
}

bool ProgramModule::isUsable() const
{
    return !m_failed && (m_library.isLoaded() || QFileInfo::exists(m_path));
}

QFunctionPointer ProgramModule::entry(const char *name)
{
    if (m_failed)
        return nullptr;
    if (!m_library.isLoaded()) {
        m_library.setFileName(m_path);
        // Modules hold Qt types and static data: they stay for the rest of the run.
        m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        if (!m_library.load()) {
            m_failed = true;
            std::fprintf(stderr, "The module %s could not be loaded: %s\n", qPrintable(QFileInfo(m_path).fileName()),
                         qPrintable(m_library.errorString()));
            return nullptr;
        }
    }
    const QFunctionPointer function = m_library.resolve(name);
    // One missing name fails the whole module: later requests get null even for functions it does
    // have.
    if (!function) {
        m_failed = true;
        std::fprintf(stderr, "The module %s has no %s\n", qPrintable(QFileInfo(m_path).fileName()), name);
    }
    return function;
}
