#pragma once

#include <QLibrary>
#include <QString>

// A module of this program (camera, print), loaded the first time one of its entry functions
// is asked for, with every symbol resolved at once: a module that does not fit the program
// fails to load, rather than in the middle of a job. A module that cannot be loaded is tried
// once, and one console line says why.
class ProgramModule {
public:
    explicit ProgramModule(QString path);
    ProgramModule(const ProgramModule &) = delete;
    ProgramModule &operator=(const ProgramModule &) = delete;

    // `fileName` where the application installs its modules, relative to the program's own
    // folder; empty in builds that link everything in.
    [[nodiscard]] static QString installed(const QString &fileName);

    // The entry function `name`; null when the module cannot be loaded or lacks it (it is not
    // tried again after that).
    QFunctionPointer entry(const char *name);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] bool isLoaded() const { return m_library.isLoaded(); }
    // Whether it may still be loaded: the file is there and no load has failed.
    [[nodiscard]] bool isUsable() const;

private:
    QString m_path;
    QLibrary m_library;
    bool m_failed = false;
};
