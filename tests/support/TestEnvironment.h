#pragma once

#include <QTemporaryDir>

// Points every settings and data location at a private temporary folder, so no test reads
// or writes the user's own files. Call first thing in initTestCase().
class TestEnvironment {
public:
    TestEnvironment();
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
