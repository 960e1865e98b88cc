/*
 * Tests for the system-asset scan. describe turns an asset folder's id and byte count into a
 * SystemAsset with a readable name and an action. from_du parses du's size lines into assets
 * sorted by size. system_assets runs du once over a folder's entries and passes its output to
 * from_du. Each test gets its own home and a recorded du, so the tests check both the parsing
 * rules and the exact arguments du receives.
 */
#include "scan/tools/system_assets.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using scan::system_assets::from_du;
using scan::system_assets::SystemAsset;
constexpr std::string_view GENERAL = scan::system_assets::GENERAL_ACTION;
constexpr std::string_view ROOT = "/System/Library/AssetsV2/";

// Builds one row the way du -sk prints it for an asset folder: the size in KiB, a tab, then the
// full path under ROOT.
std::string line(std::string_view kib, std::string_view id) {
    return std::string(kib) + "\t" + std::string(ROOT) + std::string(id) + "\n";
}

// Ids with a table kind get that kind's name and action. Other ids lose the leading
// com_apple_MobileAsset_ prefix (twice in the Voices case) and have underscores turned into
// spaces. If nothing, or only underscores, is left, the name falls back to "macOS asset". Spaces
// that come from underscores around a word are kept, as " Odd " shows.
TEST(SystemAssets, NamesEachIdByTheTableOrByItsOwnWords) {
    struct Case {
        std::string id;
        std::string name;
        std::string_view action;
    };
    // The expected actions are read from ASSET_KINDS by position, so reordering that table changes
    // which entry each of these cases must match.
    const auto& kinds = scan::system_assets::ASSET_KINDS;
    const Case cases[] = {
        {"com_apple_MobileAsset_UAF_FM_GenerativeModels", "Apple Intelligence models", kinds[1].action},
        {"com_apple_MobileAsset_UAF_Siri_Understanding", "Siri voices & understanding", kinds[2].action},
        {"com_apple_MobileAsset_MacSoftwareUpdate", "Downloaded macOS update", kinds[0].action},
        {"com_apple_MobileAsset_TTSAXResourceModelAssets", "Speech & VoiceOver voices", kinds[10].action},
        {"com_apple_MobileAsset_Fonts", "Fonts", GENERAL},
        {"com_apple_MobileAsset_", "macOS asset", GENERAL},
        {"com_apple_MobileAsset_com_apple_MobileAsset_", "macOS asset", GENERAL},
        {"com_apple_MobileAsset_com_apple_MobileAsset_Voices", "Voices", GENERAL},
        {"com_apple_MobileAsset___", "macOS asset", GENERAL},
        {"com_apple_MobileAsset__Odd_", " Odd ", GENERAL},
        {"com_apple_font_Extras", "com apple font Extras", GENERAL},
        {"uaf_fm", "uaf fm", GENERAL},
        {"", "macOS asset", GENERAL},
    };
    for (const auto& c : cases) {
        // Every case uses 4096 bytes, which checks that describe passes the byte count through
        // unchanged.
        SystemAsset asset = scan::system_assets::describe(c.id, 4096);
        EXPECT_EQ(asset, (SystemAsset{c.id, c.name, 4096, std::string(c.action)})) << c.id;
    }
}

