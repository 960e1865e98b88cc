#pragma once
// Named commands from the web view: one table of rows, each with its name, how it runs, the
// argument keys it reads and its body. The dispatcher decodes a call's arguments in the
// row's order, runs the body in the row's way and answers once, with a JSON value or the
// user's sentence.
#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/decode.h"
#include "core/json.h"
#include "shell/app.h"

namespace commands {

// main: runs to completion on the main thread. worker: starts a detached thread and answers
// at once, null or the started job's id (the body does both). async: runs as a task on the
// shell's async runtime.
enum class Runs { main, worker, async };

using Outcome = std::expected<Json, std::string>;
using Reply = std::function<void(Outcome)>;

// One argument of a row: its key and the wire contract's name of its kind ("text", "bool",
// "Settings"), with `list` for a list of that kind ("text[]").
struct Arg {
    std::string_view key;
    std::string_view kind;
    bool list = false;

    bool operator==(const Arg&) const = default;
};

// A call's argument object. Only the keys a row declares are ever looked at.
class Args {
public:
    Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

    // The value under `key`, decoded through its type's `from_json`. A missing key or a value
    // that does not decode ends the call with the argument error naming this key.
    template <typename T>
    T get(std::string_view key) const {
        auto decoded = decode::as<T>(find(key));
        if (!decoded) fail(key, std::move(decoded.error()));
        return std::move(*decoded);
    }

private:
    const Json& find(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, std::string reason) const;

    std::string_view command_;
    const Json& object_;
};

struct Call {
    shell::App& app;
    Args args;
};

inline constexpr std::size_t MAX_ARGS = 3;

struct Command {
    std::string_view name;
    Runs runs;
    std::array<Arg, MAX_ARGS> declared{};
    std::size_t arity = 0;
    // Decodes the declared arguments in order and runs the body with them.
    Outcome (*run)(const Command& row, Call& call) = nullptr;

    std::span<const Arg> args() const { return {declared.data(), arity}; }
};

namespace detail {

template <typename T>
struct ListOf {
    using type = void;
};
template <typename T>
struct ListOf<std::vector<T>> {
    using type = T;
};

template <typename T>
constexpr Arg arg(std::string_view key) {
    using Element = typename ListOf<T>::type;
    if constexpr (std::is_void_v<Element>) {
        return {key, kind_name(decode::Into<T>{}), false};
    } else {
        return {key, kind_name(decode::Into<Element>{}), true};
    }
}

// What a body takes after the call: its decoded arguments, by value.
template <typename F>
struct Body : Body<decltype(&F::operator())> {};
template <typename C, typename... Ts>
struct Body<Outcome (C::*)(Call&, Ts...) const> {
    using Values = std::tuple<std::remove_cvref_t<Ts>...>;
};

template <typename F, typename... Ts, std::size_t... I>
Outcome run_with(const Command& row, Call& call, std::tuple<Ts...>*, std::index_sequence<I...>) {
    // Braces decode left to right: the first failing key decides, later ones are not read.
    std::tuple<Ts...> values{call.args.template get<Ts>(row.declared[I].key)...};
    return std::apply([&call](Ts&... value) { return F{}(call, std::move(value)...); }, values);
}

template <typename F>
Outcome run(const Command& row, Call& call) {
    using Values = typename Body<F>::Values;
    return run_with<F>(row, call, static_cast<Values*>(nullptr),
                       std::make_index_sequence<std::tuple_size_v<Values>>{});
}

template <typename F, typename... Ts, std::size_t... I>
constexpr std::array<Arg, MAX_ARGS> declare(const std::string_view* keys, std::tuple<Ts...>*,
                                            std::index_sequence<I...>) {
    return {arg<Ts>(keys[I])...};
}

}  // namespace detail

// A row: the body takes the call and then one value per key, in the keys' order, each of the
// type the key decodes into; the keys' kinds come from those types.
//   row("open_page", Runs::main, {"name"}, [](Call&, std::string name) { ... })
template <std::size_t N, typename F>
constexpr Command row(std::string_view name, Runs runs, const std::string_view (&keys)[N], F) {
    using Values = typename detail::Body<F>::Values;
    static_assert(std::tuple_size_v<Values> == N, "one key for each argument of the body");
    static_assert(N <= MAX_ARGS, "more arguments than a row holds");
    return Command{name, runs,
                   detail::declare<F>(keys, static_cast<Values*>(nullptr), std::make_index_sequence<N>{}), N,
                   &detail::run<F>};
}

// A row that reads no key: the body takes only the call.
template <typename F>
constexpr Command row(std::string_view name, Runs runs, F) {
    static_assert(std::tuple_size_v<typename detail::Body<F>::Values> == 0, "a body with arguments needs their keys");
    return Command{name, runs, {}, 0, &detail::run<F>};
}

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

// What the bridge does with every call: dispatch, or reject an unknown name as the shell does.
void handle(std::span<const Command> rows, shell::App& app, std::string_view name, const Json& args,
            const Reply& reply);

// The shell's rejection of an argument: "invalid args `{key}` for command `{command}`: {reason}".
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace commands
