/*
 * Writes scan records as JSON through static field tables built on first use, so the names given
 * here are the keys the front end reads. ScanItem's stays is not among its written fields; only
 * the foreign flag that set_stays derives from it crosses over.
 */
#include "scan/records.h"

#include "core/json_fields.h"

namespace scan {

void to_json(Json& out, const ScanItem& item) {
    static const json::Fields<ScanItem> fields{"ScanItem", {
        {"path", &ScanItem::path, json::path},
        {"category", &ScanItem::category},
        {"name", &ScanItem::name},
        {"size", &ScanItem::size},
        {"tier", &ScanItem::tier},
        {"reason", &ScanItem::reason},
        {"kind", &ScanItem::kind},
        {"foreign", &ScanItem::foreign},
    }};
    out = json::write(fields, item);
}

void set_stays(ScanItem& item, const fs::removable::Stays& stays) {
    item.stays = stays;
    // foreign is recomputed on every call: a foreign count above zero sets it, and zero clears it,
    // so stays and flag stay in step.
    item.foreign = stays.foreign > 0;
}

void to_json(Json& out, const SourceResult& result) {
    static const json::Fields<SourceResult> fields{"SourceResult", {
        {"source", &SourceResult::source},
        {"items", &SourceResult::items},
        {"skipped", &SourceResult::skipped},
    }};
    out = json::write(fields, result);
}

void to_json(Json& out, const ScanSummary& summary) {
    static const json::Fields<ScanSummary> fields{"ScanSummary", {
        {"total_bytes", &ScanSummary::total_bytes},
        {"sources_done", &ScanSummary::sources_done},
        {"sources_skipped", &ScanSummary::sources_skipped},
        {"full_disk_access", &ScanSummary::full_disk_access},
    }};
    out = json::write(fields, summary);
}

}  // namespace scan
