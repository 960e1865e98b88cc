#pragma once
// The processes the monitor lists: every process from `ps`, grouped by app bundle or program
// name; which listed processes Quvel may ask to quit, and whether the process it is about to
// ask is still the one that was listed: the same id, start time and program.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "platform/processes.h"

namespace monitor {

inline constexpr std::string_view NOT_SIGNALLED = "That is not a process Quvel will signal.";
inline constexpr std::string_view ITSELF = "Quvel will not quit itself from here.";
inline constexpr std::string_view ALREADY_QUIT = "That app has already quit.";
inline constexpr std::string_view NOT_YOURS = "Quvel only quits your own apps.";
inline constexpr std::string_view UNREADABLE_PROGRAM = "Quvel can't read that app's program.";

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

// Processes of one app bundle, or outside bundles of one executable name.
struct ProcInfo {
    std::int32_t pid = 0;  // the app's main process, else the lowest in the group
    std::string name;      // of the group's first process
    float cpu_pct = 0;     // summed as ps reports it per process; may exceed 100
    std::uint64_t mem_bytes = 0;
    std::string command;  // executable file name of that process
    std::string bundle;   // empty outside app bundles
    std::uint32_t count = 0;
    // Who the group's Quit reaches, as listed: the one process, or an app's main process.
    // A name group of several has none: each of its members has its own.
    std::uint64_t start_time = 0;
    std::string executable;
    bool quittable = false;
    std::vector<ProcInfo> members;  // each process of a group of several, in the listing's order

    bool operator==(const ProcInfo&) const = default;
};
void to_json(Json& out, const ProcInfo& info);

// Every process from ps, grouped, busiest first.
std::vector<ProcInfo> process_groups();
// The same from the listing's text, as listed: no start time is read and nothing is quittable.
std::vector<ProcInfo> process_groups_from(std::string_view output);

// Reads who the group's processes are now, and which of them Quvel may ask to quit.
void mark_quittable(ProcInfo& group, const Asker& asker);

// The group inside an app bundle that holds the most memory (the later one on a tie).
std::optional<ProcInfo> mem_leader(const std::vector<ProcInfo>& groups);

}  // namespace monitor
