// The strict decoders that read command arguments and records out of JSON the page sent:
// any value decodes or gives a reason, and a decoded record encodes to a value that decodes
// the same.
#include "check.h"
#include "clean/records.h"
#include "core/decode.h"
#include "core/json.h"
#include "settings.h"

namespace {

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

    if (auto record = settings::from_json(value)) {
        auto again = settings::from_json(Json(*record));
        fuzz::check(again && *again == *record, "settings encode to a value that decodes the same");
    }
    if (auto requests = clean::requests_from_json(value)) {
        auto again = clean::requests_from_json(Json(*requests));
        fuzz::check(again && *again == *requests, "clean requests encode to a value that decodes the same");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json value = Json::parse(fuzz::bytes(data, size), nullptr, false);
    if (value.is_discarded()) return 0;
    decode_one(value);
    // Arguments arrive as the members of one object: each member is decoded on its own too.
    if (value.is_structured()) {
        for (const auto& member : value) decode_one(member);
    }
    return 0;
}
