#pragma once
// The fixture home: a temporary home laid out like a Mac user's, and helpers to fill it.
//
//     support::FixtureHome home;                    // HOME points at home.home()
//     home.file("Library/Caches/com.example/blob", 40'000);
//     home.symlink("Library/Caches/link", "/Library");
//     home.age_days("Library/Caches/com.example", 91);
//     EXPECT_EQ(scan::fs_util::size_of(home / "Library/Caches"),
//               support::allocated_tree(home / "Library/Caches"));
//
// Later suites extend MACOS_HOME_LAYOUT (in fixture_home.cpp) rather than building their own
// tree; tests/support/programs/fixture_home builds the same tree for end-to-end runs.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/temp_home.h"

namespace support {

// The folders every fixture home starts with, relative to the home folder.
std::span<const std::string_view> macos_home_layout();

// Creates the layout below `home` (created too when missing). Throws std::runtime_error.
void lay_out_macos_home(const std::string& home);

// What an app bundle's Info property list names, and how the list is written: as the XML
// text apps ship, or as a binary property list (bplist00), as Xcode can build it.
struct BundleInfo {
    std::string identifier;  // CFBundleIdentifier; left out when empty
    std::string icon_file;   // CFBundleIconFile; left out when empty
    enum class Format { xml, binary } format = Format::xml;
};

// A TempHome with the macOS layout. Every helper takes a path relative to the home folder
// (no ".." component, never absolute), creates missing parent folders, answers the full
// path, and throws std::runtime_error when the file system refuses.
class FixtureHome : public TempHome {
public:
    FixtureHome();

    // A folder.
    std::string folder(std::string_view relative) const;
    // A regular file of `bytes` bytes, written out (so it is allocated), filled with `fill`.
    std::string file(std::string_view relative, std::uint64_t bytes, char fill = 'x') const;
    // A regular file of `bytes` bytes allocated on disk without being written (for sizes
    // near the sources' large thresholds).
    std::string allocate(std::string_view relative, std::uint64_t bytes) const;
    // A regular file holding exactly `content`.
    std::string text(std::string_view relative, std::string_view content) const;
    // A file `length` bytes long with nothing allocated but its last byte.
    std::string sparse(std::string_view relative, std::uint64_t length) const;
    // A file `length` bytes long with nothing allocated at all (ftruncate), as a fresh disk
    // image is.
    std::string hollow(std::string_view relative, std::uint64_t length) const;
    // A regular file beside the home folder (below the root, never inside the home), for
    // links that lead out of it; `relative` is taken relative to root().
    std::string file_outside(std::string_view relative, std::uint64_t bytes) const;
    // A symbolic link holding `target` as given.
    std::string symlink(std::string_view relative, std::string_view target) const;
    // A second name for the existing `existing` (relative to the home too).
    std::string hard_link(std::string_view relative, std::string_view existing) const;
    // An app bundle: `relative` (ending in ".app") with Contents/Info.plist and the
    // executable Contents/MacOS/<name without ".app"> of `executable_bytes` bytes.
    // Answers the bundle's path.
    std::string app_bundle(std::string_view relative, std::uint64_t executable_bytes = 8192) const;
    // The same with an Info property list that names `info`'s settings.
    std::string app_bundle(std::string_view relative, const BundleInfo& info, std::uint64_t executable_bytes = 8192) const;
    // A named pipe.
    std::string fifo(std::string_view relative) const;
    // Sets access and modification times of the entry itself (a link is not followed).
    void set_times(std::string_view relative, std::chrono::system_clock::time_point when) const;
    // The times set to `days` days before now.
    void age_days(std::string_view relative, double days) const;
    // The same for the entry and everything below it (links themselves, never followed).
    void age_tree(std::string_view relative, double days) const;

private:
    std::string prepare(std::string_view relative) const;
    std::string prepare_below(const std::string& base, std::string_view relative) const;
};

// What the tests count themselves, with lstat: the allocated bytes of one entry, and the
// sum over every regular file below a folder (links never followed, each name counted).
std::uint64_t allocated(const std::string& path);
std::uint64_t allocated_tree(const std::string& path);

}  // namespace support
