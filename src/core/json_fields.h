#pragma once
// A record's JSON form from one table of its fields, kept beside the record: its writer, and
// its reader where the native side reads the record too, both follow the table, so each key,
// its place and the form it is written in are stated once.
//
//     static const json::Fields<Leftover> fields{"Leftover", {
//         {"path", &Leftover::path, json::path},
//         {"size", &Leftover::size},
//     }};
//     out = json::write(fields, leftover);
//
// A member is written as nlohmann writes it (a record through its own to_json), except that
// a float is written as the shortest decimal that reads back as it (13.1, not 13.100000381),
// an empty optional as null, and the forms named in the table as they say.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/decode.h"
#include "core/json.h"
#include "core/text.h"
#include "core/wire_path.h"

namespace json {

// How path fields travel: to and from the page in their wire form (core/wire_path.h), in the
// program's own files as the plain text of their bytes.
enum class Paths { wire, text };

// What a reader does with a key the value lacks, or a place a shorter array leaves out:
// refuses the value, or leaves the field at the record's default.
enum class Missing { refused, defaulted };

// The forms a table names as a field's third entry.
struct PathForm {};   // a path, or a list of them, that the page may send back
struct LossyForm {};  // display text: every invalid UTF-8 sequence replaced (text::lossy)
inline constexpr PathForm path{};
inline constexpr LossyForm lossy{};

namespace detail {

enum class Form { plain, path, lossy };

Json shortest(float value);

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;

// Whether the decoders read a T: core/decode.h's own kinds and each record's from_json.
template <typename T>
inline constexpr bool readable = requires(const Json& value) { from_json(value, decode::Into<T>{}); };
template <typename T>
inline constexpr bool readable<std::vector<T>> = readable<T>;

template <typename M>
decode::Result<void> store(decode::Result<M> decoded, M& target) {
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    target = std::move(*decoded);
    return {};
}

inline bool as_wire(Form form, Paths paths) { return form == Form::path && paths == Paths::wire; }

template <typename M>
Json write_member(const M& value, Form form, Paths paths) {
    if constexpr (is_optional<M>) {
        return value ? write_member(*value, form, paths) : Json(nullptr);
    } else if constexpr (std::is_same_v<M, float>) {
        return shortest(value);
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (as_wire(form, paths)) return wire::encode(value);
        return form == Form::lossy ? Json(text::lossy(value)) : Json(value);
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        return as_wire(form, paths) ? Json(wire::encode_all(value)) : Json(value);
    } else {
        return Json(value);
    }
}

template <typename M>
decode::Result<void> read_member(M& target, const Json& value, Form form, Paths paths) {
    if constexpr (std::is_same_v<M, std::string>) {
        if (as_wire(form, paths)) return store(wire::path_bytes(value), target);
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        if (as_wire(form, paths)) {
            auto decoded = decode::as<std::vector<wire::Path>>(value);
            if (!decoded) return std::unexpected(std::move(decoded.error()));
            target = wire::bytes_of(std::move(*decoded));
            return {};
        }
    }
    return store(decode::as<M>(value), target);
}

// A member read as plain text turned into the bytes its wire text stands for.
template <typename M>
decode::Result<void> member_from_wire(M& target, Form form) {
    if (form != Form::path) return {};
    if constexpr (std::is_same_v<M, std::string>) {
        return store(wire::path_bytes(Json(target)), target);
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        for (auto& entry : target) {
            if (auto one = store(wire::path_bytes(Json(entry)), entry); !one) return one;
        }
    }
    return {};
}

// One member of R, whatever its type.
template <typename R>
struct Slot {
    virtual ~Slot() = default;
    virtual Json write(const R& record, Paths paths) const = 0;
    virtual bool readable() const = 0;
    virtual decode::Result<void> read(R& record, const Json& value, Paths paths) const = 0;
    virtual decode::Result<void> from_wire(R& record) const = 0;
};

template <typename R, typename M>
struct MemberSlot final : Slot<R> {
    M R::*member;
    Form form;

