#include "clean/admin_delete.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <span>

#include "clean/account.h"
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
#include "fs/util.h"
#include "fs/walk.h"
#include "platform/folder_reader.h"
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
constexpr std::string_view LATE = "The removal could not tell Quvel that it had begun, so it removed nothing.";
constexpr std::string_view NO_FOLDER = "The removal could not make a folder of its own in the Trash.";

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

// The first risk the item holds: its own name and mode, then what it holds. An item that is
// itself a link to a folder is looked into through the link.
std::optional<std::string_view> risk_of(const Location& at) {
    if (is_kext(at.name)) return KEXT_RISK;
    if (privileged_mode(*at.entry)) return HELPER_RISK;
    files::Fd fd(::openat(at.parent.get(), at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    RiskSearch search;
    fs::walk::walk(at.parent.get(), at.name, std::move(fd), search);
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
        case scripts::TrashState::late: return fmt::format("macOS refused: {}", LATE);
        case scripts::TrashState::nofolder: return fmt::format("macOS refused: {}", NO_FOLDER);
        case scripts::TrashState::ok: break;
    }
    return std::nullopt;
}

namespace {

// One shell command line, and one osascript argument vector, kept well inside what the
// system takes (a single argument may hold 128 KiB on Linux; macOS takes 1 MiB in all).
constexpr std::size_t RUN_BYTES = 64 * 1024;
constexpr std::size_t CALL_BYTES = 256 * 1024;

constexpr std::string_view REMOVED = "removed with an administrator password";
constexpr std::string_view PARTLY_REMOVED = "partly removed with an administrator password";
constexpr std::string_view REMOVED_UNANSWERED =
    "removed with an administrator password; Quvel stopped waiting for its answer";
constexpr std::string_view STOPPED_WAITING = "Quvel stopped waiting for the removal to finish.";

std::string items_were(std::size_t count) {
    return count == 1 ? std::string("1 item was") : fmt::format("{} items were", count);
}

struct Limits {
    std::chrono::milliseconds prompt = scripts::PROMPT_LIMIT;
    std::chrono::milliseconds run = scripts::RUN_LIMIT;
};
Limits limits;
std::function<void()> prompt_limit_ended;

// One validated item: its single component in the Trash, and the entry it names.
struct Item {
    std::string requested;
    std::string name;
    fs::open::Identity identity;
    bool folder = false;
};

// What a removal works on, cleared by the policy before the prompt: the Trash folder held
// open where it really is, the items inside it, and the protected places as the job found
// them, by identity.
struct Checked {
    fs::open::Fd trash;
    std::string trash_path;  // the Trash's real path, which root changes into
    std::vector<Item> items;
    std::vector<std::string> places;
};

std::string identity_argument(const fs::open::Identity& identity) {
    return scripts::identity_argument(static_cast<std::uint64_t>(identity.dev), static_cast<std::uint64_t>(identity.ino));
}

// Every protected place once, each folder by its own identity: root searches an item for them
// before it removes it, since a place may have been moved into the item after the check.
std::vector<std::string> protected_identities(const Ground& ground) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const auto& place : ground.places()) {
        if (place.chain.empty()) continue;
        std::string identity = identity_argument(place.chain.front());
        if (seen.insert(identity).second) out.push_back(std::move(identity));
    }
    return out;
}

std::expected<Checked, std::string> check_all(const Ground& ground, const std::vector<std::string>& paths) {
    Checked checked;
    std::set<std::string, std::less<>> names;
    for (const auto& path : paths) {
        auto cleared = policy::admin_trash_item(ground, path);
        if (!cleared) return std::unexpected(std::move(cleared.error()));
        const Location& at = cleared->at();
        if (!checked.trash.valid()) checked.trash = at.parent.dup();
        // Every item lies in the one Trash root is told of.
        if (at.parent_id != fs::open::identity_of(checked.trash.get())) return std::unexpected(refusal::changed(path));
        // One entry of the Trash asked for twice, under any spelling of its path, is one item:
        // removed, counted and written down once.
        if (names.insert(at.name).second)
            checked.items.push_back(Item{path, at.name, fs::open::identity_of(*at.entry), S_ISDIR(at.entry->st_mode)});
    }
    checked.trash_path = paths::join(ground.real_home(), ".Trash");
    checked.places = protected_identities(ground);
    return checked;
}

// Root may run every program its command names.
std::expected<void, std::string> programs_checked() {
    for (const auto& program : scripts::trash_removal_programs()) {
        if (auto may = sysbin::root_may_run(program); !may) return may;
    }
    return {};
}

