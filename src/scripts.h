#pragma once
// The AppleScript programs this program hands to osascript, and how they are read back (the
// Linux stand-in for osascript and the test fixtures understand exactly these). No outside
// text is ever part of a script's source: paths and names arrive as the run handler's
// arguments.
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// How long an administrator script may take, its password prompt included, before osascript
// counts as failed.
inline constexpr std::chrono::minutes PROMPT_LIMIT{10};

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

// Removing Trash items as an administrator. The arguments are the Trash folder's real path,
// then the items' names, each a single component of it, with "/" (never a name) between the
// runs that share the one password prompt. Each run is a shell of its own, started by the
// platform's launcher (on Linux in a mount namespace of its own) with the Trash, the place of
// its first name and its names as arguments, never as code: it changes into the Trash without
// following a link, makes sure it is the folder that was checked, sets aside whatever is
// mounted below it, removes names relative to it, never leaving the file system each starts
// on, and ends with its report (`RunReport`) on its standard output, which the script returns
// for all its runs; a run whose prompt is refused ends the script with an error that carries
// the reports of the runs before it. One "-e" statement each.
const std::vector<std::string>& trash_removal_lines();

// The whole removal script as osascript joins its "-e" statements.
std::string trash_removal_source();

// How a run found the Trash: the folder that was checked (ok), another folder there now
// (moved), one whose mounts could not be set aside (aside), or one root may not read
// (unreadable: on macOS, what Full Disk Access not granted looks like).
enum class TrashState { ok, moved, aside, unreadable };

// What one run did, in its own words: the place in the run handler's arguments of its first
// name (the Trash is 1), how it found the Trash, a code per name in order where it was ok
// ('a': not there when the run started, 'g': there and gone, 'k': still there), and the first
// line `rm` wrote to its standard error (it travels as hex, so no name in it can read as a
// report).
struct RunReport {
    std::size_t first = 0;
    TrashState trash = TrashState::ok;
    std::string codes;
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
// built exactly as the script builds them; nothing when there is no Trash argument.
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
