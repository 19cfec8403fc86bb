#include "platform/QtPreferenceStore.h"

#include "platform/SettingsFile.h"

QtPreferenceStore::QtPreferenceStore() = default;

QtPreferenceStore::QtPreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QtPreferenceStore::~QtPreferenceStore() = default;

QString QtPreferenceStore::userFilePath()
{
    return SettingsFile::userScopePath(QString::fromLatin1(organization), QString::fromLatin1(application));
}

std::unique_ptr<QSettings> QtPreferenceStore::userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(organization),
                                       QString::fromLatin1(application));
}

QString QtPreferenceStore::filePath() const
{
    return m_filePath.isEmpty() ? userFilePath() : m_filePath;
}

std::unique_ptr<QSettings> QtPreferenceStore::load() const
{
    if (m_filePath.isEmpty())
        return userSettings();
    return std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
}

bool QtPreferenceStore::userStoreContains(const QString &key)
{
    // Only looks: setting the file aside is open()'s, on the store's own thread.
    if (SettingsFile(userFilePath()).isOversize())
        return false;
    // Each thread its own QSettings: QSettings objects on one file may live in different threads.
    return userSettings()->contains(key);
}

QCoro::Task<> QtPreferenceStore::open()
{
    if (m_settings || m_unread)
        co_return;
    if (!SettingsFile(filePath()).prepareForReading()) {
        m_unread = true;
        co_return;
    }
    auto settings = load();
    if (settings->status() != QSettings::NoError)
        throw PreferenceStoreError("the preference store could not be read");
    m_settings = std::move(settings);
}

QSettings &QtPreferenceStore::settings()
{
    if (m_unread)
        throw PreferenceStoreError("the preference store could not be written");
    if (!m_settings)
        throw PreferenceStoreError("the preference store is not open");
    return *m_settings;
}

std::optional<QString> QtPreferenceStore::read(const QString &key) const
{
    if (m_unread)
        return std::nullopt;
    if (!m_settings)
        throw PreferenceStoreError("the preference store is not open");
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void QtPreferenceStore::commit(const QString &key, const std::optional<QString> &previous)
{
    QSettings &s = settings();
    const SettingsFile file(s.fileName());
    // The folder private before the file appears in it, the file private once written.
    file.prepareForWriting();
    s.sync();
    if (s.status() == QSettings::NoError) {
        file.restrictAccess();
        return;
    }
    // Put memory back to what the disk holds, so no later read reports a change that a
    // restart would lose. QSettings shares unsaved changes between objects on one file, so
    // this is done by hand; a fresh object then drops the error status, which never resets.
    if (previous)
        s.setValue(key, *previous);
    else
        s.remove(key);
    m_settings = load();
    throw PreferenceStoreError("the preference store could not be written");
}

QCoro::Task<> QtPreferenceStore::write(QString key, QString value)
{
    const std::optional<QString> previous = read(key);
    settings().setValue(key, value);
    commit(key, previous);
    co_return;
}

QCoro::Task<> QtPreferenceStore::remove(QString key)
{
    if (m_unread)
        co_return; // nothing is stored
    const std::optional<QString> previous = read(key);
    settings().remove(key);
    commit(key, previous);
    co_return;
}

QString QtPreferenceStore::fileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}
