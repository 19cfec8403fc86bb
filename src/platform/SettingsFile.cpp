#include "platform/SettingsFile.h"

#include "base/ConsoleLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

#if defined(Q_OS_UNIX)
constexpr mode_t folderMode = S_IRWXU;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;

// Takes away every permission outside `allowed`; the owner's own choice (a read-only folder,
// say) is kept, never widened.
void restrictMode(const QString &path, mode_t allowed)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || (st.st_mode & 07777 & ~allowed) == 0)
        return;
    ::chmod(native.constData(), st.st_mode & allowed);
}
#endif

std::filesystem::path nativePath(const QString &path)
{
#if defined(Q_OS_WIN)
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

SettingsFile::SettingsFile(QString path)
    : m_path(std::move(path))
{
}

QString SettingsFile::userScopePath(const QString &organization, const QString &application)
{
    // QSettings reads its files when constructed, so the path is asked of the organization's
    // own file ("<user folder>/<organization>.ini", which the application's object reads as a
    // fallback anyway); the application's file is "<user folder>/<organization>/<application>.ini".
    QString organizationFile = QSettings(QSettings::IniFormat, QSettings::UserScope, organization).fileName();
    organizationFile.chop(int(qstrlen(".ini")));
    return organizationFile + QLatin1Char('/') + application + QStringLiteral(".ini");
}

bool SettingsFile::isOversize() const
{
    const QFileInfo info(m_path);
    return info.isFile() && info.size() > maximumSize;
}

bool SettingsFile::prepareForReading() const
{
#if defined(Q_OS_UNIX)
    restrictMode(folderOf(m_path), folderMode);
    restrictMode(m_path, fileMode);
#endif
    if (!isOversize())
        return true;
    const qint64 size = QFileInfo(m_path).size();
    const QString aside = m_path + QLatin1String(setAsideSuffix);
    // A plain rename, atomic and replacing an earlier file of that name; QFile::rename would
    // refuse an existing name and fall back to copying the whole file.
    std::error_code error;
    std::filesystem::rename(nativePath(m_path), nativePath(aside), error);
    // One arg() call each: a path may itself hold "%1".
    if (!error) {
        ConsoleLine::print(QStringLiteral("Tarvo: the settings file %1 is larger than 1 MiB (%2 bytes): set aside as "
                                          "%3; starting without saved settings")
                               .arg(m_path, QString::number(size), aside));
        return true;
    }
    ConsoleLine::print(QStringLiteral("Tarvo: the settings file %1 is larger than 1 MiB (%2 bytes) and could not be "
                                      "set aside as %3 (%4): starting without saved settings, the file left unread")
                           .arg(m_path, QString::number(size), aside, QString::fromStdString(error.message())));
    return false;
}

void SettingsFile::prepareForWriting() const
{
    const QString folder = folderOf(m_path);
#if defined(Q_OS_UNIX)
    if (QFileInfo::exists(folder)) {
        restrictMode(folder, folderMode);
        return;
    }
    // Its parents as QSettings would make them; only the folder of the file is private.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), folderMode);
#else
    QDir().mkpath(folder);
#endif
}

void SettingsFile::restrictAccess() const
{
#if defined(Q_OS_UNIX)
    restrictMode(m_path, fileMode);
#endif
}
