// The device-backup, AI-model and protected-data sources on a fixture home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>

#include "scan/ai_models.h"
#include "scan/dev_caches.h"
#include "scan/ios_backups.h"
#include "scan/protected_data.h"
#include "scan/source_rows.h"
#include "support/child.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan_test::Row;
using scan_test::rows;
using scan_test::skipped;
using support::allocated;
using support::allocated_tree;

namespace fs = std::filesystem;

// Relative to the fixture home; each test joins it with home / BACKUPS for full paths.
constexpr std::string_view BACKUPS = "Library/Application Support/MobileSync/Backup";

// Each backup folder becomes one amber item named "iOS backup " plus at most the first eight
// characters of its folder name.
TEST(IosBackups, FoldersNamedByTheirFirstEightCharacters) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string backups = home / BACKUPS;
    const std::string device = "00008110001A2B3C4D5E6F7081920A1B2C3D4E5F";  // 40 characters
    // Eight characters of this name are "été-iPad", ten bytes in UTF-8, so the expected name shows
    // the cut counts characters, not bytes.
    const std::string wide = "\xC3\xA9t\xC3\xA9-iPad-mini";                    // "été-iPad-mini"
    home.file(std::string(BACKUPS) + "/" + device + "/Manifest.db", 60'000);
    home.file(std::string(BACKUPS) + "/" + wide + "/Manifest.db", 40'000);
    // A name shorter than eight characters is used whole.
    home.file(std::string(BACKUPS) + "/abc/Manifest.db", 20'000);
    // Neither the empty folder nor the plain file yields an item.
    home.folder(std::string(BACKUPS) + "/empty-backup");
    home.file(std::string(BACKUPS) + "/stray.plist", 90'000);  // not a folder

    auto found = scan::ios_backups::scan(tiers);
    // The expected rows follow the sizes written, 60,000 then 40,000 then 20,000 bytes.
    EXPECT_EQ(rows(found), (std::vector<Row>{
                               {"iOS backup 00008110", allocated_tree(backups + "/" + device), Tier::amber},
                               {"iOS backup \xC3\xA9t\xC3\xA9-iPad", allocated_tree(backups + "/" + wide), Tier::amber},
                               {"iOS backup abc", allocated_tree(backups + "/abc"), Tier::amber},
                           }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, backups + "/" + device);
    EXPECT_EQ(found->front().category, "ios_backups");
    EXPECT_EQ(found->front().reason, "Backup of a device. Check it is not the only copy before removing.");
}

TEST(IosBackups, SkipSentences) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    const std::string backups = home / BACKUPS;
    EXPECT_EQ(skipped(scan::ios_backups::scan(tiers)), "");
    // The fixture's empty Backup folder gives no skip; removing it gives the "no backups" sentence
    // instead of a read error.
    fs::remove(backups);
    EXPECT_EQ(skipped(scan::ios_backups::scan(tiers)), "No iOS device backups on this Mac");
    // A file at the folder's path makes listing fail with ENOTDIR. The skip sentence joins the
    // system's message for that error with its number, 20.
    home.file(std::string(BACKUPS), 10);  // there, but not a folder it can list
    EXPECT_EQ(skipped(scan::ios_backups::scan(tiers)),
              "Couldn't read " + backups + ": " + std::system_category().message(ENOTDIR) + " (os error 20)");
}

// Each item's path, name, reason, size and amber tier must match the table row at the same index.
TEST(AiModels, SixFoldersWithNamesOfTheirOwnAllAmber) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    // Ollama's file sits deep under models/blobs, yet the item is the whole .ollama/models folder;
    // likewise the Hugging Face item is all of .cache/huggingface.
    home.file(".ollama/models/blobs/sha256-1", 70'000);
    home.file(".cache/huggingface/hub/models--x/blob", 60'000);
    home.file(".cache/lm-studio/models/q4.gguf", 50'000);
    home.file("Library/Application Support/nomic.ai/GPT4All/model.gguf", 40'000);
    home.file(".cache/torch/hub/checkpoints/resnet.pth", 30'000);
    home.file(".cache/whisper/base.pt", 20'000);
    struct Expected {
        const char* folder;
        const char* name;
        const char* reason;
    };
    const Expected expected[] = {
        {".ollama/models", "Ollama models", "Downloaded model weights. Re-pull anytime with `ollama pull`."},
        {".cache/huggingface", "Hugging Face cache", "Model weights and datasets. They re-download on next use."},
        {".cache/lm-studio/models", "LM Studio models", "Models downloaded in LM Studio. Re-downloadable from the app."},
        {"Library/Application Support/nomic.ai/GPT4All", "GPT4All models",
         "Models downloaded in GPT4All. Re-downloadable from the app."},
        {".cache/torch/hub", "PyTorch hub cache", "Pretrained weights PyTorch downloaded. Fetched again when needed."},
        {".cache/whisper", "Whisper models", "Speech-to-text weights. Re-downloaded on the next transcription."},
    };
    auto found = scan::ai_models::scan(tiers);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& item = (*found)[i];
        EXPECT_EQ(item.path, home / expected[i].folder);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.reason, expected[i].reason);
        EXPECT_EQ(item.size, allocated_tree(home / expected[i].folder));
        EXPECT_EQ(item.category, "ai_models");
        EXPECT_EQ(item.tier, Tier::amber) << item.name;
    }
}

// Entries of the shared .cache folder are reported by dev_caches one by one. The ai_models source
// reports the model folders.
TEST(AiModels, TheSharedCacheEntriesHoldingModelsAreAmberInDevCachesToo) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    home.file(".cache/torch/hub/checkpoints/resnet.pth", 50'000);
    home.file(".cache/lm-studio/models/q4.gguf", 40'000);
    home.file(".cache/whisper/base.pt", 30'000);
    // huggingface and whisper are model folders themselves, so dev_caches leaves them out. torch
    // and lm-studio only contain model folders, so they appear in both sources.
    home.file(".cache/huggingface/hub/blob", 90'000);
    home.file(".cache/pip/http/x", 20'000);
    // An entry that is itself a model folder is the models' alone; one that holds a model
    // folder is reported by both sources, amber in both, and the scan total counts it once.
    EXPECT_EQ(rows(scan::dev_caches::scan(tiers)), (std::vector<Row>{
                                                      {"torch", allocated_tree(home / ".cache/torch"), Tier::amber},
                                                      {"lm-studio", allocated_tree(home / ".cache/lm-studio"), Tier::amber},
                                                      {"pip", allocated_tree(home / ".cache/pip"), Tier::green},
                                                  }));
    auto models = rows(scan::ai_models::scan(tiers));
    EXPECT_THAT(models, testing::Each(testing::Field(&Row::tier, Tier::amber)));
    // The four model folders: torch/hub, lm-studio/models, whisper and huggingface.
    EXPECT_EQ(models.size(), 4u);
}

TEST(AiModels, AnEmptyFolderCountsAsFoundWithoutAnItem) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    // With no model folder at all the source is skipped; one empty folder turns that into an empty
    // result with no skip.
    EXPECT_EQ(skipped(scan::ai_models::scan(tiers)), "No AI model caches on this Mac");
    home.folder(".cache/whisper");
    EXPECT_EQ(skipped(scan::ai_models::scan(tiers)), "");
    EXPECT_EQ(rows(scan::ai_models::scan(tiers)), std::vector<Row>{});
}

// The three folders are written at 20,000, 40,000 and 60,000 bytes, yet the rows keep the table's
// order, not a size order.
TEST(ProtectedData, ReadableFoldersInTableOrderRedWhileProtected) {
    support::FixtureHome home;
    home.file("Library/Mail/V10/a.emlx", 20'000);
    home.file("Library/Messages/chat.db", 40'000);
    home.file("Library/Group Containers/group.x/data", 60'000);
    const std::vector<Row> red = {
        {"Mail data", allocated_tree(home / "Library/Mail"), Tier::red},
        {"Messages", allocated_tree(home / "Library/Messages"), Tier::red},
        {"App group data", allocated_tree(home / "Library/Group Containers"), Tier::red},
    };
    auto found = scan::protected_data::scan(Tiers(home.home(), {}, {}));
    EXPECT_EQ(rows(found), red);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->front().path, home / "Library/Mail");
    EXPECT_EQ(found->front().category, "protected");
    EXPECT_EQ(found->front().reason, "Your files, mail & messages. Never touched.");

    // With its protection switched off an item takes the ordinary tier.
    auto unprotected = rows(scan::protected_data::scan(Tiers(home.home(), {}, {"Library/Messages"})));
    ASSERT_EQ(unprotected.size(), 3u);
    EXPECT_EQ(unprotected[1].tier, Tier::amber);
    EXPECT_EQ(unprotected[0].tier, Tier::red);
}

TEST(ProtectedData, RefusedFoldersArePassedOverAndAllRefusedIsSkipped) {
    // Only root can run the child as another user, and that user is needed to be refused by
    // folders made owner-only.
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the child must drop to a user the folders refuse";
    support::FixtureHome home;
    for (auto folder : {"Library/Messages", "Library/Group Containers"}) {
        home.file(std::string(folder) + "/x", 10'000);
        // Mode 0700 shuts out every user but the owner, so the child cannot list these folders.
        ASSERT_EQ(chmod((home / folder).c_str(), 0700), 0);
    }
    support::open_path_to_others(home / "Library");
    // Runs the scan in a child process and returns its item count or its error text, so each state
    // below is seen from the refused user's side.
    auto in_child = [&] {
        return support::in_child(
            [&] {
                auto found = scan::protected_data::scan(Tiers(home.home(), {}, {}));
                return found ? "items " + std::to_string(found->size()) : found.error();
            },
            true);
    };
    // Mail readable but empty: an empty list, not a skip.
    EXPECT_EQ(in_child(), "items 0");
    ASSERT_EQ(chmod((home / "Library/Mail").c_str(), 0700), 0);
    // With Mail also refused, all three folders are unreadable and the source is skipped.
    EXPECT_EQ(in_child(), "Needs Full Disk Access to measure");
    fs::remove_all(home / "Library/Mail");
    fs::remove_all(home / "Library/Messages");
    fs::remove_all(home / "Library/Group Containers");
    // With all three folders absent, the same Full Disk Access sentence comes back, here without a
    // child.
    EXPECT_EQ(skipped(scan::protected_data::scan(Tiers(home.home(), {}, {}))), "Needs Full Disk Access to measure");
}

}  // namespace
