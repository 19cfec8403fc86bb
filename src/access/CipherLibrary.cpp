#include "access/CipherLibrary.h"

#include <openssl/crypto.h>
#include <openssl/opensslv.h>

#include <cstdio>

#if TARVO_LOAD_LIBCRYPTO
#include <QLibrary>

namespace {
template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    return target != nullptr;
}

const CipherLibrary *load()
{
    static QLibrary library;
    // The library of the OpenSSL whose headers this was built with: libcrypto.so.3.
    library.setFileNameAndVersion(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    if (!library.load()) {
        std::fprintf(stderr, "libcrypto could not be loaded: %s\n", qPrintable(library.errorString()));
        return nullptr;
    }
    static CipherLibrary functions;
    const bool complete = resolve(library, "EVP_CIPHER_CTX_new", functions.contextNew) &&
                          resolve(library, "EVP_CIPHER_CTX_free", functions.contextFree) &&
                          resolve(library, "EVP_aes_256_ctr", functions.aes256Ctr) &&
                          resolve(library, "EVP_EncryptInit_ex", functions.encryptInit) &&
                          resolve(library, "EVP_EncryptUpdate", functions.encryptUpdate) &&
                          resolve(library, "EVP_EncryptFinal_ex", functions.encryptFinal) &&
                          resolve(library, "OPENSSL_cleanse", functions.cleanse);
    if (!complete) {
        std::fprintf(stderr, "libcrypto was loaded from %s but lacks a function this program needs\n",
                     qPrintable(library.fileName()));
        return nullptr;
    }
    return &functions;
}
} // namespace

const CipherLibrary *CipherLibrary::get()
{
    static const CipherLibrary *loaded = load(); // thread-safe: initialised once
    return loaded;
}
#else
const CipherLibrary *CipherLibrary::get()
{
    static const CipherLibrary linked{&EVP_CIPHER_CTX_new, &EVP_CIPHER_CTX_free, &EVP_aes_256_ctr, &EVP_EncryptInit_ex,
                                      &EVP_EncryptUpdate,  &EVP_EncryptFinal_ex, &OPENSSL_cleanse};
    return &linked;
}
#endif
