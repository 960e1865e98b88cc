// `defaults` on Linux, for the reads the program makes:
//     defaults read DOMAIN KEY     one value of the domain
//     defaults read DOMAIN         the whole domain
// DOMAIN is either the path of a property list, with or without its ".plist" (an app's
// ".../Contents/Info"), or a domain name, read from ~/Library/Preferences/DOMAIN.plist.
// XML and binary property lists are read with libplist. Values print as macOS's defaults
// prints them: a string, number or date at the top as it is, a boolean as 1 or 0, arrays and
// dictionaries in the old-style layout (keys sorted, strings quoted where they are not a
// plain word). A domain or key that is not there is macOS's "does not exist" message on
// standard error and status 1. Nothing is ever written; every other use is a usage error.
//
// The file may be anything a home holds: only a regular file of at most 8 MB is read (a FIFO
// does not block), without changing its access time. What a list may cost is bounded before
// libplist expands it, which makes a node for every reference to an object and reads nesting
// by recursion: a binary list whose references would expand past a million objects or nest
// deeper than any real list, and an XML list nested that deep, are answered as unreadable
// unparsed. The program runs under limits of processor time and memory of its own, so
// anything else a list may hold ends it at once.
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "fs/quiet.h"
#include "platform/home.h"

namespace {

// Info lists and preferences are kilobytes; anything far larger is no property list of theirs.
constexpr off_t LARGEST_FILE = 8 << 20;
// Nesting deeper than any real list: such a list is not read.
constexpr int DEEPEST = 128;
// Objects of a list as libplist expands it, every reference counted: far above any Info list
// or preferences file, far below what would hold the memory limit.
constexpr std::uint64_t MOST_OBJECTS = 1 << 20;
// What one run may take: two seconds of processor time (an 8 MB list of a quarter million
// strings prints whole in under half a second), half a gigabyte of address space, no core file.
constexpr rlim_t PROCESSOR_SECONDS = 2;
constexpr rlim_t ADDRESS_SPACE = rlim_t{512} << 20;
// Seconds from 1970 to 2001, where property-list dates count from.
constexpr std::int64_t MAC_EPOCH = 978307200;

constexpr std::string_view USAGE =
    "Command line interface to a user's defaults.\n"
    "Syntax:\n"
    "\n"
    "'defaults' followed by one of the following:\n"
    "\n"
    "  read <domain>                        shows defaults for given domain\n"
    "  read <domain> <key>                  shows defaults for given domain, key\n";

using Plist = std::unique_ptr<void, decltype(&plist_free)>;

void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// NSLog's heading, which macOS's defaults writes before its message.
std::string log_heading() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char heading[96];
    std::snprintf(heading, sizeof heading, "%s.%03ld defaults[%ld:%ld] \n", stamp, now.tv_nsec / 1'000'000,
                  static_cast<long>(getpid()), static_cast<long>(syscall(SYS_gettid)));
    return heading;
}

