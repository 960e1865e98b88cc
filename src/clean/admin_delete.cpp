#include "clean/admin_delete.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <span>

#include "clean/empty_trash.h"
#include "clean/location.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "clean/refusals.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/walk.h"
#include "scripts.h"
#include "sysbin.h"

namespace clean::admin_delete {
namespace {

using safety::tiers::Tiers;

constexpr std::string_view KEXT_RISK = "holds a kernel extension, part of macOS itself";
constexpr std::string_view HELPER_RISK = "holds a helper that runs with system privileges";
constexpr std::string_view FDA_SENTENCE =
    "macOS blocked this even with your password. Quvel needs Full Disk Access to empty the Trash: System Settings "
    "→ Privacy & Security → Full Disk Access, switch Quvel on, then try again.";
constexpr std::size_t DETAIL_CHARS = 160;
constexpr std::string_view CANCELLED = "Cancelled. Nothing was removed.";
constexpr std::string_view MOVED = "The Trash is not the folder that was checked.";
constexpr std::string_view NOT_ASIDE = "The disks mounted in the Trash could not be set aside.";

bool is_kext(std::string_view name) {
    auto extension = paths::extension(name);
    return extension && *extension == "kext";
}

bool privileged_mode(const struct stat& status) {
    return !S_ISLNK(status.st_mode) && (status.st_mode & (S_ISUID | S_ISGID)) != 0;
}

// The first risk below a Trash item: every folder before what it holds, links not followed.
struct RiskSearch : fs::walk::Visitor {
    std::optional<std::string_view> found;

    // False once the entry carries a risk: the search ends there.
    bool clear(std::string_view name, const struct stat* status) {
        if (is_kext(name)) {
            found = KEXT_RISK;
        } else if (status && privileged_mode(*status)) {
            found = HELPER_RISK;
        }
        return !found;
    }

