/*
 * Builds the two lists of the Documents screen: every visible entry of the Downloads folder, and
 * the apps in the application folders whose executable has no arm64 code. Downloads entries get
 * their shown size and on-disk size from entry_sizes. Apps are found by intel_only, which locates
 * the bundle's executable and asks lipo for its architectures. Both lists are made of doc_file
 * records and sorted by largest_first.
 */
#include "scan/tools/documents.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/size.h"
#include "fs/util.h"
#include "platform/home.h"
#include "sysbin.h"

namespace scan::documents {
namespace {

// Both tools answer at once; one that hangs must not hold the window for long.
constexpr std::chrono::seconds TOOL_LIMIT{15};

std::vector<DocFile> largest_first(std::vector<DocFile> files) {
    // The sort is stable, so entries of equal size keep their listing order.
    std::stable_sort(files.begin(), files.end(), [](const DocFile& a, const DocFile& b) { return a.size > b.size; });
    return files;
}

bool is_regular(std::string_view path) {
    struct stat st;
    return !paths::has_nul(path) && ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What an entry shows and the room it takes.
struct Sizes {
    std::uint64_t shown = 0;
    std::uint64_t on_disk = 0;
};

// A file shows as a file does in every list of the Documents screen (fs::size::shown); a
// folder, a package among them, by the space all it holds takes.
Sizes entry_sizes(int folder, std::string_view name, const std::string& path) {
    struct stat st;
    // Links are not followed here, so a link is measured by size_of, the same way a folder is.
    if (fstatat(folder, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        return {fs::size::shown(st), fs::size::allocated(st)};
    // Anything that is not a regular file, a package included, is measured once, and that figure
    // is used for both fields.
    const std::uint64_t held = fs::util::size_of(path);
    return {held, held};
}

bool on_apple_silicon() {
    auto output = sysbin::run(sysbin::cmd("uname").arg("-m"), TOOL_LIMIT);
    // A timed-out or unstartable run counts as not arm64, which leaves the app list empty.
    return output && !output->timed_out && text::trim(text::lossy(output->out)) == "arm64";
}

// The bundle's main executable: Contents/MacOS/<stem>, else the first regular file there.
std::optional<std::string> executable_of(std::string_view bundle, std::string_view stem) {
    std::string folder = paths::join(bundle, "Contents/MacOS");
    std::string named = paths::join(folder, stem);
    // The executable named after the bundle's stem wins; otherwise the first regular file, in
    // listing order, is taken.
    if (fs::util::exists(named)) return named;
    auto entries = fs::util::children(folder);
    if (!entries) return std::nullopt;
    for (auto& entry : *entries) {
        if (is_regular(entry)) return std::move(entry);
    }
    return std::nullopt;
}

// lipo's architectures of the executable, or nothing when lipo cannot tell.
std::optional<std::string> architectures(const std::string& executable) {
    auto output = sysbin::run(sysbin::cmd("lipo").arg("-archs").arg(executable), TOOL_LIMIT);
    if (!output || !output->success()) return std::nullopt;
    return std::string(text::trim(text::lossy(output->out)));
}

std::optional<DocFile> intel_only(std::string_view entry) {
    auto name = paths::file_name(entry);
    if (!name) return std::nullopt;
    auto extension = paths::extension(*name);
    if (!extension || *extension != "app") return std::nullopt;
    // The stem is the name without ".app", so "Foo.app" gives "Foo".
    std::string stem = text::lossy(name->substr(0, name->size() - extension->size() - 1));
    if (stem.empty()) return std::nullopt;

    auto executable = executable_of(entry, stem);
    if (!executable) return std::nullopt;
    auto archs = architectures(*executable);
    // Any mention of arm64, universal binaries included, keeps the app off the list, and so does a
    // lipo failure. For example, "x86_64" is listed with the note "Intel-only (x86_64), runs under
    // Rosetta".
    if (!archs || archs->find("arm64") != std::string::npos) return std::nullopt;
    return doc_file(entry, fs::util::size_of(entry), "Intel-only (" + *archs + "), runs under Rosetta");
}

}  // namespace

void to_json(Json& out, const DocFile& file) {
    static const json::Fields<DocFile> fields{"DocFile", {
        {"path", &DocFile::path, json::path},
        {"name", &DocFile::name, json::lossy},
        {"size", &DocFile::size},
        {"last_used_ms", &DocFile::last_used_ms},
        {"note", &DocFile::note, json::lossy},
        {"on_disk", &DocFile::on_disk},
    }};
    out = json::write(fields, file);
}

std::expected<std::vector<DocFile>, std::string> scan_downloads_all() {
    auto home = platform::home_folder();
    // No home folder, or a Downloads folder that cannot be opened, gives an empty list, not an
    // error. Only a listing that breaks off part-way is an error.
    if (!home) return std::vector<DocFile>{};
    const std::string folder = paths::join(*home, "Downloads");
    auto opened = fs::util::open_folder(folder);
    if (!opened) return std::vector<DocFile>{};
    const fs::util::Listing listing = fs::util::listing_of(opened->get());
    // Part of the folder shown as the whole would hide what the user came to find.
    if (listing.error != 0)
        return std::unexpected(fmt::format("Couldn't read {}: {}", text::lossy(folder), fs::util::friendly(listing.error)));
    std::vector<DocFile> files;
    for (const auto& entry : listing.entries) {
        const std::string_view name = listing.name(entry);
        // Entries hidden by a leading "." are skipped.
        if (name.starts_with('.')) continue;
        const std::string path = paths::join(folder, name);
        const Sizes sizes = entry_sizes(opened->get(), name, path);
        files.push_back(doc_file(path, sizes.shown, ""));
        // on_disk is set after doc_file, because doc_file copies the shown size into it.
        files.back().on_disk = sizes.on_disk;
    }
    return largest_first(std::move(files));
}

std::vector<DocFile> scan_unsupported_apps() { return scan_unsupported_apps(APP_FOLDERS); }

std::vector<DocFile> scan_unsupported_apps(std::span<const std::string_view> folders) {
    // Runs only on Apple silicon; on any other machine no folder is looked at.
    if (!on_apple_silicon()) return {};
    std::vector<DocFile> apps;
    for (auto folder : folders) {
        auto entries = fs::util::children(folder);
        // An application folder that cannot be read is skipped, and the others are still examined.
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (auto app = intel_only(entry)) apps.push_back(std::move(*app));
        }
    }
    return largest_first(std::move(apps));
}

DocFile doc_file(std::string_view path, std::uint64_t size, std::string note) {
    DocFile file;
    struct stat st;
    if (!paths::has_nul(path) && ::stat(std::string(path).c_str(), &st) == 0) {
        // Last use is the later of last access and last modification; if stat fails, it stays 0.
        file.last_used_ms = std::max(ms(st.st_atim), ms(st.st_mtim));
    }
    auto name = paths::file_name(path);
    file.path = std::string(path);
    file.name = name ? text::lossy(*name) : std::string();
    file.size = size;
    file.note = std::move(note);
    file.on_disk = size;
    return file;
}

std::uint64_t ms(std::optional<timespec> time) {
    if (!time || time->tv_sec < 0) return 0;
    // When timespec_ms gives no value, the answer is numbers::MOST rather than 0.
    return numbers::timespec_ms(*time).value_or(numbers::MOST);
}

}  // namespace scan::documents
