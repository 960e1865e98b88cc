/*
 * Writes the two osascript programs as text and reads such text back. finder_trash_source joins
 * the Finder lines with line feeds and no trailing one, which is what read_invocation builds from
 * one "-e" per line, so the two compare equal. admin_source escapes only double quote and
 * backslash; admin_command undoes that, also accepts \n, \r and \t escapes, and turns down
 * anything else.
 */
#include "clean/scripts.h"

namespace clean::scripts {
namespace {

constexpr std::string_view ADMIN_HEAD = "do shell script \"";
constexpr std::string_view ADMIN_TAIL = "\" with administrator privileges";

}  // namespace

std::string finder_trash_source() {
    std::string source;
    for (auto line : FINDER_TRASH_LINES) {
        if (!source.empty()) source += '\n';
        source += line;
    }
    return source;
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
    // Keeps head and tail from overlapping, so the length given to substr can never go below zero.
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
        // A backslash at the very end would escape the tail's closing quote, so it is refused.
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
        // Only leading "-e" pairs make the script: {"-e","a","-e","b","/x"} gives source "a", line
        // feed, "b" and arguments {"/x"}; a final "-e" with no statement after it gives nothing.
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

}  // namespace clean::scripts
