/*
 * Creates a fresh P-256 key and an X.509 certificate for it with OpenSSL, then hands both over as
 * PEM text and as Qt objects. The short form only fills in a validity period and passes the
 * request on. The full form picks the signer, fills in the certificate, signs it and converts the
 * result. A failing step ends the work with an empty result, and the owning pointers release
 * whatever was allocated by then.
 */
#include "sandbox/CertificateMaker.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace sandbox {

namespace {

// One deleter with an overload per OpenSSL type, so that each early return frees every object with
// its matching function.
struct Free {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
    void operator()(X509_EXTENSION *p) const { X509_EXTENSION_free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

bool addExtension(X509 *cert, int nid, const char *value)
{
    // The certificate stands as both issuer and subject in this context. The "hash" value is
    // computed from the subject's public key, so the key must be set before this is called.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext still frees its own object; -1 appends at the end. A
    // value OpenSSL cannot parse leaves ext null and returns false.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    // The pointer refers to memory the BIO owns; the QByteArray below copies it, so the text
    // outlives the BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

} // namespace

std::optional<CertificateMaker::Identity> CertificateMaker::make(const QDateTime &now, int validDays)
{
    Request request;
    request.notBefore = now.addSecs(-3600);
    request.notAfter = now.addDays(validDays);
    return issue(request);
}

std::optional<CertificateMaker::Identity> CertificateMaker::issue(const Request &request)
{
    Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Owned<X509> cert(X509_new());
    if (!key || !cert)
        return std::nullopt;

    // The signer: this certificate's own key, or the issuing authority's.
    Owned<X509> issuerCert;
    Owned<EVP_PKEY> issuerKey;
    if (request.issuer) {
        Owned<BIO> certIn(
            BIO_new_mem_buf(request.issuer->certificatePem.constData(), int(request.issuer->certificatePem.size())));
        Owned<BIO> keyIn(BIO_new_mem_buf(request.issuer->keyPem.constData(), int(request.issuer->keyPem.size())));
        if (!certIn || !keyIn)
            return std::nullopt;
        issuerCert.reset(PEM_read_bio_X509(certIn.get(), nullptr, nullptr, nullptr));
        issuerKey.reset(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
        if (!issuerCert || !issuerKey)
            return std::nullopt;
    }

    // A random positive 127-bit serial, so browsers never see two certificates with one serial.
    unsigned char serialBytes[16];
    if (RAND_bytes(serialBytes, sizeof serialBytes) != 1)
        return std::nullopt;
    // Clearing the top bit keeps the number positive within 16 bytes: a first byte of 0xFF becomes
    // 0x7F.
    serialBytes[0] &= 0x7F;
    Owned<BIGNUM> serial(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
    if (!serial || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        return std::nullopt;

    const QByteArray commonName = request.commonName.toUtf8();
    const QByteArray alternativeNames = request.alternativeNames.toUtf8();
    X509_NAME *name = X509_get_subject_name(cert.get());
    // Without an issuer the certificate signs itself, with its own name and key.
    X509 *signerCert = issuerCert ? issuerCert.get() : cert.get();
    EVP_PKEY *signerKey = issuerKey ? issuerKey.get() : key.get();
    // The order matters: the issuer name is copied from the signer's subject, which for a
    // self-signed certificate is the name filled in just before. Copied earlier, it would be
    // empty. The first failing call skips the rest.
    bool ok = X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
              ASN1_TIME_set(X509_getm_notBefore(cert.get()), time_t(request.notBefore.toSecsSinceEpoch())) &&
              ASN1_TIME_set(X509_getm_notAfter(cert.get()), time_t(request.notAfter.toSecsSinceEpoch())) &&
              X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char *>("Tarvo sandbox"), -1, -1, 0) &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0) &&
              X509_set_issuer_name(cert.get(), X509_get_subject_name(signerCert)) == 1 &&
              X509_set_pubkey(cert.get(), key.get()) == 1;
    if (ok && request.authority) {
        ok = addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
             addExtension(cert.get(), NID_subject_key_identifier, "hash");
    } else if (ok) {
        ok = addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), NID_key_usage, "critical,digitalSignature") &&
             addExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), NID_subject_alt_name, alternativeNames.constData()) &&
             addExtension(cert.get(), NID_subject_key_identifier, "hash");
    }
    // Signing comes last because the signature covers the fields and extensions; a later change
    // would invalidate it. X509_sign returns the signature's length, or 0 on failure.
    ok = ok && X509_sign(cert.get(), signerKey, EVP_sha256()) > 0;
    if (!ok)
        return std::nullopt;

    Owned<BIO> certBio(BIO_new(BIO_s_mem()));
    Owned<BIO> keyBio(BIO_new(BIO_s_mem()));
    // The null cipher and password arguments mean the private key is written unencrypted.
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;

    Identity identity;
    identity.certificatePem = bioText(certBio.get());
    identity.keyPem = bioText(keyBio.get());
    // Qt parses the same PEM text, so both forms describe one identity. A null object means Qt
    // could not read it, and the whole result is then withheld.
    identity.certificate = QSslCertificate(identity.certificatePem, QSsl::Pem);
    identity.key = QSslKey(identity.keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

} // namespace sandbox
