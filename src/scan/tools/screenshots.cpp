/*
 * Lists the user's screenshots and records which ones were listed. list_screenshots gathers image
 * files from the screenshot location and the usual home folders, adds what Spotlight reports as
 * screen captures, and walks the home by file name only when Spotlight returned nothing. The
 * merged, deduplicated candidates are checked with mdls in batches, and a candidate stays when
 * mdls flags it or its name starts like a screenshot. The survivors become Shots, newest first,
 * and remember replaces the shared found_set::SEEN under its lock with their resolved paths.
 * External tools run under time limits, and their failures shorten the list rather than end it.
 */
#include "scan/tools/screenshots.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <span>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/size.h"
#include "fs/util.h"
#include "fs/walk.h"
#include "platform/birth_time.h"
#include "platform/home.h"
#include "sysbin.h"

namespace scan::screenshots {

// The shared record of the last listing; remember clears and refills it under its lock.
found_set::Set found_set::SEEN;

namespace {

// Spotlight answers in moments when healthy; a stuck index must not hold the window long.
constexpr std::chrono::seconds SPOTLIGHT_LIMIT{30};
// Bounds the defaults read of the screenshot location.
constexpr std::chrono::seconds DEFAULTS_LIMIT{10};

// Matched against the lower-cased extension, so "PNG" and "Png" count.
constexpr std::string_view IMAGE_EXTENSIONS[] = {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "pdf", "heic"};

// The names macOS gives a screenshot, lower-cased, in the languages it ships.
constexpr std::string_view PREFIXES[] = {
    "screenshot",
    "screen shot",
    "screen recording",
    "bildschirmfoto",
    "capture d'\xC3\xA9" "cran",
    "capture d\xE2\x80\x99\xC3\xA9" "cran",
    "captura de pantalla",
    "captura de tela",
    "schermafbeelding",
    "immagine",
    "sk\xC3\xA4rmavbild",
    "skjermbilde",
    "sk\xC3\xA6rmbillede",
    "n\xC3\xA4ytt\xC3\xB6kuva",
    "zrzut ekranu",
    "ekran resmi",
    "\xD1\x81\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA \xD1\x8D\xD0\xBA\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB0",
    "\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\xB3\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x88",
    "\xEC\x8A\xA4\xED\x81\xAC\xEB\xA6\xB0\xEC\x83\xB7",
    "\xE8\x9E\xA2\xE5\xB9\x95\xE6\x88\xAA\xE5\x9C\x96",
    "\xE6\x88\xAA\xE5\xB1\x8F",
};

// Folders the name walk never enters below the home folder, besides hidden ones.
constexpr std::string_view UNWALKED[] = {"Pods", "target", "vendor", "Library", "node_modules", "Applications"};

// Listed directly, without descending, alongside the configured screenshot folder.
constexpr std::string_view USUAL_FOLDERS[] = {"Desktop", "Downloads", "Documents", "Pictures", "Movies"};

// Folder kinds macOS shows as one item and `open` launches or opens as a document.
constexpr std::string_view PACKAGE_EXTENSIONS[] = {
    "app",     "appex",        "bundle",       "framework", "plugin",        "kext",  "pkg",
    "mpkg",    "xpc",          "prefpane",     "saver",     "qlgenerator",   "mdimporter",
    "component", "photoslibrary", "photolibrary", "musiclibrary", "tvlibrary", "rtfd",  "pages",
    "numbers", "key",          "workflow",     "xcodeproj", "xcworkspace",   "playground", "dsym",
    "sparsebundle", "fcpbundle", "imovielibrary", "logicx", "band",
};

// A header line of mdls output for several files ends in this many "-".
constexpr std::size_t HEADER_DASHES = 13;
// Named in the mdfind query, asked of mdls, and looked for in mdls output.
constexpr std::string_view SCREEN_CAPTURE = "kMDItemIsScreenCapture";

// ---- the file system --------------------------------------------------------------------

bool is_regular(std::string_view path) {
    // stat follows links, so a link to a regular file counts as regular.
    struct stat st;
    return !paths::has_nul(path) && ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(std::string_view path) { return fs::util::is_folder(path); }

// The extension is compared lower-cased, so "App" counts; a name with no extension is never a
// package.
bool package_name(std::string_view path) {
    auto name = paths::file_name(path);
    auto extension = name ? paths::extension(*name) : std::nullopt;
    if (!extension) return false;
    std::string lower = text::lower_ascii(*extension);
    return std::find(std::begin(PACKAGE_EXTENSIONS), std::end(PACKAGE_EXTENSIONS), lower) !=
           std::end(PACKAGE_EXTENSIONS);
}

bool laid_out_as_package(std::string_view folder) {
    // A folder without a package extension still counts when it holds either marker file under
    // Contents.
    return fs::util::exists(paths::join(folder, "Contents/Info.plist")) || fs::util::exists(paths::join(folder, "Contents/PkgInfo"));
}

// A folder that is a bundle, by its name or its layout, where it is written or where its
// links lead.
bool is_package(const std::string& folder) {
    // The resolved path is checked as well, so a plainly named link that leads to a bundle is
    // still a package.
    if (package_name(folder) || laid_out_as_package(folder)) return true;
    auto real = fs::open::real_path(folder);
    return real && (package_name(*real) || laid_out_as_package(*real));
}

bool unwalked(std::string_view name) {
    // Exact, case-sensitive names, plus every name beginning with a dot.
    return name.starts_with('.') || std::find(std::begin(UNWALKED), std::end(UNWALKED), name) != std::end(UNWALKED);
}

// A regular file, or a link that leads to one. `name` is followed by a NUL.
bool regular_at(int folder, std::string_view name, platform::EntryType type) {
    // Other types, links included, are stat'ed following links, so a link to an image counts and a
    // link to a folder does not.
    if (type == platform::EntryType::regular) return true;
    struct stat target;
    return ::fstatat(folder, name.data(), &target, 0) == 0 && S_ISREG(target.st_mode);
}

// The image files whose names look like screenshots, below the home folder down to
// WALK_DEPTH, passing by hidden folders and those of tools and libraries.
struct NameSearch : fs::walk::Visitor {
    fs::walk::Trail trail;
    std::vector<std::string>& found;

    NameSearch(std::string home, std::vector<std::string>& out) : trail(std::move(home)), found(out) {}

    // Cheapest test first: the extension, then the name, and only then a stat. Always returns
    // true, so the walk goes on after every file.
    bool file(int folder, std::string_view name, platform::EntryType type, const struct stat*) override {
        if (has_image_ext(name) && looks_like_screenshot(text::lossy(name)) && regular_at(folder, name, type))
            found.push_back(paths::join(trail.here(), name));
        return true;
    }

    bool enter(int, std::string_view name, std::size_t depth) override {
        // Folders at WALK_DEPTH or deeper are not entered, nor hidden or tool folders; trail is
        // told of each entered folder so file() can join names onto the current path.
        if (depth >= static_cast<std::size_t>(WALK_DEPTH) || unwalked(name)) return false;
        trail.going_into(trail.below(name, depth), depth);
        return true;
    }
};

// ---- Spotlight --------------------------------------------------------------------------

std::vector<std::string> spotlight_captures(const std::string& home) {
    auto command = sysbin::cmd("mdfind");
    // The query is restricted to the home folder.
    command.arg("-onlyin").arg(home).arg(std::string(SCREEN_CAPTURE) + " == 1");
    auto output = sysbin::run(command, SPOTLIGHT_LIMIT);
    // A timed-out run is discarded even if it printed paths, so list_screenshots falls back to the
    // name walk.
    if (!output || output->timed_out) return {};
    std::vector<std::string> found;
    std::string text = text::lossy(output->out);
    for (auto line : text::lines(text)) {
        // Each line must be an absolute path to an existing regular image file; index entries for
        // removed files drop out here.
        if (paths::is_absolute(line) && is_regular(line) && has_image_ext(line)) found.emplace_back(line);
    }
    return found;
}

// The candidates Spotlight flags as screen captures, asked MDLS_BATCH at a time; when mdls
// cannot run, what was confirmed so far stands.
std::vector<std::string> confirmed_captures(const std::vector<std::string>& texts) {
    std::vector<std::string> confirmed;
    for (std::size_t start = 0; start < texts.size(); start += MDLS_BATCH) {
        // The last batch takes whatever is left.
        std::span<const std::string> batch(texts.data() + start, std::min(MDLS_BATCH, texts.size() - start));
        auto command = sysbin::cmd("mdls");
        command.arg("-name").arg(std::string(SCREEN_CAPTURE));
        for (const auto& path : batch) command.arg(path);
        auto output = sysbin::run(command, SPOTLIGHT_LIMIT);
        // A failed or timed-out batch ends the loop; files of later batches are then kept only if
        // their names look like screenshots.
        if (!output || output->timed_out) break;
        auto flagged = captures_in(text::lossy(output->out), batch);
        confirmed.insert(confirmed.end(), flagged.begin(), flagged.end());
    }
    return confirmed;
}

// ---- the listing ------------------------------------------------------------------------

bool path_less(const std::string& a, const std::string& b) { return paths::components(a) < paths::components(b); }

std::vector<std::string> sorted_unique(std::vector<std::string> list) {
    // std::unique drops only neighbours that paths::equal calls the same, keeping the first of
    // each run, so it relies on this sort.
    std::stable_sort(list.begin(), list.end(), path_less);
    list.erase(std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
                   return paths::equal(a, b);
               }),
               list.end());
    return list;
}

// The home folder, when it is one every tool may be given.
std::optional<std::string> home_folder() {
    auto home = platform::home_folder();
    // It is passed to tools as an argument and to open as a C string, so it must be absolute and
    // free of NUL.
    if (!home || !paths::is_absolute(*home) || paths::has_nul(*home)) return std::nullopt;
    return home;
}

Shot shot_of(const std::string& path) {
    Shot shot;
    shot.path = path;
    auto name = paths::file_name(path);
    shot.name = name ? text::lossy(*name) : std::string();
    auto parent = paths::parent(path);
    auto folder = parent ? paths::file_name(*parent) : std::nullopt;
    // A path with no parent name is shown under "Home".
    shot.folder = folder ? text::lossy(*folder) : std::string("Home");
    struct stat st;
    // stat follows links; when it fails, size and taken_ms stay as Shot starts them.
    if (::stat(path.c_str(), &st) == 0) {
        // The space it takes, as every other screen shows a file.
        shot.size = fs::size::allocated(st);
        shot.taken_ms = ms(platform::birth_time(path));
        // The creation time is preferred, and a taken_ms of 0 falls back to the modification time.
        if (shot.taken_ms == 0) shot.taken_ms = ms(st.st_mtim);
    }
    return shot;
}

void remember(const std::vector<Shot>& shots) {
    // The old set and its unrenderable entries are dropped before refilling, so nothing from an
    // earlier listing survives.
    std::lock_guard lock(found_set::SEEN.lock);
    found_set::SEEN.paths.clear();
    found_set::SEEN.unrenderable.clear();
    for (const auto& shot : shots) {
        // Stored by resolved path; a shot whose path no longer resolves is left out.
        if (auto real = fs::open::real_path(shot.path)) found_set::SEEN.paths.insert(std::move(*real));
    }
}

}  // namespace

