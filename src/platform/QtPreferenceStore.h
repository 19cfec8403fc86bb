#pragma once

#include "platform/PreferenceStore.h"

#include <QSettings>

#include <memory>

// The preference store on QSettings: an INI file in the user's settings folder under the
// application's names, or at an explicit path. The file is kept to its owner, and one larger
// than SettingsFile::maximumSize is never read: open() sets it aside and starts empty.
class QtPreferenceStore final : public PreferenceStore {
public:
    static constexpr const char *organization = "Tarvo";
    static constexpr const char *application = "Tarvo";

    QtPreferenceStore();
    // An INI file at `filePath` instead of the user's settings folder.
    explicit QtPreferenceStore(QString filePath);
    ~QtPreferenceStore() override;

    QCoro::Task<> open() override;
    [[nodiscard]] std::optional<QString> read(const QString &key) const override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Whether the user's store (the one the default constructor opens) holds `key`. Safe from
    // any thread; false for an oversize file, which is left for open() to set aside.
    [[nodiscard]] static bool userStoreContains(const QString &key);

    // Where the entries live on disk (empty before open()).
    [[nodiscard]] QString fileName() const;

private:
    [[nodiscard]] static QString userFilePath();
    [[nodiscard]] static std::unique_ptr<QSettings> userSettings();
    [[nodiscard]] QString filePath() const;
    [[nodiscard]] std::unique_ptr<QSettings> load() const;
    QSettings &settings();
    // Flushes the change to disk; on failure `key` goes back to `previous` in memory and
    // PreferenceStoreError is thrown.
    void commit(const QString &key, const std::optional<QString> &previous);

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
    // Open without a file: an oversize one that could not be set aside. Nothing is read from
    // it, and writes fail as they would in its read-only folder.
    bool m_unread = false;
};
