/*
 * Keeps the access code in the preference store in encrypted form. Each operation finds the store
 * through the global navigator's services, waits for it to open and then works on the single entry
 * accessCodeKey.
 */
#include "access/LocalStorage.h"

#include "access/Cryptography.h"
#include "navigation/Navigator.h"
#include "platform/PlatformServices.h"
#include "platform/PreferenceStore.h"

PreferenceStore &LocalStorage::preferenceStore()
{
    Navigator *nav = Navigator::global();
    PlatformServices *services = nav ? nav->services() : nullptr;
    if (!services || !services->preferenceStore)
        throw PreferenceStoreError("no preference store");
    return *services->preferenceStore;
}

QCoro::Task<> implementSaveAccessCodeDataLocally(QString accessCode)
{
    // Encrypted before the store is touched: if the cipher fails, an earlier entry stays as it
    // was.
    const QString encrypted = Cryptography::encryptAES(accessCode);
    PreferenceStore &store = LocalStorage::preferenceStore();
    co_await store.open();
    // Waited for, unlike a plain write: a sign-in that reported success must survive a crash
    // right after it.
    co_await store.write(LocalStorage::accessCodeKey, encrypted);
}

QCoro::Task<std::optional<QString>> implementGetAccessCodeDataLocally()
{
    PreferenceStore &store = LocalStorage::preferenceStore();
    co_await store.open();
    const std::optional<QString> stored = store.read(LocalStorage::accessCodeKey);
    // An empty entry counts as none, so decryptAES(), which throws for an empty value, is not
    // reached with one.
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    co_return Cryptography::decryptAES(*stored);
}

QCoro::Task<> implementDeleteUserDataLocally()
{
    PreferenceStore &store = LocalStorage::preferenceStore();
    co_await store.open();
    co_await store.remove(LocalStorage::accessCodeKey);
}
