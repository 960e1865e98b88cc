#pragma once
// SHA-256 over bytes that stream through, and its text form.
#include <array>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace update {

using Digest = std::array<unsigned char, 32>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    Digest finish();

private:
    evp_md_ctx_st* context_;
};

// 64 lower-case hexadecimal digits, the high digit of each byte first.
std::string digest_text(const Digest& digest);

}  // namespace update