void to_json(Json& out, const Shot& shot) {
    // name and folder are written lossily, path through json::path.
    static const json::Fields<Shot> fields{"Shot", {
        {"path", &Shot::path, json::path},
        {"name", &Shot::name, json::lossy},
        {"size", &Shot::size},
        {"taken_ms", &Shot::taken_ms},
        {"folder", &Shot::folder, json::lossy},
    }};
    out = json::write(fields, shot);
}

std::string expand_home(std::string_view value, const std::string& home) {
    // Only "~" and "~/..." are expanded; "~name/x" comes back unchanged, and screenshot_dir then
    // rejects it as not absolute.
    if (value == "~") return home;
    if (value.starts_with("~/")) return paths::join(home, value.substr(2));
    return std::string(value);
}

std::vector<std::string> captures_in(std::string_view output, std::span<const std::string> batch) {
    std::vector<std::string> confirmed;
    std::optional<std::string> current;
    for (auto line : text::lines(output)) {
        // A line ending in HEADER_DASHES dashes is a file header; what precedes them, trimmed, is
        // the path the following values belong to. Example: "/tmp/a.png" followed by thirteen
        // dashes sets current to "/tmp/a.png".
        if (line.size() >= HEADER_DASHES &&
            line.substr(line.size() - HEADER_DASHES).find_first_not_of('-') == std::string_view::npos) {
            current = std::string(text::trim(line.substr(0, line.size() - HEADER_DASHES)));
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the screen-capture attribute with the value 1 confirms a file, spaces around either
        // part aside; other attributes and values are skipped.
        if (text::trim(line.substr(0, equals)) != SCREEN_CAPTURE || text::trim(line.substr(equals + 1)) != "1") continue;
        // Given a single file, mdls prints no header.
        if (current) confirmed.push_back(*current);
        else if (batch.size() == 1) confirmed.push_back(batch.front());
    }
    return confirmed;
}

bool has_image_ext(std::string_view path) {
    auto name = paths::file_name(path);
    auto extension = name ? paths::extension(*name) : std::nullopt;
    // A missing or non-UTF-8 extension is never an image.
    if (!extension || !text::is_utf8(*extension)) return false;
    std::string lower = lower_case(*extension);
    return std::find(std::begin(IMAGE_EXTENSIONS), std::end(IMAGE_EXTENSIONS), lower) != std::end(IMAGE_EXTENSIONS);
}

bool looks_like_screenshot(std::string_view name) {
    std::string lower = lower_case(text::lossy(name));
    // A prefix match after lower-casing, so "Screenshot 2.png" and "screenshot.png" both match.
    return std::any_of(std::begin(PREFIXES), std::end(PREFIXES), [&](std::string_view p) { return lower.starts_with(p); });
}

std::string screenshot_dir() {
    auto home = home_folder();
    if (!home) return {};
    // Desktop is used whenever the setting is unreadable, unset or unusable.
    std::string fallback = paths::join(*home, "Desktop");
    auto command = sysbin::cmd("defaults");
    command.arg("read").arg("com.apple.screencapture").arg("location");
    // A path is short: a setting that prints more names no folder, and never reaches memory whole.
    auto output = sysbin::run(command, DEFAULTS_LIMIT, sysbin::VALUE_CAPTURE);
    if (!output || !output->success()) return fallback;
    std::string value(text::trim(text::lossy(output->out)));
    // An empty value, one longer than LONGEST_LOCATION or one spanning lines is not taken as a
    // folder.
    if (value.empty() || value.size() > LONGEST_LOCATION || value.find_first_of("\n\r") != std::string::npos) {
        return fallback;
    }
    std::string folder = expand_home(value, *home);
    // The expanded value must be an absolute path to an existing folder that is not a bundle.
    if (!paths::is_absolute(folder) || !is_folder(folder) || is_package(folder)) return fallback;
    return folder;
}

std::vector<std::string> candidate_files(std::string_view folder) {
    std::vector<std::string> found;
    // Only direct children are looked at, and a folder that cannot be listed gives nothing.
    auto entries = fs::util::children(folder);
    if (!entries) return found;
    for (auto& entry : *entries) {
        if (is_regular(entry) && has_image_ext(entry)) found.push_back(std::move(entry));
    }
    return found;
}

std::vector<std::string> walk_home_for_named(std::string_view home) {
    std::vector<std::string> found;
    if (paths::has_nul(home)) return found;
    // The walk starts from this descriptor, with trail rooted at the same home path, so found
    // paths begin with it.
    files::Fd fd(::open(std::string(home).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return found;
    NameSearch search{std::string(home), found};
    fs::walk::walk(AT_FDCWD, std::string(home), std::move(fd), search);
    return found;
}

std::vector<Shot> list_screenshots() {
    auto home = home_folder();
    if (!home) {
        // With no usable home the shared record is still cleared, so no earlier listing stays in
        // it.
        remember({});
        return {};
    }
    // Spotlight is asked first because its result decides whether the slower name walk runs.
    auto spotlight = spotlight_captures(*home);

    // screenshot_dir may equal one of the usual folders; sorted_unique lists it once.
    std::vector<std::string> folders = {screenshot_dir()};
    for (auto usual : USUAL_FOLDERS) folders.push_back(paths::join(*home, usual));
    std::vector<std::string> candidates;
    for (const auto& folder : sorted_unique(std::move(folders))) {
        auto found = candidate_files(folder);
        candidates.insert(candidates.end(), found.begin(), found.end());
    }
    if (spotlight.empty()) {
        auto named = walk_home_for_named(*home);
        candidates.insert(candidates.end(), named.begin(), named.end());
    }
    // All sources go through one more sort and dedup, so a file found several ways appears once.
    candidates.insert(candidates.end(), spotlight.begin(), spotlight.end());
    candidates = sorted_unique(std::move(candidates));

    std::vector<std::string> texts;
    texts.reserve(candidates.size());
    // mdls output is read lossily, so candidates are matched in the same lossy form; texts[i]
    // belongs to candidates[i].
    for (const auto& path : candidates) texts.push_back(text::lossy(path));
    auto confirmed = confirmed_captures(texts);
    std::unordered_set<std::string> flagged(confirmed.begin(), confirmed.end());

    std::vector<Shot> shots;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto name = paths::file_name(candidates[i]);
        // A name match keeps a file that mdls did not flag or never reached.
        if (flagged.contains(texts[i]) || (name && looks_like_screenshot(*name))) shots.push_back(shot_of(candidates[i]));
    }
    // Newest first by taken_ms; stable, so equal times keep path order.
    std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.taken_ms > b.taken_ms; });
    // Runs on every listing, an empty one included.
    remember(shots);
    return shots;
}

}  // namespace scan::screenshots
