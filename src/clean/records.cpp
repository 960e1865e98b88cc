#include "clean/records.h"

#include "core/json_fields.h"

namespace clean {
namespace {

const json::Fields<CleanRequest>& request_fields() {
    static const json::Fields<CleanRequest> fields{"CleanRequest", {
        {"path", &CleanRequest::path, json::path},
        {"name", &CleanRequest::name},
        {"category", &CleanRequest::category},
        {"size", &CleanRequest::size},
    }};
    return fields;
}

}  // namespace

void to_json(Json& out, const CleanRequest& request) { out = json::write(request_fields(), request); }

decode::Result<CleanRequest> request_from_json(const Json& value) {
    return json::read(request_fields(), value, json::Missing::refused);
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
    }};
    out = json::write(fields, progress);
}

void to_json(Json& out, const SkippedItem& item) {
    static const json::Fields<SkippedItem> fields{"SkippedItem", {
        {"name", &SkippedItem::name},
        {"path", &SkippedItem::path, json::path},
        {"reason", &SkippedItem::reason},
        {"size", &SkippedItem::size},
    }};
    out = json::write(fields, item);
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
