// Linux's own folders: what boots and runs the system, the kernel's views (/proc, /sys, /dev,
// /run), the administrator's home, and the system's variable data. Not locked: /home and
// /tmp, where users keep and make their files, /mnt and /media, where other disks appear
// (as /Volumes on a Mac), and /opt, where add-on software goes (as /Applications).
// /bin, /sbin, /etc and /usr are macOS's system roots too.
#include <array>

#include "platform/system_folders.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, 18> FOLDERS = {
    "/boot", "/efi",  "/dev",        "/proc", "/sys",         "/run",       "/lib",        "/lib32",  "/lib64",
    "/libx32", "/root", "/srv", "/var", "/lost+found", "/vmlinuz", "/vmlinuz.old", "/initrd.img", "/initrd.img.old",
};

}  // namespace

std::span<const std::string_view> own_system_folders() { return FOLDERS; }

}  // namespace platform
