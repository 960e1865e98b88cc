#include "scan/records.h"

#include "core/wire_path.h"

namespace scan {

void to_json(Json& out, const ScanItem& item) {
    out = Json::object();
    out["path"] = wire::encode(item.path);
    out["category"] = item.category;
    out["name"] = item.name;
    out["size"] = item.size;
    out["tier"] = item.tier;
    out["reason"] = item.reason;
}

void to_json(Json& out, const SourceResult& result) {
    out = Json::object();
    out["source"] = result.source;
    out["items"] = result.items;
    out["skipped"] = result.skipped ? Json(*result.skipped) : Json(nullptr);
}

void to_json(Json& out, const ScanSummary& summary) {
    out = Json::object();
    out["total_bytes"] = summary.total_bytes;
    out["sources_done"] = summary.sources_done;
    out["sources_skipped"] = summary.sources_skipped;
    out["full_disk_access"] = summary.full_disk_access;
}

}  // namespace scan
