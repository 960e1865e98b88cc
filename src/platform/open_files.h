#pragma once
// The process's open-file limit. Deep walks run beside each other on many threads; called
// once at start-up.
namespace platform {

// Raises the soft limit on open descriptors as far as the hard limit allows.
void raise_open_file_limit();

}  // namespace platform
