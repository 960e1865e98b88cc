// The scan's sources, in their fixed order.
#include "scan/app_datacaches.h"
#include "scan/docker.h"
#include "scan/sandbox_caches.h"
#include "scan/scan.h"
#include "scan/snapshots.h"

namespace scan {

std::span<const Source> sources() {
    static const Source table[] = {
        {"app_datacaches", app_datacaches::scan},
        {"sandbox_caches", sandbox_caches::scan},
        {"docker", docker::scan},
        {"snapshots", snapshots::scan},
    };
    return table;
}

}  // namespace scan
