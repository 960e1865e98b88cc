#pragma once
// The history log: one JSON line per entry in activity.log.jsonl, beside the settings file.
// Appends are single O_APPEND writes of whole lines, so lines of jobs running at once never
// mix; the reader takes each line on its own, so a damaged line hides only itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace clean {

struct LogEntry {
    std::uint64_t ts_ms = 0;
    std::string op;  // "FREE", "TRASH", "SKIP", "DONE", "ADMIN-DELETE"
    std::string name;
    std::string path;
    std::uint64_t bytes = 0;
    std::string detail;
    // A TRASH line's name of the item in the Trash, which renames an item whose name is
    // taken there; empty on other lines, on lines written before it was kept, and when the
    // item could not be found in the Trash.
    std::string trash_name;

    bool operator==(const LogEntry&) const = default;
};
void to_json(Json& out, const LogEntry& entry);
// One line of the file: an object with the first six keys and `trash_name` when it has one
// (any order, others ignored, none twice) or an array of those six or seven values, with
// white space around it and nothing else.
std::optional<LogEntry> entry_from_line(std::string_view line);

}  // namespace clean

namespace clean::log {

// The file's path; creates its folder (and missing parents) on every call.
std::string log_file();

// Appends the entry as one line. Every failure is ignored.
void append(const LogEntry& entry);

// Every readable entry of a whole file's text, in file order: lines split at each line feed
// (a carriage return before it dropped, no empty line after a final one), each read alone.
std::vector<LogEntry> entries_from_text(std::string_view content);

// Every readable entry, in file order; an empty list when the file cannot be read.
std::vector<LogEntry> read_history();

// Now in Unix milliseconds; 0 before 1970.
std::uint64_t now_ms();

}  // namespace clean::log
