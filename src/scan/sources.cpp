// The scan's sources, in their fixed order.
#include "scan/scan.h"

namespace scan {

std::span<const Source> sources() { return {}; }

}  // namespace scan
