/*
 * Hands out the table of libcrypto functions, built in one of two ways chosen at compile time.
 * With TARVO_LOAD_LIBCRYPTO the first get() opens the library and looks each function up by name;
 * otherwise the table holds the addresses the program is linked with and get() never gives null.
 */
#include "access/CipherLibrary.h"

#include <openssl/crypto.h>
#include <openssl/opensslv.h>

#if TARVO_LOAD_LIBCRYPTO
#include "server/SystemLibrary.h"

namespace {
const CipherLibrary *load()
{
    // Static, like the table below: the addresses handed out stay in use after load() returns.
    static SystemLibrary library(QStringLiteral("libcrypto"));
    // The library of the OpenSSL whose headers this was built with: libcrypto.so.3.
    if (!library.load({{QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR}}))
        return nullptr;
    static CipherLibrary functions;
    if (!library.resolve({{"EVP_CIPHER_CTX_new", functions.contextNew},
                          {"EVP_CIPHER_CTX_free", functions.contextFree},
                          {"EVP_aes_256_ctr", functions.aes256Ctr},
                          {"EVP_EncryptInit_ex", functions.encryptInit},
                          {"EVP_EncryptUpdate", functions.encryptUpdate},
                          {"EVP_EncryptFinal_ex", functions.encryptFinal},
                          {"OPENSSL_cleanse", functions.cleanse}}))
        return nullptr;
    return &functions;
}
} // namespace

const CipherLibrary *CipherLibrary::get()
{
    // A failed load is remembered too: the null is given to later callers without another try.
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
