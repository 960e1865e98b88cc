#pragma once
// Named commands from the web view: one table of rows, each with its name, how it runs and
// its body. The dispatcher reads a call's arguments in the row's order, runs the body in
// the row's way and answers once, with a JSON value or the user's sentence.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clean/records.h"
#include "core/json.h"
#include "settings.h"
#include "shell/app.h"

namespace commands {

// main: runs to completion on the main thread. worker: starts a detached thread and answers
// null at once (the body does both). async: runs as a task on the shell's async runtime.
enum class Runs { main, worker, async };

using Outcome = std::expected<Json, std::string>;
using Reply = std::function<void(Outcome)>;

// A call's argument object, read one key at a time. A missing key or a value of the wrong
// kind throws, so the first failing key in reading order decides the argument error.
struct Args {
    std::string_view command;
    const Json& object;

    std::string text(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::int32_t i32(std::string_view key) const;
    std::uint32_t u32(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const;
    std::vector<clean::CleanRequest> clean_requests(std::string_view key) const;
    settings::Settings settings(std::string_view key) const;
};

struct Call {
    shell::App& app;
    Args args;
};

struct Command {
    std::string_view name;
    Runs runs;
    Outcome (*run)(Call& call);
};

// The result of a body, as the reply carries it: records as JSON, nothing as null, and a
// failed `expected` as its sentence.
inline Outcome answer() { return Json(nullptr); }
template <typename T>
Outcome answer(const T& value) {
    return Json(value);
}
template <typename T>
Outcome answer(const std::expected<T, std::string>& result) {
    if (!result) return std::unexpected(result.error());
    if constexpr (std::is_void_v<T>) {
        return Json(nullptr);
    } else {
        return Json(*result);
    }
}

// The program's command table.
std::span<const Command> table();

// Answers whether `name` is a row of `rows` (same length, same bytes). For a known name the
// reply has been sent, or handed to the task that will send it, before this returns; for
// any other name nothing runs and `reply` is untouched.
bool dispatch(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
              const Reply& reply);

// What the bridge does with every call: dispatch, or reject an unknown name.
void handle(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
            const Reply& reply);

// The shell's own rejections.
std::string not_found(std::string_view name);
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace commands
