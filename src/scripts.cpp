/*
 * Builds the AppleScript sources handed to osascript and reads back what they print. The Finder
 * and removal scripts come from fixed lines; the removal script carries `run_head` as a literal.
 * `trash_removal_commands` rebuilds the same shell commands in C++. Run reports are parsed line by
 * line with strict word rules, and `admin_source` and `admin_command` undo each other. Test-added
 * names, kept under `also_named_lock`, extend `trash_removal_programs`.
 */
#include "scripts.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/numbers.h"
#include "core/text.h"
#include "platform/mounts.h"

namespace scripts {
namespace {

// `admin_source` writes a command between these two pieces, and `admin_command` accepts only a
// source that begins and ends with exactly them.
constexpr std::string_view ADMIN_HEAD = "do shell script \"";
constexpr std::string_view ADMIN_TAIL = "\" with administrator privileges";

// How a run's report line begins, and the codes it may give an item.
constexpr std::string_view REPORT = "quvel-run ";
constexpr std::string_view CODES = "acgkpCKPs";

// One line feed goes between lines and none after the last, as osascript joins "-e" statements; no
// lines give the empty text.
template <typename Lines>
std::string joined(const Lines& lines) {
    std::string source;
    for (const auto& line : lines) {
        if (!source.empty()) source += '\n';
        source += line;
    }
    return source;
}

std::mutex also_named_lock;
std::vector<std::string>& also_named() {
    static std::vector<std::string> programs;
    return programs;
}

// What every run's command starts with, before the Trash's quoted form: the platform's
// launcher running the run's script.
std::string run_head() {
    // The script travels as one single-quoted shell word, so the launcher receives its text
    // unchanged.
    return fmt::format("exec {} -c {} sh", platform::root_removal().launcher, quoted_form(ROOT_REMOVAL_RUN));
}

// `text` as an AppleScript string literal.
std::string literal(std::string_view text) {
    // Only line feed, tab, double quote and backslash are escaped; every other character goes in
    // as it is. Example: say "hi" becomes "say \"hi\"" with its outer quotes.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

std::string finder_trash_source() { return joined(FINDER_TRASH_LINES); }

const std::vector<std::string>& trash_removal_lines() {
    // Built once, on first call. runHead is the run head plus the five head arguments, each
    // quoted. From FIRST_PLACE on, items gather in runLine after the run's first place number, and
    // each "/" ends a run and starts the next at argIndex + 1. Example: items at 6 and 7, "/" at
    // 8, an item at 9 give "… 6 'a' 'b'" and "… 9 'c'".
    static const std::vector<std::string> lines = {
        "on run argv",
        "set runHead to " + literal(run_head()),
        // The head arguments, each one word.
        "repeat with argIndex from 1 to " + std::to_string(HEAD_ARGUMENTS),
        "set runHead to runHead & \" \" & quoted form of (item argIndex of argv)",
        "end repeat",
        "set report to \"\"",
        "set runLine to runHead & \" " + std::to_string(FIRST_PLACE) + "\"",
        "repeat with argIndex from " + std::to_string(FIRST_PLACE) + " to count of argv",
        "set argText to item argIndex of argv",
        "if argText is \"/\" then",
        "set report to report & removalRun(runLine, report) & linefeed",
        "set runLine to runHead & \" \" & (argIndex + 1)",
        "else",
        "set runLine to runLine & \" \" & quoted form of argText",
        "end if",
        "end repeat",
        "return report & removalRun(runLine, report)",
        "end run",
        // A run that fails hands the reports of the runs before it on with its error.
        "on removalRun(shellCommand, earlier)",
        "try",
        "return do shell script shellCommand with administrator privileges",
        "on error errorText number errorNumber",
        "if earlier is \"\" then error errorText number errorNumber",
        "error errorText & linefeed & (text 1 thru -2 of earlier) number errorNumber",
        "end try",
        "end removalRun",
    };
    return lines;
}

std::string trash_removal_source() { return joined(trash_removal_lines()); }

// Example: it's becomes 'it'\''s'. The quote is closed, an escaped quote follows, and a new quote
// opens.
std::string quoted_form(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string identity_argument(std::uint64_t device, std::uint64_t inode) { return fmt::format("{}:{}", device, inode); }

std::string places_argument(const std::vector<std::string>& identities) {
    std::string out;
    // Example: {"1:2", "3:4"} gives "1:2,3:4", while an empty list leaves `out` empty and gives
    // "-".
    for (const auto& identity : identities) out += (out.empty() ? "" : ",") + identity;
    return out.empty() ? "-" : out;
}

std::string name_argument(std::string_view name) { return "./" + std::string(name); }

std::string began_mark(std::size_t first) { return fmt::format("began-{}", first); }

std::string run_folder(std::string_view staging, std::size_t first) { return fmt::format(".{}-{}", staging, first); }

std::string put_back_name(std::string_view name) { return std::string(name) + " (put back by Quvel)"; }

std::optional<std::vector<std::string>> trash_removal_commands(const std::vector<std::string>& arguments) {
    if (arguments.size() < HEAD_ARGUMENTS) return std::nullopt;
    std::string head = run_head();
    for (std::size_t i = 0; i < HEAD_ARGUMENTS; ++i) head += " " + quoted_form(arguments[i]);
    std::vector<std::string> commands;
    // Places as the script counts them: the Trash is item 1.
    std::string command = fmt::format("{} {}", head, FIRST_PLACE);
    // An argument at 0-based index i is place i + 1 in the script's argv, so the item after a "/"
    // at i is place i + 2. This matches the script's argIndex + 1; for example, a "/" at index 7
    // starts the next command with 9.
    for (std::size_t i = HEAD_ARGUMENTS; i < arguments.size(); ++i) {
        if (arguments[i] == NEXT_RUN) {
            commands.push_back(command);
            command = fmt::format("{} {}", head, i + 2);
        } else {
            command += " " + quoted_form(arguments[i]);
        }
    }
    // The last run is always pushed, so a trailing "/" yields a final command with no items, just
    // as the script does.
    commands.push_back(command);
    return commands;
}

std::vector<std::string> trash_removal_programs() {
    std::vector<std::string> programs;
    // Platform programs come first, then test-added ones, copied under the lock so that
    // `also_name` cannot change the list mid-copy.
    for (auto program : platform::root_removal().programs) programs.emplace_back(program);
    std::lock_guard lock(also_named_lock);
    programs.insert(programs.end(), also_named().begin(), also_named().end());
    return programs;
}

namespace {

// A decimal number of at most 20 digits that fits in 64 bits, the whole of `word`: root's
// report writes no sign.
std::optional<std::uint64_t> number_of(std::string_view word) {
    // The largest 64-bit value has 20 digits, so longer words are refused before conversion. A
    // leading '+' is refused here whatever `unsigned_number` accepts.
    if (word.size() > 20 || word.starts_with('+')) return std::nullopt;
    return numbers::unsigned_number(word);
}

template <typename Each>
void each_line(std::string_view output, Each each) {
    while (!output.empty()) {
        // Each CR or LF ends a line, so "a\r\nb\n" gives "a", "" and "b". A final line break adds
        // no empty line, because the loop stops on empty text.
        std::size_t end = output.find_first_of("\r\n");
        each(output.substr(0, end));
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    }
}

// The word at the start of `text` up to the next blank or the end, and what follows it.
std::string_view leading_word(std::string_view& text) {
    // `find` gives npos when no blank follows; `min` clamps that to the size, so the whole text
    // becomes the word.
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// The next word of a report: the blank before it is the only one.
std::optional<std::string_view> next_word(std::string_view& text) {
    // A second blank would leave an empty word, which is refused, so words must be separated by
    // exactly one blank.
    if (!text.starts_with(' ')) return std::nullopt;
    text.remove_prefix(1);
    std::string_view word = leading_word(text);
    if (word.empty()) return std::nullopt;
    return word;
}

std::optional<TrashState> trash_state(std::string_view word) {
    if (word == "ok") return TrashState::ok;
    if (word == "moved") return TrashState::moved;
    if (word == "aside") return TrashState::aside;
    if (word == "unreadable") return TrashState::unreadable;
    if (word == "late") return TrashState::late;
    if (word == "nofolder") return TrashState::nofolder;
    return std::nullopt;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes written as hex, or nothing when `hex` is no such writing.
std::optional<std::string> from_hex(std::string_view hex) {
    // Odd lengths are refused, and only lowercase hex digits count; the empty text decodes to no
    // bytes. Example: "0a" gives one byte, 0 * 16 + 10, a line feed.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// "went/stayed", one item's use.
std::optional<Use> use_of(std::string_view text) {
    // Example: "4096/512" gives went 4096 and stayed 512. A missing slash, or a second slash in
    // the stayed part, is refused.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto went = number_of(text.substr(0, slash));
    auto stayed = number_of(text.substr(slash + 1));
    if (!went || !stayed) return std::nullopt;
    return Use{*went, *stayed};
}

// The uses joined by ",", exactly `count` of them.
std::optional<std::vector<Use>> uses_of(std::string_view text, std::size_t count) {
    std::vector<Use> uses;
    for (;;) {
        const std::size_t comma = text.find(',');
        auto use = use_of(text.substr(0, comma));
        // A use beyond `count`, or any malformed use, refuses everything; the empty text parses as
        // one empty use and is refused as well.
        if (!use || uses.size() == count) return std::nullopt;
        uses.push_back(*use);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (uses.size() != count) return std::nullopt;
    return uses;
}

// The fields after the Trash's state: "-" for each unless it was ok.
bool read_items(RunReport& report, std::string_view codes, std::string_view uses, std::string_view hex) {
    // When codes is "-" or the Trash state is not ok, all three fields must be "-". An ok state
    // with "-" codes is accepted with no items.
    if (codes == "-" || report.trash != TrashState::ok) return codes == "-" && uses == "-" && hex == "-";
    if (codes.find_first_not_of(CODES) != std::string_view::npos) return false;
    auto read = uses_of(uses, codes.size());
    if (!read) return false;
    report.codes = std::string(codes);
    report.uses = std::move(*read);
    if (hex == "-") return true;
    auto detail = from_hex(hex);
    if (!detail) return false;
    report.detail = std::move(*detail);
    return true;
}

// The report `line` starts with, leaving in `line` what follows it: the error code osascript
// puts after a failed script's text, which ends on the last report. Only the exact shape a
// run prints counts.
std::optional<RunReport> report_of(std::string_view& line) {
    if (!line.starts_with(REPORT)) return std::nullopt;
    // REPORT ends in a blank, and starting one character back keeps that blank, so `next_word`'s
    // one-blank rule covers the first word too.
    std::string_view rest = line.substr(REPORT.size() - 1);
    auto first = next_word(rest);
    auto state = next_word(rest);
    auto codes = next_word(rest);
    auto uses = next_word(rest);
    auto hex = next_word(rest);
    // Five words are required, and anything left after them must begin with a blank. Example:
    // "quvel-run 6 ok gk 4096/0,10/10 -" gives first 6, codes "gk", two uses and no detail.
    if (!first || !state || !codes || !uses || !hex || (!rest.empty() && !rest.starts_with(' '))) return std::nullopt;
    RunReport report;
    auto place = number_of(*first);
    auto trash = trash_state(*state);
    if (!place || !trash) return std::nullopt;
    report.first = static_cast<std::size_t>(*place);
    report.trash = *trash;
    if (!read_items(report, *codes, *uses, *hex)) return std::nullopt;
    line = rest;
    return report;
}

}  // namespace

std::vector<RunReport> run_reports(std::string_view output) {
    std::vector<RunReport> reports;
    each_line(output, [&](std::string_view line) {
        if (auto report = report_of(line)) reports.push_back(std::move(*report));
    });
    return reports;
}

std::string without_reports(std::string_view output) {
    std::string out;
    each_line(output, [&](std::string_view line) {
        // Of a report line only what follows the report stays.
        if (report_of(line)) {
            // What follows a report is trimmed and dropped when empty; every kept line, the last
            // one included, ends with a line feed.
            line = text::trim(line);
            if (line.empty()) return;
        }
        out.append(line);
        out += '\n';
    });
    return out;
}

std::string admin_source(std::string_view command) {
    std::string source(ADMIN_HEAD);
    for (char c : command) {
        // Only double quote and backslash are escaped, and `admin_command` undoes exactly these,
        // so `admin_command(admin_source(c))` gives back c for any c.
        if (c == '"' || c == '\\') source += '\\';
        source += c;
    }
    source += ADMIN_TAIL;
    return source;
}

std::optional<std::string> admin_command(std::string_view source) {
    if (source.size() < ADMIN_HEAD.size() + ADMIN_TAIL.size()) return std::nullopt;
    if (!source.starts_with(ADMIN_HEAD) || !source.ends_with(ADMIN_TAIL)) return std::nullopt;
    std::string_view literal = source.substr(ADMIN_HEAD.size(), source.size() - ADMIN_HEAD.size() - ADMIN_TAIL.size());
    std::string command;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        char c = literal[i];
        if (c == '"') return std::nullopt;  // the literal would end here
        if (c != '\\') {
            command += c;
            continue;
        }
        if (++i == literal.size()) return std::nullopt;
        switch (literal[i]) {
            case '"': command += '"'; break;
            case '\\': command += '\\'; break;
            case 'n': command += '\n'; break;
            case 'r': command += '\r'; break;
            case 't': command += '\t'; break;
            default: return std::nullopt;
        }
    }
    return command;
}

namespace testing {
void also_name(std::string program) {
    std::lock_guard lock(also_named_lock);
    if (program.empty()) {
        also_named().clear();
    } else {
        also_named().push_back(std::move(program));
    }
}
}  // namespace testing

std::optional<Invocation> read_invocation(const std::vector<std::string>& args) {
    Invocation out;
    bool any = false;
    std::size_t i = 0;
    // Reads leading "-e" pairs only, and an "-e" with nothing after it refuses the whole vector.
    // The first other word ends the pairs and becomes an argument, even if it looks like an
    // option. Example: {"-e","a","-e","b","x"} gives source "a\nb" and arguments {"x"}.
    for (; i < args.size(); ++i) {
        if (args[i] != "-e") break;
        if (i + 1 == args.size()) return std::nullopt;
        if (any) out.source += '\n';
        out.source += args[++i];
        any = true;
    }
    if (!any) return std::nullopt;
    out.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return out;
}

}  // namespace scripts
