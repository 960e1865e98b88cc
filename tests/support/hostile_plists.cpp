#include "support/hostile_plists.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace support {
namespace {

void put_big_endian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string reference_bomb(std::string_view key, int levels) {
    // Objects: 0 the top dictionary, 1 its key, 2 the innermost array, 3... the arrays above.
    const std::uint64_t objects = 3 + static_cast<std::uint64_t>(levels);
    // References of one byte.
    if (levels < 1 || objects > 255 || key.size() > 255) throw std::invalid_argument("reference_bomb: out of range");
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    offsets.push_back(out.size());
    out += '\xD1';
    out += static_cast<char>(1);
    out += static_cast<char>(objects - 1);
    offsets.push_back(out.size());
    if (key.size() < 15) {
        out += static_cast<char>(0x50 | key.size());
    } else {
        out += '\x5F';
        out += '\x10';
        out += static_cast<char>(key.size());
    }
    out += key;
    offsets.push_back(out.size());
    out += '\xA0';
    for (std::uint64_t below = 2; below + 1 < objects; ++below) {
        offsets.push_back(out.size());
        out += '\xA2';
        out += static_cast<char>(below);
        out += static_cast<char>(below);
    }
    const std::uint64_t table = out.size();
    const int offset_size = table < 256 ? 1 : 2;
    for (auto offset : offsets) put_big_endian(out, offset, offset_size);
    out += std::string(6, '\0');
    out += static_cast<char>(offset_size);
    out += static_cast<char>(1);
    put_big_endian(out, objects, 8);
    put_big_endian(out, 0, 8);
    put_big_endian(out, table, 8);
    return out;
}

std::string nested_xml(std::string_view key, std::size_t depth) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>" + std::string(key) + "</key>\n";
    out.reserve(out.size() + depth * 15 + 32);
    for (std::size_t i = 0; i < depth; ++i) out += "<array>";
    for (std::size_t i = 0; i < depth; ++i) out += "</array>";
    return out + "\n</dict>\n</plist>\n";
}

}  // namespace support
