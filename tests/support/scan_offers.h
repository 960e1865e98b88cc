#pragma once
// What a scan source offers of one folder, as one line of text a test compares whole.
#include <string>

#include "scan/scan.h"

namespace support {

// Each item a source found at or below `folder` (a folder being emptied, "…/*", counts as the
// folder), as "path=tier;" in the source's order; "skipped: <sentence>" when it could not look.
std::string offered(const scan::Found& found, const std::string& folder);

}  // namespace support
