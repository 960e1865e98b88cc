/*
 * Turns the clean's records into JSON and reads requests and kept copies back, each through a
 * static field table built on first use. A request is read by its four required keys, each of
 * which must be present, and only then by the kind and kept copies, which may be absent. Writing a
 * request uses the wider table, so the kind and keeps always travel. Progress, skipped items,
 * working states and summaries are only ever written, never read here.
 */
#include "clean/records.h"

#include "core/json_fields.h"

namespace clean {
namespace {

// The four keys every request has; the kind comes after them.
const json::Fields<CleanRequest>& required_fields() {
    // The table for reading: it leaves out kind and keeps, so a request without them still reads,
    // and a missing path, name, category or size refuses it.
    static const json::Fields<CleanRequest> fields{"CleanRequest", {
        {"path", &CleanRequest::path, json::path},
        {"name", &CleanRequest::name},
        {"category", &CleanRequest::category},
        {"size", &CleanRequest::size},
    }};
    return fields;
}

// Used only for writing; a request is never read through this table, since kind and keeps are
// optional on the way in.
const json::Fields<CleanRequest>& request_fields() {
    static const json::Fields<CleanRequest> fields{"CleanRequest", {
        {"path", &CleanRequest::path, json::path},
        {"name", &CleanRequest::name},
        {"category", &CleanRequest::category},
        {"size", &CleanRequest::size},
        {"kind", &CleanRequest::kind},
        {"keeps", &CleanRequest::keeps},
    }};
    return fields;
}

const json::Fields<KeptCopy>& kept_fields() {
    static const json::Fields<KeptCopy> fields{"KeptCopy", {
        {"path", &KeptCopy::path, json::path},
        {"id", &KeptCopy::id},
    }};
    return fields;
}

// The optional key `key` of an object, decoded into `target`; nothing when it is absent.
template <typename M>
decode::Result<void> optional_key(const Json& value, std::string_view key, M& target) {
    // When the key is absent, `target` keeps the value it had, so a request's kind stays an entry
    // and its keeps stay empty. A value that does not decode fails the whole request with its
    // error.
    auto at = value.find(std::string(key));
    if (at == value.end()) return {};
    auto decoded = decode::as<M>(*at);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    target = std::move(*decoded);
    return {};
}

// The number of required keys, which is also the index of the kind in the array form: in
// ["p","n","c",10,k], the kind k sits at index 4.
constexpr std::size_t REQUIRED = 4;

}  // namespace

void to_json(Json& out, const CleanRequest& request) { out = json::write(request_fields(), request); }

decode::Result<CleanRequest> request_from_json(const Json& value) {
    // A request written before the kind travelled is one entry, as every hand-picked path is.
    if (value.is_array() && value.size() == REQUIRED + 1) {
        // The copy loses its fifth value, so the four left are read just as an older four-value
        // array would be.
        Json required = value;
        required.erase(REQUIRED);
        auto request = json::read(required_fields(), required, json::Missing::refused);
        if (!request) return request;
        // The kind is decoded by itself and set after the read, since the required table knows no
        // kind.
        auto kind = decode::as<items::Kind>(value[REQUIRED]);
        if (!kind) return std::unexpected(std::move(kind.error()));
        request->kind = *kind;
        return request;
    }
    auto request = json::read(required_fields(), value, json::Missing::refused);
    // An array or any other non-object returns as read here, with the default kind and no keeps:
    // only an object can carry `keeps`.
    if (!request || !value.is_object()) return request;
    if (auto kind = optional_key(value, "kind", request->kind); !kind) return std::unexpected(std::move(kind.error()));
    if (auto keeps = optional_key(value, "keeps", request->keeps); !keeps)
        return std::unexpected(std::move(keeps.error()));
    return request;
}

void to_json(Json& out, const KeptCopy& copy) { out = json::write(kept_fields(), copy); }

decode::Result<KeptCopy> from_json(const Json& value, decode::Into<KeptCopy>) {
    // Both keys are required; a kept copy missing its path or id is refused.
    return json::read(kept_fields(), value, json::Missing::refused);
}

decode::Result<std::vector<CleanRequest>> requests_from_json(const Json& value) {
    return decode::as<std::vector<CleanRequest>>(value);
}

void to_json(Json& out, const CleanProgress& progress) {
    static const json::Fields<CleanProgress> fields{"CleanProgress", {
        {"path", &CleanProgress::path, json::path},
        {"name", &CleanProgress::name},
        {"size", &CleanProgress::size},
        {"verb", &CleanProgress::verb},
        {"detail", &CleanProgress::detail},
        {"freed_bytes", &CleanProgress::freed_bytes},
        {"trashed_bytes", &CleanProgress::trashed_bytes},
        {"done", &CleanProgress::done},
        {"total", &CleanProgress::total},
        {"job", &CleanProgress::job},
        {"went", &CleanProgress::went},
    }};
    out = json::write(fields, progress);
}

void to_json(Json& out, const SkippedItem& item) {
    static const json::Fields<SkippedItem> fields{"SkippedItem", {
        {"name", &SkippedItem::name},
        {"path", &SkippedItem::path, json::path},
        {"reason", &SkippedItem::reason},
        {"size", &SkippedItem::size},
        {"went", &SkippedItem::went},
    }};
    out = json::write(fields, item);
}

void to_json(Json& out, const CleanWorking& working) {
    static const json::Fields<CleanWorking> fields{"CleanWorking", {
        {"path", &CleanWorking::path, json::path},
        {"name", &CleanWorking::name},
        {"went_bytes", &CleanWorking::went_bytes},
        {"went_entries", &CleanWorking::went_entries},
        {"position", &CleanWorking::position},
        {"total", &CleanWorking::total},
        {"job", &CleanWorking::job},
    }};
    out = json::write(fields, working);
}

void to_json(Json& out, const CleanSummary& summary) {
    static const json::Fields<CleanSummary> fields{"CleanSummary", {
        {"freed_bytes", &CleanSummary::freed_bytes},
        {"trashed_bytes", &CleanSummary::trashed_bytes},
        {"skipped", &CleanSummary::skipped},
        {"job", &CleanSummary::job},
    }};
    out = json::write(fields, summary);
}

}  // namespace clean
