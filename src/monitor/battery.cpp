/*
 * Reads the battery's charge and health from the text of two system tools. `battery` runs pmset
 * and hands its output to `battery_from`, which takes the piece between the first two tabs, reads
 * the percentage before its '%' and scans its semicolon-separated fields for one that begins with
 * "charging". `battery_health` runs ioreg, and `battery_health_from` pulls the cycle count and
 * health out of that text through `battery_detail`. Health comes from the direct percent key when
 * the text has one, else from MaxCapacity over DesignCapacity.
 */
#include "monitor/battery.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/numbers.h"
#include "core/text.h"
#include "monitor/readings.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {
namespace {

// One field of the status piece: "charging", "discharging", "charged", "AC attached",
// "not charging present: true"... Only a field that begins with the word "charging" is.
bool charging(std::string_view piece) {
    // Each pass judges the field up to the next semicolon, then drops it with its semicolon; the
    // last field has no semicolon after it, and a miss there ends the scan with false.
    while (true) {
        auto semicolon = piece.find(';');
        std::string_view field = piece.substr(0, semicolon);
        if (text::take_word(field) == "charging") return true;
        if (semicolon == std::string_view::npos) return false;
        piece.remove_prefix(semicolon + 1);
    }
}

}  // namespace

std::optional<Battery> battery() {
    return battery_from(stats::tool_output(sysbin::cmd("pmset").arg("-g").arg("batt"), READING_LIMIT));
}

std::optional<Battery> battery_from(std::string_view output) {
    auto tab = output.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::string_view piece = output.substr(tab + 1);
    // Text after a second tab is never read.
    piece = piece.substr(0, piece.find('\t'));
    // The number is the trimmed text before the first '%'; with no '%' the whole piece must be a
    // bare number.
    auto pct = numbers::unsigned_number(text::trim(piece.substr(0, piece.find('%'))));
    // A value too large for 32 bits gives nothing rather than being cut down by the cast.
    if (!pct || *pct > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return Battery{static_cast<std::uint32_t>(*pct), charging(piece)};
}

std::optional<double> battery_detail(std::string_view registry, std::string_view key) {
    std::string quoted = "\"" + std::string(key) + "\"";
    for (auto line : text::lines(registry)) {
        // A nested dictionary ("BatteryData" = {"CycleCount"=...}) may hold the key too; only
        // the registry's own entry begins with it, after the indentation and tree lines.
        std::string_view start = line;
        while (!start.empty() && (text::blank(start.front()) || start.front() == '|')) start.remove_prefix(1);
        if (!start.starts_with(quoted)) continue;
        // The value is read after the line's last '=', so a line holding several '=' yields its
        // final figure.
        auto equals = line.rfind('=');
        if (equals == std::string_view::npos) return std::nullopt;
        return numbers::decimal_number(text::trim(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<BatteryHealth> battery_health() {
    return battery_health_from(
        stats::tool_output(sysbin::cmd("ioreg").arg("-rn").arg("AppleSmartBattery"), READING_LIMIT));
}

std::optional<BatteryHealth> battery_health_from(std::string_view registry) {
    auto cycles = battery_detail(registry, "CycleCount");
    if (!cycles) return std::nullopt;
    auto health = battery_detail(registry, "Maximum Capacity Percent");
    if (!health) {
        auto max = battery_detail(registry, "MaxCapacity");
        auto design = battery_detail(registry, "DesignCapacity");
        if (!max || !design) return std::nullopt;
        // A zero design capacity reads as full health instead of dividing by zero; otherwise the
        // ratio is capped at 100, so max 4500 over design 5000 gives 90.
        health = *design == 0 ? 100.0 : std::min(*max / *design * 100.0, 100.0);
    }
    return BatteryHealth{numbers::whole_u32(*cycles), numbers::whole_u32(*health)};
}

}  // namespace monitor
