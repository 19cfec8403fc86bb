#pragma once

#include <openssl/evp.h>

#include <cstddef>

// The functions of OpenSSL's libcrypto that the remembered code's cipher uses.
//
// Where the build loads libcrypto itself (TARVO_LOAD_LIBCRYPTO, on Linux), that happens when a
// code is first encrypted or decrypted: a start that shows the login screen never needs it,
// and on a start with a remembered code the first request's TLS loads it in any case.
// Elsewhere the functions are the ones the program is linked with.
struct CipherLibrary {
    EVP_CIPHER_CTX *(*contextNew)() = nullptr;
    void (*contextFree)(EVP_CIPHER_CTX *context) = nullptr;
    const EVP_CIPHER *(*aes256Ctr)() = nullptr;
    int (*encryptInit)(EVP_CIPHER_CTX *context, const EVP_CIPHER *cipher, ENGINE *engine, const unsigned char *key,
                       const unsigned char *iv) = nullptr;
    int (*encryptUpdate)(EVP_CIPHER_CTX *context, unsigned char *out, int *written, const unsigned char *in,
                         int size) = nullptr;
    int (*encryptFinal)(EVP_CIPHER_CTX *context, unsigned char *out, int *written) = nullptr;
    void (*cleanse)(void *bytes, std::size_t size) = nullptr;

    // The functions, or null when libcrypto cannot be loaded (one console line says what is
    // missing). Safe from any thread; loads once.
    static const CipherLibrary *get();
};
