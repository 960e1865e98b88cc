/*
 * Tests volume::volume_number, which answers one capacity figure of the volume holding a path,
 * selected by a key. The total is checked against statvfs for the same path, and the available
 * figure must not exceed it. Missing paths, an empty path, a path with an embedded NUL and keys
 * that are unknown or differently cased must all give no value.
 */
#include "platform/volume.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "support/temp_home.h"

namespace {

TEST(VolumeNumber, AnswersTheVolumesCapacities) {
    support::TempHome home;
    struct statvfs info{};
    ASSERT_EQ(statvfs(home.home().c_str(), &info), 0);
    auto total = volume::volume_number(home.home(), volume::TOTAL_CAPACITY);
    auto available = volume::volume_number(home.home(), volume::AVAILABLE_CAPACITY_FOR_IMPORTANT_USAGE);
    ASSERT_TRUE(total && available);
    // Total capacity must equal the block count times the fragment size; for example 1000 blocks
    // of 4096 bytes give 4096000.
    EXPECT_EQ(*total, static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize);
    EXPECT_GT(*total, 0u);
    EXPECT_LE(*available, *total);
    EXPECT_TRUE(volume::volume_number("/", volume::TOTAL_CAPACITY).has_value());
}

TEST(VolumeNumber, AnswersNothingWhenThereIsNothingToAsk) {
    support::TempHome home;
    EXPECT_FALSE(volume::volume_number(home / "missing", volume::TOTAL_CAPACITY));
    EXPECT_FALSE(volume::volume_number("", volume::TOTAL_CAPACITY));
    // The length argument keeps the NUL, so the path is "/", a NUL, then "tmp", rather than just
    // "/".
    EXPECT_FALSE(volume::volume_number(std::string("/\0tmp", 5), volume::TOTAL_CAPACITY));
    // Keys match exactly: an unlisted key, an empty one and the total-capacity key in lower case
    // are all refused.
    for (std::string_view key : {"NSURLVolumeAvailableCapacityKey", "", "nsurlvolumetotalcapacitykey"}) {
        EXPECT_FALSE(volume::volume_number("/", key)) << key;
    }
}

}  // namespace
