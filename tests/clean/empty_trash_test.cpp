#include "clean/empty_trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "clean/admin_delete.h"
#include "clean/policy.h"
#include "core/files.h"
#include "support/child.h"
#include "support/files.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tiers;
using support::bytes_of;
using support::present;

using support::NOBODY;

clean::removal::Removed delete_trash_item(const Tiers& tiers, const std::string& path, bool confirmed) {
    const clean::Ground ground(tiers);
    auto verdict = clean::policy::judge(ground, clean::CleanRequest{path, "", "trash", 0}, "immediate", confirmed);
    if (!verdict.decision) return std::unexpected(verdict.decision.error());
    return clean::account::answer(clean::empty_trash::delete_trash_item(ground, *verdict.decision));
}

// Who else owns something inside the Trash's entry `name`, as a failed removal asks it.
std::optional<std::string> owner_in_trash(const std::string& home, const std::string& name) {
    files::Fd trash(::open((home + "/.Trash").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.valid()) return "no Trash folder";
    return clean::empty_trash::foreign_owner_at(trash.get(), name);
}


TEST(EmptyTrash, RefusesUnconfirmedAndAnythingOutsideTheTrash) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.text(".Trash/item", "item");
    home.text("Documents/letter", "letter");
    EXPECT_EQ(delete_trash_item(tiers, h + "/.Trash/item", false).error(),
              "Refused: emptying the Trash requires explicit confirmation");
    for (const std::string& path : {h + "/.Trash", h + "/.Trash/", h + "/Documents", h + "/.Trash/../Documents"})
        EXPECT_EQ(delete_trash_item(tiers, path, true).error(), "Refused: " + path + " is not in the Trash");
    // A link in the Trash is removed as the link; one that leads a path out of it is refused.
    home.symlink(".Trash/to-documents", h + "/Documents");
    EXPECT_EQ(delete_trash_item(tiers, h + "/.Trash/to-documents/letter", true).error(),
              "Refused: " + h + "/.Trash/to-documents/letter is not in the Trash");
    EXPECT_TRUE(delete_trash_item(tiers, h + "/.Trash/to-documents/", true));
    EXPECT_EQ(bytes_of(h + "/Documents/letter"), "letter");
    EXPECT_EQ(bytes_of(h + "/.Trash/item"), "item");
    EXPECT_TRUE(delete_trash_item(tiers, h + "/.Trash/item", true));
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
    EXPECT_EQ(delete_trash_item(tiers, h + "/.Trash/item", true).error(),
              "Already gone. Something else removed it first.");
}

TEST(EmptyTrash, ForeignOwnerIsTheFirstMetInWalkOrder) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/mine/a/b", "b");
    EXPECT_EQ(owner_in_trash(h, "mine"), std::nullopt);

    home.text(".Trash/theirs/a/b/c", "c");
    lchown((h + "/.Trash/theirs/a/b/c").c_str(), 502, 502);
    EXPECT_EQ(owner_in_trash(h, "theirs"), "another user on this Mac (id 502)");

    // Not followed below the item; followed when the item itself is the link.
    home.folder("Elsewhere");
    lchown((h + "/Elsewhere").c_str(), 503, 503);
    home.symlink(".Trash/mine/a/link", h + "/Elsewhere");
    EXPECT_EQ(owner_in_trash(h, "mine"), std::nullopt);
    home.symlink(".Trash/item-link", h + "/.Trash/theirs");
    EXPECT_EQ(owner_in_trash(h, "item-link"), "another user on this Mac (id 502)");

    // Root's files, seen from another user's home.
    lchown(h.c_str(), NOBODY, NOBODY);
    support::hand_over(h + "/.Trash/mine", NOBODY);
    EXPECT_EQ(owner_in_trash(h, "mine"), std::nullopt);
    EXPECT_EQ(owner_in_trash(h, "theirs"), "the system");

    // No home folder to compare with: nobody to name.
    setenv("HOME", (h + "/missing").c_str(), 1);
    EXPECT_EQ(owner_in_trash(h, "theirs"), std::nullopt);
    setenv("HOME", h.c_str(), 1);
}

// Items of any depth are looked into under a small open-file limit: the walks hold a bounded
// number of folders open, never one per level.
TEST(EmptyTrash, OwnerAndRiskLooksReachTheBottomOfADeepItem) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    std::string relative = ".Trash/deep";
    for (int level = 0; level < 300; ++level) relative += "/d";
    const std::string bottom = home.text(relative + "/helper", "helper");
    ASSERT_EQ(lchown(bottom.c_str(), 502, 502), 0);
    ASSERT_EQ(chmod(bottom.c_str(), 04755), 0);

    std::string answer = support::in_child([&] {
        rlimit limit{32, 32};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
        auto plan = clean::admin_delete::plan_admin_delete({h + "/.Trash/deep"});
        std::string risks;
        for (const auto& risk : plan.risks) risks += risk.name + ": " + risk.reason;
        return owner_in_trash(h, "deep").value_or("nobody") + " | " + risks;
    });
    EXPECT_EQ(answer, "another user on this Mac (id 502) | deep: holds a helper that runs with system privileges");
}

TEST(EmptyTrash, APermissionFailureNamesTheOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to root needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/pkg/payload/file", "payload");
    home.text(".Trash/locked/file", "locked");
    support::hand_over(h, NOBODY);
    lchown((h + "/.Trash/pkg/payload").c_str(), 0, 0);
    lchown((h + "/.Trash/pkg/payload/file").c_str(), 0, 0);
    chmod((h + "/.Trash/locked").c_str(), 0555);
    support::open_path_to_others(h + "/.Trash/pkg/payload");

    std::string answers = support::in_child(
        [&] {
            Tiers tiers(h, {}, {});
            auto pkg = delete_trash_item(tiers, h + "/.Trash/pkg", true);
            auto locked = delete_trash_item(tiers, h + "/.Trash/locked", true);
            return (pkg ? "ok" : pkg.error()) + "\n" + (locked ? "ok" : locked.error());
        },
        true);
    EXPECT_EQ(answers,
              "Owned by the system, not you. Its installer needed an administrator, so removing it does too. Quvel "
              "deliberately never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask "
              "for your password.\n"
              "macOS blocked this. It holds files owned by another user, or it's locked. Finder can ask for your "
              "password: open the Trash in Finder and empty it there.");
    EXPECT_EQ(bytes_of(h + "/.Trash/pkg/payload/file"), "payload");
    EXPECT_EQ(bytes_of(h + "/.Trash/locked/file"), "locked");
}

}  // namespace
