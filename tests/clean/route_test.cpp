/*
 * Checks that clean::route_for picks the expected CleanRoute for each pairing of category, path,
 * method and item kind. It builds a fixture home with one file in the Trash and three links in
 * Library/Caches that lead to Documents, the Trash and Downloads. Each case then runs through one
 * shared Ground built from Tiers whose second list holds ~/Projects.
 */
#include <gtest/gtest.h>

#include "clean/clean.h"
#include "support/fixture_home.h"

namespace {

using clean::CleanRequest;
using clean::CleanRoute;
using safety::tiers::Tiers;

TEST(CleanRoutes, EveryRuleInItsOrder) {
    support::FixtureHome home;
    const std::string h = home.home();
    // A real ten-byte file, so the cases naming ~/.Trash/x point at an entry that exists.
    home.file(".Trash/x", 10);
    // These links lie inside the caches but lead elsewhere. The last cases expect the route of
    // where they lead, so into-documents/report.pdf is SkipProtected, while the link itself, named
    // alone, is DeleteGreen.
    home.symlink("Library/Caches/into-documents", h + "/Documents");
    home.symlink("Library/Caches/into-trash", h + "/.Trash");
    home.symlink("Library/Caches/into-downloads", h + "/Downloads");
    // The cases expect anything under ~/Projects, even a Library/Caches path inside it, to be
    // SkipProtected.
    const Tiers tiers(h, {h + "/Projects"}, {});
    const clean::Ground ground(tiers);

    constexpr auto CONTENTS = items::Kind::contents;
    struct Case {
        std::string category, path, method;
        CleanRoute route;
        // Defaults to a single entry, so most cases leave it out.
        items::Kind kind = items::Kind::entry;
    };
    // The method string is compared exactly, as the com.example cases show: "trash" gives
    // MoveToTrash, while "Trash" and "" both fall back to DeleteGreen. Paths with ".." are judged
    // where they resolve, so ~/.Trash/../Documents is SkipProtected for caches, DeleteTrashItem
    // for trash and ManualTrash for manual.
    const Case cases[] = {
        {"trash", h + "/Documents/x", "immediate", CleanRoute::DeleteTrashItem},
        {"trash", h + "/.Trash/../Documents", "immediate", CleanRoute::DeleteTrashItem},
        {"manual", h + "/.Trash/x", "immediate", CleanRoute::DeleteTrashItem},
        {"app_datacaches", h + "/.Trash/x", "immediate", CleanRoute::DeleteTrashItem},
        {"manual_delete", h + "/.Trash/x/*", "immediate", CleanRoute::DeleteTrashItem},
        {"app_datacaches", "appcache://Slack", "immediate", CleanRoute::CleanAppCaches},
        {"app_datacaches", h + "/Documents/x/*", "immediate", CleanRoute::CleanAppCaches},
        {"snapshots", "snapshot://com.apple.TimeMachine.2024-01-01-000000.local", "immediate",
         CleanRoute::DeleteSnapshot},
        // What a folder holds only when the request's kind says so, never by the path's last
        // name: a hand-picked path is always the one entry, whatever it is called.
        {"sandbox_caches", h + "/Library/Saved Application State/*", "immediate", CleanRoute::EmptyContents, CONTENTS},
        {"caches", h + "/Library/Caches/*", "immediate", CleanRoute::EmptyContents, CONTENTS},
        {"sandbox_caches", h + "/Library/Saved Application State/*", "immediate", CleanRoute::DeleteGreen},
        {"manual", h + "/Downloads/*", "immediate", CleanRoute::ManualTrash},
        {"manual", h + "/Downloads/*", "immediate", CleanRoute::ManualTrash, CONTENTS},
        {"manual_delete", "/*", "immediate", CleanRoute::ManualDelete},
        {"manual_delete", h + "/Downloads/*", "immediate", CleanRoute::ManualDelete, CONTENTS},
        {"manual_delete", h + "/Documents/report.pdf", "immediate", CleanRoute::ManualDelete},
        {"manual_delete", "/System/Library", "immediate", CleanRoute::ManualDelete},
        {"manual", h + "/Documents/report.pdf", "immediate", CleanRoute::ManualTrash},
        {"manual", h + "/.Trash/../Documents", "immediate", CleanRoute::ManualTrash},
        {"caches", h + "/Downloads/big.zip", "immediate", CleanRoute::MoveToTrash},
        {"caches", h + "/.Trash", "immediate", CleanRoute::MoveToTrash},
        {"caches", h + "/Library/Caches/com.example", "immediate", CleanRoute::DeleteGreen},
        {"caches", h + "/Library/Caches/com.example", "trash", CleanRoute::MoveToTrash},
        {"caches", h + "/Library/Caches/com.example", "Trash", CleanRoute::DeleteGreen},
        {"caches", h + "/Library/Caches/com.example", "", CleanRoute::DeleteGreen},
        // Green but the user's own: to the Trash under either method.
        {"installers", h + "/Downloads/setup.dmg", "immediate", CleanRoute::MoveToTrash},
        {"installers", h + "/Downloads/tool.pkg", "trash", CleanRoute::MoveToTrash},
        {"installers", "/Applications/Install macOS Sonoma.app", "immediate", CleanRoute::MoveToTrash},
        {"docker", "docker://build-cache", "trash", CleanRoute::DeleteGreen},
        {"docker", "docker://dangling-images", "trash", CleanRoute::DeleteGreen},
        {"docker", "docker://other", "trash", CleanRoute::MoveToTrash},
        {"protected", h + "/Documents", "immediate", CleanRoute::SkipProtected},
        {"caches", h + "/Projects/Library/Caches/x", "immediate", CleanRoute::SkipProtected},
        {"caches", "/Library/Caches/x", "immediate", CleanRoute::SkipProtected},
        {"caches", h + "/.Trash/../Documents", "immediate", CleanRoute::SkipProtected},
        {"caches", "relative/path", "immediate", CleanRoute::SkipProtected},
        // Decided where the path really leads, the stricter answer winning.
        {"caches", h + "/Library/Caches/into-documents/report.pdf", "immediate", CleanRoute::SkipProtected},
        {"caches", h + "/Library/Caches/into-trash/x", "immediate", CleanRoute::DeleteTrashItem},
        {"caches", h + "/Library/Caches/into-downloads/setup.dmg", "immediate", CleanRoute::MoveToTrash},
        // The link itself lies in the caches and is removed as the link.
        {"caches", h + "/Library/Caches/into-documents", "immediate", CleanRoute::DeleteGreen},
    };
    // Every case runs against the same ground, so a route that depends on an earlier case's
    // request would show up as a mismatch here.
    for (const auto& c : cases) {
        // The display name and size stay fixed, so only path, category and kind can change the
        // route chosen.
        CleanRequest request{c.path, "name", c.category, 1, c.kind};
        // Comparing route_name strings rather than enum values makes a failure readable, and the
        // streamed fields name the failing case.
        EXPECT_EQ(clean::route_name(clean::route_for(ground, request, c.method).route), clean::route_name(c.route))
            << c.category << " " << c.path << " " << c.method << " " << items::kind_text(c.kind);
    }
}

}  // namespace
