#include "scripts.h"

namespace scripts {
namespace {

constexpr std::string_view ADMIN_HEAD = "do shell script \"";
constexpr std::string_view ADMIN_TAIL = "\" with administrator privileges";

// The runs' separator among the names: no single component can be "/".
constexpr std::string_view NEXT_RUN = "/";

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& lines) {
    std::string source;
    for (auto line : lines) {
        if (!source.empty()) source += '\n';
        source += line;
    }
    return source;
}

}  // namespace

std::string finder_trash_source() { return joined(FINDER_TRASH_LINES); }

std::string trash_removal_source() { return joined(TRASH_REMOVAL_LINES); }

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
    const std::string trash = quoted_form(arguments[0]);
    const std::string head = "cd -P -- " + trash + " && [ \"$(pwd -P)\" = " + trash + " ] && [ ! -L " + trash +
                             " ] || { echo 'The Trash is not the folder that was checked.' >&2; exit 1; }; /bin/rm -rf --";
    std::vector<std::string> commands;
    std::string command = head;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == NEXT_RUN) {
            commands.push_back(std::move(command));
            command = head;
        } else {
            command += " " + quoted_form("./" + arguments[i]);
        }
    }
    commands.push_back(std::move(command));
    return commands;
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
