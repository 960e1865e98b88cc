/*
 * Runs a test body in a forked child that has its own mount namespace, plus a user namespace when
 * not root, and makes the requested mounts there before calling the body. The child reports a
 * setup failure as text starting with the REFUSED marker, which with_bind_mounts turns into an
 * unexpected error; any other text is the body's own answer. mount_now serves both the setup loop
 * and any mount the body makes later.
 */
#include "support/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "support/child.h"

namespace support {
namespace {

// Begins the child's answer when it could not set the mounts up.
constexpr std::string_view REFUSED = "\x01mounts refused: ";

bool write_file(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // True only when the whole text went out in one write, which is how the proc id map files take
    // their content.
    bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return whole;
}

// Call this right after the failing call, before anything else can change errno.
std::string failed(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// In the child: its own namespaces, nothing propagating back out, then the mounts.
std::optional<std::string> enter(const std::vector<BindMount>& mounts) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // As root a mount namespace is enough; otherwise the new user namespace grants the mounting
    // capabilities inside it.
    if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("unshare");
    if (uid != 0) {
        // The same ids inside, so files keep their owners; the namespace's creator holds the
        // capabilities it needs for mounting in it.
        if (!write_file("/proc/self/setgroups", "deny")) return failed("setgroups");
        // Maps the one id onto itself as a range of length one: uid 1000 writes "1000 1000 1".
        if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1"))
            return failed("uid_map");
        if (!write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return failed("gid_map");
    }
    // Without making every mount private, the mounts below could propagate back to the parent's
    // namespace through shared mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making mounts private");
    for (const auto& one : mounts) {
        // Stops at the first refused mount, and the body does not run then.
        if (std::string refused = mount_now(one); !refused.empty()) return refused;
    }
    return std::nullopt;
}

}  // namespace

std::string mount_now(const BindMount& one) {
    if (one.disk) {
        // A tmpfs gives the target a device of its own, unlike a bind mount; the copy keeps
        // symlinks as links instead of following them.
        if (mount("quvel-test-disk", one.target.c_str(), "tmpfs", 0, "mode=0755") != 0)
            return failed("tmpfs at " + one.target);
        std::error_code error;
        std::filesystem::copy(one.source, one.target,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                              error);
        // Empty text means success, as callers of mount_now test for.
        return error ? "filling the disk at " + one.target + ": " + error.message() : "";
    }
    if (mount(one.source.c_str(), one.target.c_str(), nullptr, MS_BIND, nullptr) == 0) return "";
    return failed("bind mount at " + one.target);
}

std::expected<std::string, std::string> with_bind_mounts(const std::vector<BindMount>& mounts,
                                                         const std::function<std::string()>& body) {
    std::string answer = in_child([&]() -> std::string {
        // Only a string comes back from the child, so the marker prefix is what tells a setup
        // refusal apart from whatever the body returned.
        if (auto refused = enter(mounts)) return std::string(REFUSED) + *refused;
        return body();
    });
    // Strips the marker and wraps the reason: "unshare: Operation not permitted" ends up in the
    // parentheses of the refusal message.
    if (answer.starts_with(REFUSED)) {
        return std::unexpected("the kernel refuses a private mount namespace here (" + answer.substr(REFUSED.size()) +
                               ")");
    }
    return answer;
}

}  // namespace support
