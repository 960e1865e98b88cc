#include "scripts.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/text.h"
#include "platform/mounts.h"

namespace scripts {
namespace {

constexpr std::string_view ADMIN_HEAD = "do shell script \"";
constexpr std::string_view ADMIN_TAIL = "\" with administrator privileges";

// The runs' separator among the names: no single component can be "/".
constexpr std::string_view NEXT_RUN = "/";

// How a run's report line begins.
constexpr std::string_view REPORT = "quvel-run ";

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

// The programs the removal's own shell text names, beside the platform's.
constexpr std::array<std::string_view, 4> RUN_PROGRAMS = {"/bin/sh", "/bin/ls", "/bin/rm", "/usr/bin/od"};

// One run as root: a shell of its own, its arguments the Trash's real path ($1), the place of
// the run's first name among the script's arguments ($2) and the names, each "./" and one
// component. Nothing it is given is ever read as code: the names are only ever words. It
// changes into the Trash without following a link and makes sure it is the folder that was
// checked, sets aside what is mounted below it (the platform's step), makes sure root can read
// it (without Full Disk Access macOS lets root list no Trash), notes which names are there,
// removes them without leaving the file system each lies on, and notes which are gone. It
// always ends with its report, its one line on the standard output: the place of its first
// name, how the Trash was (ok, moved, aside, unreadable), a code per name (a: not there when
// it started, g: gone, k: kept) and the first line rm wrote to its standard error, as hex.
// Nothing else it or its programs say reaches any output, so no name can be read as a report.
std::string run_script() {
    const auto& platform = platform::root_removal();
    std::string aside;
    if (!platform.set_aside.empty())
        aside = fmt::format(
            "here=$(/bin/ls -di .) && {} && cd -P -- \"$T\" && [ \"$(pwd -P)\" = \"$T\" ] && "
            "[ \"$(/bin/ls -di .)\" = \"$here\" ] || said aside; ",
            platform.set_aside);
    return fmt::format(
        "exec 2>/dev/null; T=$1; first=$2; shift 2; "
        "said() {{ printf \"{0}%s %s %s %s\\n\" \"$first\" \"$1\" \"${{2:--}}\" \"${{3:--}}\"; exit 0; }}; "
        "cd -P -- \"$T\" && [ \"$(pwd -P)\" = \"$T\" ] && [ ! -L \"$T\" ] || said moved; "
        "{1}"
        "/bin/ls -a . >/dev/null || said unreadable; "
        "was=; for n; do if [ -e \"$n\" ] || [ -L \"$n\" ]; then was=\"${{was}}p\"; else was=\"${{was}}a\"; fi; done; "
        "err=$(/bin/rm -rf {2} -- \"$@\" 2>&1 >/dev/null); "
        "codes=; for n; do c=${{was%\"${{was#?}}\"}}; was=${{was#?}}; if [ \"$c\" = a ]; then codes=\"${{codes}}a\"; "
        "elif [ -e \"$n\" ] || [ -L \"$n\" ]; then codes=\"${{codes}}k\"; else codes=\"${{codes}}g\"; fi; done; "
        "nl=$(printf \"\\n_\"); nl=${{nl%_}}; line=${{err%%\"$nl\"*}}; "
        "hex=; for b in $(printf %s \"$line\" | /usr/bin/od -An -v -tx1); do hex=\"$hex$b\"; done; "
        "said ok \"$codes\" \"$hex\"",
        REPORT, aside, platform.rm_option);
}

// What every run's command starts with, before the Trash's quoted form: the platform's
// launcher running the run's script.
std::string run_head() {
    return fmt::format("exec {} -c '{}' sh ", platform::root_removal().launcher, run_script());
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

}  // namespace

std::string finder_trash_source() { return joined(FINDER_TRASH_LINES); }

const std::vector<std::string>& trash_removal_lines() {
    static const std::vector<std::string> lines = {
        "on run argv",
        "set trashFolder to quoted form of (item 1 of argv)",
        "set runHead to " + literal(run_head()) + " & trashFolder",
        "set report to \"\"",
        "set runLine to runHead & \" 2\"",
        "repeat with argIndex from 2 to count of argv",
        "set itemName to item argIndex of argv",
        "if itemName is \"/\" then",
        "set report to report & removalRun(runLine, report) & linefeed",
        "set runLine to runHead & \" \" & (argIndex + 1)",
        "else",
        "set runLine to runLine & \" \" & quoted form of (\"./\" & itemName)",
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
    const std::string head = run_head() + quoted_form(arguments[0]);
    std::vector<std::string> commands;
    // Places as the script counts them: the Trash is item 1, so the first name is item 2.
    std::string command = head + " 2";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == NEXT_RUN) {
            commands.push_back(command);
            command = fmt::format("{} {}", head, i + 2);
        } else {
            command += " " + quoted_form("./" + arguments[i]);
        }
    }
    commands.push_back(command);
    return commands;
}

std::vector<std::string> trash_removal_programs() {
    std::vector<std::string> programs(RUN_PROGRAMS.begin(), RUN_PROGRAMS.end());
    for (auto program : platform::root_removal().programs) programs.emplace_back(program);
    std::lock_guard lock(also_named_lock);
    programs.insert(programs.end(), also_named().begin(), also_named().end());
    return programs;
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

// The word at the start of `text` up to the next blank or the end, and what follows it.
std::string_view leading_word(std::string_view& text) {
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::optional<TrashState> trash_state(std::string_view word) {
    if (word == "ok") return TrashState::ok;
    if (word == "moved") return TrashState::moved;
    if (word == "aside") return TrashState::aside;
    if (word == "unreadable") return TrashState::unreadable;
    return std::nullopt;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes written as hex, or nothing when `hex` is no such writing.
std::optional<std::string> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// The report `line` starts with, leaving in `line` what follows it: the error code osascript
// puts after a failed script's text, which ends on the last report. Only the exact shape a
// run prints counts.
std::optional<RunReport> report_of(std::string_view& line) {
    if (!line.starts_with(REPORT)) return std::nullopt;
    std::string_view rest = line.substr(REPORT.size());
    RunReport report;
    auto first = leading_number(rest);
    if (!first || !rest.starts_with(' ')) return std::nullopt;
    report.first = *first;
    rest.remove_prefix(1);
    auto state = trash_state(leading_word(rest));
    if (!state || !rest.starts_with(' ')) return std::nullopt;
    report.trash = *state;
    rest.remove_prefix(1);
    const std::string_view codes = leading_word(rest);
    if (!rest.starts_with(' ')) return std::nullopt;
    rest.remove_prefix(1);
    const std::string_view hex = leading_word(rest);
    if (codes != "-") {
        if (codes.empty() || codes.find_first_not_of("agk") != std::string_view::npos) return std::nullopt;
        report.codes = std::string(codes);
    }
    if (hex != "-") {
        auto detail = from_hex(hex);
        if (!detail) return std::nullopt;
        report.detail = std::move(*detail);
    }
    if (!rest.empty() && !rest.starts_with(' ')) return std::nullopt;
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
