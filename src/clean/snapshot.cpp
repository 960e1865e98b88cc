#include "clean/snapshot.h"

#include <chrono>

#include "clean/refusals.h"
#include "scan/snapshots.h"
#include "sysbin.h"

namespace clean::snapshot {
namespace {

using namespace std::chrono_literals;

// tmutil waits on the backup daemon; a daemon that hangs must not hold the clean.
constexpr auto DELETE_LIMIT = 5min;

}  // namespace

removal::Removed delete_snapshot(std::string_view request_path) {
    const std::string_view scheme = scan::snapshots::SCHEME;
    if (!request_path.starts_with(scheme)) return std::unexpected(refusal::not_snapshot(request_path));
    auto stamp = scan::snapshots::date_stamp(request_path.substr(scheme.size()));
    if (!stamp) return std::unexpected(refusal::not_snapshot_date(request_path));

    // tmutil's own words are the system's bare error texts ("Invalid argument"): the user
    // is told what happened instead.
    auto ran = sysbin::run(sysbin::cmd("tmutil").arg("deletelocalsnapshots").arg(std::string(*stamp)), DELETE_LIMIT);
    if (!ran) return std::unexpected(std::string(NO_TMUTIL));
    if (ran->timed_out) return std::unexpected(std::string(TMUTIL_SILENT));
    if (!ran->success()) return std::unexpected(std::string(TMUTIL_REFUSED));
    return {};
}

}  // namespace clean::snapshot
