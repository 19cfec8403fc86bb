#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class PreferenceStore;

// The remembered access code: one entry of the preference store holding the encrypted code.
namespace LocalStorage {
inline const QString accessCodeKey = QStringLiteral("accessCode");

// The preference store of the running application (through the navigation layer's context).
// Throws PreferenceStoreError when there is none.
PreferenceStore &preferenceStore();
} // namespace LocalStorage

// Encrypts `accessCode` and stores it; completes once the entry is on disk.
QCoro::Task<> implementSaveAccessCodeDataLocally(QString accessCode);
// The remembered code, or none when nothing (or an empty text) is stored. Throws DataError
// when the stored value cannot be decrypted.
QCoro::Task<std::optional<QString>> implementGetAccessCodeDataLocally();
// Forgets the remembered code; completes once the removal is on disk.
QCoro::Task<> implementDeleteUserDataLocally();
