/*
 * Builds the bytes of property lists, binary and XML, that are small to store but costly to parse
 * or expand, each with the caller's key in the top dictionary. The binary ones are assembled by
 * hand. Each starts with a header, then appends its objects in order while recording each start
 * offset, and ends with the offset table and a trailer, whose fields must agree with those
 * offsets. The XML ones share one head and differ in what follows the key. lists_past_the_limits
 * and hostile_values gather a fixed set of them, each with a label, for tests that walk every
 * case.
 */
#include "support/hostile_plists.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "support/binary_plist.h"

namespace support {
namespace {

using binary_plist::put_big_endian;


std::string xml_head(std::string_view key) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>" + std::string(key) +
           "</key>\n";
}

// "<array>" is 7 bytes and "</array>" is 8, so a depth of 500,000 reserves exactly the 7.5 MB
// produced.
std::string nested_arrays(std::size_t depth) {
    std::string out;
    out.reserve(depth * 15);
    for (std::size_t i = 0; i < depth; ++i) out += "<array>";
    for (std::size_t i = 0; i < depth; ++i) out += "</array>";
    return out;
}

}  // namespace

std::string reference_bomb(std::string_view key, int levels) {
    // Objects: 0 the top dictionary, 1 its key, 2 the innermost array, 3... the arrays above.
    const std::uint64_t objects = 3 + static_cast<std::uint64_t>(levels);
    // References of one byte.
    if (levels < 1 || objects > 255 || key.size() > 255) throw std::invalid_argument("reference_bomb: out of range");
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    // Each offsets entry records where the next object starts, in object order, which is what the
    // offset table at the end must list.
    offsets.push_back(out.size());
    out += '\xD1';
    out += static_cast<char>(1);
    // The dictionary's key refers to object 1, and its value to the topmost array, object objects
    // - 1.
    out += static_cast<char>(objects - 1);
    offsets.push_back(out.size());
    // A key under 15 bytes has its length packed into the low four bits of its marker byte; a
    // longer key takes a separate one-byte length.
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
    // With the default 40 levels, objects is 43, so `below` runs from 2 to 41, and arrays 3 to 42
    // each refer twice to the object just below them.
    for (std::uint64_t below = 2; below + 1 < objects; ++below) {
        offsets.push_back(out.size());
        out += '\xA2';
        out += static_cast<char>(below);
        out += static_cast<char>(below);
    }
    const std::uint64_t table = out.size();
    // Every offset is below `table`, so one byte suffices while the table starts before 256. With
    // key "X" and 40 levels, it starts at 8 + 3 + 2 + 1 + 120 = 134. The largest case allowed
    // above stays far under 65,536, so two bytes always suffice.
    const int offset_size = table < 256 ? 1 : 2;
    for (auto offset : offsets) put_big_endian(out, offset, offset_size);
    // The trailer: six zero bytes, the offset width, the reference width, then, as eight-byte
    // big-endian numbers, the object count, the top object (0) and where the offset table starts.
    out += std::string(6, '\0');
    out += static_cast<char>(offset_size);
    out += static_cast<char>(1);
    put_big_endian(out, objects, 8);
    put_big_endian(out, 0, 8);
    put_big_endian(out, table, 8);
    return out;
}

std::string nested_xml(std::string_view key, std::size_t depth) {
    return xml_head(key) + nested_arrays(depth) + "\n</dict>\n</plist>\n";
}

std::string heavy_references(std::string_view key, std::size_t string_bytes, std::size_t references, char fill) {
    return binary_plist::one_string(key, string_bytes, fill, references);
}

std::string nested_behind_apostrophe(std::string_view key, std::size_t depth) {
    // The extra opening array with the apostrophe attribute is closed by the "</array>" after the
    // nesting, and the apostrophe in the final string is the later quote.
    return xml_head(key) + "<array x='>" + nested_arrays(depth) +
           "</array>\n<key>Quote</key>\n<string>'</string>\n</dict>\n</plist>\n";
}

