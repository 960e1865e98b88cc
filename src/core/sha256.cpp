/*
 * Wraps an OpenSSL EVP digest context for SHA-256: the constructor creates and initialises it, add
 * feeds bytes, finish writes the 32-byte result, and the destructor frees it. of_file drives one
 * Stream over a file's reads.
 */
#include "core/sha256.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace sha256 {

Stream::Stream() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    // A constructor that throws runs no destructor, so the context is freed here before throwing.
    if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Stream::~Stream() { EVP_MD_CTX_free(context_); }

void Stream::add(std::string_view bytes) {
    if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) throw std::runtime_error("SHA-256 update failed");
}

Digest Stream::finish() {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 final failed");
    }
    return digest;
}

std::optional<Digest> of_file(int fd, std::span<char> buffer, std::uint64_t& length) {
    length = 0;
    try {
        Stream digest;
        for (;;) {
            ssize_t got = ::read(fd, buffer.data(), buffer.size());
            // Reads interrupted by a signal are retried. Any other read error, or a library
            // failure thrown by Stream, yields nothing, with length counting the bytes hashed so
            // far.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) break;
            digest.add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            length += static_cast<std::uint64_t>(got);
        }
        return digest.finish();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string text(const Digest& digest) {
    constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        text += HEX[byte >> 4];
        text += HEX[byte & 0x0F];
    }
    return text;
}

}  // namespace sha256
