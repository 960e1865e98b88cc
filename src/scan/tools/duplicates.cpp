/*
 * Finds large files and duplicate files below a few home folders, and changes none of them.
 * collect walks each root depth first with a stack of open Level listings and appends one
 * Collected per regular file. large_files and duplicate_groups then work only on that list.
 * Duplicates are bucketed by length, and only buckets of two or more files are hashed, each file
 * checked to still be the one the walk recorded. Equal digests form a DupGroup whose newest copy
 * is kept, and start_duplicates_scan runs scan_roots off the calling thread and emits the report.
 */
#include "scan/tools/duplicates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/threads.h"
#include "fs/quiet.h"
#include "fs/size.h"
#include "fs/walk.h"
#include "platform/folder_reader.h"
#include "safety/tiers.h"

namespace scan::duplicates {
namespace {

// 0 for times before 1970 and for times beyond what milliseconds can hold.
std::uint64_t modified_ms(const struct stat& status) { return numbers::timespec_ms(status.st_mtim).value_or(0); }

// The match is exact, so "App" or "APP" is not a package and gets entered; an extension that is
// not UTF-8 never matches.
bool is_package(std::string_view name) {
    auto extension = paths::extension(name);
    if (!extension || !text::is_utf8(*extension)) return false;
    return std::find(PACKAGE_EXTENSIONS.begin(), PACKAGE_EXTENSIONS.end(), *extension) != PACKAGE_EXTENSIONS.end();
}

// One folder being listed. Its listing stays open while a subfolder is walked, so that the
// subfolder's files come before those of its later siblings; at most MAX_DEPTH + 1 are open.
struct Level {
    // Members are built in declaration order, so buffer exists before reader is constructed from
    // it; keep buffer declared above reader.
    Level(int fd_, std::string path_, std::uint32_t depth_)
        : fd(fd_), id(fs::open::identity_of(fd_)), path(std::move(path_)), depth(depth_), reader(fd_, buffer) {}

