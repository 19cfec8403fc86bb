#pragma once

#include <QString>

// The INI file behind the preference store, as a file: kept to its owner (the file 0600,
// the folder that holds it 0700) and, when too large to read without freezing the window,
// set aside unread. Changes nothing but that file and its own folder.
class SettingsFile {
public:
    // Larger files are never read: a remembered code takes well under a kilobyte.
    static constexpr qint64 maximumSize = 1024 * 1024;
    static constexpr const char *setAsideSuffix = ".bad";

    explicit SettingsFile(QString path);

    // The file QSettings opens for the user scope under these names, found without reading it.
    [[nodiscard]] static QString userScopePath(const QString &organization, const QString &application);

    [[nodiscard]] const QString &path() const { return m_path; }
    // Present and larger than maximumSize.
    [[nodiscard]] bool isOversize() const;

    // Before the file is first read: takes away other users' access to the file and its
    // folder, and renames an oversize file to path + setAsideSuffix (replacing an earlier one)
    // with one console line. False when the file must not be read: oversize and still there.
    [[nodiscard]] bool prepareForReading() const;
    // Before a write: the folder private, created so when it is missing.
    void prepareForWriting() const;
    // After a write: QSettings saves through a new file, created with the default mode.
    void restrictAccess() const;

private:
    QString m_path;
};
