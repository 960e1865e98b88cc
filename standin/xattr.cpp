// `xattr` on Linux, for writing only: "xattr -w [-s] name value file..." sets the extended
// attribute `name` in the user namespace ("user." + name), where Linux lets a file's owner
// keep attributes of their own. Following a link unless -s is given, and the messages, are
// macOS's. Anything else is a usage error; nothing is ever read from or run for the file.
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int USAGE = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: xattr [-slz] file [file ...]\n"
                 "       xattr -p [-slz] attr_name file [file ...]\n"
                 "       xattr -w [-sx] attr_name attr_value file [file ...]\n"
                 "       xattr -d [-s] attr_name file [file ...]\n"
                 "       xattr -c [-s] file [file ...]\n");
    return USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    bool write = false, no_follow = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        for (const char* flag = argv[i] + 1; *flag; ++flag) {
            if (*flag == 'w') {
                write = true;
            } else if (*flag == 's') {
                no_follow = true;
            } else {
                return usage();
            }
        }
    }
    if (!write || argc - i < 3) return usage();
    std::string name = std::string("user.") + argv[i];
    std::string value = argv[i + 1];
    int status = 0;
    for (int f = i + 2; f < argc; ++f) {
        const char* file = argv[f];
        int rc = no_follow ? lsetxattr(file, name.c_str(), value.data(), value.size(), 0)
                           : setxattr(file, name.c_str(), value.data(), value.size(), 0);
        if (rc != 0) {
            int error = errno;
            std::fprintf(stderr, "xattr: [Errno %d] %s: '%s'\n", error, std::strerror(error), file);
            status = 1;
        }
    }
    return status;
}
