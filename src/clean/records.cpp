#include "clean/records.h"

#include <fmt/format.h>

#include <array>

#include "core/wire_path.h"

namespace clean {

void to_json(Json& out, const CleanRequest& request) {
    out = Json::object();
    out["path"] = wire::encode(request.path);
    out["name"] = request.name;
    out["category"] = request.category;
    out["size"] = request.size;
}

decode::Result<CleanRequest> request_from_json(const Json& value) {
    static constexpr std::array<const char*, 4> KEYS = {"path", "name", "category", "size"};
    std::array<const Json*, 4> fields{};
    if (value.is_object()) {
        for (std::size_t i = 0; i < KEYS.size(); ++i) {
            auto found = value.find(KEYS[i]);
            if (found == value.end()) return std::unexpected(fmt::format("missing field `{}`", KEYS[i]));
            fields[i] = &*found;
        }
    } else if (value.is_array()) {
        if (value.size() != KEYS.size())
            return std::unexpected(
                fmt::format("invalid length {}, expected struct CleanRequest with 4 elements", value.size()));
        for (std::size_t i = 0; i < KEYS.size(); ++i) fields[i] = &value[i];
    } else {
        return std::unexpected(decode::invalid_type(value, "struct CleanRequest"));
    }
    CleanRequest out;
    auto path = wire::path_bytes(*fields[0]);
    if (!path) return std::unexpected(path.error());
    out.path = std::move(*path);
    std::array<std::string*, 2> texts = {&out.name, &out.category};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto decoded = decode::text(*fields[i + 1]);
        if (!decoded) return std::unexpected(decoded.error());
        *texts[i] = std::move(*decoded);
    }
    auto size = decode::u64(*fields[3]);
    if (!size) return std::unexpected(size.error());
    out.size = *size;
    return out;
}

decode::Result<std::vector<CleanRequest>> requests_from_json(const Json& value) {
    if (!value.is_array()) return std::unexpected(decode::invalid_type(value, "a sequence"));
    std::vector<CleanRequest> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto request = request_from_json(element);
        if (!request) return std::unexpected(request.error());
        out.push_back(std::move(*request));
    }
    return out;
}

void to_json(Json& out, const CleanProgress& progress) {
    out = Json::object();
    out["path"] = wire::encode(progress.path);
    out["name"] = progress.name;
    out["size"] = progress.size;
    out["verb"] = progress.verb;
    out["detail"] = progress.detail;
    out["freed_bytes"] = progress.freed_bytes;
    out["trashed_bytes"] = progress.trashed_bytes;
    out["done"] = progress.done;
    out["total"] = progress.total;
    out["job"] = progress.job;
}

void to_json(Json& out, const SkippedItem& item) {
    out = Json::object();
    out["name"] = item.name;
    out["path"] = wire::encode(item.path);
    out["reason"] = item.reason;
    out["size"] = item.size;
}

void to_json(Json& out, const CleanSummary& summary) {
    out = Json::object();
    out["freed_bytes"] = summary.freed_bytes;
    out["trashed_bytes"] = summary.trashed_bytes;
    out["skipped"] = summary.skipped;
    out["job"] = summary.job;
}

}  // namespace clean
