/*
 * Picks a three-part explanation for a path (what it is, what removing it does, and a safety word)
 * by testing rules in a fixed order and returning the first that matches. The path and the home
 * folder are first turned into text, and a home-relative part is computed only when the path lies
 * under the home as whole components. System-locked paths win first, then the Applications
 * folders, then known ~/Library subfolders, then project folders found by substring, then known
 * top-level home folders, and last the tier classification in fallback.
 */
#include "explain.h"

#include "core/json_fields.h"
#include "core/text.h"

namespace explain {
namespace {

using safety::tiers::Tier;

// Copies each view into an owned string, so the result outlives the tables and temporary text it
// was built from.
Explain e(std::string_view what, std::string_view if_removed, std::string_view safety) {
    return Explain{std::string(what), std::string(if_removed), std::string(safety)};
}

// One table entry keyed by a single path component; views are enough because every table value is
// a string literal.
struct Row {
    std::string_view name;
    std::string_view what;
    std::string_view if_removed;
    std::string_view safety;
};

// Matched exactly against the first component after "Library/": ~/Library/Caches/x takes the
// Caches row, while ~/Library/CachesOld takes the general Library answer.
constexpr Row LIBRARY_ROWS[] = {
    {"Logs", "Diagnostic logs written by apps and macOS.",
     "Freed immediately. Only useful when troubleshooting a specific problem.", "safe"},
    {"Mail", "Your Mail or Messages history.",
     "Conversations and attachments stored only on this Mac would be gone for good. Quvel never cleans these.",
     "locked"},
    {"Messages", "Your Mail or Messages history.",
     "Conversations and attachments stored only on this Mac would be gone for good. Quvel never cleans these.",
     "locked"},
    {"Caches", "Temporary files an app keeps to load faster.",
     "Freed immediately. The app rebuilds what it needs, so you may notice one slower launch.", "safe"},
    {"Developer", "Xcode's caches, simulators and device support files.",
     "Xcode re-downloads or rebuilds them as needed. Simulator runtimes can be large downloads.", "safe"},
    {"Containers", "Sandboxed storage belonging to one app.",
     "That app loses its documents and settings. Removing the whole folder is effectively resetting the app.",
     "caution"},
    {"Group Containers", "Sandboxed storage belonging to one app.",
     "That app loses its documents and settings. Removing the whole folder is effectively resetting the app.",
     "caution"},
    {"Preferences", "Saved settings for an app.",
     "The app returns to its default settings. Nothing you created is lost, but sign-ins may be.", "caution"},
    {"Mobile Documents", "Your iCloud Drive files kept on this Mac.",
     "Deleting here removes them from iCloud on every device, not just this one.", "locked"},
    {"Application Support", "An app's saved data: accounts, libraries and project state.",
     "The app forgets its data and may reset to a fresh install. This is not a cache; remove it only when "
     "uninstalling.",
     "caution"},
};

// Matched against the first component of the home-relative path, so ~/Downloads/a.zip takes the
// Downloads row; reached only after the Library, Applications and project-folder rules miss.
constexpr Row HOME_ROWS[] = {
    {"Music", "Your music, and any GarageBand or Logic projects.",
     "Project files are usually irreplaceable. Everything moves to the Trash.", "caution"},
    {"Movies", "Your videos.", "Your own files. They move to the Trash rather than being deleted outright.",
     "caution"},
    {".Trash", "Items already in your Trash.",
     "Emptying the Trash is permanent and cannot be undone. Quvel always asks first.", "caution"},
    {"Desktop", "Files on your Desktop.",
     "Your own files. They move to the Trash, and you can take them back out until you empty it.", "caution"},
    {"Pictures", "Your photos, including the Photos library.",
     "Removing the Photos library deletes the photos inside it. Quvel never opens the library or touches its "
     "contents.",
     "caution"},
    {"Documents", "Your documents.",
     "These are your own files. Quvel never cleans them automatically, and anything you pick moves to the Trash.",
     "caution"},
    {"Downloads", "Something you downloaded.",
     "Usually safe once you've used it, though it may need downloading again. It moves to the Trash.", "caution"},
};

// Everything before the first '/', or the whole view when there is none: "Caches/com.app" gives
// "Caches", "" gives "".
std::string_view first_name(std::string_view rel) { return rel.substr(0, rel.find('/')); }

}  // namespace

// The field table is built on the first call and reused.
void to_json(Json& out, const Explain& value) {
    static const json::Fields<Explain> fields{"Explain", {
        {"what", &Explain::what},
        {"if_removed", &Explain::if_removed},
        {"safety", &Explain::safety},
    }};
    out = json::write(fields, value);
}

// The /Volumes/ test runs before classification, so a mounted-volume file is "caution" whatever
// its tier; red, like any value not listed, leaves the switch for the locked answer.
Explain fallback(const safety::tiers::Tiers& tiers, std::string_view path, std::string_view text) {
    if (text.starts_with("/Volumes/"))
        return e("A file on an external drive or mounted volume.",
                 "It is removed from that drive. Quvel moves it to the Trash where the drive supports one.", "caution");
    switch (tiers.classify(path)) {
        case Tier::green:
            return e("Regenerable junk: a cache or temporary file.",
                     "Freed immediately, and recreated automatically the next time it is needed.", "safe");
        case Tier::amber:
            return e("A real file, not a cache.",
                     "It moves to the Trash, and you can take it back out until you empty it.", "caution");
        case Tier::red: break;
    }
    return e("Protected. Something macOS or your data depends on.", "Quvel refuses to touch it automatically.",
             "locked");
}

Explain explain(const safety::tiers::Tiers& tiers, std::string_view path) {
    // Text is used for prefix and substring tests; the tiers still receive the original path.
    std::string text = text::lossy(path);
    // Trailing slashes are trimmed so "/Users/bob/" compares as "/Users/bob" and home +
    // "/Applications" has no doubled slash.
    std::string home = text::lossy(tiers.home());
    while (!home.empty() && home.back() == '/') home.pop_back();

    // Under the home folder only as a whole component: /Users/bobby is not inside /Users/bob.
    std::string_view rel;
    // For "/Users/bob/Library/Caches" with home "/Users/bob", rel becomes "Library/Caches"; the
    // path equal to the home gives an empty rel, and a path outside it keeps rel empty.
    if (text == home || (text.starts_with(home) && text.size() > home.size() && text[home.size()] == '/')) {
        rel = std::string_view(text).substr(home.size());
        while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    }

    // Checked before every other rule, so a locked path inside Applications or Library is still
    // locked.
    if (tiers.is_system_locked(path))
        return e("Part of macOS itself. The operating system needs this to run.",
                 "Quvel will not remove it, and neither should anything else. Deleting it could stop your Mac from "
                 "starting.",
                 "locked");

    // A path ending in ".app" is taken as the bundle itself; anything else under either
    // Applications folder is treated as a piece of one.
    if (text.starts_with("/Applications") || text.starts_with(home + "/Applications")) {
        if (text.ends_with(".app"))
            return e("An installed application.",
                     "The app is removed. Use Uninstall apps instead so its settings and support files go too; "
                     "dragging it to the Trash leaves those behind.",
                     "caution");
        return e("A file inside your Applications folder.",
                 "Removing pieces from inside an app bundle usually breaks it. Uninstall the whole app instead.",
                 "caution");
    }

    // Needs the slash: rel "Library" itself misses here and falls through to the home rows and
    // fallback.
    if (rel.starts_with("Library/")) {
        // "Library/Caches/com.app/x" gives "Caches".
        std::string_view next = first_name(rel.substr(std::string_view("Library/").size()));
        for (const auto& row : LIBRARY_ROWS) {
            if (row.name == next) return e(row.what, row.if_removed, row.safety);
        }
        return e("App settings, caches and data that macOS keeps for you.",
                 "Removing parts of ~/Library by hand can reset or break apps. Clean caches from the categories "
                 "instead.",
                 "caution");
    }

    // These substring tests apply inside or outside the home and are tried in this order, so
    // "/p/node_modules/x/.git" is answered as npm packages.
    if (text.find("/node_modules") != std::string::npos)
        return e("Installed npm packages for a project.",
                 "Frees space now; `npm install` recreates it whenever you next build that project.", "safe");
    if (text.find("/DerivedData") != std::string::npos)
        return e("Xcode build intermediates.",
                 "Xcode rebuilds them on your next build. The first build after this will be slower.", "safe");
    if (text.find("/.git") != std::string::npos)
        return e("A project's Git history.",
                 "You lose every local commit and branch that was not pushed. This is usually irreplaceable.",
                 "caution");

    // An empty rel gives an empty name, which matches no row.
    std::string_view first = first_name(rel);
    for (const auto& row : HOME_ROWS) {
        if (row.name == first) return e(row.what, row.if_removed, row.safety);
    }
    // The original path goes to classification; the text only feeds the /Volumes test.
    return fallback(tiers, path, text);
}

// Builds the current user's Tiers on each call.
Explain explain_path(std::string_view path) { return explain(safety::tiers::Tiers::with_real_home(), path); }

}  // namespace explain
