#pragma once
// Writing binary property lists byte by byte, for lists no library would write: one string,
// as long as asked, under one key, referenced as often as asked. Header-only, so the
// benchmarks, which are built without the tests, write the same lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support::binary_plist {

inline void put_big_endian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}

// An object's marker of `kind` (its high four bits) and `size`, a larger size following as a
// four-byte integer.
inline void put_marker(std::string& out, unsigned kind, std::size_t size) {
    if (size < 15) {
        out += static_cast<char>(kind << 4 | size);
        return;
    }
    out += static_cast<char>(kind << 4 | 0x0F);
    out += '\x12';
    put_big_endian(out, size, 4);
}

// A dictionary whose `key` holds one string of `bytes` bytes of `fill`, or, with
// `references`, an array of that many references to it. Objects: 0 the dictionary, 1 its key,
// then the array when there is one, then the string; references of one byte.
inline std::string one_string(std::string_view key, std::size_t bytes, char fill, std::size_t references = 0) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    offsets.push_back(out.size());
    out += "\xD1\x01\x02";
    offsets.push_back(out.size());
    put_marker(out, 0x5, key.size());
    out += key;
    if (references > 0) {
        offsets.push_back(out.size());
        put_marker(out, 0xA, references);
        out += std::string(references, '\x03');
    }
    offsets.push_back(out.size());
    put_marker(out, 0x5, bytes);
    out += std::string(bytes, fill);
    const std::uint64_t table = out.size();
    for (auto offset : offsets) put_big_endian(out, offset, 4);
    out += std::string(6, '\0');
    out += '\x04';
    out += '\x01';
    put_big_endian(out, offsets.size(), 8);
    put_big_endian(out, 0, 8);
    put_big_endian(out, table, 8);
    return out;
}

}  // namespace support::binary_plist
