#pragma once
// SHA-256 over bytes that stream through or over an open file, and its text form.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace sha256 {

using Digest = std::array<unsigned char, 32>;

// Throws when the library cannot give SHA-256 or a step of it fails.
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void add(std::string_view bytes);
    Digest finish();

private:
    evp_md_ctx_st* context_;
};

// The digest of the file open at `fd`, read from where it stands to its end through
// `buffer`; `length` says how many bytes were read. Nothing when a read or the digest fails.
std::optional<Digest> of_file(int fd, std::span<char> buffer, std::uint64_t& length);

// 64 lower-case hexadecimal digits, the high digit of each byte first.
std::string text(const Digest& digest);

}  // namespace sha256
