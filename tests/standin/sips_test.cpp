// The Linux `sips` stand-in: the one conversion the program asks of it, and failures like
// sips's own for everything else.
#include <gtest/gtest.h>

#include <chrono>

#include "support/files.h"
#include "support/fixture_home.h"
#include "support/png.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;

sysbin::Output sips(std::vector<std::string> args) {
    auto command = sysbin::cmd("sips");
    command.args = std::move(args);
    auto output = sysbin::run(command, 30s);
    EXPECT_TRUE(output.has_value()) << (output ? "" : output.error());
    return output.value_or(sysbin::Output{});
}

std::vector<std::string> convert(const std::string& size, const std::string& in, const std::string& out) {
    return {"-s", "format", "png", "--resampleHeightWidthMax", size, in, "--out", out};
}

TEST(SipsStandin, ScalesPngAndJpegToTheLongestSideAndWritesPng) {
    support::FixtureHome home;
    const std::string wide = support::write_image(home / "wide.png", 1000, 500);
    const std::string tall = support::write_image(home / "tall.jpg", 300, 900, "jpeg");
    const std::string small = support::write_image(home / "small.png", 40, 30);
    struct Case {
        std::string in, size;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {wide, "480", {480, 240}}, {tall, "96", {32, 96}}, {small, "200", {200, 150}}, {wide, "1", {1, 1}},
    };
    for (const auto& c : cases) {
        const std::string out = home / "out.png";
        auto output = sips(convert(c.size, c.in, out));
        EXPECT_EQ(output.status, 0) << output.err;
        EXPECT_EQ(output.out, c.in + "\n  " + out + "\n");
        auto bytes = support::bytes_of(out);
        ASSERT_TRUE(bytes) << c.in;
        EXPECT_EQ(support::png_size(*bytes), c.expected) << c.in << " at " << c.size;
    }
    EXPECT_EQ(support::png_size(support::bytes_of(wide).value()), std::pair(1000, 500));
}

TEST(SipsStandin, FailsOnOtherImagesAndArgumentsAndWritesNothing) {
    support::FixtureHome home;
    const std::string png = support::write_image(home / "shot.png", 100, 100);
    const std::string tiff = support::write_image(home / "shot.tiff", 100, 100, "tiff");
    const std::string text = home.text("notes.png", "plain text");
    const std::string truncated = home.text("cut.png", support::bytes_of(png).value().substr(0, 40));
    const std::string out = home / "out.png";
    const std::vector<std::string> cases[] = {
        convert("96", tiff, out),
        convert("96", text, out),
        convert("96", truncated, out),
        convert("96", home / "missing.png", out),
        convert("96", home.home(), out),
        convert("0", png, out),
        convert("-5", png, out),
        convert("96px", png, out),
        convert("99999999", png, out),
        {"-s", "format", "jpeg", "--resampleHeightWidthMax", "96", png, "--out", out},
        {"-Z", "96", png, "--out", out},
        {"-s", "format", "png", png, "--out", out},
        {"-s", "format", "png", "--resampleHeightWidthMax", "96", png, "--out", out, "extra"},
        {},
    };
    for (const auto& args : cases) {
        auto output = sips(args);
        EXPECT_NE(output.status, 0) << (args.size() > 5 ? args[5] : "short");
        EXPECT_NE(output.err, "");
        EXPECT_FALSE(support::present(out));
    }
    // The output never goes through a link.
    home.symlink("link.png", home / "target.png");
    EXPECT_NE(sips(convert("96", png, home / "link.png")).status, 0);
    EXPECT_FALSE(support::present(home / "target.png"));
}

}  // namespace