    files::Fd fd;
    // The identity of this folder, stamped on every file it holds as Collected::folder, so that
    // distinct_entries can spot one folder listed under two paths.
    fs::open::Identity id;
    std::string path;
    std::uint32_t depth;
    std::vector<char> buffer;
    platform::FolderReader reader;
};

// With `walked`, the file must still be the one the walk saw, and as long.
std::optional<Digest> digest_with(const std::string& path, const Collected* walked, std::vector<char>& buffer) {
    // A path with an embedded NUL would be cut short at the C call and name some other file, so it
    // is refused.
    if (paths::has_nul(path)) return std::nullopt;
    // Never through a link, and never waiting on a pipe or a device swapped in since the walk.
    auto file = fs::quiet::open_for_reading_quietly(AT_FDCWD, path, O_NOFOLLOW | O_NONBLOCK);
    if (!file) return std::nullopt;
    const struct stat& status = file->status();
    // Checked on the opened file's own status, so the checks and the read concern one file.
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    // A different file at the path, or a length changed since the walk, means the digest would not
    // describe what was collected.
    if (walked && (fs::open::identity_of(status) != walked->file ||
                   static_cast<std::uint64_t>(status.st_size) != walked->size))
        return std::nullopt;
    // Only a read-ahead hint; its result is ignored because hashing works without it.
    posix_fadvise(file->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::uint64_t length = 0;
    auto sum = sha256::of_file(file->get(), buffer, length);
    // A file that grew or shrank during the read yields a length other than the walk's and no
    // digest, even if it matched when opened.
    if (walked && length != walked->size) return std::nullopt;
    return sum;
}

// Built from the walk's shown size; dup_file sets on_disk to that same value, so it is replaced
// with the allocated space the walk measured.
DupFile found_file(const Collected& file, bool keep) {
    DupFile found = dup_file(file.path, file.shown, file.modified_ms, keep);
    found.id = fs::open::seen_text(file.file, file.size, file.modified, file.changed);
    found.on_disk = file.on_disk;
    return found;
}

// The first collection of each entry `wanted` takes: a folder reached by two ways shows its
// names twice.
template <typename Wanted>
std::vector<std::size_t> distinct_entries(const std::vector<Collected>& files, Wanted wanted) {
    // Keyed by the holding folder's identity and the last path component: the same entry seen
    // through two paths counts once, while two names of one file in different folders stay
    // separate. Example: a root that links into another root yields files with equal folder
    // identities and names, and only the first index is returned.
    std::set<std::tuple<dev_t, ino_t, std::string_view>> seen;
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        if (!wanted(file)) continue;
        std::string_view name = paths::file_name(file.path).value_or(file.path);
        if (seen.emplace(file.folder.dev, file.folder.ino, name).second) out.push_back(i);
    }
    return out;
}

// What the copies other than the kept file take on disk, and how many files (not names)
// the group holds: names of one file free nothing when removed.
std::pair<std::uint64_t, std::size_t> waste_of(const std::vector<Collected>& files, const std::vector<std::size_t>& same,
                                               std::size_t kept) {
    // Seeded with the kept file, so further names of it add nothing. Example: kept A, B a hard
    // link of A, C a separate copy: B is skipped, C adds its on_disk, and the count is 2. When
    // every name is A, wasted stays 0 and the count is 1.
    std::set<std::pair<dev_t, ino_t>> seen{{files[kept].file.dev, files[kept].file.ino}};
    std::uint64_t wasted = 0;
    for (auto i : same) {
        if (seen.emplace(files[i].file.dev, files[i].file.ino).second)
            wasted = numbers::saturating_sum(wasted, files[i].on_disk);
    }
    return {wasted, seen.size()};
}

// The copy to keep is the first of the newest; it leads, the rest follow newest first.
DupGroup group_of(const std::vector<Collected>& files, const std::vector<std::size_t>& same) {
    // The loop below keeps the first index of same, in collection order, whose time equals this
    // maximum; one always exists. Example: times 5, 9, 9 keep the second entry, and after the sort
    // the order is 9 (kept), 9, 5.
    std::uint64_t newest = 0;
    for (auto i : same) newest = std::max(newest, files[i].modified_ms);
    DupGroup group;
    std::size_t kept = same.front();
    bool found = false;
    for (auto i : same) {
        bool keep = !found && files[i].modified_ms == newest;
        if (keep) kept = i;
        found = found || keep;
        group.files.push_back(found_file(files[i], keep));
    }
    // Stable, so files of equal time keep collection order.
    std::stable_sort(group.files.begin(), group.files.end(), [](const DupFile& a, const DupFile& b) {
        if (a.keep != b.keep) return a.keep;
        return a.modified_ms > b.modified_ms;
    });
    const auto [wasted, copies] = waste_of(files, same, kept);
    group.wasted = wasted;
    // One distinct file means every name in the group is a hard link of the kept one.
    group.shared = copies == 1;
    return group;
}

}  // namespace

void to_json(Json& out, const DupFile& file) {
    // Static, so the table is built on the first call and reused; path is written through
    // json::path, the other fields as they are.
    static const json::Fields<DupFile> fields{"DupFile", {
        {"path", &DupFile::path, json::path},
        {"name", &DupFile::name},
        {"size", &DupFile::size},
        {"modified_ms", &DupFile::modified_ms},
        {"keep", &DupFile::keep},
        {"id", &DupFile::id},
        {"on_disk", &DupFile::on_disk},
    }};
    out = json::write(fields, file);
}

// Nested DupFile rows go through the to_json above.
void to_json(Json& out, const DupGroup& group) {
    static const json::Fields<DupGroup> fields{"DupGroup", {
        {"files", &DupGroup::files},
        {"wasted", &DupGroup::wasted},
        {"shared", &DupGroup::shared},
    }};
    out = json::write(fields, group);
}

// groups and large reuse the DupGroup and DupFile writers.
void to_json(Json& out, const DupReport& report) {
    static const json::Fields<DupReport> fields{"DupReport", {
        {"groups", &DupReport::groups},
        {"large", &DupReport::large},
        {"wasted_total", &DupReport::wasted_total},
    }};
    out = json::write(fields, report);
}

void collect(std::string_view folder, std::uint32_t depth, std::vector<Collected>& list) {
    // A start below MAX_DEPTH is needed for anything to be entered; a NUL in the name is refused
    // before open.
    if (depth > MAX_DEPTH || paths::has_nul(folder)) return;
    std::string root(folder);
    // The root itself is followed when it is a link; nothing below it is.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    // Each Level sits behind a unique_ptr, so pushing a child never moves an open listing or its
    // buffer.
    std::vector<std::unique_ptr<Level>> stack;
    stack.push_back(std::make_unique<Level>(fd, std::move(root), depth));
    while (!stack.empty()) {
        Level& top = *stack.back();
        std::string_view name;
        platform::EntryType type;
        // An exhausted listing is popped and the loop resumes its parent where it left off, which
        // gives the depth-first order.
        if (!top.reader.next(name, type)) {
            stack.pop_back();
            continue;
        }
        struct stat status;
        // Regular and unknown entries are stat'ed without following links, which also fills status
        // for the regular branch; a link thus turns into other and is dropped. Entries the reader
        // already reports as folders are opened directly.
        if (type == platform::EntryType::regular || type == platform::EntryType::unknown) {
            if (fstatat(top.fd.get(), name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISREG(status.st_mode)   ? platform::EntryType::regular
                   : S_ISDIR(status.st_mode) ? platform::EntryType::folder
                                             : platform::EntryType::other;
        }
        if (type == platform::EntryType::regular) {
            list.push_back({paths::join(top.path, name), static_cast<std::uint64_t>(status.st_size), modified_ms(status),
                            fs::open::identity_of(status), top.id, fs::size::allocated(status), fs::size::shown(status),
                            status.st_mtim, status.st_ctim});
        } else if (type == platform::EntryType::folder && top.depth < MAX_DEPTH && !is_package(name)) {
            // Reached only for folders above MAX_DEPTH that are not packages, so a child is at
            // most MAX_DEPTH deep: with a root at 0 and MAX_DEPTH 4, folders at 4 are listed but
            // not entered. A folder that cannot be opened is passed over.
            int child = openat(top.fd.get(), name.data(), fs::walk::FOLDER_FLAGS);
            if (child < 0) continue;
            std::string path = paths::join(top.path, name);
            stack.push_back(std::make_unique<Level>(child, std::move(path), top.depth + 1));
        }
    }
}

// Each call allocates its own READ_BYTES buffer, where duplicate_groups shares one across files.
std::optional<Digest> digest(const std::string& path) {
    std::vector<char> buffer(READ_BYTES);
    return digest_with(path, nullptr, buffer);
}

std::optional<Digest> digest(const Collected& file) {
    std::vector<char> buffer(READ_BYTES);
    return digest_with(file.path, &file, buffer);
}

std::vector<DupGroup> duplicate_groups(const std::vector<Collected>& files) {
    // std::map keeps lengths ascending, which fixes the order groups are found in before the final
    // sort.
    std::map<std::uint64_t, std::vector<std::size_t>> buckets;
    // Strictly above COMPARED_ABOVE: with the value shown, files of 1,000,000 bytes or more are
    // compared.
    const auto compared = [](const Collected& file) { return file.size > COMPARED_ABOVE; };
    for (auto i : distinct_entries(files, compared)) buckets[files[i].size].push_back(i);
    std::vector<DupGroup> groups;
    // One buffer serves every file in turn: one file open and one buffer held at any time.
    std::vector<char> buffer;
    for (const auto& [length, bucket] : buckets) {
        // A length held by one file cannot have a copy, so that file is never read.
        if (bucket.size() < 2) continue;
        // Allocated at the first bucket that is hashed, so a scan with no shared lengths never
        // holds it.
        if (buffer.empty()) buffer.resize(READ_BYTES);
        std::map<Digest, std::vector<std::size_t>> by_digest;
        for (auto i : bucket) {
            // Files that changed or cannot be read are left out, which may leave a digest with one
            // file and no group.
            if (auto sum = digest_with(files[i].path, &files[i], buffer)) by_digest[*sum].push_back(i);
        }
        for (const auto& [sum, same] : by_digest) {
            if (same.size() >= 2) groups.push_back(group_of(files, same));
        }
    }
    // Stable, so groups of equal waste, shared groups at 0 among them, keep their
    // length-then-digest order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DupGroup& a, const DupGroup& b) { return a.wasted > b.wasted; });
    return groups;
}

std::vector<DupFile> large_files(const std::vector<Collected>& files) {
    std::vector<DupFile> large;
    std::set<std::pair<dev_t, ino_t>> listed;
    // Chosen by length, as copies are told apart; shown and sorted by the space it takes, or
    // by its length where that is more.
    const auto is_large = [](const Collected& file) { return file.size >= LARGE_BYTES; };
    for (auto i : distinct_entries(files, is_large)) {
        const auto& file = files[i];
        // distinct_entries drops repeated listings; this keeps only the first name of each file,
        // so hard links appear once.
        if (!listed.emplace(file.file.dev, file.file.ino).second) continue;
        large.push_back(found_file(file, true));
    }
    std::stable_sort(large.begin(), large.end(), [](const DupFile& a, const DupFile& b) { return a.size > b.size; });
    return large;
}

DupReport scan_roots(std::span<const std::string> roots) {
    std::vector<Collected> files;
    for (const auto& root : roots) collect(root, 0, files);
    DupReport report;
    // Both passes read the same collected list and neither changes it.
    report.large = large_files(files);
    report.groups = duplicate_groups(files);
    // Saturating, so a huge total stops at the maximum instead of wrapping.
    for (const auto& group : report.groups) report.wasted_total = numbers::saturating_sum(report.wasted_total, group.wasted);
    return report;
}

DupFile dup_file(std::string_view path, std::uint64_t size, std::uint64_t modified_ms, bool keep) {
    auto name = paths::file_name(path);
    // on_disk starts equal to size and id empty; found_file overwrites both for collected files. A
    // path with no file name gives an empty name.
    return {std::string(path), name ? text::lossy(*name) : std::string(), size, modified_ms, keep, {}, size};
}

std::vector<std::string> search_roots(std::string_view home) {
    std::vector<std::string> roots;
    // Joined in ROOTS order, which is also the order scan_roots walks them.
    for (auto root : ROOTS) roots.push_back(paths::join(home, root));
    return roots;
}

void start_duplicates_scan(shell::App& app) {
    // The thread holds app by reference, so app has to outlive it; the whole report goes out in a
    // single emit.
    threads::spawn_detached([&app] {
        auto tiers = safety::tiers::Tiers::with_real_home();
        app.emit(EVENT, Json(scan_roots(search_roots(tiers.home()))));
    });
}

}  // namespace scan::duplicates
