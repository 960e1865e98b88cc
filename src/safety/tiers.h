#pragma once
// How dangerous it is to remove a path. Every scan item, clean request and space-map entry
// passes through one job's `Tiers`, built at the job's start and read-only afterwards.
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace safety::tiers {

enum class Tier { green, amber, red };
std::string_view tier_text(Tier tier);
void to_json(Json& out, Tier tier);

struct Protection {
    std::string_view key;  // relative to the home folder
    std::string_view name;
    std::string_view note;
};

inline constexpr std::array<Protection, 7> BUILTIN_PROTECTIONS = {{
    {"Documents", "Documents", "Your documents."},
    {"Desktop", "Desktop", "Everything on your Desktop."},
    {"Pictures", "Pictures", "Your Photos Library lives here."},
    {"Library/Mail", "Mail", "Mail messages and attachments."},
    {"Library/Messages", "Messages", "Your iMessage history."},
    {"Library/Group Containers", "App group data", "Documents apps share with their extensions."},
    {"Library/Mobile Documents", "iCloud Drive", "The local copies of your iCloud files."},
}};

// macOS's own folders; the rules add those of the running system (platform/system_folders.h).
inline constexpr std::array<std::string_view, 11> SYSTEM_ROOTS = {
    "/System", "/usr", "/bin", "/sbin", "/etc", "/Library", "/private/etc", "/private/var/db", "/private/var/root",
    "/var/db", "/var/root"};

// The path unchanged, or "/System" when any component is "..".
std::string normalize(std::string_view path);

// True for "docker://...", "snapshot://..." and "appcache://..." pseudo-paths.
bool is_pseudo_path(std::string_view path);

// Where else the Trash shows: at `at` the Trash folder itself (`whole`), or else a folder
// inside it, together with all below `at`.
struct TrashShown {
    std::string at;
    bool whole = true;
};

// Folders are compared by whole components; where the home folder's volume ignores case
// (macOS's default), without regard to the case of ASCII letters, so ~/documents is
// Documents. Names within a rule (cache folder names, extensions) are compared as written.
class Tiers {
public:
    // `also_protected`: further folders protected as the program's own data is, whatever the
    // switches say (where a link shows a protected place elsewhere, its real location).
    // `trash_shown`: where else the Trash shows, which is the Trash there too.
    Tiers(std::string home, std::vector<std::string> whitelist, std::vector<std::string> unprotected,
          std::vector<std::string> also_protected = {}, std::vector<TrashShown> trash_shown = {});

    // The current user's rules: the home folder and the settings file as they are now.
    // No home folder is a programming error ("no home directory").
    static Tiers with_real_home();

    const std::string& home() const { return home_; }
    const std::vector<std::string>& whitelist() const { return whitelist_; }
    const std::vector<std::string>& unprotected() const { return unprotected_; }
    const std::vector<std::string>& also_protected() const { return also_protected_; }
    const std::vector<TrashShown>& trash_shown() const { return trash_shown_; }
    // The home folder joined with the key of each built-in protection in force, in table order.
    std::vector<std::string> protections_in_force() const;
    // The program's own data folder: home/Library/Application Support/<app id>.
    std::string own_data_folder() const;

    Tier classify(std::string_view path) const;
    // Green because an app or tool recreates it when it is gone: caches, logs, saved window
    // state, build products, package caches, the container tool's build cache and images.
    // Green installers and everything else green are the user's own files, kept for the Trash.
    bool rebuilds(std::string_view path) const;
    // Strictly inside home/.Trash, or inside the Trash where it shows elsewhere; with no ".."
    // component.
    bool is_in_trash(std::string_view path) const;
    // home/.Trash itself, or where it shows elsewhere whole: its contents are removed through
    // the Trash, never the folder.
    bool is_trash_folder(std::string_view path) const;
    // Not in the Trash, and holds the Trash folder or a folder of it, wherever it shows:
    // removing it would remove what the Trash holds.
    bool holds_trash(std::string_view path) const;
    // Given a normalized path: under a whitelist entry, a built-in protection in force, or a system root.
    bool is_protected(std::string_view normalized) const;
    // Under a whitelist entry or a system root, after normalizing.
    bool is_system_locked(std::string_view path) const;
    // Under a system root (macOS's own folders), after normalizing.
    bool is_macos(std::string_view path) const;
    // True for "/", the home folder, and any folder that contains (itself included) a system
    // root, a whitelist entry, a built-in protection in force or the program's own data
    // folder: removing it would remove them.
    bool holds_protected(std::string_view path) const;
    // Under the program's own data folder (home/Library/Application Support/<app id>, where
    // the settings and the history live), or holding it.
    bool is_own_data(std::string_view path) const;
    // One fixed sentence about the place the path lies in, or the empty text.
    std::string describe(std::string_view path) const;

    // What describe, is_system_locked, holds_protected and is_macos answer for every entry directly
    // inside `folder` (the folder joined with one name), worked out once for the folder; none
    // where the entry's own name decides it (as inside "/" or the home folder), so ask per
    // entry there.
    struct EntryAnswers {
        std::optional<std::string> info;
        std::optional<bool> locked;
        std::optional<bool> holds;
        std::optional<bool> macos;
    };
    EntryAnswers answers_inside(std::string_view folder) const;

private:
    struct Ruling;
    Ruling rule(std::string_view path) const;
    // Paths that hold a NUL byte or are not absolute count as part of macOS (pseudo-paths aside).
    bool unusable(std::string_view path) const;
    // Inside the Trash where it shows elsewhere, for a path's components.
    bool in_trash_shown(const std::vector<std::string_view>& parts) const;

    std::string home_;
    std::vector<std::string> whitelist_;
    std::vector<std::string> unprotected_;
    std::vector<std::string> also_protected_;
    std::vector<TrashShown> trash_shown_;
    // The folders the rules test, split into components once per job.
    struct Rules;
    std::shared_ptr<const Rules> rules_;
};

struct ProtectedEntry {
    std::string key;
    std::string name;
    std::string path;
    std::string note;
    bool on = true;
    bool removable = true;

    bool operator==(const ProtectedEntry&) const = default;
};
void to_json(Json& out, const ProtectedEntry& entry);

// The seven built-in protections with their switches, then the row for macOS itself.
std::vector<ProtectedEntry> builtin_protected();
// Switches one built-in protection on or off in the settings file.
std::expected<void, std::string> set_protection(std::string_view key, bool on);

}  // namespace safety::tiers
