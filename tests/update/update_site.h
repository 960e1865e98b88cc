#pragma once
// The maker's site and download host, played by one local HTTPS server whose certificate
// the update's client trusts for the test's lifetime; both host names are routed to it.
#include <openssl/sha.h>

#include <string>

#include "support/https_server.h"
#include "update/https.h"
#include "update/site.h"

namespace update_tests {

inline std::string site(std::string_view path) { return "https://" + std::string(update::SITE_HOST) + std::string(path); }
inline std::string download(std::string_view path) {
    return "https://" + std::string(update::DOWNLOAD_HOST) + std::string(path);
}

inline std::string sha256_of(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += HEX[byte >> 4];
        text += HEX[byte & 15];
    }
    return text;
}

// Bytes that differ from position to position, so a shifted or repeated piece shows.
inline std::string image_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    return bytes;
}

class UpdateSite {
public:
    UpdateSite() : server({std::string(update::SITE_HOST), std::string(update::DOWNLOAD_HOST)}) {
        update::testing::trust(server.certificate_pem());
        update::testing::route(update::SITE_HOST, server.port());
        update::testing::route(update::DOWNLOAD_HOST, server.port());
    }
    ~UpdateSite() { update::testing::reset(); }
    UpdateSite(const UpdateSite&) = delete;
    UpdateSite& operator=(const UpdateSite&) = delete;

    void manifest(std::string json) { server.serve("/version.json", {.body = std::move(json)}); }

    support::HttpsServer server;
};

}  // namespace update_tests
