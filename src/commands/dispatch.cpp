#include "commands/dispatch.h"

#include <fmt/format.h>

#include <cstdlib>

#include "core/fail.h"
#include "core/threads.h"

namespace commands {
namespace {

struct ArgumentError {
    std::string key;
    std::string reason;
};

template <typename Decoded>
auto unwrap(std::string_view key, Decoded decoded) {
    if (!decoded) throw ArgumentError{std::string(key), decoded.error()};
    return std::move(*decoded);
}

const Json& lookup(const Args& args, std::string_view key) {
    if (args.object.is_object()) {
        auto found = args.object.find(key);
        if (found != args.object.end()) return *found;
    }
    throw ArgumentError{std::string(key), fmt::format("command {} missing required key {}", args.command, key)};
}

// Runs one row's body for a call, turning argument errors into the shell's rejection.
Outcome run_row(const Command& row, shell::App& app, const Json& args) {
    Call call{app, Args{row.name, args}};
    try {
        return row.run(call);
    } catch (const ArgumentError& error) {
        return std::unexpected(argument_error(error.key, row.name, error.reason));
    }
}

const Command* find_row(std::span<const Command> rows, std::string_view name) {
    for (const auto& row : rows) {
        if (row.name.size() == name.size() && row.name == name) return &row;
    }
    return nullptr;
}

}  // namespace

std::string Args::text(std::string_view key) const { return unwrap(key, decode::text(lookup(*this, key))); }
bool Args::boolean(std::string_view key) const { return unwrap(key, decode::boolean(lookup(*this, key))); }
std::int32_t Args::i32(std::string_view key) const { return unwrap(key, decode::i32(lookup(*this, key))); }
std::uint32_t Args::u32(std::string_view key) const { return unwrap(key, decode::u32(lookup(*this, key))); }
std::vector<std::string> Args::texts(std::string_view key) const {
    return unwrap(key, decode::texts(lookup(*this, key)));
}
std::vector<clean::CleanRequest> Args::clean_requests(std::string_view key) const {
    return unwrap(key, clean::requests_from_json(lookup(*this, key)));
}
settings::Settings Args::settings(std::string_view key) const {
    return unwrap(key, settings::from_json(lookup(*this, key)));
}

std::string not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

std::string argument_error(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

bool dispatch(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
              const Reply& reply) {
    const Command* row = find_row(rows, name);
    if (!row) return false;
    if (row->runs == Runs::async) {
        app.spawn_task([row, &app, args, reply] {
            bool answered = false;
            bool ended = threads::run_guarded([&] {
                reply(run_row(*row, app, args));
                answered = true;
            });
            if (!ended && !answered) reply(std::unexpected(fmt::format("The command {} stopped before it finished.", row->name)));
        });
        return true;
    }
    try {
        reply(run_row(*row, app, args));
    } catch (const std::exception& error) {
        // A programming error on the main thread stops the program.
        fail::report(error.what());
        std::_Exit(101);
    }
    return true;
}

void handle(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
            const Reply& reply) {
    if (!dispatch(rows, app, name, args, reply)) reply(std::unexpected(not_found(name)));
}

}  // namespace commands
