/*
 * Groups the `ps` process listing by app and decides which processes this program may ask to quit.
 * `process_groups_from` parses each row and groups rows by bundle, or by name when a row has no
 * bundle, summing CPU and memory. It picks each group's quit target, then sorts the groups by CPU
 * share. `mark_quittable` reads the live facts of each target through `listed_process` and
 * `refusal`. The checks refuse the kernel and pids below 2, this program and its descendants, and
 * other users' processes. An Asker carries this program's pid, uid and parent lookup; the listing
 * form caches those lookups for one pass.
 */
#include "monitor/process_groups.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "monitor/apps.h"
#include "monitor/readings.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {
namespace {

// Deeper than any real family of processes; a loop in what was read ends here.
constexpr int MOST_GENERATIONS = 64;

std::optional<std::int32_t> parent_read_now(std::int32_t pid) {
    auto facts = platform::process_facts(pid);
    if (!facts) return std::nullopt;
    return facts->parent;
}

bool descends_from(const platform::ProcessFacts& facts, const Asker& asker) {
    std::int32_t above = facts.parent;
    // Climbs at most 64 parents and is false when the chain ends, a lookup fails or no lookup is
    // given.
    for (int generation = 0; generation < MOST_GENERATIONS; ++generation) {
        if (above == asker.pid) return true;
        if (above <= 1 || !asker.parent_of) return false;
        auto next = asker.parent_of(above);
        if (!next) return false;
        above = *next;
    }
    return false;
}

// "  PID  %CPU    RSS COMM": the executable's path may hold blanks.
std::optional<ProcInfo> process_row(std::string_view line) {
    // Three words are taken and the trimmed rest is the path, so blanks inside it survive: "812
    // 3.5 20480 /Applications/Some App.app/Contents/MacOS/Some App" gives pid 812, 3.5 percent,
    // command "Some App".
    auto pid_text = text::take_word(line);
    auto cpu_text = text::take_word(line);
    auto rss_text = text::take_word(line);
    std::string_view path = text::trim(line);
    // An empty third word means the row has fewer than three words.
    if (rss_text.empty() || path.empty()) return std::nullopt;
    auto pid = numbers::int32_number(pid_text);
    auto cpu = numbers::float_number(cpu_text);
    auto kibibytes = numbers::unsigned_number(rss_text);
    if (!pid || !cpu || !kibibytes) return std::nullopt;
    auto slash = path.rfind('/');
    std::string command(slash == std::string_view::npos ? path : path.substr(slash + 1));
    ProcInfo entry;
    entry.pid = *pid;
    entry.name = app_name(path);
    entry.cpu_pct = *cpu;
    // RSS is in KiB: 20480 becomes 20971520 bytes, saturating on overflow.
    entry.mem_bytes = numbers::saturating_product(*kibibytes, 1024);
    entry.command = std::move(command);
    entry.bundle = bundle_of(path);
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
    // The first merge copies the group's own first entry into members before the sums change, so
    // members lists every process; a group of one keeps members empty.
    if (group.members.empty()) group.members.push_back(group);
    group.cpu_pct = share_sum(group.cpu_pct, entry.cpu_pct);
    group.mem_bytes = numbers::saturating_sum(group.mem_bytes, entry.mem_bytes);
    group.count += 1;
    // The lowest pid stands for the group until choose_target runs.
    if (entry.pid < group.pid) {
        group.pid = entry.pid;
        group.command = entry.command;
    }
    group.members.push_back(std::move(entry));
}

// The process a group's Quit reaches: an app's main program (the one named after the app
// first), the one process of a group of one, and none for several processes of one name.
void choose_target(ProcInfo& group) {
    // A group of one keeps its own pid, command and executable.
    if (group.members.empty()) return;
    // Cleared first, so a group with no main program has no executable and mark_quittable leaves
    // its flag unset.
    group.executable.clear();
    const ProcInfo* target = nullptr;
    for (const auto& member : group.members) {
        if (!main_program_of(group.bundle, member.executable)) continue;
        bool named = member.command == group.name;
        // The first main program is kept unless a later one is named after the app and the kept
        // one is not.
        if (!target || (named && target->command != group.name)) target = &member;
    }
    if (!target) return;
    group.pid = target->pid;
    group.command = target->command;
    group.executable = target->executable;
}

}  // namespace

Asker this_program() {
    return Asker{static_cast<std::int32_t>(getpid()), static_cast<std::uint32_t>(getuid()), parent_read_now};
}

