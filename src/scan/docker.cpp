/*
 * Finds the docker client at the first existing install location and asks it for the `system df`
 * report, one JSON value per line. The build cache row becomes an item at its reclaimable size. A
 * nonzero images row instead triggers two further listings, and the dangling images no container
 * uses are summed into a second item. Sizes are read from the first word of a field without the
 * locale. Each client run has a time limit, and a missing client or a failed report answers a
 * sentence instead of items.
 */
#include "scan/docker.h"

#include <sys/stat.h>

#include <chrono>
#include <charconv>
#include <cmath>
#include <mutex>

#include "core/json.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/home.h"
#include "sysbin.h"

namespace scan::docker {
namespace {

using safety::tiers::Tiers;
using namespace std::chrono_literals;

// A daemon that hangs must not hold back the end of the scan.
constexpr auto REPORT_LIMIT = 60s;
// Applies to each of the two listings dangling_total runs, so the images item alone can take up to
// a minute.
constexpr auto LISTING_LIMIT = 30s;

constexpr std::string_view NOT_INSTALLED = "Docker isn't installed on this Mac";
// Used when the client starts but the report exits with failure.
constexpr std::string_view NOT_RUNNING = "Docker isn't running. Start Docker Desktop to include it";

constexpr std::string_view FIXED_CANDIDATES[] = {
    "/usr/local/bin/docker",
    "/opt/homebrew/bin/docker",
    "/Applications/Docker.app/Contents/Resources/bin/docker",
};

// Guards only the test override; the default list is rebuilt on each call.
std::mutex candidates_mutex;
std::optional<std::vector<std::string>>& replaced_candidates() {
    static std::optional<std::vector<std::string>> replaced;
    return replaced;
}

std::vector<std::string> candidates() {
    {
        std::lock_guard lock(candidates_mutex);
        if (replaced_candidates()) return *replaced_candidates();
    }
    std::vector<std::string> out(std::begin(FIXED_CANDIDATES), std::end(FIXED_CANDIDATES));
    if (auto home = platform::home_folder()) out.push_back(text::lossy(paths::join(*home, ".docker/bin/docker")));
    return out;
}

// The code point at `at` of valid UTF-8 text, and its length; a stray byte reads as itself.
char32_t code_point(std::string_view s, std::size_t at, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    // The lead byte alone picks the length: below 0x80 one, below 0xE0 two, below 0xF0 three, else
    // four.
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence running past the end reads as its lead byte, so callers always advance at least
    // one byte.
    if (length == 1 || at + length > s.size()) {
        length = 1;
        return lead;
    }
    // For U+00A0, bytes C2 A0: 0xC2 & 0x1F = 2, then (2 << 6) | 0x20 = 0xA0.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
    return cp;
}

// White space as Unicode defines it.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The first run of characters that are not white space.
std::string_view first_word(std::string_view text) {
    std::size_t at = 0, start = std::string_view::npos, length = 1;
    // Steps by code points so multi-byte spaces separate words: in "  12GB used" the word starts
    // at 2 and stops at the space at 6.
    for (; at < text.size(); at += length) {
        bool space = is_space(code_point(text, at, length));
        if (start == std::string_view::npos) {
            if (!space) start = at;
        } else if (space) {
            break;
        }
    }
    return start == std::string_view::npos ? std::string_view() : text.substr(start, at - start);
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits, an optional point with further digits; at least one digit.
// Read without the locale.
std::optional<double> decimal(std::string_view text) {
    // The sign is removed by hand since from_chars accepts a minus but never a plus.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (is_digit(c)) ++digits;
        else if (c == '.' && points == 0) ++points;
        else return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    double value = 0;
    // Out-of-range text goes to numbers::beyond_range; anything left unread refuses the whole
    // text.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) value = numbers::beyond_range(text);
    else if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::string string_at(const Json& row, std::string_view key) {
    if (!row.is_object()) return {};
    auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<sysbin::Output> run_client(std::vector<std::string> args, std::chrono::milliseconds limit) {
    // Looks the client up on every run, so a test override takes effect at once.
    auto bin = docker_bin();
    if (!bin) return std::nullopt;
    auto out = sysbin::run(sysbin::Command{*bin, std::move(args)}, limit);
    if (!out) return std::nullopt;
    return std::move(*out);
}

ScanItem docker_item(const Tiers& tiers, std::string_view path, std::string name, std::uint64_t size,
                     std::string reason) {
    ScanItem found = scan::item(tiers, path, "docker", size, std::move(reason));
    found.name = std::move(name);
    return found;
}

// Dangling images no container uses, added up.
std::uint64_t dangling_total() {
    References in_use;
    // If ps fails, nothing counts as in use and every dangling image is added.
    if (auto ps = run_client({"ps", "-a", "--format", "{{.Image}}"}, LISTING_LIMIT); ps && ps->success()) {
        in_use = images_in_use(ps->out);
    }
    auto images = run_client({"images", "--filter", "dangling=true", "--format", "{{.ID}}\t{{.Size}}"}, LISTING_LIMIT);
    if (!images || !images->success()) return 0;
    return dangling_bytes(images->out, in_use);
}

}  // namespace

std::optional<std::string> docker_bin() {
    for (const auto& candidate : candidates()) {
        struct stat st;
        // stat follows links and accepts any kind of entry; a path holding NUL is skipped, since
        // c_str would cut it short.
        if (!paths::has_nul(candidate) && stat(candidate.c_str(), &st) == 0) return candidate;
    }
    return std::nullopt;
}

std::uint64_t parse_docker_size(std::string_view text) {
    std::string_view word = first_word(text);
    std::size_t letter = 0;
    while (letter < word.size() && !is_ascii_letter(word[letter])) ++letter;
    auto number = decimal(word.substr(0, letter));
    if (!number) return 0;
    std::string unit(word.substr(letter));
    for (char& c : unit) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    double factor = unit == "B" ? 1.0 : unit == "KB" ? 1e3 : unit == "MB" ? 1e6 : unit == "GB" ? 1e9 : unit == "TB" ? 1e12 : 0.0;
    // Any other unit, GiB included, or a bare number gives 0.
    if (factor == 0.0) return 0;
    return numbers::whole_u64(*number * factor);
}

std::vector<ReportRow> report_rows(std::string_view output) {
    std::vector<ReportRow> rows;
    const std::string report = text::lossy(output);
    for (auto line : text::lines(report)) {
        // Parsed with exceptions off, so a malformed line is marked discarded and skipped.
        Json row = Json::parse(line, nullptr, false);
        if (row.is_discarded()) continue;
        rows.push_back({string_at(row, "Type"), parse_docker_size(string_at(row, "Reclaimable"))});
    }
    return rows;
}

References images_in_use(std::string_view output) {
    References in_use;
    const std::string listing = text::lossy(output);
    for (auto line : text::lines(listing)) {
        auto reference = text::trim(line);
        if (!reference.empty()) in_use.emplace(reference);
    }
    return in_use;
}

std::uint64_t dangling_bytes(std::string_view output, const References& in_use) {
    std::uint64_t total = 0;
    const std::string listing = text::lossy(output);
    for (auto line : text::lines(listing)) {
        auto tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        // The ID is trimmed before the lookup, so trailing spaces do not hide an image in use.
        if (in_use.contains(text::trim(line.substr(0, tab)))) continue;
        total = numbers::saturating_sum(total, parse_docker_size(line.substr(tab + 1)));
    }
    return total;
}

Found scan(const Tiers& tiers) {
    auto bin = docker_bin();
    if (!bin) return std::unexpected(std::string(NOT_INSTALLED));
    auto report = sysbin::run(sysbin::Command{*bin, {"system", "df", "--format", "{{json .}}"}}, REPORT_LIMIT);
    // A client that cannot be run reads as not installed; one whose report fails reads as not
    // running.
    if (!report) return std::unexpected(std::string(NOT_INSTALLED));
    if (!report->success()) return std::unexpected(std::string(NOT_RUNNING));

    std::vector<ScanItem> items;
    for (const auto& [type, size] : report_rows(report->out)) {
        if (size == 0) continue;
        if (type == "Build Cache") {
            items.push_back(docker_item(tiers, "docker://build-cache", "Docker build cache", size,
                                        "Build steps Docker re-creates on the next build."));
        } else if (type == "Images") {
            // The images row's reclaimable figure only gates this item; its size comes from
            // dangling_total.
            items.push_back(docker_item(tiers, "docker://dangling-images", "Docker dangling images", dangling_total(),
                                        "Unreferenced layers from old builds."));
        }
    }
    // The dangling total can be 0 though the row was not, so empty items are removed after the
    // loop.
    std::erase_if(items, [](const ScanItem& found) { return found.size == 0; });
    return items;
}

namespace testing {

void set_candidates(std::span<const std::string> replacement) {
    std::lock_guard lock(candidates_mutex);
    // An empty span restores the defaults; the same lock that candidates reads under guards the
    // swap.
    if (replacement.empty()) replaced_candidates().reset();
    else replaced_candidates() = std::vector<std::string>(replacement.begin(), replacement.end());
}

}  // namespace testing

}  // namespace scan::docker
