// `sw_vers -productVersion` on Linux: the system's version as os-release names it
// (VERSION_ID, "12" on Debian 12). Any other use fails with macOS's usage text.
#include "linux_data.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != "-productVersion") {
        return standin::fail("Usage: sw_vers [-productName|-productVersion|-productVersionExtra|-buildVersion]\n");
    }
    standin::put(standin::os_release("VERSION_ID").value_or("") + "\n");
    return 0;
}
