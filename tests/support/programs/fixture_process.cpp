// A process for the monitor's tests to watch and quit, installed under whatever name a test
// needs (an app's main program, its helper, two programs of one name):
//   fixture_process hold MIB    keeps MIB mebibytes resident until it is ended
//   fixture_process spin        uses a whole processor until it is ended
//   fixture_process idle        waits, using nothing, until it is ended
// A SIGTERM ends it, as it ends an app asked to quit.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc > 2) {
        std::size_t bytes = std::strtoull(argv[2], nullptr, 10) << 20;
        static std::vector<char> held;
        held.resize(bytes);
        // Every page touched with something other than zero, so it is resident and its own.
        for (std::size_t at = 0; at < bytes; at += 4096) held[at] = static_cast<char>(at >> 12 | 1);
        for (;;) pause();
    }
    if (mode == "spin") {
        volatile unsigned long turns = 0;
        for (;;) turns = turns + 1;
    }
    if (mode == "idle") {
        for (;;) pause();
    }
    std::fprintf(stderr, "usage: fixture_process hold MIB | spin | idle\n");
    return 2;
}
