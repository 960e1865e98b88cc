#pragma once
// The AppleScript programs this program hands to osascript, and how they are read back (the
// Linux stand-in for osascript and the test fixtures understand exactly these). No outside
// text is ever part of a script's source: paths and names arrive as the run handler's
// arguments.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// How long an administrator script may take, its password prompt included, before osascript
// counts as failed; for the Trash removal, how long its password prompt may take, before root's
// run has begun (`began_mark`).
inline constexpr std::chrono::minutes PROMPT_LIMIT{10};
// How long the Trash removal is waited for once root's run has begun: root goes on when nobody
// waits for it, so this limit only ends the waiting.
inline constexpr std::chrono::hours RUN_LIMIT{2};

// Finder's move to the Trash, one "-e" statement each. The path arrives as the run handler's
// argument, never as part of the source, so no path can change what the script does. The
// variable's name is no term of Finder's dictionary ("target" is one: a window's folder).
inline constexpr std::array<std::string_view, 4> FINDER_TRASH_LINES = {
    "on run argv",
    "set itemToTrash to POSIX file (item 1 of argv)",
    "tell application \"Finder\" to delete itemToTrash",
    "end run",
};

// The whole Finder script as osascript joins its "-e" statements.
std::string finder_trash_source();

// Removing Trash items as an administrator. The arguments are the `HEAD_ARGUMENTS`: the Trash
// folder's real path and its identity as checked (`identity_argument`), the staging folder's
// real path and identity, and the protected places' identities (`places_argument`); then each
// item's identity as checked and its name (`name_argument`), with "/" (`NEXT_RUN`, never an
// identity or a name) between the runs that share the one password prompt. Each run is a
// shell of its own, started by the platform's launcher, that runs `ROOT_REMOVAL_RUN` with the
// head arguments, the place of the run's first item and the run's items as arguments, never as
// code; what it does and the report it ends with (`RunReport`) are written at the head of that
// script. The AppleScript returns the reports of all its runs; a run whose prompt is refused
// ends it with an error that carries the reports of the runs before it. One "-e" statement
// each.
const std::vector<std::string>& trash_removal_lines();

// The whole removal script as osascript joins its "-e" statements.
std::string trash_removal_source();

// The shell script of one removal run as root, with its protocol at its head: the platform's
// root_removal_<platform>.sh, kept inside the executable by the build.
extern const std::string_view ROOT_REMOVAL_RUN;

// Between the items of two runs.
inline constexpr std::string_view NEXT_RUN = "/";
// The arguments before the first item; the first item's identity is the one after them (the
// Trash is 1).
inline constexpr std::size_t HEAD_ARGUMENTS = 5;
inline constexpr std::size_t FIRST_PLACE = HEAD_ARGUMENTS + 1;
// An entry's device and inode as the run compares them: "device:inode", in decimal.
std::string identity_argument(std::uint64_t device, std::uint64_t inode);
// Identities joined by ",", or "-" for none.
std::string places_argument(const std::vector<std::string>& identities);
// An item's name (one component of the Trash) as the run is given it: relative, so that no
// name can read as an option.
std::string name_argument(std::string_view name);

// What a run makes in the staging folder before anything else, the run's first item standing
// at `first`: the program makes it itself when it stops waiting for the prompt, and a run that
// cannot make it ends at once.
std::string began_mark(std::size_t first);
// The run's own folder in the Trash, for the staging folder named `staging`.
std::string run_folder(std::string_view staging, std::size_t first);
// Where an entry named `name` goes back to when its name was taken meanwhile.
std::string put_back_name(std::string_view name);

// How a run found the Trash: the folder that was checked (ok), another folder there now
// (moved), one whose mounts could not be set aside (aside), or one root may not read
// (unreadable: on macOS, what Full Disk Access not granted looks like); or it never got there:
// the program had stopped waiting, or the staging folder was not the one given (late), or it
// could not make its own folder in the Trash (nofolder).
enum class TrashState { ok, moved, aside, unreadable, late, nofolder };

// Bytes of disk use of one item that went, and that are still there.
struct Use {
    std::uint64_t went = 0;
    std::uint64_t stayed = 0;

    bool operator==(const Use&) const = default;
};

// What one run did, in its own words: the place among the run handler's arguments of its
// first item (its identity's), how it found the Trash, where it was ok a code per item in
// order ('a': not there, 'c': another entry was at its name, put back, 'p': a protected place
// lay inside it, put back whole, 'g': gone, 'k': still there, whole or in part; 'C', 'P' and
// 'K' the same, put back under `put_back_name` as its name was taken; 's': it stays in the
// run's own folder, as neither name was free) with its use, and the first line `mv`, `find` or
// `rm` wrote to its standard error for an item it left there (it travels as hex, so no name in
// it can read as a report).
struct RunReport {
    std::size_t first = 0;
    TrashState trash = TrashState::ok;
    std::string codes;
    std::vector<Use> uses;
    std::string detail;

    bool operator==(const RunReport&) const = default;
};
// The reports in osascript's output (its standard output, or its standard error, where the
// script's error may follow the report on the same line).
std::vector<RunReport> run_reports(std::string_view output);
// The output without the reports' lines, as the user may be shown it.
std::string without_reports(std::string_view output);

// Every program a removal run names, by absolute path: what root runs, each to be checked
// before the prompt (sysbin::root_may_run).
std::vector<std::string> trash_removal_programs();

// AppleScript's `quoted form of`: the text in single quotes, each single quote written as
// '\'' so that a shell reads the text back unchanged.
std::string quoted_form(std::string_view text);

// The shell commands the removal script runs for these run-handler arguments, one per run,
// built exactly as the script builds them; nothing without the head arguments.
std::optional<std::vector<std::string>> trash_removal_commands(const std::vector<std::string>& arguments);

// "do shell script "<command>" with administrator privileges", the command written as an
// AppleScript string literal (backslash and double quote escaped). Only for a fixed command
// of the program's own: no outside text may be part of it.
std::string admin_source(std::string_view command);

// The shell command of an administrator script, when `source` is exactly such a script.
std::optional<std::string> admin_command(std::string_view source);

// The osascript argument vector split into its script (the "-e" statements joined by line
// feeds) and the run handler's arguments; nothing when it has no "-e" statement or an
// option osascript would not take here.
struct Invocation {
    std::string source;
    std::vector<std::string> arguments;
};
std::optional<Invocation> read_invocation(const std::vector<std::string>& args);

// Test-only: one more program `trash_removal_programs` names, as if a run named it; the empty
// text forgets them all.
namespace testing {
void also_name(std::string program);
}

}  // namespace scripts