TEST(SystemAssets, ReadsTheToolsLinesSortsThemAndDropsEmptyOnes) {
    // Sizes are KiB times 1024. Saturated's 18014398509481984 KiB times 1024 is one past the
    // largest uint64_t, so from_du must clamp to MAX instead of wrapping. TooBig does not fit a
    // uint64_t at all and is dropped.
    constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
    std::string output = line("12", "com_apple_MobileAsset_Fonts") +
                         line("0", "com_apple_MobileAsset_Empty") +
                         line(" +30 ", "com_apple_MobileAsset_LinguisticData") +
                         line("12", "com_apple_MobileAsset_Voices") +
                         "no tab here\n" +
                         line("-4", "com_apple_MobileAsset_Negative") +
                         line("1.5", "com_apple_MobileAsset_Fraction") +
                         line("", "com_apple_MobileAsset_Blank") +
                         line("18446744073709551616", "com_apple_MobileAsset_TooBig") +
                         line("18014398509481984", "com_apple_MobileAsset_Saturated") +
                         "7\tcom_apple_MobileAsset_NoSlash\r\n" +
                         "du: /System/Library/AssetsV2/x: Permission denied\n" +
                         line("5", "com_apple_MobileAsset_ContextKit\xff");
    // These lines yield nothing: a zero, negative, fractional or blank size, a line with no tab,
    // and du's own error line. Spaces and a leading plus around the number are accepted. NoSlash's
    // trailing carriage return is stripped, and the invalid byte after ContextKit becomes U+FFFD.
    // Results come largest first, with Fonts before Voices because they are equal and keep input
    // order.
    std::vector<SystemAsset> got = from_du(output);
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    for (const auto& asset : got) seen.emplace_back(asset.id, asset.bytes);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint64_t>>{
                        {"com_apple_MobileAsset_Saturated", MAX},
                        {"com_apple_MobileAsset_LinguisticData", 30 * 1024},
                        {"com_apple_MobileAsset_Fonts", 12'288},
                        {"com_apple_MobileAsset_Voices", 12'288},
                        {"com_apple_MobileAsset_NoSlash", 7 * 1024},
                        {"com_apple_MobileAsset_ContextKit\uFFFD", 5 * 1024},
                    }));
    // got[1] is LinguisticData and the last entry is ContextKit, so sorted assets still carry the
    // names describe gives them.
    EXPECT_EQ(got[1].name, "Language & dictation data");
    EXPECT_EQ(got.back().name, "On-device suggestions");
    // The JSON form holds id, name, bytes and action in that order, with bytes as a plain number.
    EXPECT_EQ(Json(got[2]).dump(), R"({"id":"com_apple_MobileAsset_Fonts","name":"Fonts","bytes":12288,"action":")" +
                                       std::string(GENERAL) + R"("})");
    EXPECT_TRUE(from_du("").empty());
}

// du gets a single -sk call listing every entry of the folder sorted by path, hidden files and
// plain files included. Its exit status of 1 does not stop its output from being read.
TEST(SystemAssets, MeasuresEveryEntryInOneRunInPathOrder) {
    support::FixtureHome home;
    const std::string folder = home.folder("Projects/AssetsV2");
    home.folder("Projects/AssetsV2/com_apple_MobileAsset_UAF_FM_Visual");
    home.folder("Projects/AssetsV2/com_apple_MobileAsset_Fonts");
    home.file("Projects/AssetsV2/.hidden", 10);
    home.file("Projects/AssetsV2/com_apple_MobileAsset_Zed", 10);
    support::FixtureTool du("du");
    du.set_stdout("40\t" + folder + "/com_apple_MobileAsset_UAF_FM_Visual\n"
                  "40\t" + folder + "/com_apple_MobileAsset_Fonts\n"
                  "0\t" + folder + "/.hidden\n")
        .set_status(1);

    auto got = scan::system_assets::system_assets(folder);
    EXPECT_EQ(du.calls(), (support::FixtureTool::Calls{{"-sk", folder + "/.hidden", folder + "/com_apple_MobileAsset_Fonts",
                                                        folder + "/com_apple_MobileAsset_UAF_FM_Visual",
                                                        folder + "/com_apple_MobileAsset_Zed"}}));
    // Two assets, because .hidden printed a size of 0 and Zed printed no line at all.
    ASSERT_EQ(got.size(), 2u);
    // Equal sizes keep the tool's order; an entry it printed nothing for is missing.
    EXPECT_EQ(got[0].name, "Apple Intelligence models");
    EXPECT_EQ(got[1].name, "Fonts");
}

TEST(SystemAssets, AnswersNothingWhenThereIsNothingToMeasureOrNoTool) {
    support::FixtureHome home;
    const std::string empty = home.folder("Projects/empty");
    const std::string full = home.folder("Projects/full/com_apple_MobileAsset_Fonts");
    support::FixtureTool du("du");
    du.set_stdout("40\t" + full + "\n");
    // A folder that does not exist and one with no entries both return empty before du is ever
    // run, which the zero call count below confirms.
    EXPECT_TRUE(scan::system_assets::system_assets(home / "Projects/none").empty());
    EXPECT_TRUE(scan::system_assets::system_assets(empty).empty());
    EXPECT_EQ(du.call_count(), 0u);
    EXPECT_EQ(scan::system_assets::system_assets(home / "Projects/full").size(), 1u);
    // Once du cannot be found, the same folder that measured one asset gives an empty list rather
    // than an error.
    support::redirect_to_missing("du");
    EXPECT_TRUE(scan::system_assets::system_assets(home / "Projects/full").empty());
}

}  // namespace