std::string nested_behind_quoted_bracket(std::string_view key, std::size_t depth) {
    std::string head = xml_head(key);
    // find lands on the plist start tag, which comes before the key in the head, so the document
    // type goes between the XML declaration and the plist element.
    head.insert(head.find("<plist"), "<!DOCTYPE plist \"[\" >\n");
    return head + nested_arrays(depth) + "\n<key>Bracket</key>\n<string>]</string>\n</dict>\n</plist>\n";
}

std::string colliding_keys(std::string_view key, std::size_t count) {
    // "Ab" and "BA" add the same to the hash (33 * 'A' + 'b' == 33 * 'B' + 'A'), so every
    // key of sixteen such pairs hashes alike.
    std::string out = xml_head(key) + "<string>com.example.flood</string>\n";
    for (std::size_t n = 0; n < count; ++n) {
        out += "<key>";
        // Bit `pair` of n picks the pair, so the first 65,536 keys are all different 32-byte keys;
        // a larger count repeats earlier keys.
        for (int pair = 0; pair < 16; ++pair) out += (n >> pair & 1) ? "BA" : "Ab";
        out += "</key><true/>\n";
    }
    return out + "</dict>\n</plist>\n";
}

std::string zero_in_utf16_key() {
    // Objects: 0 the dictionary, 1 its key, 2 its value; references of one byte.
    std::string out = "bplist00";
    // The offsets follow from the sizes appended: the 8-byte header, then a 3-byte dictionary at
    // 8, a 7-byte key at 11 and the value at 18.
    const std::uint64_t offsets[] = {8, 11, 18};
    out += "\xD1\x01\x02";
    // The explicit length keeps the embedded zero bytes, which constructing from the literal alone
    // would stop at.
    out += std::string("\x63\0A\0\0\0B", 7);
    out += '\x09';
    const std::uint64_t table = out.size();
    for (auto offset : offsets) put_big_endian(out, offset, 1);
    out += std::string(6, '\0');
    out += '\x01';
    out += '\x01';
    put_big_endian(out, 3, 8);
    put_big_endian(out, 0, 8);
    put_big_endian(out, table, 8);
    return out;
}

std::string entity_string(std::string_view key, std::size_t count) {
    std::string out = xml_head(key) + "<string>";
    out.reserve(out.size() + count * 5 + 32);
    // Each entity is five bytes, so the default million gives a 5 MB string body.
    for (std::size_t n = 0; n < count; ++n) out += "&amp;";
    return out + "</string>\n</dict>\n</plist>\n";
}

std::vector<HostileList> lists_past_the_limits(std::string_view key) {
    std::vector<HostileList> lists;
    // The first three kinds appear under `key` and again under an unrelated key; the two quoting
    // cases appear only under `key`, eight in all.
    lists.push_back({"references that multiply", reference_bomb(key)});
    lists.push_back({"references that multiply, beside the key", reference_bomb("NSUnusedKey")});
    lists.push_back({"nesting", nested_xml(key)});
    lists.push_back({"nesting, beside the key", nested_xml("NSUnusedKey")});
    lists.push_back({"a large string referenced often", heavy_references(key)});
    lists.push_back({"a large string referenced often, beside the key", heavy_references("NSUnusedKey")});
    lists.push_back({"nesting behind an apostrophe", nested_behind_apostrophe(key)});
    lists.push_back({"nesting behind a quoted bracket", nested_behind_quoted_bracket(key)});
    return lists;
}

std::string long_string(std::string_view key, std::size_t bytes, char fill) {
    return binary_plist::one_string(key, bytes, fill);
}

// Six references to 1,048,576 bytes make 6,291,456 characters, which at six printed characters
// each come to 37,748,736.
std::string loud_value(std::string_view key) { return heavy_references(key, 1 << 20, 6, '\x01'); }

std::vector<HostileList> hostile_values(std::string_view key) {
    // Starts from the eight over-limit lists and appends the two within the limits, ten in all.
    auto lists = lists_past_the_limits(key);
    lists.push_back({"a megabyte-long value", long_string(key)});
    lists.push_back({"a value that prints as forty megabytes", loud_value(key)});
    return lists;
}

}  // namespace support
