// The strict decoders that read command arguments and records out of JSON the page sent:
// any value decodes or gives a reason, and a decoded record encodes to a value that decodes
// the same. Every row of the command table reads its keys from the value as the dispatcher
// does, without running its body. The input's own bytes, taken as a path, survive the trip
// through the wire form.
#include <exception>

#include "check.h"
#include "clean/records.h"
#include "commands/dispatch.h"
#include "core/decode.h"
#include "core/json.h"
#include "core/paths.h"
#include "core/wire_path.h"
#include "settings.h"

namespace {

// Any bytes: their wire text is UTF-8, splits where they do and reads back as them.
void check_path(const std::string& bytes) {
    const std::string sent = wire::encode(bytes);
    fuzz::check_text(sent, "a wire path is text");
    fuzz::check(wire::decode(sent) == bytes, "a wire path reads back as its bytes");
    fuzz::check(paths::components(sent).size() == paths::components(bytes).size(),
                "a wire path splits where its bytes do");
    if (text::is_utf8(bytes) && bytes.find('%') == std::string::npos)
        fuzz::check(sent == bytes, "a UTF-8 path without '%' is its own wire text");
}

void decode_one(const Json& value) {
    for (const auto& reason : {json::describe(value), decode::invalid_type(value, "a string")})
        fuzz::check_text(reason, "reasons are text");
    (void)decode::text(value);
    (void)decode::boolean(value);
    (void)decode::i32(value);
    (void)decode::u32(value);
    (void)decode::texts(value);
    if (auto number = decode::u64(value)) fuzz::check(Json(*number) == value, "a u64 keeps its value");
    else fuzz::check_text(number.error(), "reasons are text");

    if (auto record = decode::as<settings::Settings>(value)) {
        auto again = decode::as<settings::Settings>(Json(*record));
        fuzz::check(again && *again == *record, "settings encode to a value that decodes the same");
    }
    if (auto stored = settings::from_json(value)) {
        auto again = decode::as<settings::Settings>(Json(*stored));
        fuzz::check(again && *again == *stored, "stored settings reach the page as a value that decodes the same");
    }
    if (value.is_string()) {
        if (auto bytes = wire::decode(value.get<std::string>())) check_path(*bytes);
    }
    if (auto requests = clean::requests_from_json(value)) {
        auto again = clean::requests_from_json(Json(*requests));
        fuzz::check(again && *again == *requests, "clean requests encode to a value that decodes the same");
    }
}

template <typename T>
void read_key(const commands::Args& args, std::string_view key) {
    T value = args.get<T>(key);
    auto again = decode::as<T>(Json(value));
    fuzz::check(again && *again == value, "an argument encodes to a value that decodes the same");
}

template <typename T>
void read_arg(const commands::Args& args, const commands::Arg& arg) {
    if (arg.list) read_key<std::vector<T>>(args, arg.key);
    else read_key<T>(args, arg.key);
}

void read_row_arg(const commands::Args& args, const commands::Arg& arg) {
    if (arg.kind == "text") return read_arg<std::string>(args, arg);
    if (arg.kind == "path") return read_arg<wire::Path>(args, arg);
    if (arg.kind == "bool") return read_arg<bool>(args, arg);
    if (arg.kind == "i32") return read_arg<std::int32_t>(args, arg);
    if (arg.kind == "u32") return read_arg<std::uint32_t>(args, arg);
    if (arg.kind == "u64") return read_arg<std::uint64_t>(args, arg);
    if (arg.kind == "Settings") return read_arg<settings::Settings>(args, arg);
    if (arg.kind == "CleanRequest") return read_arg<clean::CleanRequest>(args, arg);
    fuzz::check(false, "every kind of argument in the table is read here");
}

// The row's keys in order, each decoded as the dispatcher decodes it; the first one that
// does not decode ends the call with the argument error, as it does there.
void read_row(const commands::Command& row, const Json& object) {
    commands::Args args(row.name, object);
    try {
        for (const auto& arg : row.args()) read_row_arg(args, arg);
    } catch (const std::exception&) {
        throw;  // not an argument error: a fault of the decoder
    } catch (...) {
        // The argument error, which the dispatcher turns into the shell's rejection.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_path(std::string(fuzz::bytes(data, size)));
    Json value = Json::parse(fuzz::bytes(data, size), nullptr, false);
    if (value.is_discarded()) return 0;
    decode_one(value);
    // Arguments arrive as the members of one object: each member is decoded on its own too.
    if (value.is_structured()) {
        for (const auto& member : value) decode_one(member);
    }
    for (const auto& row : commands::table()) read_row(row, value);
    return 0;
}
