/*
 * `Sha256` owns one EVP context. The constructor sets it up for SHA-256, `add` feeds each chunk,
 * and `finish` yields the 32-byte digest. Copying is disabled so the context is freed once.
 * `digest_text` gives the digest its hex form.
 */
#include "update/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace update {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    // The destructor does not run when a constructor throws, so the context is freed here.
    if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::add(std::string_view bytes) {
    if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) throw std::runtime_error("SHA-256 update failed");
}

Digest Sha256::finish() {
    Digest digest{};
    unsigned int length = 0;
    // A length other than 32 is treated as failure.
    if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 final failed");
    }
    return digest;
}

std::string digest_text(const Digest& digest) {
    constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        // High half first: the byte 0xA5 gives "a5".
        text += HEX[byte >> 4];
        text += HEX[byte & 0x0F];
    }
    return text;
}

}  // namespace update
