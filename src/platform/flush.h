#pragma once
// Forcing a file's data onto permanent storage, past the drive's own write cache where the
// system offers that.
namespace platform {

// Answers 0 or the error number; an interrupted call is retried.
int full_flush(int fd);

}  // namespace platform
