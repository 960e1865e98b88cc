/*
 * Gives the Linux answer for guarded folders: access is always granted.
 */
#include "platform/privacy.h"

namespace platform {

bool access_when_unguarded() { return true; }

}  // namespace platform
