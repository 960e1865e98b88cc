#pragma once
// Start-up: builds the window shell with the program's hooks and hands it the main thread.

namespace lib {

// Never returns: the process ends inside the event loop.
[[noreturn]] void run(int argc, char** argv);

}  // namespace lib
