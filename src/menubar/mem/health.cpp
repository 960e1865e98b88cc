/*
 * Gathers the menu-bar health snapshot by running system tools and parsing their text. Each tool
 * has a reader that runs it and a matching *_from parser that works on the text alone.
 * system_health starts every reading on a thread of its own and then collects the results.
 * Processes are grouped by bundle or name, each group gets a Quit target, and the list is cut to
 * the busiest 15 before quittability is marked. The to_json overloads write ProcInfo and
 * SystemHealth field by field.
 */
#include "menubar/mem/health.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "menubar/mem/cpu.h"
#include "menubar/mem/mem.h"
#include "stats/disk.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace menubar::mem {
namespace {

// Only this many groups, the busiest by CPU share, stay in the snapshot. The memory leader is
// picked from the full list before the cut.
constexpr std::size_t LISTED_PROCESSES = 15;

// Matches the C locale's white-space set, so parsing does not vary with the current locale.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    return text;
}

// The next word after any leading white space; `text` moves past it.
std::string_view take_word(std::string_view& text) {
    text = skip_blanks(text);
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// Splits on runs of white space. Empty words never appear, so a blank line gives an empty vector.
std::vector<std::string_view> columns(std::string_view line) {
    std::vector<std::string_view> result;
    for (auto word = take_word(line); !word.empty(); word = take_word(line)) result.push_back(word);
    return result;
}

// Every reader goes through here, so all the tools share the one READING_LIMIT.
std::string reading(sysbin::Command command) { return stats::tool_output(command, READING_LIMIT); }

// Rejects magnitudes beyond float's largest finite value, so the cast never turns a parsed number
// into infinity.
std::optional<float> float_number(std::string_view text) {
    auto value = numbers::decimal_number(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

// One field of the status piece: "charging", "discharging", "charged", "AC attached",
// "not charging present: true"... Only a field that begins with the word "charging" is.
bool charging(std::string_view piece) {
    // Each semicolon-separated field is checked in turn, and its first whole word must equal
    // "charging". "discharging" and "not charging" therefore fail, while "85%; charging; 1:20
    // remaining" succeeds on its second field.
    while (true) {
        auto semicolon = piece.find(';');
        std::string_view field = skip_blanks(piece.substr(0, semicolon));
        if (take_word(field) == "charging") return true;
        if (semicolon == std::string_view::npos) return false;
        piece.remove_prefix(semicolon + 1);
    }
}

// "1024.50" times 10^digits, exactly: decimal text and decimal units need no binary detour.
std::optional<std::uint64_t> times_power_of_ten(std::string_view number, int digits) {
    if (number.starts_with('+')) number.remove_prefix(1);
    auto point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    auto plain = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both parts must be plain digits, with at least one digit in all. "-1" and "." give nothing,
    // and "5." is accepted as 5.
    if (!plain(whole) || !plain(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
    std::uint64_t result = 0;
    // Each step saturates, so an overlong number stops at the uint64 maximum instead of wrapping.
    auto push = [&](char digit) {
        result = numbers::saturating_sum(numbers::saturating_product(result, 10), static_cast<std::uint64_t>(digit - '0'));
    };
    for (char c : whole) push(c);
    // Exactly `digits` fraction digits are taken, padded with '0', and the rest are cut rather
    // than rounded. "1024.50" with 6 gives 1024, then 500000, making 1024500000.
    for (int i = 0; i < digits; ++i) push(i < static_cast<int>(fraction.size()) ? fraction[i] : '0');
    return result;
}

// The vm.swapusage word "1024.50M": K, M and G in powers of 1000, anything else counts 1.
// The unit is always the word's last character.
std::uint64_t decimal_bytes(std::string_view word) {
    if (word.empty()) return 0;
    int digits = 0;
    switch (word.back()) {
        case 'K': digits = 3; break;
        case 'M': digits = 6; break;
        case 'G': digits = 9; break;
        default: digits = 0;
    }
    std::string_view number = word.substr(0, word.size() - 1);
    auto value = numbers::decimal_number(number);
    if (!value) return 0;
    // The exact digit path is tried first. The floating product serves only text that
    // decimal_number accepts but that is not plain digits with an optional point.
    if (auto exact = times_power_of_ten(number, digits)) return *exact;
    return numbers::whole_u64(*value * std::pow(10.0, digits));
}

// "  PID  %CPU    RSS COMM": the executable's path may hold blanks.
std::optional<ProcInfo> process_row(std::string_view line) {
    // Example row "  412  3.5  20480 /usr/libexec/my helper": pid 412, share 3.5, 20480 KiB, and
    // the path "/usr/libexec/my helper" with command "my helper".
    auto pid_text = take_word(line);
    auto cpu_text = take_word(line);
    auto rss_text = take_word(line);
    std::string_view path = text::trim(line);
    // A row with fewer than four columns drops out here. A row whose first three columns do not
    // all parse drops out just below.
    if (rss_text.empty() || path.empty()) return std::nullopt;
    auto pid = numbers::int32_number(pid_text);
    auto cpu = float_number(cpu_text);
    auto kibibytes = numbers::unsigned_number(rss_text);
    if (!pid || !cpu || !kibibytes) return std::nullopt;
    auto slash = path.rfind('/');
    std::string command(slash == std::string_view::npos ? path : path.substr(slash + 1));
    ProcInfo entry;
    entry.pid = *pid;
    entry.name = app_name(path);
    entry.cpu_pct = *cpu;
    // Resident size comes in KiB, so 20480 becomes 20971520 bytes. The product saturates.
    entry.mem_bytes = numbers::saturating_product(*kibibytes, 1024);
    entry.command = std::move(command);
    entry.bundle = bundle_of(path);
    // A fresh entry stands for one process and has no members; merge grows both.
    entry.count = 1;
    entry.executable = std::string(path);
    return entry;
}

// Each share fits a float; their sum is held to the float's range, so it stays a number
// on its way to JSON.
float share_sum(float a, float b) {
    constexpr float LARGEST = std::numeric_limits<float>::max();
    return std::clamp(a + b, -LARGEST, LARGEST);
}

void merge(ProcInfo& group, ProcInfo&& entry) {
    // On the first merge, the group copies its own single entry into members before anything
    // changes. members then holds every process, the first one included. Each copy has empty
    // members itself.
    if (group.members.empty()) group.members.push_back(group);
    group.cpu_pct = share_sum(group.cpu_pct, entry.cpu_pct);
    group.mem_bytes = numbers::saturating_sum(group.mem_bytes, entry.mem_bytes);
    group.count += 1;
    // Until choose_target runs, the group shows the lowest pid's command. Merging pid 450 into a
    // group with pid 900 leaves the group with pid 450.
    if (entry.pid < group.pid) {
        group.pid = entry.pid;
        group.command = entry.command;
    }
    group.members.push_back(std::move(entry));
}

// The process a group's Quit reaches: an app's main program (the one named after the app
// first), the one process of a group of one, and none for several processes of one name.
void choose_target(ProcInfo& group) {
    // A group of one keeps its own pid, command and executable. For larger groups the executable
    // is cleared first, so a group without a main program ends with no Quit target and
    // mark_quittable skips it.
    if (group.members.empty()) return;
    group.executable.clear();
    const ProcInfo* target = nullptr;
    for (const auto& member : group.members) {
        if (!main_program_of(group.bundle, member.executable)) continue;
        bool named = member.command == group.name;
        // The first member that is a main program wins, unless a later one is named exactly after
        // the group and the current pick is not.
        if (!target || (named && target->command != group.name)) target = &member;
    }
    if (!target) return;
    group.pid = target->pid;
    group.command = target->command;
    group.executable = target->executable;
}

// Each reading on a thread of its own, so the tools run side by side.
template <typename F>
auto beside(F reading) {
    // std::launch::async forces a new thread for each reading, so a slow tool does not hold back
    // the others. Each get() waits only for its own result.
    return std::async(std::launch::async, std::move(reading));
}

}  // namespace

void to_json(Json& out, const ProcInfo& info) {
    // The table is built once, on the first call, and the language makes that static
    // initialisation thread-safe.
    static const json::Fields<ProcInfo> fields{"ProcInfo", {
        {"pid", &ProcInfo::pid},
        {"name", &ProcInfo::name},
        {"cpu_pct", &ProcInfo::cpu_pct},
        {"mem_bytes", &ProcInfo::mem_bytes},
        {"command", &ProcInfo::command},
        {"bundle", &ProcInfo::bundle, json::path},  // the page asks for its icon with it
        {"count", &ProcInfo::count},
        {"start_time", &ProcInfo::start_time},
        {"executable", &ProcInfo::executable},
        {"quittable", &ProcInfo::quittable},
        {"members", &ProcInfo::members},
    }};
    out = json::write(fields, info);
}

void to_json(Json& out, const SystemHealth& health) {
    static const json::Fields<SystemHealth> fields{"SystemHealth", {
        {"pressure", &SystemHealth::pressure},
        {"mem_used_pct", &SystemHealth::mem_used_pct},
        {"cpu_pct", &SystemHealth::cpu_pct},
        {"disk_total", &SystemHealth::disk_total},
        {"disk_free", &SystemHealth::disk_free},
        {"battery_pct", &SystemHealth::battery_pct},
        {"battery_charging", &SystemHealth::battery_charging},
        {"battery_cycles", &SystemHealth::battery_cycles},
        {"battery_health_pct", &SystemHealth::battery_health_pct},
        {"swap_used", &SystemHealth::swap_used},
        {"load_avg", &SystemHealth::load_avg},
        {"net_rx_bytes", &SystemHealth::net_rx_bytes},
        {"net_tx_bytes", &SystemHealth::net_tx_bytes},
        {"processes", &SystemHealth::processes},
        {"mem_total", &SystemHealth::mem_total},
        {"mem_used", &SystemHealth::mem_used},
        {"mem_inactive", &SystemHealth::mem_inactive},
        {"mem_cached", &SystemHealth::mem_cached},
        {"mem_leader", &SystemHealth::mem_leader},
        {"cpu_cores", &SystemHealth::cpu_cores},
    }};
    out = json::write(fields, health);
}

std::optional<Battery> battery() { return battery_from(reading(sysbin::cmd("pmset").arg("-g").arg("batt"))); }

// Example output "...\t85%; charging; 1:20 remaining". The piece between the first tab and the
// next one is "85%; charging; 1:20 remaining". The text before '%' gives 85, and charging() scans
// the same piece. Output without a tab gives nothing.
std::optional<Battery> battery_from(std::string_view output) {
    auto tab = output.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::string_view piece = output.substr(tab + 1);
    piece = piece.substr(0, piece.find('\t'));
    auto pct = numbers::unsigned_number(text::trim(piece.substr(0, piece.find('%'))));
    // A value above the uint32 range is rejected rather than cut down by the cast.
    if (!pct || *pct > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return Battery{static_cast<std::uint32_t>(*pct), charging(piece)};
}

std::optional<double> battery_detail(std::string_view registry, std::string_view key) {
    // The key is matched with its quotes, so "CycleCount" does not match "DesignCycleCount". The
    // first line that begins with it decides the result.
    std::string quoted = "\"" + std::string(key) + "\"";
    for (auto line : text::lines(registry)) {
        // A nested dictionary ("BatteryData" = {"CycleCount"=...}) may hold the key too; only
        // the registry's own entry begins with it, after the indentation and tree lines.
        std::string_view start = line;
        while (!start.empty() && (blank(start.front()) || start.front() == '|')) start.remove_prefix(1);
        if (!start.starts_with(quoted)) continue;
        // The value is read after the last '=' on the line. A matching line without one ends the
        // search with nothing, and later lines are not tried.
        auto equals = line.rfind('=');
        if (equals == std::string_view::npos) return std::nullopt;
        return numbers::decimal_number(text::trim(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<BatteryHealth> battery_health() {
    return battery_health_from(reading(sysbin::cmd("ioreg").arg("-rn").arg("AppleSmartBattery")));
}

std::optional<BatteryHealth> battery_health_from(std::string_view registry) {
    auto cycles = battery_detail(registry, "CycleCount");
    // Without a cycle count, nothing is reported.
    if (!cycles) return std::nullopt;
    auto health = battery_detail(registry, "Maximum Capacity Percent");
    if (!health) {
        auto max = battery_detail(registry, "MaxCapacity");
        auto design = battery_detail(registry, "DesignCapacity");
        if (!max || !design) return std::nullopt;
        // The fallback is max / design × 100, capped at 100: 4500 of 5000 gives 90. A design
        // capacity of 0 counts as full health instead of dividing by zero.
        health = *design == 0 ? 100.0 : std::min(*max / *design * 100.0, 100.0);
    }
    return BatteryHealth{numbers::whole_u32(*cycles), numbers::whole_u32(*health)};
}

NetCounters net_counters() { return net_counters_from(reading(sysbin::cmd("netstat").arg("-ib"))); }

NetCounters net_counters_from(std::string_view output) {
    NetCounters counters;
    auto rows = text::lines(output);
    // Row 0 is the header. Only en* interfaces with at least 10 columns and "Link" in the network
    // column count, which takes each interface's link-level row. Columns 6 and 9 hold the bytes
    // received and sent, and a count that will not parse adds 0.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto fields = columns(rows[i]);
        if (fields.size() < 10 || !fields[0].starts_with("en")) continue;
        if (fields[2].find("Link") == std::string_view::npos) continue;
        // Cumulative counters; their sum wraps like the counters themselves.
        counters.rx += numbers::unsigned_number(fields[6]).value_or(0);
        counters.tx += numbers::unsigned_number(fields[9]).value_or(0);
    }
    return counters;
}

std::vector<ProcInfo> process_groups() {
    // comm comes last, so a path with blanks stays whole at the end of each row for process_row.
    return process_groups_from(reading(sysbin::cmd("ps").arg("-Aeo").arg("pid,pcpu,rss,comm").arg("-r")));
}

std::vector<ProcInfo> process_groups_from(std::string_view output) {
    std::vector<ProcInfo> groups;
    auto rows = text::lines(output);
    // Row 0 is the header, and rows that fail to parse are dropped.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto entry = process_row(rows[i]);
        if (!entry) continue;
        // The key is the bundle when there is one, else the name, so processes of one bundle merge
        // even under different names. The linear search keeps first-seen order for the later
        // stable sort.
        const std::string& key = entry->bundle.empty() ? entry->name : entry->bundle;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ProcInfo& seen) {
            return (seen.bundle.empty() ? seen.name : seen.bundle) == key;
        });
        if (group == groups.end()) {
            groups.push_back(std::move(*entry));
        } else {
            merge(*group, std::move(*entry));
        }
    }
    // choose_target runs only after all merging, since it looks through the complete members list.
    for (auto& group : groups) choose_target(group);
    // Busiest first. Equal shares keep the order in which the groups were first seen.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ProcInfo& a, const ProcInfo& b) { return a.cpu_pct > b.cpu_pct; });
    return groups;
}

// Recurses into members so each listed process gets its own start time and quittable flag. A group
// without a target keeps its defaults, but its members are still marked. Members hold no members
// of their own, so the recursion is one level deep.
void mark_quittable(ProcInfo& group, const Asker& asker) {
    if (!group.executable.empty()) {
        auto listed = listed_process(group.pid, group.executable, asker);
        group.start_time = listed.identity.start_time;
        group.quittable = listed.quittable;
    }
    for (auto& member : group.members) mark_quittable(member, asker);
}

// Only groups with a bundle compete. With >=, the last of equal sizes wins: sizes 300, 500, 500
// pick the third. A copy is returned, so cutting the process list later leaves the leader intact.
// No bundled group gives nothing.
std::optional<ProcInfo> mem_leader(const std::vector<ProcInfo>& groups) {
    const ProcInfo* leader = nullptr;
    for (const auto& group : groups) {
        if (group.bundle.empty()) continue;
        if (!leader || group.mem_bytes >= leader->mem_bytes) leader = &group;
    }
    return leader ? std::optional<ProcInfo>(*leader) : std::nullopt;
}

std::uint64_t swap_used() { return swap_used_from(reading(sysbin::cmd("sysctl").arg("-n").arg("vm.swapusage"))); }

// Example output "total = 2048.00M  used = 1024.50M  free = 1023.50M". The first word after "used
// =" is "1024.50M", which gives 1024500000 bytes. Text without the marker gives 0.
std::uint64_t swap_used_from(std::string_view output) {
    constexpr std::string_view MARKER = "used =";
    auto at = output.find(MARKER);
    if (at == std::string_view::npos) return 0;
    std::string_view after = output.substr(at + MARKER.size());
    after = after.substr(0, after.find(MARKER));
    return decimal_bytes(take_word(after));
}

float load_avg() { return load_avg_from(reading(sysbin::cmd("sysctl").arg("-n").arg("vm.loadavg"))); }

// vm.loadavg reads like "{ 1.52 1.60 1.70 }". The brace is stripped, and the first word, the
// one-minute average 1.52, is returned. Unparsable text gives 0.
float load_avg_from(std::string_view output) {
    std::string_view text = output;
    while (text.starts_with('{')) text.remove_prefix(1);
    return float_number(take_word(text)).value_or(0.0f);
}

SystemHealth system_health() {
    // Every tool starts at once; the two battery readings keep their order, as the charge is
    // taken from the first and the charging flag from the second.
    auto pressure = beside(pressure_level);
    auto used_pct = beside(mem_used_pct);
    auto disk = beside([] { return stats::disk_stats(); });
    auto details = beside(battery_health);
    auto network = beside(net_counters);
    auto total = beside([] { return sysctl_num("hw.memsize"); });
    auto listing = beside(process_groups);
    auto charge = beside([] {
        auto first = battery();
        return std::pair(first, battery());
    });
    auto swap = beside([] { return swap_used(); });
    auto load = beside([] { return load_avg(); });
    auto used = beside(mem_used_bytes);
    auto inactive = beside([] { return vm_stat_bytes("Pages inactive"); });
    auto cached = beside([] { return vm_stat_bytes("File-backed pages"); });
    auto cores = beside([] { return sysctl_num("hw.ncpu"); });

    SystemHealth health;
    // cpu_pct runs on this thread while the background readings proceed.
    health.cpu_pct = cpu_pct();
    // The order of the get calls changes only when this thread waits, not what it receives.
    health.pressure = pressure.get();
    health.mem_used_pct = used_pct.get();
    auto volume = disk.get();
    health.disk_total = volume.total_bytes;
    health.disk_free = volume.free_bytes;
    // Without battery details, the cycle and health fields stay as SystemHealth leaves them.
    if (auto battery = details.get()) {
        health.battery_cycles = battery->cycles;
        health.battery_health_pct = battery->health_pct;
    }
    auto counters = network.get();
    health.net_rx_bytes = counters.rx;
    health.net_tx_bytes = counters.tx;
    health.mem_total = total.get().value_or(0);
    auto [first, second] = charge.get();
    if (first) health.battery_pct = first->pct;
    if (second) health.battery_charging = second->charging;
    health.swap_used = swap.get();
    health.load_avg = load.get();

    auto groups = listing.get();
    // The leader is picked from every group before the list is cut. It is marked on its own below,
    // since it may not be among the kept groups.
    health.mem_leader = mem_leader(groups);
    if (groups.size() > LISTED_PROCESSES) groups.resize(LISTED_PROCESSES);
    health.processes = std::move(groups);
    // One asker is built once and serves every group and member marked below.
    auto asker = this_program_for_a_listing();
    for (auto& group : health.processes) mark_quittable(group, asker);
    if (health.mem_leader) mark_quittable(*health.mem_leader, asker);

    health.mem_used = used.get().value_or(0);
    health.mem_inactive = inactive.get().value_or(0);
    health.mem_cached = cached.get().value_or(0);
    // A core count beyond the uint32 range would be cut down by this cast. A missing count becomes
    // 0.
    health.cpu_cores = static_cast<std::uint32_t>(cores.get().value_or(0));
    return health;
}

}  // namespace menubar::mem
