/*
 * Builds a temporary home shaped like a macOS user's folder and fills it with entries of chosen
 * kinds: written, preallocated, sparse or hollow files, links, pipes and app bundles. Every
 * creating helper first goes through prepare_below, which rejects absolute paths and ".."
 * components and makes the parent folders, then opens with O_NOFOLLOW where it writes. Failures
 * become std::runtime_error carrying the path and the errno text. The time helpers set times with
 * utimensat without following links. allocated and allocated_tree count lstat blocks, giving tests
 * a figure to compare with what the code under test reports.
 */
#include "support/fixture_home.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace support {
namespace {

// Each entry goes through create_directories, so a nested entry such as ".npm/_cacache" needs no
// earlier parent line, and an overlap such as Library/Developer followed by
// Library/Developer/Xcode/DerivedData costs nothing because an existing folder is not an error.
constexpr std::string_view MACOS_HOME_LAYOUT[] = {
    "Applications",
    "Desktop",
    "Documents",
    "Downloads",
    "Movies",
    "Music",
    "Pictures",
    "Public",
    "Library/Application Support",
    "Library/Caches",
    "Library/Containers",
    "Library/Cookies",
    "Library/Developer",
    "Library/Group Containers",
    "Library/LaunchAgents",
    "Library/Logs",
    "Library/Mail",
    "Library/Messages",
    "Library/Mobile Documents",
    "Library/Preferences",
    "Library/Safari",
    "Library/Saved Application State",
    "Library/iTunes/iPhone Software Updates",
    ".Trash",
    ".cache",
    ".npm",
    ".cargo",
    ".gradle",
    ".docker",
    ".local/share",
    "Library/Application Support/MobileSync/Backup",
    "Library/Developer/Xcode/DerivedData",
    ".npm/_cacache",
    // A code projects folder, walked for package folders.
    "Projects",
};

// Reads errno when it throws, so it has to be called before anything else can overwrite errno.
[[noreturn]] void refuse(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// create_directories succeeds on a folder that already exists, so a layout can be applied twice;
// only a real failure throws.
void make_folders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw std::runtime_error("cannot create " + path + ": " + error.message());
}

// A file of `bytes` bytes whose blocks are reserved but never written.
std::string allocate_at(const std::string& path, std::uint64_t bytes) {
    // O_TRUNC empties an earlier file of that name, and O_NOFOLLOW makes open fail on a link at
    // the path instead of writing through it.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) refuse("cannot create", path);
    // Zero bytes skips posix_fallocate, which rejects a zero length. It returns its error number
    // rather than setting errno, so the number is copied into errno for refuse.
    int error = bytes > 0 ? posix_fallocate(fd, 0, static_cast<off_t>(bytes)) : 0;
    close(fd);
    if (error != 0) {
        errno = error;
        refuse("cannot allocate", path);
    }
    return path;
}

// Cuts at the last slash: "/h/Library/Caches/x" gives "/h/Library/Caches". Prepared paths always
// hold the slash joined after the base.
std::string parent_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

using Settings = std::vector<std::pair<std::string, std::string>>;

// Only &, < and > are replaced, because keys and values are written as element text and never
// inside attributes.
std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// An Info list as apps ship it: XML with Apple's document type.
std::string xml_plist(const Settings& settings) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Pairs are written in the given order, one key element followed by one string element.
    for (const auto& [key, value] : settings) {
        out += "\t<key>" + xml_escaped(key) + "</key>\n\t<string>" + xml_escaped(value) + "</string>\n";
    }
    return out + "</dict>\n</plist>\n";
}

// The same as a binary property list, written by libplist.
std::string binary_plist(const Settings& settings) {
    // The tree is freed with plist_free as soon as it is serialized; a null buffer means
    // serialization failed.
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : settings) plist_dict_set_item(dict, key.c_str(), plist_new_string(value.c_str()));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    plist_free(dict);
    if (!bytes) throw std::runtime_error("cannot write a binary property list");
    // The explicit length keeps any zero bytes in the binary output; the library buffer is
    // released only after this copy.
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    return out;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> macos_home_layout() { return MACOS_HOME_LAYOUT; }

void lay_out_macos_home(const std::string& home) {
    make_folders(home);
    for (auto relative : MACOS_HOME_LAYOUT) make_folders(home + "/" + std::string(relative));
}

// The TempHome base is built first, so home() already names the folder when the layout is applied.
FixtureHome::FixtureHome() { lay_out_macos_home(home()); }