Asker this_program_for_a_listing() {
    // Shared so every copy of the asker uses one cache; a failed read is cached as nothing too.
    auto known = std::make_shared<std::map<std::int32_t, std::optional<std::int32_t>>>();
    Asker asker = this_program();
    asker.parent_of = [known](std::int32_t pid) {
        // Only a pid seen for the first time is read from the system.
        auto [at, fresh] = known->try_emplace(pid);
        if (fresh) at->second = parent_read_now(pid);
        return at->second;
    };
    return asker;
}

std::optional<std::string> refusal(const platform::ProcessFacts& facts, const Asker& asker) {
    // Checked in this order, so the first reason that applies is the one given.
    if (facts.pid < 2 || facts.kernel) return std::string(NOT_SIGNALLED);
    if (facts.pid == asker.pid || descends_from(facts, asker)) return std::string(ITSELF);
    if (facts.uid != asker.uid) return std::string(NOT_YOURS);
    return std::nullopt;
}

bool same_process(const ProcessIdentity& listed, const platform::ProcessFacts& now) {
    // An empty executable never matches, so an unconfirmed identity cannot pass.
    return !listed.executable.empty() && listed.pid == now.pid && listed.start_time == now.start_time &&
           listed.executable == text::lossy(now.executable);
}

ListedProcess listed_process(std::int32_t pid, std::string_view path, const Asker& asker) {
    // Starts with start time 0 and not quittable; both change only once the live process shows the
    // same path.
    ListedProcess listed{ProcessIdentity{pid, 0, std::string(path)}, false};
    auto facts = platform::process_facts(pid);
    // Another program under this id since the listing was taken: nothing of it is kept.
    if (!facts || path.empty() || text::lossy(facts->executable) != path) return listed;
    listed.identity.start_time = facts->start_time;
    listed.quittable = !refusal(*facts, asker);
    return listed;
}

bool main_program_of(std::string_view bundle, std::string_view path) {
    // The path must be the bundle, then "/Contents/MacOS/", then a single name:
    // ".../X.app/Contents/MacOS/X" passes, ".../X.app/Contents/MacOS/Helpers/y" does not.
    if (bundle.empty() || !path.starts_with(bundle)) return false;
    std::string_view rest = path.substr(bundle.size());
    constexpr std::string_view PROGRAMS = "/Contents/MacOS/";
    if (!rest.starts_with(PROGRAMS)) return false;
    std::string_view name = rest.substr(PROGRAMS.size());
    return !name.empty() && name.find('/') == std::string_view::npos;
}

void to_json(Json& out, const ProcInfo& info) {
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

std::vector<ProcInfo> process_groups() {
    return process_groups_from(
        stats::tool_output(sysbin::cmd("ps").arg("-Aeo").arg("pid,pcpu,rss,comm").arg("-r"), READING_LIMIT));
}

std::vector<ProcInfo> process_groups_from(std::string_view output) {
    std::vector<ProcInfo> groups;
    auto rows = text::lines(output);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto entry = process_row(rows[i]);
        if (!entry) continue;
        const std::string& key = entry->bundle.empty() ? entry->name : entry->bundle;
        // A linear search, so the listing's order decides which row founds each group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ProcInfo& seen) {
            return (seen.bundle.empty() ? seen.name : seen.bundle) == key;
        });
        if (group == groups.end()) {
            groups.push_back(std::move(*entry));
        } else {
            merge(*group, std::move(*entry));
        }
    }
    for (auto& group : groups) choose_target(group);
    // Stable, so groups with equal shares keep the order of the listing.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ProcInfo& a, const ProcInfo& b) { return a.cpu_pct > b.cpu_pct; });
    return groups;
}

void mark_quittable(ProcInfo& group, const Asker& asker) {
    // A group without a target gets no start time or flag, but its members are still checked.
    if (!group.executable.empty()) {
        auto listed = listed_process(group.pid, group.executable, asker);
        group.start_time = listed.identity.start_time;
        group.quittable = listed.quittable;
    }
    // Members are copies with no members of their own, so the recursion goes one level deep.
    for (auto& member : group.members) mark_quittable(member, asker);
}

std::optional<ProcInfo> mem_leader(const std::vector<ProcInfo>& groups) {
    const ProcInfo* leader = nullptr;
    for (const auto& group : groups) {
        if (group.bundle.empty()) continue;
        // With >=, the later of two groups with equal memory wins.
        if (!leader || group.mem_bytes >= leader->mem_bytes) leader = &group;
    }
    return leader ? std::optional<ProcInfo>(*leader) : std::nullopt;
}

}  // namespace monitor
