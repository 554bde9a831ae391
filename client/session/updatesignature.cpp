#include "updatesignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace Session {

namespace {

struct Free
{
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};

constexpr qsizetype kEd25519SignatureSize = 64;

} // namespace

bool signatureMatches(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKeyPem)
{
    if (signature.size() != kEd25519SignatureSize || publicKeyPem.isEmpty())
        return false;
    const std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    const std::unique_ptr<EVP_PKEY, Free> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    const std::unique_ptr<EVP_MD_CTX, Free> context(EVP_MD_CTX_new());
    // Ed25519 signs the message itself: no digest is named, and the whole message goes in at once.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            std::size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.data()),
                            std::size_t(data.size())) == 1;
}

} // namespace Session