int does_not_exist(std::string_view message) {
    std::string text = log_heading() + std::string(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 1;
}

// The property list's path for the domain; none for a name that is no single component.
std::optional<std::string> file_of(std::string_view domain) {
    if (domain.starts_with('/')) {
        return domain.ends_with(".plist") ? std::string(domain) : std::string(domain) + ".plist";
    }
    if (domain.empty() || domain == "." || domain == ".." || domain.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    auto home = platform::home_folder();
    if (!home || !home->starts_with('/')) return std::nullopt;
    return *home + "/Library/Preferences/" + std::string(domain) + ".plist";
}

std::optional<std::string> contents(const std::string& path) {
    auto file = fs::quiet::open_for_reading_quietly(AT_FDCWD, path, O_NONBLOCK);
    if (!file || !S_ISREG(file->status().st_mode) || file->status().st_size > LARGEST_FILE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file->get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > static_cast<std::size_t>(LARGEST_FILE)) return std::nullopt;
    }
    return bytes;
}

std::uint64_t big_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A binary list as its trailer lays it out: an offset table giving where each object starts,
// objects referring to one another by their number in it.
class BinaryList {
public:
    static std::optional<BinaryList> of(std::string_view bytes) {
        constexpr std::size_t TRAILER = 32, HEADING = 8;
        if (bytes.size() < HEADING + TRAILER) return std::nullopt;
        BinaryList list;
        list.bytes_ = bytes;
        const std::size_t trailer = bytes.size() - TRAILER;
        list.offset_size_ = static_cast<unsigned char>(bytes[trailer + 6]);
        list.ref_size_ = static_cast<unsigned char>(bytes[trailer + 7]);
        const std::uint64_t count = big_endian(bytes, trailer + 8, 8), top = big_endian(bytes, trailer + 16, 8);
        list.table_ = big_endian(bytes, trailer + 24, 8);
        if (list.offset_size_ < 1 || list.offset_size_ > 8 || list.ref_size_ < 1 || list.ref_size_ > 8) return std::nullopt;
        if (list.table_ < HEADING || list.table_ > trailer || count == 0 || top >= count) return std::nullopt;
        if (count > (trailer - list.table_) / list.offset_size_) return std::nullopt;
        list.top_ = top;
        list.nodes_.assign(count, 0);
        list.height_.assign(count, 0);
        return list;
    }

    // Whether expanding the whole list stays within MOST_OBJECTS and DEEPEST. Each object is
    // looked at once, its expanded count kept; a reference back into an object being
    // expanded (a cycle) is refused as well.
    bool within_limits() { return expanded(top_, 0).has_value(); }

private:
    static constexpr std::uint64_t IN_PROGRESS = ~std::uint64_t{0};

    // The references an object holds: where they start and how many (none for a value).
    struct References {
        std::uint64_t at = 0, count = 0;
    };

    std::optional<References> references_of(std::uint64_t object) const {
        const std::uint64_t at = big_endian(bytes_, table_ + object * offset_size_, offset_size_);
        if (at < 8 || at >= table_) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(bytes_[at]);
        const unsigned kind = marker >> 4;
        // Arrays, ordered and plain sets hold one reference per member; dictionaries a key and
        // a value each.
        if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD) return References{};
        References refs{at + 1, marker & 0x0F};
        if (refs.count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (refs.at >= table_) return std::nullopt;
            const unsigned count_marker = static_cast<unsigned char>(bytes_[refs.at]);
            const std::uint64_t size = std::uint64_t{1} << (count_marker & 0x0F);
            if (count_marker >> 4 != 0x1 || size > 8 || refs.at + 1 + size > table_) return std::nullopt;
            refs.count = big_endian(bytes_, refs.at + 1, size);
            refs.at += 1 + size;
        }
        const std::uint64_t room = (table_ - refs.at) / ref_size_;
        if (refs.count > room || (kind == 0xD && refs.count > room / 2)) return std::nullopt;
        if (kind == 0xD) refs.count *= 2;
        return refs;
    }

    std::optional<std::uint64_t> expanded(std::uint64_t object, int depth) {
        if (depth > DEEPEST || nodes_[object] == IN_PROGRESS) return std::nullopt;
        if (nodes_[object] != 0) {
            if (depth + height_[object] > DEEPEST) return std::nullopt;
            return nodes_[object];
        }
        auto refs = references_of(object);
        if (!refs) return std::nullopt;
        nodes_[object] = IN_PROGRESS;
        std::uint64_t total = 1;
        int height = 0;
        for (std::uint64_t i = 0; i < refs->count; ++i) {
            const std::uint64_t member = big_endian(bytes_, refs->at + i * ref_size_, ref_size_);
            if (member >= nodes_.size()) return std::nullopt;
            auto nodes = expanded(member, depth + 1);
            if (!nodes) return std::nullopt;
            total += *nodes;
            if (total > MOST_OBJECTS) return std::nullopt;
            height = std::max(height, 1 + height_[member]);
        }
        nodes_[object] = total;
        height_[object] = height;
        return total;
    }

    std::string_view bytes_;
    unsigned offset_size_ = 0, ref_size_ = 0;
    std::uint64_t table_ = 0, top_ = 0;
    std::vector<std::uint64_t> nodes_;  // per object: 0 not yet seen, else its expanded count
    std::vector<int> height_;
};

