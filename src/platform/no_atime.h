#pragma once
// Whether the system can be told, when a file is opened, that reading it must not change its
// access time.
namespace platform {

// The open flag that leaves the access time alone (O_NOATIME), or 0 where the system has
// none: the reader then has to put the time back itself.
int no_atime_flag();

}  // namespace platform
