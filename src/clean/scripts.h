#pragma once
// The two AppleScript programs this program hands to osascript, and how they are read back
// (the Linux stand-in for osascript and the test fixtures understand exactly these).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clean::scripts {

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

// "do shell script "<command>" with administrator privileges", the command written as an
// AppleScript string literal (backslash and double quote escaped).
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

}  // namespace clean::scripts
