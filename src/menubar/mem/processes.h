#pragma once
// Which listed processes Quvel may ask to quit, and whether the process it is about to ask is
// still the one that was listed: the same id, start time and program.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/processes.h"

namespace menubar::mem {

inline constexpr std::string_view NOT_SIGNALLED = "That is not a process Quvel will signal.";
inline constexpr std::string_view ITSELF = "Quvel will not quit itself from here.";
inline constexpr std::string_view ALREADY_QUIT = "That app has already quit.";
inline constexpr std::string_view NOT_YOURS = "Quvel only quits your own apps.";

// A process as a listing showed it.
struct ProcessIdentity {
    std::int32_t pid = 0;
    std::uint64_t start_time = 0;  // as the platform counts it; 0 when it could not be read
    std::string executable;        // the program's path as listed (invalid UTF-8 replaced)

    bool operator==(const ProcessIdentity&) const = default;
};

// Who asks: this program's process and user, and how to find a process's parent.
struct Asker {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::function<std::optional<std::int32_t>(std::int32_t)> parent_of;
};
// This program, reading each parent afresh.
Asker this_program();
// This program, reading each parent once for the asker's life (one listing).
Asker this_program_for_a_listing();

// Why Quvel will not signal a process with these facts: an id below 2 or a kernel thread,
// this program or one of its descendants (its web processes), another user's process.
// Nothing when it may.
std::optional<std::string> refusal(const platform::ProcessFacts& facts, const Asker& asker);

// The facts read now describe the process that was listed.
bool same_process(const ProcessIdentity& listed, const platform::ProcessFacts& now);

// A listed process: its identity, read now and kept only when the program running under
// that id is still the one the listing showed at `path`, and whether a Quit may be offered.
struct ListedProcess {
    ProcessIdentity identity;
    bool quittable = false;
};
ListedProcess listed_process(std::int32_t pid, std::string_view path, const Asker& asker);

// The path is its app's main program: directly in the bundle's Contents/MacOS.
bool main_program_of(std::string_view bundle, std::string_view path);

}  // namespace menubar::mem