std::string FixtureHome::prepare(std::string_view relative) const { return prepare_below(home(), relative); }

// Walks the components one at a time. For "a/../b" the components are "a", "..", "b", and the
// second one throws. A name such as "..x" passes because only a whole ".." component is refused.
// Because the loop runs while start <= size, an empty last component after a trailing slash is
// checked as well. Only the parents are made here; the entry itself is left to the caller.
std::string FixtureHome::prepare_below(const std::string& base, std::string_view relative) const {
    if (relative.empty() || relative.front() == '/') throw std::runtime_error("not a relative path: " + std::string(relative));
    for (std::size_t start = 0; start <= relative.size();) {
        auto end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") {
            throw std::runtime_error("a fixture path may not leave the home: " + std::string(relative));
        }
        start = end + 1;
    }
    std::string path = base + "/" + std::string(relative);
    make_folders(parent_of(path));
    return path;
}

// Unlike the other helpers, makes the entry itself as a folder, not just its parents.
std::string FixtureHome::folder(std::string_view relative) const {
    std::string path = prepare(relative);
    make_folders(path);
    return path;
}

// Writes in chunks of at most 1 MiB (1 << 20). 40'000 bytes is one write, 3 MiB is three. Zero
// bytes leaves an empty buffer, skips the loop and gives an empty file. A short write only lowers
// `left`, so the loop continues until every byte is written. fsync pushes the data to disk before
// a test compares st_blocks.
std::string FixtureHome::file(std::string_view relative, std::uint64_t bytes, char fill) const {
    std::string path = prepare(relative);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) refuse("cannot create", path);
    std::vector<char> piece(std::min<std::uint64_t>(bytes, 1 << 20), fill);
    for (std::uint64_t left = bytes; left > 0;) {
        auto n = write(fd, piece.data(), std::min<std::uint64_t>(left, piece.size()));
        if (n <= 0) {
            close(fd);
            refuse("cannot write", path);
        }
        left -= static_cast<std::uint64_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) refuse("cannot write", path);
    return path;
}

// Goes through prepare_below with root() as the base, so ".." is still refused. A relative path
// that lands in the home's own subtree is thrown out, and the file is preallocated rather than
// written.
std::string FixtureHome::file_outside(std::string_view relative, std::uint64_t bytes) const {
    std::string path = prepare_below(root(), relative);
    if (path.starts_with(home() + "/")) throw std::runtime_error("not outside the home: " + path);
    return allocate_at(path, bytes);
}

// A single write; a short write counts as a failure. The file is not synced.
std::string FixtureHome::text(std::string_view relative, std::string_view content) const {
    std::string path = prepare(relative);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) refuse("cannot create", path);
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        close(fd);
        refuse("cannot write", path);
    }
    close(fd);
    return path;
}

std::string FixtureHome::allocate(std::string_view relative, std::uint64_t bytes) const {
    std::string path = prepare(relative);
    return allocate_at(path, bytes);
}

// Writing one byte at offset length - 1 sets the size while only the block holding that byte is
// allocated. A length of 1'000'000 writes at offset 999'999; a length of 0 leaves the empty file
// that O_TRUNC made.
std::string FixtureHome::sparse(std::string_view relative, std::uint64_t length) const {
    std::string path = prepare(relative);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) refuse("cannot create", path);
    if (length > 0 && pwrite(fd, "x", 1, static_cast<off_t>(length - 1)) != 1) {
        close(fd);
        refuse("cannot write", path);
    }
    fsync(fd);
    close(fd);
    return path;
}

// ftruncate lengthens the file without allocating any blocks, so st_blocks stays zero.
std::string FixtureHome::hollow(std::string_view relative, std::uint64_t length) const {
    std::string path = prepare(relative);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) refuse("cannot create", path);
    if (ftruncate(fd, static_cast<off_t>(length)) != 0) {
        close(fd);
        refuse("cannot lengthen", path);
    }
    close(fd);
    return path;
}

// The target is stored as given and not checked, so it may be relative or dangling; an entry
// already at the path makes symlink fail.
std::string FixtureHome::symlink(std::string_view relative, std::string_view target) const {
    std::string path = prepare(relative);
    if (::symlink(std::string(target).c_str(), path.c_str()) != 0) refuse("cannot link", path);
    return path;
}

