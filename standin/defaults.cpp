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
// does not block), without changing its access time. What a list would cost libplist is
// measured before it is handed over (plist_cost.h): a list past those limits is answered as
// unreadable unparsed, and so is a value that would print past 64 MB. The program runs under
// limits of processor time and memory of its own, so anything else a list may hold ends it
// at once.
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
#include "plist_cost.h"
#include "plist_entries.h"

namespace {

// Info lists and preferences are kilobytes; anything far larger is no property list of theirs.
constexpr off_t LARGEST_FILE = 8 << 20;
// What one value may print as: eight times the largest file, more than quoting makes of all
// its text (six characters a byte at most).
constexpr std::size_t MOST_PRINTED = std::size_t{64} << 20;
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

// The list, unless reading it would pass what a list may cost, or would end in no list.
Plist parsed(const std::string& bytes) {
    plist_t root = nullptr;
    const plist_cost::Cost cost = plist_cost::of(bytes);
    if (cost.refused || !cost.readable) return Plist(nullptr, plist_free);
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

// What a value prints as, held to MOST_PRINTED: a list within the limits may still hold a
// million values, each indented by its depth.
struct Printed {
    std::string text;
    bool whole = true;
};

void add(Printed& out, std::string_view piece) {
    if (out.text.size() + piece.size() > MOST_PRINTED) out.whole = false;
    if (out.whole) out.text += piece;
}

void print(Printed& out, plist_t node, int level, bool top);

void print_array(Printed& out, plist_t node, int level) {
    add(out, indent(level) + "(\n");
    plist_array_iter iter = nullptr;
    plist_array_new_iter(node, &iter);
    plist_t item = nullptr;
    plist_array_next_item(node, iter, &item);
    while (item && out.whole) {
        add(out, indent(level + 1));
        print(out, item, level + 1, false);
        plist_array_next_item(node, iter, &item);
        add(out, item ? ",\n" : "\n");
    }
    std::free(iter);
    add(out, indent(level) + ")");
}

std::vector<std::pair<std::string, plist_t>> sorted_entries(plist_t node) {
    auto entries = plist_entries::of(node);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

void print_dict(Printed& out, plist_t node, int level) {
    add(out, indent(level) + "{\n");
    for (const auto& [key, value] : sorted_entries(node)) {
        if (!out.whole) break;
        add(out, indent(level + 1) + quoted(key) + " = ");
        print(out, value, level + 1, false);
        add(out, ";\n");
    }
    add(out, indent(level) + "}");
}

// A value as defaults prints it: at the top a string or date stands as it is; inside an
// array or a dictionary it is quoted as needed.
void print(Printed& out, plist_t node, int level, bool top) {
    if (level > plist_cost::LIMITS.depth) return;
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: return add(out, top ? string_of(node) : quoted(string_of(node)));
        case PLIST_DATE: return add(out, top ? date_of(node) : quoted(date_of(node)));
        case PLIST_BOOLEAN: return add(out, plist_bool_val_is_true(node) ? "1" : "0");
        case PLIST_UINT:
        case PLIST_REAL: return add(out, number_of(node));
        case PLIST_DATA: return add(out, data_of(node));
        case PLIST_ARRAY: return print_array(out, node, level);
        case PLIST_DICT: return print_dict(out, node, level);
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return add(out, "{value = " + std::to_string(value) + "}");
        }
        default: return;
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
    Printed out;
    print(out, value, 0, true);
    if (!out.whole) return missing();
    put(out.text + "\n");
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