// Whether an XML list's elements nest no deeper than DEEPEST and number no more than
// MOST_OBJECTS, read as XML's own markup: comments, character data, processing instructions
// and the document type are skipped, quoted attribute values too. Markup left open refuses.
bool xml_within_limits(std::string_view text) {
    int depth = 0;
    std::uint64_t elements = 0;
    auto skip_to = [&](std::size_t& at, std::string_view end) {
        at = text.find(end, at);
        if (at == std::string_view::npos) return false;
        at += end.size();
        return true;
    };
    // From inside a tag to just past its '>', over quoted values; none when it never ends.
    auto tag_end = [&](std::size_t at) -> std::optional<std::size_t> {
        for (char quote = 0; at < text.size(); ++at) {
            char c = text[at];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return at + 1;
            }
        }
        return std::nullopt;
    };
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        std::string_view rest = text.substr(at);
        bool closed = true;
        if (rest.starts_with("<!--")) {
            at += 4;
            closed = skip_to(at, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at += 9;
            closed = skip_to(at, "]]>");
        } else if (rest.starts_with("<?")) {
            at += 2;
            closed = skip_to(at, "?>");
        } else if (rest.starts_with("<!")) {
            // The document type, whose internal subset in brackets may hold '>' of its own.
            std::size_t bracket = text.find('[', at);
            if (bracket < text.find('>', at)) {
                at = bracket;
                closed = skip_to(at, "]") && skip_to(at, ">");
            } else {
                closed = skip_to(at, ">");
            }
        } else if (rest.starts_with("</")) {
            auto end = tag_end(at + 2);
            closed = end.has_value();
            at = end.value_or(text.size());
            // A closing tag with nothing open hides no depth from the count.
            depth = std::max(0, depth - 1);
        } else {
            auto end = tag_end(at + 1);
            closed = end.has_value();
            at = end.value_or(text.size());
            if (++elements > MOST_OBJECTS) return false;
            if (closed && text[at - 2] != '/' && ++depth > DEEPEST) return false;
        }
        if (!closed) return false;
    }
    return true;
}

// Whether libplist may be given the bytes: within the limits above, or no property list of
// either kind at all (which it refuses on its own).
bool affordable(std::string_view bytes) {
    if (bytes.starts_with("bplist00")) {
        auto list = BinaryList::of(bytes);
        return list && list->within_limits();
    }
    return xml_within_limits(bytes);
}

Plist parsed(const std::string& bytes) {
    plist_t root = nullptr;
    if (!affordable(bytes)) return Plist(nullptr, plist_free);
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    return Plist(root, plist_free);
}

std::string indent(int level) { return std::string(static_cast<std::size_t>(level) * 4, ' '); }

// A word of letters and digits stands bare in the old-style layout; anything else is
// quoted, with characters outside printable ASCII written as \Uxxxx of their UTF-16 units.
std::string quoted(std::string_view text) {
    bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    if (plain) return std::string(text);
    std::string out = "\"";
    auto unit = [&](std::uint32_t u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\U%04x", u);
        out += hex;
    };
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else {
            // One UTF-8 sequence, as libplist keeps every string; a byte that begins none
            // stands alone, and what follows it is read afresh.
            std::size_t length = std::max<std::size_t>(1, text::utf8_sequence_at(text, at));
            std::uint32_t code = length == 1 ? byte : byte & (0x7f >> length);
            for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3f);
            if (code >= 0x10000) {
                code -= 0x10000;
                unit(0xd800 + (code >> 10));
                unit(0xdc00 + (code & 0x3ff));
            } else {
                unit(code);
            }
            at += length;
            continue;
        }
        ++at;
    }
    return out + "\"";
}

std::string string_of(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? std::string(text, length) : std::string();
}