    MemberSlot(M R::*member, Form form) : member(member), form(form) {}
    Json write(const R& record, Paths paths) const override { return write_member(record.*member, form, paths); }
    bool readable() const override { return detail::readable<M>; }
    decode::Result<void> read(R& record, const Json& value, Paths paths) const override {
        if constexpr (detail::readable<M>) return read_member(record.*member, value, form, paths);
        return {};
    }
    decode::Result<void> from_wire(R& record) const override { return member_from_wire(record.*member, form); }
};

// A table whose record is only ever written was asked to read one.
[[noreturn]] void unreadable(std::string_view record);

// Where each key's value stands in `value` (null where it is missing and may be), or the
// reason `value` is no struct `name` with these keys.
decode::Result<std::vector<const Json*>> locate(const Json& value, std::string_view name,
                                                const std::vector<std::string_view>& keys, Missing missing);

}  // namespace detail

// One entry of a table: the key and the member it is written from and read into.
template <typename R>
struct Field {
    std::string_view key;
    std::shared_ptr<const detail::Slot<R>> slot;

    template <typename M>
    Field(std::string_view key, M R::*member) : Field(key, member, detail::Form::plain) {}
    Field(std::string_view key, std::string R::*member, PathForm) : Field(key, member, detail::Form::path) {}
    Field(std::string_view key, std::vector<std::string> R::*member, PathForm)
        : Field(key, member, detail::Form::path) {}
    Field(std::string_view key, std::string R::*member, LossyForm) : Field(key, member, detail::Form::lossy) {}

private:
    template <typename M>
    Field(std::string_view key, M R::*member, detail::Form form)
        : key(key), slot(std::make_shared<const detail::MemberSlot<R, M>>(member, form)) {}
};

template <typename R>
struct Fields {
    std::string_view name;        // the record's name in the wire contract
    std::vector<Field<R>> fields;  // in the order of the record's keys
};

// The record as an object with every key of the table, in its order.
template <typename R>
Json write(const Fields<R>& table, const R& record, Paths paths = Paths::wire) {
    Json out = Json::object();
    for (const auto& field : table.fields) out[std::string(field.key)] = field.slot->write(record, paths);
    return out;
}

// A record from an object with the table's keys (others ignored) or from an array of the
// values in the table's order, each value decoded strictly (core/decode.h). With
// Missing::refused every key must be there, and is looked for before any value is read
// ("missing field `size`"), and an array holds every value; with Missing::defaulted a missing
// key keeps its default and an array may be shorter. A longer array is no record ("invalid
// length 6, expected struct Settings with 5 elements"), nor is any other value ("invalid
// type: integer `5`, expected struct Settings").
template <typename R>
decode::Result<R> read(const Fields<R>& table, const Json& value, Missing missing, Paths paths = Paths::wire) {
    std::vector<std::string_view> keys;
    keys.reserve(table.fields.size());
    for (const auto& field : table.fields) {
        if (!field.slot->readable()) detail::unreadable(table.name);
        keys.push_back(field.key);
    }
    auto found = detail::locate(value, table.name, keys, missing);
    if (!found) return std::unexpected(std::move(found.error()));
    R out{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!(*found)[i]) continue;
        auto one = table.fields[i].slot->read(out, *(*found)[i], paths);
        if (!one) return std::unexpected(std::move(one.error()));
    }
    return out;
}

// Turns the path fields of a record read with Paths::text into the bytes their wire texts
// stand for, in the table's order; the first text that is no path gives the reason.
template <typename R>
decode::Result<void> paths_from_wire(const Fields<R>& table, R& record) {
    for (const auto& field : table.fields) {
        if (auto one = field.slot->from_wire(record); !one) return one;
    }
    return {};
}

template <typename R>
bool has_key(const Fields<R>& table, std::string_view key) {
    for (const auto& field : table.fields) {
        if (field.key == key) return true;
    }
    return false;
}

}  // namespace json
