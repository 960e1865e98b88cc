/*
 * Checks that explain::explain sorts a path, judged against a Tiers built from a home folder, into
 * one of the fixed three-part explanations below: what the item is, what removing it does, and a
 * safety word ("locked", "caution" or "safe"). The table test pins each category and also covers
 * odd input: dot components, embedded NULs, relative paths, case changes and lookalike home
 * prefixes. Two smaller tests cover a home given with a trailing slash and the JSON key order.
 */
#include "explain.h"

#include <gtest/gtest.h>

namespace explain {
// gtest finds this overload by argument-dependent lookup, so a failed comparison prints the
// Explain as its JSON text instead of raw bytes.
inline void PrintTo(const Explain& value, std::ostream* out) { *out << Json(value).dump(); }
}  // namespace explain

namespace {

using namespace std::string_literals;
using explain::Explain;
using safety::tiers::Tiers;

// Every home-relative case is built on this; the lookalike cases "/Users/bobby" and
// "/Users/bobLibrary" only test component matching because they start with it.
const std::string H = "/Users/bob";

// Besides system folders, the table expects this for input the classifier rejects: a ".."
// component, an embedded NUL, a relative path, and anything at or below the extra folder passed to
// Tiers.
const Explain MACOS{"Part of macOS itself. The operating system needs this to run.",
                    "Quvel will not remove it, and neither should anything else. Deleting it could stop your Mac "
                    "from starting.",
                    "locked"};
// Expected only for a bundle directly in /Applications or ~/Applications; "Tool.APP" gets IN_APPS,
// so the ".app" match is case-sensitive.
const Explain APP{"An installed application.",
                  "The app is removed. Use Uninstall apps instead so its settings and support files go too; dragging "
                  "it to the Trash leaves those behind.",
                  "caution"};
// Covers /Applications itself, its subfolders and anything inside a bundle.
const Explain IN_APPS{"A file inside your Applications folder.",
                      "Removing pieces from inside an app bundle usually breaks it. Uninstall the whole app instead.",
                      "caution"};
// Only the exact "Caches" spelling reaches this; "~/Library/caches" falls to LIBRARY_OTHER.
const Explain CACHES{"Temporary files an app keeps to load faster.",
                     "Freed immediately. The app rebuilds what it needs, so you may notice one slower launch.", "safe"};
// Expected for "~/Library/" with its slash, yet "~/Library" without one gets REAL.
const Explain LIBRARY_OTHER{"App settings, caches and data that macOS keeps for you.",
                            "Removing parts of ~/Library by hand can reset or break apps. Clean caches from the "
                            "categories instead.",
                            "caution"};
const Explain MAIL{"Your Mail or Messages history.",
                   "Conversations and attachments stored only on this Mac would be gone for good. Quvel never cleans "
                   "these.",
                   "locked"};
const Explain ICLOUD{"Your iCloud Drive files kept on this Mac.",
                     "Deleting here removes them from iCloud on every device, not just this one.", "locked"};
const Explain SANDBOX{"Sandboxed storage belonging to one app.",
                      "That app loses its documents and settings. Removing the whole folder is effectively resetting "
                      "the app.",
                      "caution"};
const Explain DEVELOPER{"Xcode's caches, simulators and device support files.",
                        "Xcode re-downloads or rebuilds them as needed. Simulator runtimes can be large downloads.",
                        "safe"};
const Explain LOGS{"Diagnostic logs written by apps and macOS.",
                   "Freed immediately. Only useful when troubleshooting a specific problem.", "safe"};
const Explain PREFERENCES{"Saved settings for an app.",
                          "The app returns to its default settings. Nothing you created is lost, but sign-ins may be.",
                          "caution"};
const Explain APP_SUPPORT{"An app's saved data: accounts, libraries and project state.",
                          "The app forgets its data and may reset to a fresh install. This is not a cache; remove it "
                          "only when uninstalling.",
                          "caution"};
const Explain NPM{"Installed npm packages for a project.",
                  "Frees space now; `npm install` recreates it whenever you next build that project.", "safe"};
// A DerivedData folder inside a project lands here, while the one under ~/Library/Developer gets
// DEVELOPER.
const Explain DERIVED{"Xcode build intermediates.",
                      "Xcode rebuilds them on your next build. The first build after this will be slower.", "safe"};
const Explain GIT{"A project's Git history.",
                  "You lose every local commit and branch that was not pushed. This is usually irreplaceable.",
                  "caution"};
const Explain MUSIC{"Your music, and any GarageBand or Logic projects.",
                    "Project files are usually irreplaceable. Everything moves to the Trash.", "caution"};
const Explain MOVIES{"Your videos.", "Your own files. They move to the Trash rather than being deleted outright.",
                     "caution"};
const Explain TRASH{"Items already in your Trash.",
                    "Emptying the Trash is permanent and cannot be undone. Quvel always asks first.", "caution"};
const Explain DESKTOP{"Files on your Desktop.",
                      "Your own files. They move to the Trash, and you can take them back out until you empty it.", "caution"};
const Explain PICTURES{"Your photos, including the Photos library.",
                       "Removing the Photos library deletes the photos inside it. Quvel never opens the library or "
                       "touches its contents.",
                       "caution"};
const Explain DOCUMENTS{"Your documents.",
                        "These are your own files. Quvel never cleans them automatically, and anything you pick moves "
                        "to the Trash.",
                        "caution"};
const Explain DOWNLOADS{"Something you downloaded.",
                        "Usually safe once you've used it, though it may need downloading again. It moves to the "
                        "Trash.",
                        "caution"};
const Explain VOLUME{"A file on an external drive or mounted volume.",
                     "It is removed from that drive. Quvel moves it to the Trash where the drive supports one.",
                     "caution"};
// Expected for ~/.cache paths, but not for the same path under the lookalike "/Users/bobby".
const Explain JUNK{"Regenerable junk: a cache or temporary file.",
                   "Freed immediately, and recreated automatically the next time it is needed.", "safe"};
// The fallback: paths outside the home and system areas ("/opt/tool"), the home folder itself, and
// paths under lookalike homes.
const Explain REAL{"A real file, not a cache.",
                   "It moves to the Trash, and you can take it back out until you empty it.", "caution"};
// In the table only a "." component gives this; ".." gives MACOS and a doubled slash still reaches
// DOCUMENTS.
const Explain PROTECTED{"Protected. Something macOS or your data depends on.",
                        "Quvel refuses to touch it automatically.", "locked"};

TEST(Explain, Table) {
    // The second argument names H/Keep; even H/Keep/Music/x gets MACOS, so that folder is checked
    // before the home categories.
    const Tiers tiers(H, {H + "/Keep"}, {});
    // Each case refers to one of the namespace-scope constants, which outlive the loop.
    const struct Case {
        std::string path;
        const Explain& expected;
    } cases[] = {
        {"/System/Library/x", MACOS},
        {"/usr/bin/x", MACOS},
        {H + "/.Trash/../Documents", MACOS},
        {H + "/Keep", MACOS},
        {H + "/Keep/Music/x", MACOS},
        {H + "/Music\0x"s, MACOS},
        {"relative/path", MACOS},
        {"/Applications/Safari.app", APP},
        {"/Applications/Safari.app/Contents/Resources", IN_APPS},
        {"/Applications/Utilities", IN_APPS},
        {"/Applications", IN_APPS},
        {"/Applications/Tool.APP", IN_APPS},
        {H + "/Applications/Foo.app", APP},
        {H + "/Library", REAL},
        {H + "/Library/", LIBRARY_OTHER},
        {H + "/Library/Caches", CACHES},
        {H + "/Library/Caches/com.example.app/x", CACHES},
        {H + "/Library/caches", LIBRARY_OTHER},
        {H + "/Library/Logs/x.log", LOGS},
        {H + "/Library/Messages/chat.db", MAIL},
        {H + "/Library/Mail", MAIL},
        {H + "/Library/Mobile Documents/x", ICLOUD},
        {H + "/Library/Group Containers/x", SANDBOX},
        {H + "/Library/Containers/com.example.app", SANDBOX},
        {H + "/Library/Preferences/com.example.plist", PREFERENCES},
        {H + "/Library/Application Support/SomeApp", APP_SUPPORT},
        {H + "/Library/Developer/Xcode/DerivedData/x", DEVELOPER},
        {H + "/Projects/site/node_modules", NPM},
        {H + "/Projects/App/DerivedData", DERIVED},
        {H + "/Projects/site/.gitignore", GIT},
        {H + "/Music/x", MUSIC},
        {H + "/Movies", MOVIES},
        {H + "/.Trash/x", TRASH},
        {H + "/Desktop", DESKTOP},
        {H + "/Pictures/Photos Library.photoslibrary", PICTURES},
        {H + "/Documents", DOCUMENTS},
        {H + "//Documents/x", DOCUMENTS},
        {H + "/Downloads/setup.dmg", DOWNLOADS},
        {"/Volumes/Backup/x", VOLUME},
        {"/opt/tool", REAL},
        {H, REAL},
        {H + "/.cache/pip/wheels", JUNK},
        {H + "/./Documents/x", PROTECTED},
        // Under the home folder only as a whole component.
        {"/Users/bobLibrary/Caches/x", REAL},
        {"/Users/bobby/Music/x", REAL},
        {"/Users/bobby/.cache/pip/x", REAL},
    };
    // The path is streamed after the check, so a failure names the row that broke.
    for (const auto& c : cases) EXPECT_EQ(explain::explain(tiers, c.path), c.expected) << c.path;
    // The page alone knows whether the system has Finder's "Put Back": no explanation promises it.
    for (const auto& c : cases) EXPECT_EQ(c.expected.if_removed.find("Finder"), std::string::npos) << c.path;
}

// A home ending in "/" must give the same categories as H, including ~/Applications and ~/Music.
TEST(Explain, HomeWithATrailingSlash) {
    const Tiers tiers(H + "/", {}, {});
    EXPECT_EQ(explain::explain(tiers, H + "/Library/Caches/x"), CACHES);
    EXPECT_EQ(explain::explain(tiers, H + "/Applications/Foo.app"), APP);
    EXPECT_EQ(explain::explain(tiers, H + "/Music"), MUSIC);
}

// Fixes the field order what, if_removed, safety, with no spaces; the constants pass their three
// strings in that same order.
TEST(Explain, JsonKeysInOrder) {
    EXPECT_EQ(Json(JUNK).dump(),
              R"({"what":"Regenerable junk: a cache or temporary file.","if_removed":"Freed immediately, and )"
              R"(recreated automatically the next time it is needed.","safety":"safe"})");
}

}  // namespace