std::string date_of(plist_t node) {
    std::int32_t seconds = 0, micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    time_t when = static_cast<time_t>(MAC_EPOCH + seconds);
    tm utc{};
    gmtime_r(&when, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// Foundation's description of data: every byte for a short one, the first 16 and the last 8
// bytes in groups of four for a longer one.
std::string data_of(plist_t node) {
    std::uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    auto hex = [&](std::uint64_t from, std::uint64_t to, bool grouped) {
        std::string out;
        for (std::uint64_t i = from; i < to; ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
            out += two;
            if (grouped && (i - from) % 4 == 3) out += ' ';
        }
        return out;
    };
    std::string out = "{length = " + std::to_string(length) + ", bytes = 0x";
    if (length <= 24) return out + hex(0, length, false) + "}";
    return out + hex(0, 16, true) + "... " + hex(length - 8, length, true) + "}";
}

std::string number_of(plist_t node) {
    if (plist_get_node_type(node) == PLIST_UINT) {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Property lists keep signed 64-bit integers; libplist hands them over unsigned.
        return std::to_string(static_cast<std::int64_t>(value));
    }
    double value = 0;
    plist_get_real_val(node, &value);
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string describe(plist_t node, int level, bool top);

std::string array_of(plist_t node, int level) {
    std::string out = indent(level) + "(\n";
    std::uint32_t size = plist_array_get_size(node);
    for (std::uint32_t i = 0; i < size; ++i) {
        out += indent(level + 1) + describe(plist_array_get_item(node, i), level + 1, false);
        out += i + 1 < size ? ",\n" : "\n";
    }
    return out + indent(level) + ")";
}

std::string dict_of(plist_t node, int level) {
    std::vector<std::pair<std::string, plist_t>> entries;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        entries.emplace_back(key ? key : "", value);
        std::free(key);
    }
    std::free(iter);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = indent(level) + "{\n";
    for (const auto& [key, value] : entries) {
        out += indent(level + 1) + quoted(key) + " = " + describe(value, level + 1, false) + ";\n";
    }
    return out + indent(level) + "}";
}

// A value as defaults prints it: at the top a string or date stands as it is; inside an
// array or a dictionary it is quoted as needed.
std::string describe(plist_t node, int level, bool top) {
    if (level > DEEPEST) return "";
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: return top ? string_of(node) : quoted(string_of(node));
        case PLIST_DATE: return top ? date_of(node) : quoted(date_of(node));
        case PLIST_BOOLEAN: return plist_bool_val_is_true(node) ? "1" : "0";
        case PLIST_UINT:
        case PLIST_REAL: return number_of(node);
        case PLIST_DATA: return data_of(node);
        case PLIST_ARRAY: return array_of(node, level);
        case PLIST_DICT: return dict_of(node, level);
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return "{value = " + std::to_string(value) + "}";
        }
        default: return "";
    }
}

int read(std::string_view domain, std::optional<std::string_view> key) {
    auto missing = [&] {
        if (!key) return does_not_exist("Domain " + std::string(domain) + " does not exist");
        return does_not_exist("The domain/default pair of (" + std::string(domain) + ", " + std::string(*key) +
                              ") does not exist");
    };
    auto path = file_of(domain);
    auto bytes = path ? contents(*path) : std::nullopt;
    Plist root = bytes ? parsed(*bytes) : Plist(nullptr, plist_free);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return missing();
    plist_t value = key ? plist_dict_get_item(root.get(), std::string(*key).c_str()) : root.get();
    if (!value) return missing();
    put(describe(value, 0, true) + "\n");
    return 0;
}

// Lowers a limit to `soft`, and its ceiling to `hard`, where they are higher.
void lower(int resource, rlim_t soft, rlim_t hard) {
    rlimit now{};
    if (getrlimit(resource, &now) != 0) return;
    rlimit lowered{std::min(now.rlim_cur, soft), std::min(now.rlim_max, hard)};
    lowered.rlim_cur = std::min(lowered.rlim_cur, lowered.rlim_max);
    setrlimit(resource, &lowered);
}

// Limits of its own, so that whatever a list makes the parser do ends the program at once.
void limit_what_one_run_takes() {
    lower(RLIMIT_CORE, 0, 0);
    lower(RLIMIT_CPU, PROCESSOR_SECONDS, PROCESSOR_SECONDS + 1);
    lower(RLIMIT_AS, ADDRESS_SPACE, ADDRESS_SPACE);
}

}  // namespace

int main(int argc, char** argv) {
    limit_what_one_run_takes();
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "read") {
        return read(argv[2], argc == 4 ? std::optional<std::string_view>(argv[3]) : std::nullopt);
    }
    std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
    return 1;
}
