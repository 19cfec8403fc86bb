#include "access/SignInPreparation.h"

#include "access/Cryptography.h"
#include "access/LocalStorage.h"
#include "platform/QtPreferenceStore.h"
#include "server/ServerSettings.h"

#include <QThreadPool>

void prepareAutomaticSignIn(std::shared_ptr<ServerSettingsSource> server)
{
    QThreadPool::globalInstance()->start([server = std::move(server)] {
        if (!QtPreferenceStore::userStoreContains(LocalStorage::accessCodeKey))
            return;
        try {
            // Loads and starts the cipher; the code itself is read by the sign-in.
            Cryptography::encryptAES(QString());
        } catch (...) {
            // The sign-in meets the same failure and reports it.
        }
        // The server's authorities, parsed once for the run: the TLS library's start.
        (void)server->get();
    });
}