    bool file(int folder, std::string_view name, platform::EntryType, const struct stat* status) override {
        struct stat own {};
        if (!status && !is_kext(name) && ::fstatat(folder, name.data(), &own, AT_SYMLINK_NOFOLLOW) == 0) status = &own;
        return clear(name, status);
    }
    bool entered(int, std::string_view name, int folder) override {
        struct stat own {};
        return clear(name, ::fstat(folder, &own) == 0 ? &own : nullptr);
    }
    bool unopenable(int parent, std::string_view name, int) override {
        return file(parent, name, platform::EntryType::unknown, nullptr);
    }
};

std::optional<std::string_view> risk_of(const std::string& item) {
    if (auto name = paths::file_name(item); name && is_kext(*name)) return KEXT_RISK;
    struct stat status {};
    if (::lstat(item.c_str(), &status) == 0 && privileged_mode(status)) return HELPER_RISK;
    // An item that is itself a link to a folder is looked into through the link.
    files::Fd fd(::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    RiskSearch search;
    fs::walk::walk(AT_FDCWD, item, std::move(fd), search);
    return search.found;
}

// The first line that is not blank, trimmed and cut to its first 160 characters.
std::string first_detail(std::string_view err) {
    while (!err.empty()) {
        std::size_t end = err.find('\n');
        std::string_view line = text::trim(err.substr(0, end));
        err = end == std::string_view::npos ? std::string_view() : err.substr(end + 1);
        if (line.empty()) continue;
        std::size_t chars = 0, cut = 0;
        while (cut < line.size() && chars < DETAIL_CHARS) {
            unsigned char c = static_cast<unsigned char>(line[cut]);
            cut += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++chars;
        }
        return std::string(line.substr(0, std::min(cut, line.size())));
    }
    return "no details";
}

}  // namespace

std::string refusal_of(const std::string& err) {
    std::string_view trimmed = text::trim(err);
    // Only AppleScript's own code for a cancelled prompt, at the very end, means the user
    // said no.
    if (trimmed.ends_with("(-128)")) return std::string(CANCELLED);
    return fmt::format("macOS refused: {}", first_detail(err));
}

std::optional<std::string> refusal_of(const scripts::RunReport& report) {
    switch (report.trash) {
        case scripts::TrashState::moved: return fmt::format("macOS refused: {}", MOVED);
        case scripts::TrashState::aside: return fmt::format("macOS refused: {}", NOT_ASIDE);
        case scripts::TrashState::unreadable: return std::string(FDA_SENTENCE);
        case scripts::TrashState::ok: break;
    }
    if (report.codes.find('k') == std::string::npos) return std::nullopt;
    return fmt::format("macOS refused: {}", first_detail(text::lossy(report.detail)));
}

namespace {

// What a failure answers once earlier runs of the job had removed some items: the failure's own
// sentence would say, or let the user think, that nothing went.
std::string after_some_removed(const std::string& failure, std::uint32_t removed) {
    const std::string items = removed == 1 ? std::string("1 item was") : fmt::format("{} items were", removed);
    if (failure == CANCELLED) return fmt::format("Cancelled after {} removed for good. The rest are still in the Trash.", items);
    return fmt::format("{} {} removed for good before that.", failure, items);
}

// One shell command line, and one osascript argument vector, kept well inside what the
// system takes (a single argument may hold 128 KiB on Linux; macOS takes 1 MiB in all).
constexpr std::size_t RUN_BYTES = 64 * 1024;
constexpr std::size_t CALL_BYTES = 256 * 1024;
// Between the names of two runs; no name of a single component can be it.
constexpr std::string_view NEXT_RUN = "/";

// One validated item: its single component in the Trash, and the entry it names.
struct Item {
    std::string requested;
    std::string name;
    fs::open::Identity identity;
};

// What a removal works on, cleared by the policy before the prompt: the Trash folder held
// open where it really is, and the items inside it.
struct Checked {
    fs::open::Fd trash;
    std::string trash_path;  // the Trash's real path, which root changes into
    std::vector<Item> items;
};

std::expected<Checked, std::string> check_all(const Ground& ground, const std::vector<std::string>& paths) {
    Checked checked;
    std::set<std::string, std::less<>> names;
    for (const auto& path : paths) {
        auto cleared = policy::admin_trash_item(ground, path);
        if (!cleared) return std::unexpected(std::move(cleared.error()));
        const Location& at = cleared->at();
        if (!checked.trash.valid()) checked.trash = at.parent.dup();
        // One entry of the Trash asked for twice, under any spelling of its path, is one item:
        // removed, counted and written down once. Root acts on the name, so the name is the key.
        if (names.insert(at.name).second)
            checked.items.push_back(Item{path, at.name, fs::open::identity_of(*at.entry)});
    }
    checked.trash_path = paths::join(ground.real_home(), ".Trash");
    return checked;
}

// Root may run every program its command names.
std::expected<void, std::string> programs_checked() {
    for (const auto& program : scripts::trash_removal_programs()) {
        if (auto may = sysbin::root_may_run(program); !may) return may;
    }
    return {};
}

// One osascript call: the run handler's arguments (the Trash, then the names, the runs
// parted by NEXT_RUN), the items [first, end) it removes, and the place of each among the
// arguments as the script counts them (the Trash is 1).
struct Call {
    std::vector<std::string> arguments;
    std::size_t first = 0, end = 0;
    std::vector<std::size_t> places;
    std::size_t runs = 1;
};

std::vector<Call> calls_for(const Checked& checked) {
    const std::size_t head = scripts::trash_removal_commands({checked.trash_path})->front().size();
    std::vector<Call> calls;
    std::size_t call_bytes = 0, run_bytes = 0;
    for (std::size_t i = 0; i < checked.items.size(); ++i) {
        const Item& item = checked.items[i];
        const std::size_t quoted = scripts::quoted_form("./" + item.name).size() + 1;
        if (calls.empty() || call_bytes + item.name.size() + 2 > CALL_BYTES) {
            calls.push_back(Call{{checked.trash_path}, i, i, {}});
            call_bytes = checked.trash_path.size() + 1;
            run_bytes = head;
        } else if (run_bytes + quoted > RUN_BYTES) {
            calls.back().arguments.emplace_back(NEXT_RUN);
            ++calls.back().runs;
            call_bytes += NEXT_RUN.size() + 1;
            run_bytes = head;
        }
        calls.back().arguments.push_back(item.name);
        calls.back().places.push_back(calls.back().arguments.size());
        calls.back().end = i + 1;
        call_bytes += item.name.size() + 1;
        run_bytes += quoted;
    }
    return calls;
}

// The entry validated is no longer in the Trash folder that was checked.
bool gone_from(const fs::open::Fd& trash, const Item& item) {
    struct stat status {};
    if (::fstatat(trash.get(), item.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return fs::open::identity_of(status) != item.identity;
}

// The code root's report gives each item of a call, by the place of its name: ' ' where no
// report speaks of it (its run never got to its names).
std::string codes_by_runs(const Call& call, const std::vector<scripts::RunReport>& reports) {
    std::string codes(call.places.size(), ' ');
    for (const auto& report : reports) {
        if (report.trash != scripts::TrashState::ok) continue;
        for (std::size_t i = 0; i < call.places.size(); ++i) {
            const std::size_t place = call.places[i];
            if (place >= report.first && place - report.first < report.codes.size())
                codes[i] = report.codes[place - report.first];
        }
    }
    return codes;
}

// The first failure a call's reports tell of, or a run of the call that reported nothing.
std::optional<std::string> failure_in(const Call& call, const std::vector<scripts::RunReport>& reports) {
    for (const auto& report : reports) {
        if (auto failed = refusal_of(report)) return failed;
    }
    if (reports.size() < call.runs) return fmt::format("macOS refused: {}", first_detail(""));
    return std::nullopt;
}

}  // namespace

void to_json(Json& out, const AdminRisk& risk) {
    static const json::Fields<AdminRisk> fields{"AdminRisk", {
        {"name", &AdminRisk::name},
        {"reason", &AdminRisk::reason},
    }};
    out = json::write(fields, risk);
}

void to_json(Json& out, const AdminPlan& plan) {
    static const json::Fields<AdminPlan> fields{"AdminPlan", {
        {"targets", &AdminPlan::targets, json::path},
        {"names", &AdminPlan::names},
        {"risks", &AdminPlan::risks},
    }};
    out = json::write(fields, plan);
}

std::string name_of(std::string_view path) {
    auto parts = paths::components(path);
    if (parts.empty() || parts.back() == "/") return "";
    return text::lossy(parts.back());
}

std::expected<void, std::string> validate(const Ground& ground, std::string_view path) {
    auto cleared = policy::admin_trash_item(ground, path);
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    return {};
}

AdminPlan plan_admin_delete(const std::vector<std::string>& paths) {
    const Ground ground(Tiers::with_real_home());
    AdminPlan plan;
    for (const auto& path : paths) {
        if (!validate(ground, path)) continue;
        std::string item = paths::join(paths::join(ground.real_home(), ".Trash"), *paths::file_name(path));
        if (!empty_trash::foreign_owner(item)) continue;
        std::string name = name_of(path);
        if (auto risk = risk_of(item)) plan.risks.push_back(AdminRisk{name, std::string(*risk)});
        plan.names.push_back(std::move(name));
        plan.targets.push_back(path);
    }
    return plan;
}

std::expected<std::uint32_t, std::string> delete_trash_items_as_admin(const std::vector<std::string>& paths) {
    const Ground ground(Tiers::with_real_home());
    auto checked = check_all(ground, paths);
    if (!checked) return std::unexpected(std::move(checked.error()));
    if (paths.empty()) return std::unexpected(std::string("Nothing to remove."));
    if (auto may = programs_checked(); !may) return std::unexpected(std::move(may.error()));

    // The items go as arguments, never as part of the script: root changes into the Trash
    // checked here and removes names relative to it, so no name the user controls is
    // resolved again by root.
    std::optional<std::string> failure;
    std::uint32_t count = 0;
    for (const auto& call : calls_for(*checked)) {
        auto command = sysbin::cmd("osascript");
        for (const auto& line : scripts::trash_removal_lines()) command.arg("-e").arg(line);
        for (const auto& argument : call.arguments) command.arg(argument);
        auto output = sysbin::run(command, scripts::PROMPT_LIMIT);
        if (!output) {
            failure = fmt::format("Couldn't ask macOS for permission: {}", output.error());
            break;
        }
        const bool failed = !output->success();
        const std::string err = text::lossy(output->err);
        // Only what root's own report says went, and is gone now, was removed by this job:
        // an item that vanished otherwise, during the prompt above all, is not, and the runs
        // before a refused one removed theirs.
        const auto reports = scripts::run_reports(failed ? err : text::lossy(output->out));
        const std::string codes = codes_by_runs(call, reports);
        for (std::size_t i = call.first; i < call.end; ++i) {
            const Item& item = checked->items[i];
            if (codes[i - call.first] != 'g' || !gone_from(checked->trash, item)) continue;
            ++count;
            log::append(LogEntry{log::now_ms(), "ADMIN-DELETE", name_of(item.requested), text::lossy(item.requested), 0,
                                 "removed with an administrator password", {}});
        }
        failure = failed ? std::optional(refusal_of(scripts::without_reports(err))) : failure_in(call, reports);
        if (failure) break;
    }
    if (failure) return std::unexpected(count > 0 ? after_some_removed(*failure, count) : std::move(*failure));
    return count;
}

}  // namespace clean::admin_delete
