#include "scripts.h"

#include <fmt/format.h>

#include "core/text.h"
#include "platform/mounts.h"

namespace scripts {
namespace {

constexpr std::string_view ADMIN_HEAD = "do shell script \"";
constexpr std::string_view ADMIN_TAIL = "\" with administrator privileges";

// The runs' separator among the names: no single component can be "/".
constexpr std::string_view NEXT_RUN = "/";

// How a run's report line begins.
constexpr std::string_view REPORT = "present from ";

template <typename Lines>
std::string joined(const Lines& lines) {
    std::string source;
    for (const auto& line : lines) {
        if (!source.empty()) source += '\n';
        source += line;
    }
    return source;
}

// What follows a run's "set --" and its names, after the Trash's quoted form `trash`: the
// checks, the report of what is there, and the removal that stays on one file system. The
// first positional parameter is the place of the run's first name.
std::string run_tail(std::string_view trash) {
    return fmt::format(
        "; cd -P -- {0} && [ \"$(pwd -P)\" = {0} ] && [ ! -L {0} ] || {{ echo 'The Trash is not the folder that was "
        "checked.' >&2; echo \"{1}$1:\" >&2; exit 1; }}; first=$1; shift; here=; i=$first; for n; do {{ [ -e \"$n\" ] "
        "|| [ -L \"$n\" ]; }} && here=\"$here $i\"; i=$((i+1)); done; /bin/rm -rf {2} -- \"$@\"; s=$?; if [ $s -eq 0 ]; "
        "then echo \"{1}$first:$here\"; else echo \"{1}$first:$here\" >&2; fi; exit $s",
        trash, REPORT, platform::rm_one_file_system());
}

// `text` as an AppleScript string literal.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The tail as the script builds it: the same text, with the Trash's quoted form spliced in
// where `run_tail` puts it.
std::string script_tail() {
    constexpr std::string_view MARK = "\x01";
    std::string tail = run_tail(MARK);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = tail.find(MARK); at != std::string::npos; at = tail.find(MARK, from)) {
        out += literal(tail.substr(from, at - from)) + " & trashFolder & ";
        from = at + MARK.size();
    }
    return out + literal(tail.substr(from));
}

}  // namespace

std::string finder_trash_source() { return joined(FINDER_TRASH_LINES); }

const std::vector<std::string>& trash_removal_lines() {
    static const std::vector<std::string> lines = {
        "on run argv",
        "set trashFolder to quoted form of (item 1 of argv)",
        "set runTail to " + script_tail(),
        "set report to \"\"",
        "set runLine to \"set -- 2\"",
        "repeat with argIndex from 2 to count of argv",
        "set itemName to item argIndex of argv",
        "if itemName is \"/\" then",
        "set report to report & removalRun(runLine & runTail, report) & linefeed",
        "set runLine to \"set -- \" & (argIndex + 1)",
        "else",
        "set runLine to runLine & \" \" & quoted form of (\"./\" & itemName)",
        "end if",
        "end repeat",
        "return report & removalRun(runLine & runTail, report)",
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

std::optional<std::vector<std::string>> trash_removal_commands(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string tail = run_tail(quoted_form(arguments[0]));
    std::vector<std::string> commands;
    // Places as the script counts them: the Trash is item 1, so the first name is item 2.
    std::string command = "set -- 2";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == NEXT_RUN) {
            commands.push_back(command + tail);
            command = fmt::format("set -- {}", i + 2);
        } else {
            command += " " + quoted_form("./" + arguments[i]);
        }
    }
    commands.push_back(command + tail);
    return commands;
}

namespace {

// The number at the start of `text`, and what follows it.
std::optional<std::size_t> leading_number(std::string_view& text) {
    std::size_t value = 0, digits = 0;
    while (digits < text.size() && digits < 12 && text[digits] >= '0' && text[digits] <= '9')
        value = value * 10 + static_cast<std::size_t>(text[digits++] - '0');
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

template <typename Each>
void each_line(std::string_view output, Each each) {
    while (!output.empty()) {
        std::size_t end = output.find_first_of("\r\n");
        each(output.substr(0, end));
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    }
}

// The report `line` starts with, leaving in `line` what follows it: the error code osascript
// puts after a failed script's text, which ends on the last report.
std::optional<RunReport> report_of(std::string_view& line) {
    if (!line.starts_with(REPORT)) return std::nullopt;
    line.remove_prefix(REPORT.size());
    RunReport report;
    auto first = leading_number(line);
    if (!first || !line.starts_with(':')) return std::nullopt;
    report.first = *first;
    line.remove_prefix(1);
    // The names' places, each after a blank.
    while (line.starts_with(' ') && line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
        line.remove_prefix(1);
        report.present.push_back(*leading_number(line));
    }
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

std::optional<Invocation> read_invocation(const std::vector<std::string>& args) {
    Invocation out;
    bool any = false;
    std::size_t i = 0;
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
