// The scan's sources, in their fixed order.
#include "scan/ai_models.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "scan/dev_caches.h"
#include "scan/docker.h"
#include "scan/downloads.h"
#include "scan/installers.h"
#include "scan/ios_backups.h"
#include "scan/logs.h"
#include "scan/node_modules.h"
#include "scan/orphans.h"
#include "scan/protected_data.h"
#include "scan/sandbox_caches.h"
#include "scan/scan.h"
#include "scan/snapshots.h"
#include "scan/trash_bin.h"
#include "scan/xcode.h"

namespace scan {

// The table is built once, on the first call, even when several threads call at the same time.
std::span<const Source> sources() {
    static const std::vector<Source> table = {
        {caches::NAME, caches::scan},
        {logs::NAME, logs::scan},
        {trash_bin::NAME, trash_bin::scan},
        {installers::NAME, installers::scan},
        {xcode::NAME, xcode::scan},
        {dev_caches::NAME, dev_caches::scan},
        {app_datacaches::NAME, app_datacaches::scan},
        {sandbox_caches::NAME, sandbox_caches::scan},
        {docker::NAME, docker::scan},
        {snapshots::NAME, snapshots::scan},
        {ios_backups::NAME, ios_backups::scan},
        {ai_models::NAME, ai_models::scan},
        {downloads::NAME, downloads::scan},
        {node_modules::NAME, node_modules::scan},
        {orphans::NAME, orphans::scan},
        {protected_data::NAME, protected_data::scan},
    };
    // The span views the static vector, so it stays valid for the life of the process, and every
    // caller sees the same fixed order.
    return table;
}

}  // namespace scan
