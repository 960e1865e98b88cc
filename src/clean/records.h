#pragma once
// What a clean is asked to do and how it reports, shared with the uninstaller. Paths are
// held as their bytes and cross to and from the page in their wire form (core/wire_path.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clean/one_at_a_time.h"
#include "core/decode.h"
#include "core/item_kind.h"
#include "core/json.h"

namespace clean {

// A copy of a duplicate that stays while the others go: where the finder found it and the
// file it saw there (fs::open::seen_text).
struct KeptCopy {
    std::string path;
    std::string id;

    bool operator==(const KeptCopy&) const = default;
};
void to_json(Json& out, const KeptCopy& copy);
decode::Result<KeptCopy> from_json(const Json& value, decode::Into<KeptCopy>);
constexpr std::string_view kind_name(decode::Into<KeptCopy>) { return "KeptCopy"; }

// One item the user chose; the size is the one shown, never measured again. The kind is the
// scan item's: what a folder holds only where the source that found it said so. `keeps`, for
// a copy of a duplicate, are the copies the user keeps: it goes only while one of them is
// still there.
struct CleanRequest {
    std::string path;
    std::string name;
    std::string category;
    std::uint64_t size = 0;
    items::Kind kind = items::Kind::entry;
    std::vector<KeptCopy> keeps = {};

    bool operator==(const CleanRequest&) const = default;
};
void to_json(Json& out, const CleanRequest& request);
// An object with the four keys path, name, category and size (others ignored) or an array
// of those four values in order; either may add the kind (a fifth key, or a fifth value),
// which is one entry when it is left out. An object may add the kept copies (`keeps`).
decode::Result<CleanRequest> request_from_json(const Json& value);
decode::Result<std::vector<CleanRequest>> requests_from_json(const Json& value);
inline decode::Result<CleanRequest> from_json(const Json& value, decode::Into<CleanRequest>) {
    return request_from_json(value);
}
constexpr std::string_view kind_name(decode::Into<CleanRequest>) { return "CleanRequest"; }

struct CleanProgress {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::string verb;  // "freed", "trashed", "partial" or "skipped"
    std::string detail;
    std::uint64_t freed_bytes = 0;
    std::uint64_t trashed_bytes = 0;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    JobId job = 0;  // the job this record belongs to
    std::uint64_t went = 0;  // of a partial item, the bytes that went (counted in freed_bytes)

    bool operator==(const CleanProgress&) const = default;
};
void to_json(Json& out, const CleanProgress& progress);

struct SkippedItem {
    std::string name;
    std::string path;
    std::string reason;
    std::uint64_t size = 0;
    std::uint64_t went = 0;  // the bytes of it that went, when part of it did

    bool operator==(const SkippedItem&) const = default;
};
void to_json(Json& out, const SkippedItem& item);

// While one long request goes: what of it has gone so far. `position` is the request's place
// in the job, counting from 1, as the `done` of the progress record that will end it.
struct CleanWorking {
    std::string path;
    std::string name;
    std::uint64_t went_bytes = 0;
    std::uint64_t went_entries = 0;
    std::uint32_t position = 0;
    std::uint32_t total = 0;
    JobId job = 0;

    bool operator==(const CleanWorking&) const = default;
};
void to_json(Json& out, const CleanWorking& working);

struct CleanSummary {
    std::uint64_t freed_bytes = 0;
    std::uint64_t trashed_bytes = 0;
    std::vector<SkippedItem> skipped;
    JobId job = 0;  // the job this summary ends

    bool operator==(const CleanSummary&) const = default;
};
void to_json(Json& out, const CleanSummary& summary);

}  // namespace clean