// Only the new name's parents are made; the existing entry must already be there, or link fails
// and this throws.
std::string FixtureHome::hard_link(std::string_view relative, std::string_view existing) const {
    std::string path = prepare(relative);
    std::string source = *this / existing;
    if (::link(source.c_str(), path.c_str()) != 0) refuse("cannot link", path);
    return path;
}

std::string FixtureHome::app_bundle(std::string_view relative, std::uint64_t executable_bytes) const {
    return app_bundle(relative, BundleInfo{}, executable_bytes);
}

// The stem is the last component with a trailing ".app" removed only when something is left before
// it: "Apps/Foo.app" gives "Foo", while ".app" and "Tool" stay as they are. The same stem names
// both CFBundleExecutable and the executable file, so the two always agree. The optional settings
// follow in a fixed order: identifier, then icon.
std::string FixtureHome::app_bundle(std::string_view relative, const BundleInfo& info,
                                    std::uint64_t executable_bytes) const {
    std::string bundle = folder(relative);
    std::string rel(relative);
    std::string stem = rel.substr(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1);
    if (stem.size() > 4 && stem.ends_with(".app")) stem.resize(stem.size() - 4);
    std::vector<std::pair<std::string, std::string>> settings = {{"CFBundleExecutable", stem}};
    if (!info.identifier.empty()) settings.emplace_back("CFBundleIdentifier", info.identifier);
    if (!info.icon_file.empty()) settings.emplace_back("CFBundleIconFile", info.icon_file);
    text(rel + "/Contents/Info.plist", info.format == BundleInfo::Format::binary ? binary_plist(settings)
                                                                                 : xml_plist(settings));
    file(rel + "/Contents/MacOS/" + stem, executable_bytes);
    return bundle;
}

// The mode passes through the process umask.
std::string FixtureHome::fifo(std::string_view relative) const {
    std::string path = prepare(relative);
    if (mkfifo(path.c_str(), 0644) != 0) refuse("cannot make a pipe", path);
    return path;
}

// The `%` operator truncates toward zero, so a time before 1970 gives a negative remainder, which
// is then folded back. -1.5 s is -1'500'000'000 ns, which first gives sec -1 and nsec
// -500'000'000, and after the fold sec -2 and nsec 500'000'000. Access and modification times are
// set to the same value.
void FixtureHome::set_times(std::string_view relative, std::chrono::system_clock::time_point when) const {
    std::string path = *this / relative;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    times[0].tv_nsec = static_cast<long>(ns % 1'000'000'000);
    if (times[0].tv_nsec < 0) {
        times[0].tv_nsec += 1'000'000'000;
        times[0].tv_sec -= 1;
    }
    times[1] = times[0];
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) refuse("cannot set the times of", path);
}

// Fractional days are allowed: 91 days is 7'862'400 s, truncated to the clock's tick.
void FixtureHome::age_days(std::string_view relative, double days) const {
    auto age = std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(days * 86400.0));
    set_times(relative, std::chrono::system_clock::now() - age);
}

// Collects every path below the entry before changing any time. The recursive iterator lists a
// folder before its contents and does not descend through links to folders, so walking the list
// backwards ages contents first. The top entry itself is aged last. A walk error throws before any
// time is changed.
void FixtureHome::age_tree(std::string_view relative, double days) const {
    const std::filesystem::path top = *this / relative;
    std::vector<std::string> below;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
        below.push_back(std::filesystem::relative(it->path(), home()).string());
    }
    if (error) refuse("cannot walk", top.string());
    // Deepest first, so a folder's own time is set after its entries'.
    for (auto entry = below.rbegin(); entry != below.rend(); ++entry) age_days(*entry, days);
    age_days(relative, days);
}

// st_blocks counts 512-byte units, so 8 blocks give 4096 bytes. A missing entry or a non-positive
// count gives 0, and a link is measured as the link itself.
std::uint64_t allocated(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || st.st_blocks <= 0) return 0;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// A missing path gives 0, and a non-folder gives its own figure. For a folder only regular files
// are summed, so the folders' own blocks are left out and every hard-link name adds its blocks
// again. Unreadable folders are skipped, and a walk error ends the loop, returning the sum reached
// so far.
std::uint64_t allocated_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return allocated(path);
    std::uint64_t sum = 0;
    std::error_code error;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        struct stat entry;
        if (lstat(it->path().c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) sum += allocated(it->path());
    }
    return sum;
}

}  // namespace support
