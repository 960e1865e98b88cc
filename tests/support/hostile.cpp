/*
 * Builds hostile file-system fixtures for tests and reads folders back for comparison.
 * UnfollowableLink digs a chain of twenty-two long-named folders in a scratch folder beside the
 * home. It works only through descriptors opened level by level, plants a relative link in the
 * middle that climbs back out to the target, and points the public link at that. Its destructor
 * cuts the chain in two so that removal by path can reach both halves. tree_bytes walks a folder
 * into a sorted map without following links, and tree_fingerprint condenses that map for readable
 * failures.
 */
#include "support/hostile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/folder_reader.h"
#include "support/files.h"

namespace support {
namespace {

namespace fs = std::filesystem;

constexpr int HALF = 11;  // folders on each side of the hop: 22 of 201 bytes exceed PATH_MAX

// Every name carries 190 'x' after its number, so levels 1 to 9 are 198 bytes and levels 10 to 22
// are 199: each is a valid single name on its own.
std::string level_name(int level) { return "level-" + std::to_string(level) + "-" + std::string(190, 'x'); }

int open_folder_at(int base, const std::string& name) {
    // O_NOFOLLOW makes the open fail if a level has been replaced by a link, so the walk only
    // descends through real folders.
    int fd = openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + name);
    return fd;
}

// The folder `levels` deep below the folder open at `base`, created; answers it open.
int dig(int base, int from, int to) {
    // Works on a duplicate so the loop can close each descriptor it steps from without closing the
    // caller's `base`, which the caller still owns and closes.
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    for (int level = from; level <= to; ++level) {
        // An existing level is accepted, so digging can continue through folders already made.
        if (mkdirat(fd, level_name(level).c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create a deep folder");
        // Each level is reached relative to the one above, so no path longer than one name is ever
        // handed to the kernel.
        int next = open_folder_at(fd, level_name(level));
        close(fd);
        fd = next;
    }
    return fd;
}

}  // namespace

UnfollowableLink::UnfollowableLink(const TempHome& home, std::string link, std::string target)
    : link_(std::move(link)) {
    std::string pattern = home.root() + "/deep-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    scratch_ = pattern;

    int scratch = open(scratch_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // `middle` stays open at level 11 for the hop; the second dig continues from it down to level
    // 22, whose descriptor is not needed.
    int middle = dig(scratch, 1, HALF);
    int bottom = dig(middle, HALF + 1, 2 * HALF);
    close(bottom);

    // The hop, inside the middle folder: down the second half, all the way back up to the
    // scratch folder, then over to the target.
    std::string hop;
    // Worked trace: from level 11 the hop descends through levels 12 to 22, climbs 22 times to the
    // scratch folder, then follows the target's path taken relative to the scratch folder.
    for (int level = HALF + 1; level <= 2 * HALF; ++level) hop += level_name(level) + "/";
    for (int level = 1; level <= 2 * HALF; ++level) hop += "../";
    hop += fs::path(target).lexically_relative(scratch_).string();
    if (symlinkat(hop.c_str(), middle, "hop") != 0) throw std::runtime_error("cannot create the hop");
    close(middle);
    close(scratch);

    // The public link holds the absolute way to the hop through the first half only, so neither
    // link's text spells out the whole depth.
    std::string way = scratch_;
    for (int level = 1; level <= HALF; ++level) way += "/" + level_name(level);
    way += "/hop";
    if (symlink(way.c_str(), link_.c_str()) != 0) throw std::runtime_error("cannot create " + link_);

    // As promised: the kernel reaches the target, the resolver gives up.
    struct stat reached {}, wanted {};
    // Matching device and inode proves the kernel ends at the target itself, not at some other
    // folder of the same name.
    if (stat(link_.c_str(), &reached) != 0 || stat(target.c_str(), &wanted) != 0 || reached.st_ino != wanted.st_ino ||
        reached.st_dev != wanted.st_dev)
        throw std::runtime_error("the kernel does not follow " + link_);
    std::unique_ptr<char, decltype(&free)> real(realpath(link_.c_str(), nullptr), &free);
    // If realpath resolves the link, the promised case was not built, so the constructor throws.
    if (real) throw std::runtime_error("the resolver follows " + link_ + " after all");
}

UnfollowableLink::~UnfollowableLink() {
    unlink(link_.c_str());
    // Split the chain in two halves short enough to be removed by path.
    int scratch = open(scratch_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scratch >= 0) {
        int fd = fcntl(scratch, F_DUPFD_CLOEXEC, 0);
        // Descends the first half by descriptor; a failed open ends the walk with fd below zero,
        // and the rename is then skipped.
        for (int level = 1; level <= HALF && fd >= 0; ++level) {
            int next = openat(fd, level_name(level).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(fd);
            fd = next;
        }
        if (fd >= 0) {
            // Moves level 12, with the second half under it, up beside level 1, so each half is
            // only eleven levels deep for remove_all.
            renameat(fd, level_name(HALF + 1).c_str(), scratch, "second-half");
            close(fd);
        }
        close(scratch);
    }
    std::error_code ignored;
    // Errors are swallowed, so a partly built or already removed tree still lets the destructor
    // finish without throwing.
    fs::remove_all(scratch_, ignored);
}

// The breaking itself is done by the platform layer's test hook; this object only scopes it,
// calling the hook again with zeros when it ends.
BrokenListings::BrokenListings(std::size_t entries, int error) {
    platform::testing::break_listings_after(entries, error);
}

BrokenListings::~BrokenListings() { platform::testing::break_listings_after(0, 0); }

std::map<std::string, std::string> tree_bytes(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code error;
    // A walk error, such as a missing or unreadable folder, ends the loop with what was gathered
    // so far; nothing is thrown.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::string relative = path.lexically_relative(folder).string();
        // symlink_status looks at the entry itself, so a link to a folder is recorded as a link;
        // the iterator does not descend into it, since it does not follow links by default.
        auto status = it->symlink_status();
        if (fs::is_symlink(status)) {
            out[relative] = "link to " + fs::read_symlink(path).string();
        } else if (fs::is_directory(status)) {
            out[relative] = "dir";
        } else if (fs::is_regular_file(status)) {
            // An unreadable file is recorded as "file <unreadable>", so it still shows up in the
            // map.
            out[relative] = "file " + bytes_of(path.string()).value_or("<unreadable>");
        } else {
            out[relative] = "other";
        }
    }
    return out;
}

std::map<std::string, std::string> tree_fingerprint(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : tree_bytes(folder))
        out[name] = fmt::format("{} bytes, {:x}", bytes.size(), std::hash<std::string>{}(bytes));
    return out;
}

}  // namespace support