// The program's own folder for one removal, in the temporary folder, mode 0700: each of root's
// runs makes its mark there before anything else (scripts::began_mark), and the program makes
// a run's mark itself when it no longer waits for that run. It goes, with the marks, when the
// removal ends.
struct Staging {
    files::Fd temporary;
    std::string name;
    files::Fd folder;
    std::string real;  // its real path, which root changes into

    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging();
};

Staging::~Staging() {
    if (name.empty()) return;
    struct stat at {};
    if (folder.valid()) {
        // The marks are empty folders; anything else put there is the user's own and stays.
        for (const auto& mark : fs::util::names_at(folder.get()).value_or(std::vector<std::string>{}))
            ::unlinkat(folder.get(), mark.c_str(), AT_REMOVEDIR);
        if (::fstatat(temporary.get(), name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 ||
            fs::open::identity_of(at) != fs::open::identity_of(folder.get()))
            return;
    }
    ::unlinkat(temporary.get(), name.c_str(), AT_REMOVEDIR);
}

// Makes the staging folder, "quvel-admin-{pid}-{nanoseconds since the epoch}"; answers the
// sentence when it cannot.
std::optional<std::string> make_staging(Staging& staging) {
    auto failed = [](std::string_view what, int error) { return fmt::format("{}: {}", what, errors::os_text(error)); };
    constexpr std::string_view STAGE = "Couldn't stage the removal";
    const std::string temporary = files::temporary_folder();
    staging.temporary = files::Fd(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!staging.temporary.valid()) return failed(STAGE, errno);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const std::string name =
        fmt::format("quvel-admin-{}-{}", ::getpid(), std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    if (::mkdirat(staging.temporary.get(), name.c_str(), 0700) != 0) return failed(STAGE, errno);
    staging.name = name;
    staging.folder = files::Fd(::openat(staging.temporary.get(), name.c_str(), fs::open::STEP_FLAGS));
    if (!staging.folder.valid()) return failed(STAGE, errno);
    if (::fchmod(staging.folder.get(), 0700) != 0) return failed("Couldn't secure the staging folder", errno);
    auto real = fs::open::real_path(paths::join(temporary, name));
    if (!real) return failed(STAGE, real.error());
    staging.real = std::move(*real);
    return std::nullopt;
}

// Whether the program made the mark of the run whose first item stands at `first` before root
// did: that run then never begins. A mark that cannot be made may yet be root's.
bool claimed(const Staging& staging, std::size_t first) {
    return ::mkdirat(staging.folder.get(), scripts::began_mark(first).c_str(), 0700) == 0;
}

// The run handler's arguments before the items: the Trash and its identity, the staging folder
// and its identity, the protected places.
std::vector<std::string> head_arguments(const Checked& checked, const Staging& staging) {
    return {checked.trash_path, identity_argument(fs::open::identity_of(checked.trash.get())), staging.real,
            identity_argument(fs::open::identity_of(staging.folder.get())), scripts::places_argument(checked.places)};
}

// One osascript call: the run handler's arguments after the head (each item's identity and
// name, the runs parted by NEXT_RUN), the items [first, end) it removes, the place of each
// item's identity among the arguments as the script counts them (the Trash is 1), the run
// each item is in, and the place of each run's first item.
struct Call {
    std::vector<std::string> arguments;
    std::size_t first = 0, end = 0;
    std::vector<std::size_t> places;
    std::vector<std::size_t> run_of;
    std::vector<std::size_t> firsts;
};

// The calls for the items, each within what one call and each run of it may hold with `head`.
std::vector<Call> calls_for(const Checked& checked, const std::vector<std::string>& head) {
    const std::size_t head_run = scripts::trash_removal_commands(head)->front().size();
    std::size_t head_call = 0;
    for (const auto& argument : head) head_call += argument.size() + 1;
    // The place of the next argument as the script counts them.
    auto next_place = [](const Call& call) { return scripts::HEAD_ARGUMENTS + call.arguments.size() + 1; };
    std::vector<Call> calls;
    std::size_t call_bytes = 0, run_bytes = 0;
    for (std::size_t i = 0; i < checked.items.size(); ++i) {
        const Item& item = checked.items[i];
        const std::string identity = identity_argument(item.identity);
        const std::string name = scripts::name_argument(item.name);
        const std::size_t argued = identity.size() + name.size() + 2;
        const std::size_t quoted = scripts::quoted_form(identity).size() + scripts::quoted_form(name).size() + 2;
        if (calls.empty() || call_bytes + argued > CALL_BYTES) {
            calls.push_back(Call{{}, i, i, {}, {}, {}});
            call_bytes = head_call;
            run_bytes = head_run;
            calls.back().firsts.push_back(next_place(calls.back()));
        } else if (run_bytes + quoted > RUN_BYTES) {
            calls.back().arguments.emplace_back(scripts::NEXT_RUN);
            call_bytes += scripts::NEXT_RUN.size() + 1;
            run_bytes = head_run;
            calls.back().firsts.push_back(next_place(calls.back()));
        }
        Call& call = calls.back();
        call.places.push_back(next_place(call));
        call.run_of.push_back(call.firsts.size() - 1);
        call.arguments.push_back(identity);
        call.arguments.push_back(name);
        call.end = i + 1;
        call_bytes += argued;
        run_bytes += quoted;
    }
    return calls;
}

using Identities = std::set<std::pair<dev_t, ino_t>>;

// The folders in the Trash folder that was checked, by identity, as they are now.
Identities folders_in(const fs::open::Fd& trash) {
    Identities folders;
    files::Fd listed(::openat(trash.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid()) return folders;
    std::vector<char> buffer(platform::FOLDER_BUFFER_BYTES);
    platform::FolderReader reader(listed.get(), buffer);
    std::string_view name;
    platform::EntryType type;
    while (reader.next(name, type)) {
        struct stat status {};
        if (type != platform::EntryType::regular && type != platform::EntryType::other &&
            ::fstatat(listed.get(), name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
            folders.insert({status.st_dev, status.st_ino});
    }
    return folders;
}

// The Trash holds the item at `name`; where it cannot tell, it may. A name too long to be one
// holds nothing.
bool holds_at(const fs::open::Fd& trash, const std::string& name, const Item& item) {
    struct stat status {};
    if (::fstatat(trash.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno != ENOENT && errno != ENAMETOOLONG;
    return fs::open::identity_of(status) == item.identity;
}

// The entry validated is no longer in the Trash folder that was checked: not at its name nor
// where root puts it back when its name is taken, and a folder (which has no second name) not
// at any other either.
bool gone_from(const fs::open::Fd& trash, const Item& item, const Identities& folders) {
    if (item.folder && folders.contains({item.identity.dev, item.identity.ino})) return false;
    return !holds_at(trash, item.name, item) && !holds_at(trash, scripts::put_back_name(item.name), item);
}

// Something is at `name` in the Trash.
bool present_in(const fs::open::Fd& trash, const std::string& name) {
    struct stat status {};
    return ::fstatat(trash.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// What root's report said of one item: its code (' ' where no report speaks of it: its run
// never got to it), its use, and which of the call's runs it was in.
struct Said {
    char code = ' ';
    scripts::Use use;
    std::size_t run = 0;
};

std::vector<Said> said_by_runs(const Call& call, const std::vector<scripts::RunReport>& reports) {
    std::vector<Said> said(call.places.size());
    for (std::size_t run = 0; run < reports.size(); ++run) {
        const auto& report = reports[run];
        if (report.trash != scripts::TrashState::ok) continue;
        for (std::size_t i = 0; i < call.places.size(); ++i) {
            const std::size_t place = call.places[i];
            if (place < report.first || (place - report.first) % 2 != 0) continue;
            const std::size_t at = (place - report.first) / 2;
            if (at < report.codes.size()) said[i] = Said{report.codes[at], report.uses[at], run};
        }
    }
    return said;
}

// The sentence for an item root left there, before where it lies: changed after the check
// (another entry under its name, or a protected place moved into it), removed in part, or not
// at all.
std::optional<std::string> left_sentence(const Item& item, char code, const scripts::Use& use, std::string_view detail) {
    switch (code) {
        case 'c':
        case 'p': return refusal::changed(item.requested);
        case 'k': break;
        default: return std::nullopt;
    }
    const std::string why = first_detail(text::lossy(detail));
    if (use.went == 0) return fmt::format("macOS refused: {}", why);
    return account::partly_removed(use.went, {}, account::stayed_of(use.stayed, name_of(item.requested), why));
}

// The same with where it lies when that is not its name: put back under another name, as its
// own was taken, or kept in the run's own folder, as neither was free.
std::optional<std::string> item_refusal(const Item& item, const Said& said, std::string_view detail, std::string_view folder) {
    if (said.code == 's')
        return fmt::format("Refused: {} could not be put back: it lies in the Trash in \"{}\", a folder only an administrator "
                           "may open",
                           text::lossy(item.requested), text::lossy(folder));
    const bool apart = said.code == 'C' || said.code == 'P' || said.code == 'K';
    const char code = apart ? static_cast<char>(said.code - 'A' + 'a') : said.code;
    auto sentence = left_sentence(item, code, said.use, detail);
    if (sentence && apart)
        *sentence += fmt::format("; it is back in the Trash as \"{}\"", text::lossy(scripts::put_back_name(item.name)));
    return sentence;
}

// Where a call went wrong first: the sentence, and the run it happened in (runs before it
// ran whole; the runs of a call that failed before running count as its last).
struct Failure {
    std::string sentence;
    std::size_t run = 0;
};

std::optional<Failure> failure_in(const Checked& checked, const Staging& staging, const Call& call,
                                  const std::vector<scripts::RunReport>& reports, const std::vector<Said>& said) {
    for (std::size_t run = 0; run < reports.size(); ++run) {
        if (auto failed = refusal_of(reports[run])) return Failure{std::move(*failed), run};
        for (std::size_t i = 0; i < said.size(); ++i) {
            if (said[i].run != run) continue;
            const std::string folder = scripts::run_folder(staging.name, reports[run].first);
            if (auto failed = item_refusal(checked.items[call.first + i], said[i], reports[run].detail, folder))
                return Failure{std::move(*failed), run};
        }
    }
    if (reports.size() < call.firsts.size()) return Failure{fmt::format("macOS refused: {}", first_detail("")), reports.size()};
    return std::nullopt;
}

// How many items went whole before the run that failed, and how many in it or after it.
struct Tally {
    std::size_t before = 0;
    std::size_t beside = 0;
};

// The failure's sentence with what went nonetheless, so that the answer never says, or lets
// the user think, that nothing went.
std::string with_tally(const std::string& failure, const Tally& tally) {
    if (failure == CANCELLED && tally.before > 0 && tally.beside == 0)
        return fmt::format("Cancelled after {} removed for good. The rest are still in the Trash.", items_were(tally.before));
    std::string out = failure;
    if (tally.before > 0) out += fmt::format(" {} removed for good before that.", items_were(tally.before));
    if (tally.beside > 0)
        out += fmt::format(" {} other {} removed for good.", tally.beside, tally.beside == 1 ? "item was" : "items were");
    return out;
}

void write_down(const Item& item, std::uint64_t bytes, std::string_view detail) {
    log::append(LogEntry{log::now_ms(), "ADMIN-DELETE", name_of(item.requested), text::lossy(item.requested), bytes,
                         std::string(detail), {}});
}

// What one call did, item by item: the history holds what root's own report says it removed
// and what is gone now, and the bytes that went of an item removed in part; an item that
// vanished otherwise, during the prompt above all, is not this job's.
struct Done {
    std::size_t whole = 0;
    std::vector<std::size_t> whole_by_run;
};

Done write_down_call(const Checked& checked, const Call& call, const std::vector<Said>& said) {
    Done done;
    done.whole_by_run.assign(call.firsts.size(), 0);
    const Identities folders = folders_in(checked.trash);
    for (std::size_t i = 0; i < said.size(); ++i) {
        const Item& item = checked.items[call.first + i];
        const char code = said[i].code;
        if (code == 'g' && gone_from(checked.trash, item, folders)) {
            write_down(item, said[i].use.went, REMOVED);
            ++done.whole;
            if (said[i].run < done.whole_by_run.size()) ++done.whole_by_run[said[i].run];
        } else if ((code == 'k' || code == 'K' || code == 's') && said[i].use.went > 0) {
            write_down(item, said[i].use.went, PARTLY_REMOVED);
        }
    }
    return done;
}

// The items of a call gone whole before its run `run`, and in it or after it.
Tally tally_of(const Done& done, std::size_t run) {
    Tally tally;
    for (std::size_t r = 0; r < done.whole_by_run.size(); ++r) (r < run ? tally.before : tally.beside) += done.whole_by_run[r];
    return tally;
}

// How long one call is waited for: `Limits::prompt` until root's first run has begun, then
// `Limits::run`. When a limit ends, each run not begun yet is told never to (its mark made
// here), and `began` says which did.
struct Waiting {
    const Staging& staging;
    const Call& call;
    std::vector<bool> began;
    bool stopped = false;  // stopped waiting for a run that had begun

    std::optional<std::chrono::milliseconds> further() {
        if (began.empty()) {
            if (prompt_limit_ended) prompt_limit_ended();
            began.assign(call.firsts.size(), false);
            began.front() = !claimed(staging, call.firsts.front());
            if (began.front()) return limits.run;
        } else {
            stopped = true;
        }
        // Every run that has not begun by now never does.
        for (std::size_t run = 1; run < began.size(); ++run) began[run] = !claimed(staging, call.firsts[run]);
        return std::nullopt;
    }
};

// After the waiting stopped: each item of a run that had begun is looked for by identity, and
// one gone from the Trash, whose run's folder is gone too (root is done with it), is written
// down. Answers how many.
std::size_t write_down_unanswered(const Checked& checked, const Staging& staging, const Call& call,
                                  const std::vector<bool>& began) {
    const Identities folders = folders_in(checked.trash);
    std::size_t whole = 0;
    for (std::size_t i = 0; i < call.places.size(); ++i) {
        const std::size_t run = call.run_of[i];
        if (run >= began.size() || !began[run]) continue;
        if (present_in(checked.trash, scripts::run_folder(staging.name, call.firsts[run]))) continue;
        const Item& item = checked.items[call.first + i];
        if (!gone_from(checked.trash, item, folders)) continue;
        write_down(item, 0, REMOVED_UNANSWERED);
        ++whole;
    }
    return whole;
}

sysbin::Command removal_command(const std::vector<std::string>& head, const Call& call) {
    auto command = sysbin::cmd("osascript");
    for (const auto& line : scripts::trash_removal_lines()) command.arg("-e").arg(line);
    for (const auto& argument : head) command.arg(argument);
    for (const auto& argument : call.arguments) command.arg(argument);
    return command;
}

// Runs one call with its staging folder and writes down what went, adding the items gone
// whole to `count`; answers the failure that ends the job, with what went before it and
// beside it.
std::optional<std::string> run_call(const Checked& checked, const Staging& staging, const Call& call, std::uint32_t& count) {
    Waiting waiting{staging, call, {}};
    const auto head = head_arguments(checked, staging);
    auto output = sysbin::run(removal_command(head, call), limits.prompt, [&] { return waiting.further(); });
    if (!output) return with_tally(fmt::format("Couldn't ask macOS for permission: {}", output.error()), Tally{count, 0});
    if (waiting.stopped) {
        count += static_cast<std::uint32_t>(write_down_unanswered(checked, staging, call, waiting.began));
        return with_tally(std::string(STOPPED_WAITING), Tally{count, 0});
    }
    const bool failed = !output->success();
    const std::string err = text::lossy(output->err);
    const auto reports = scripts::run_reports(failed ? err : text::lossy(output->out));
    const auto said = said_by_runs(call, reports);
    const Done done = write_down_call(checked, call, said);
    const std::uint32_t earlier = count;
    count += static_cast<std::uint32_t>(done.whole);
    auto failure = failure_in(checked, staging, call, reports, said);
    // A script that failed after its reports failed in the run that came next.
    if (failed && (!failure || failure->run >= reports.size()))
        failure = Failure{refusal_of(scripts::without_reports(err)), reports.size()};
    if (!failure) return std::nullopt;
    Tally tally = tally_of(done, failure->run);
    tally.before += earlier;
    return with_tally(failure->sentence, tally);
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

AdminPlan plan_admin_delete(const std::vector<std::string>& paths) {
    const Ground ground(Tiers::with_real_home());
    AdminPlan plan;
    for (const auto& path : paths) {
        auto cleared = policy::admin_trash_item(ground, path);
        if (!cleared) continue;
        const Location& at = cleared->at();
        if (!empty_trash::foreign_owner_at(at.parent.get(), at.name)) continue;
        std::string name = name_of(path);
        if (auto risk = risk_of(at)) plan.risks.push_back(AdminRisk{name, std::string(*risk)});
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

    // The items go as arguments, never as part of the script, each with the identity checked
    // here: root changes into the Trash checked here, by its identity, moves each entry into a
    // folder of its own there, and removes it only when it is still the one checked and holds
    // no protected place. Each call has a staging folder of its own, so that its runs' marks
    // and folders are theirs alone.
    std::uint32_t count = 0;
    std::optional<std::vector<Call>> calls;
    for (std::size_t i = 0; !calls || i < calls->size(); ++i) {
        Staging staging;
        if (auto failed = make_staging(staging)) return std::unexpected(with_tally(*failed, Tally{count, 0}));
        if (!calls) calls = calls_for(*checked, head_arguments(*checked, staging));
        if (auto failure = run_call(*checked, staging, (*calls)[i], count)) return std::unexpected(std::move(*failure));
    }
    return count;
}

namespace testing {
void set_limits(std::chrono::milliseconds prompt, std::chrono::milliseconds run) {
    limits = Limits{};
    if (prompt.count() > 0) limits.prompt = prompt;
    if (run.count() > 0) limits.run = run;
}
void set_prompt_limit_ended(std::function<void()> hook) { prompt_limit_ended = std::move(hook); }
}  // namespace testing

}  // namespace clean::admin_delete
