// Builds the fixture home's macOS layout in a folder, for end-to-end runs of the real program:
//     fixture_home /tmp/e2e/home
#include <cstdio>
#include <exception>

#include "support/fixture_home.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fixture_home ABSOLUTE_FOLDER\n");
        return 2;
    }
    try {
        support::lay_out_macos_home(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fixture_home: %s\n", error.what());
        return 1;
    }
    return 0;
}
