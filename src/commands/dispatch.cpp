/*
 * Finds a call's row by name and runs its body, turning the argument errors Args throws into the
 * shell's rejection sentence. Async rows run as a task holding copies of the arguments and reply;
 * main and worker rows run here, where any other exception ends the program with code 101.
 */
#include "commands/dispatch.h"

#include <fmt/format.h>

#include <cstdlib>

#include "core/fail.h"
#include "core/threads.h"
#include "shell/config.h"

namespace commands {
namespace {

// Thrown by Args::fail and caught only in run_row; it derives from nothing, so a catch of
// std::exception never sees it.
struct ArgumentError {
    std::string key;
    std::string reason;
};

// Runs one row's body for a call, turning argument errors into the shell's rejection.
Outcome run_row(const Command& row, shell::App& app, const Json& args) {
    Call call{app, Args{row.name, args}};
    try {
        return row.run(row, call);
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

// A non-object argument value misses every key: for "paths" of uninstall_apps the reason reads
// "command uninstall_apps missing required key paths".
const Json& Args::find(std::string_view key) const {
    if (object_.is_object()) {
        auto found = object_.find(key);
        if (found != object_.end()) return *found;
    }
    fail(key, fmt::format("command {} missing required key {}", command_, key));
}

void Args::fail(std::string_view key, std::string reason) const {
    throw ArgumentError{std::string(key), std::move(reason)};
}

std::string argument_error(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

bool dispatch(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
              const Reply& reply) {
    const Command* row = find_row(rows, name);
    if (!row) return false;
    if (row->runs == Runs::async) {
        // args and reply are copied because the caller's may end first; row and app are held by
        // address, so both must outlive the task.
        app.spawn_task([row, &app, args, reply] {
            bool answered = false;
            bool ended = threads::run_guarded([&] {
                reply(run_row(*row, app, args));
                answered = true;
            });
            // When run_guarded reports the body did not end and no reply went out, this sentence
            // answers so the web view is not left waiting.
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
    if (!dispatch(rows, app, name, args, reply)) reply(std::unexpected(shell::command_not_found(name)));
}

}  // namespace commands
