// The Linux `sips` stand-in: the one conversion the program asks of it, and failures like
// sips's own for everything else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "support/child.h"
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

// One run's exit status and peak resident memory. It runs from a forked child, whose
// children's usage then holds that run alone.
struct Peak {
    int status = -1;
    long kb = 0;
};

Peak measured(const std::vector<std::string>& args) {
    std::istringstream text(support::in_child([&] {
        auto command = sysbin::cmd("sips");
        command.args = args;
        auto output = sysbin::run(command, 60s);
        struct rusage usage {};
        getrusage(RUSAGE_CHILDREN, &usage);
        return std::to_string(output ? output->status : -1) + " " + std::to_string(usage.ru_maxrss);
    }));
    Peak peak;
    text >> peak.status >> peak.kb;
    return peak;
}

// A progressive JPEG of one colour, drawn by ImageMagick (GdkPixbuf writes only baseline ones).
void make_progressive_jpeg(const std::string& path, const std::string& size, const std::string& sampling) {
    sysbin::Command convert{"/usr/bin/convert",
                            {"-size", size, "xc:#3366cc", "-interlace", "JPEG", "-sampling-factor", sampling, path}};
    ASSERT_EQ(sysbin::run(convert, 60s).value_or(sysbin::Output{}).status, 0);
}

// What the stand-in may take beyond what it takes for a tiny image.
constexpr long MEMORY_ALLOWANCE_KB = 64 * 1024;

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

// An icon file holds one image per size; the one scaled is the smallest that reaches the size
// asked for, else the largest, told apart from other encodings by its content. A container
// whose entries lie about their lengths, or whose PNG would be too large, gives nothing.
TEST(SipsStandin, AnIconFileGivesItsPngImageThatSuitsTheSizeBest) {
    support::FixtureHome home;
    constexpr std::uint32_t RED = 0xff0000ff, GREEN = 0x00ff00ff, BLUE = 0x0000ffff;
    auto png = [](int side, std::uint32_t colour) { return support::png_bytes(side, side, colour); };
    const std::string jpeg2000 = std::string("\0\0\0\x0cjP  \r\n\x87\n", 12) + std::string(64, 'x');
    const std::string good = support::icon_file({{"ic07", png(128, GREEN)}, {"ic08", png(256, BLUE)}});
    std::string lying = good;
    lying[8 + 4] = '\x7f';  // the first entry claims more than the file holds
    struct Case {
        std::string name, icon, size;
        std::optional<std::pair<std::pair<int, int>, std::uint32_t>> expected;  // size and colour
    };
    const Case cases[] = {
        {"a larger one scaled down", support::icon_file({{"icp4", png(16, RED)}, {"ic09", jpeg2000}, {"ic07", png(128, GREEN)}, {"ic08", png(256, BLUE)}}),
         "64", {{{64, 64}, GREEN}}},
        {"the exact size", support::icon_file({{"ic08", png(256, BLUE)}, {"icp6", png(64, RED)}}), "64", {{{64, 64}, RED}}},
        {"the largest when none reaches", support::icon_file({{"icp4", png(16, RED)}, {"icp5", png(32, BLUE)}}), "64",
         {{{64, 64}, BLUE}}},
        {"a wide image", support::icon_file({{"ic07", support::png_bytes(200, 100, GREEN)}}), "64", {{{64, 32}, GREEN}}},
        {"no PNG inside", support::icon_file({{"ic09", jpeg2000}, {"it32", std::string(100, '\0')}}), "64", std::nullopt},
        {"lengths that lie", lying, "64", std::nullopt},
        {"a PNG too large to render", support::icon_file({{"ic10", support::png_declaring(20000, 20000)}}), "64", std::nullopt},
        {"a container cut short", good.substr(0, 60), "64", std::nullopt},
        {"nothing but the heading", std::string("icns\0\0\0\x08", 8), "64", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string in = home.text("icon.icns", c.icon), out = home / "out.png";
        std::filesystem::remove(out);
        auto output = sips(convert(c.size, in, out));
        auto bytes = support::bytes_of(out);
        if (!c.expected) {
            EXPECT_NE(output.status, 0) << c.name;
            EXPECT_FALSE(bytes) << c.name;
            continue;
        }
        EXPECT_EQ(output.status, 0) << c.name << ": " << output.err;
        ASSERT_TRUE(bytes) << c.name;
        EXPECT_EQ(support::png_size(*bytes), c.expected->first) << c.name;
        EXPECT_EQ(support::png_pixel(*bytes, 0, 0), c.expected->second) << c.name;
    }
}

// Older apps ship icons only as packed RGB at 16, 32, 48 and 128 pixels, each with an 8-bit
// mask of its own: each decodes with its mask (opaque without one), chosen by the same rule as
// PNG images, which win between two of a size. Packed data that runs short or long gives nothing.
TEST(SipsStandin, AnIconFileOfTheOlderPackedEncodingsGivesItsImage) {
    support::FixtureHome home;
    // Every pixel its own colour, so literal bytes and runs both decode to their places.
    auto gradient = [](int x, int y) { return std::uint32_t(x * 8) << 16 | 0x40u << 8 | std::uint32_t(y * 8); };
    auto solid = [](std::uint32_t rgb) { return [rgb](int, int) { return rgb; }; };
    std::string mask32(32 * 32, '\xff');
    mask32[5 * 32 + 3] = '\x80';
    const std::string it32 = std::string(4, '\0') + support::packed_icon_rgb(128, solid(0x00ff00));
    const std::string is32 = support::packed_icon_rgb(16, solid(0xff0000));
    struct Case {
        std::string name, icon, size;
        std::optional<std::pair<int, int>> pixel;  // where to look
        std::uint32_t colour = 0;                  // 0xRRGGBBAA there
    };
    const Case cases[] = {
        {"the exact size, with its mask",
         support::icon_file({{"is32", is32}, {"s8mk", std::string(256, '\xff')},
                             {"il32", support::packed_icon_rgb(32, gradient)}, {"l8mk", mask32}}),
         "32", {{3, 5}}, 0x18402880},
        {"the largest scaled down, its mask before it",
         support::icon_file({{"t8mk", std::string(128 * 128, '\x7f')}, {"it32", it32}, {"is32", is32}}), "64", {{20, 20}},
         0x00ff007f},
        {"without a mask, opaque", support::icon_file({{"ih32", support::packed_icon_rgb(48, solid(0x0000ff))}}), "64",
         {{63, 63}}, 0x0000ffff},
        {"a PNG of the same size first",
         support::icon_file({{"il32", support::packed_icon_rgb(32, solid(0xff0000))}, {"ic11", support::png_bytes(32, 32, 0x00ff00ff)}}),
         "32", {{0, 0}}, 0x00ff00ff},
        {"packed data that runs short", support::icon_file({{"il32", support::packed_icon_rgb(32, gradient).substr(0, 200)}}),
         "32", std::nullopt},
        {"a run past its channel's end", support::icon_file({{"is32", std::string("\xff\x01\xff\x01", 4) + is32}}), "16",
         std::nullopt},
        {"the largest without its four zero bytes", support::icon_file({{"it32", it32.substr(4)}}), "64", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string in = home.text("old.icns", c.icon), out = home / "out.png";
        std::filesystem::remove(out);
        auto output = sips(convert(c.size, in, out));
        auto bytes = support::bytes_of(out);
        if (!c.pixel) {
            EXPECT_NE(output.status, 0) << c.name;
            EXPECT_FALSE(bytes) << c.name;
            continue;
        }
        EXPECT_EQ(output.status, 0) << c.name << ": " << output.err;
        ASSERT_TRUE(bytes) << c.name;
        const int side = std::stoi(c.size);
        EXPECT_EQ(support::png_size(*bytes), std::pair(side, side)) << c.name;
        EXPECT_EQ(support::png_pixel(*bytes, c.pixel->first, c.pixel->second), c.colour) << c.name;
    }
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

namespace {

TEST(SipsStandin, RefusesHugeSparseAndTruncatedInputsWithBoundedMemory) {
    support::FixtureHome home;
    const std::string out = home / "out.png";
    const std::string tiny = support::write_image(home / "tiny.png", 40, 30);
    const Peak own = measured(convert("96", tiny, out));
    ASSERT_EQ(own.status, 0);
    ASSERT_GT(own.kb, 0);
    std::filesystem::remove(out);

    // A small file that declares 20000 x 20000 pixels.
    const std::string declared = home.text("declared.png", support::png_declaring(20000, 20000));
    // 2 GiB that take no room: a PNG's start, then a hole.
    const std::string sparse = home.text("sparse.png", support::png_declaring(4000, 3000));
    ASSERT_EQ(truncate(sparse.c_str(), 2ll << 30), 0);
    // A large real image cut off half-way, and a small one cut off in its header.
    const std::string cut = support::write_large_png(home / "cut.png", 4000, 3000);
    ASSERT_EQ(truncate(cut.c_str(), std::filesystem::file_size(cut) / 2), 0);
    const std::string cut_small = home.text("cut-small.png", support::bytes_of(tiny).value().substr(0, 30));

    // A progressive JPEG, which is decoded whole, of 12 million pixels sampled 4:4:4.
    const std::string progressive = home / "progressive.jpg";
    make_progressive_jpeg(progressive, "4000x3000", "1x1");

    for (const std::string& input : {declared, sparse, cut, cut_small, progressive}) {
        const Peak peak = measured(convert("480", input, out));
        EXPECT_NE(peak.status, 0) << input;
        EXPECT_LT(peak.kb - own.kb, MEMORY_ALLOWANCE_KB) << input << " took " << peak.kb << " kB";
        EXPECT_FALSE(support::present(out)) << input;
        EXPECT_TRUE(support::present(input));
    }
}

TEST(SipsStandin, RendersAnEightKScreenshotAndA4KProgressiveJpegWithBoundedMemory) {
    support::FixtureHome home;
    const std::string out = home / "out.png";
    const Peak own = measured(convert("96", support::write_image(home / "tiny.png", 40, 30), out));
    ASSERT_EQ(own.status, 0);

    const std::string shot = support::write_large_png(home / "8k.png", 7680, 4320);
    const std::string photo = home / "4k.jpg";
    make_progressive_jpeg(photo, "3840x2160", "2x2");
    for (const std::string& input : {shot, photo}) {
        const Peak peak = measured(convert("480", input, out));
        EXPECT_EQ(peak.status, 0) << input;
        EXPECT_LT(peak.kb - own.kb, MEMORY_ALLOWANCE_KB) << input << " took " << peak.kb << " kB";
        auto bytes = support::bytes_of(out);
        ASSERT_TRUE(bytes) << input;
        EXPECT_EQ(support::png_size(*bytes), std::pair(480, 270));
        if (input == shot) {
            // Every target pixel averages source pixels of the one colour.
            for (auto [x, y] : {std::pair(0, 0), std::pair(479, 269), std::pair(240, 135)}) {
                EXPECT_EQ(support::png_pixel(*bytes, x, y), 0x3366ccffu) << x << "," << y;
            }
        }
    }
}

TEST(SipsStandin, ReadingLeavesTheInputsAccessTimeAlone) {
    support::FixtureHome home;
    const std::string out = home / "out.png";
    const std::string png = support::write_image(home / "shot.png", 300, 200);
    const std::string large = support::write_large_png(home / "large.png", 3000, 2000);
    const std::string jpeg = support::write_image(home / "photo.jpg", 300, 200, "jpeg");
    for (const std::string& input : {png, large, jpeg}) {
        // Older than its modification: a relatime mount would update it on any read.
        const struct timespec times[2] = {{1'000'000'000, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
        EXPECT_EQ(sips(convert("96", input, out)).status, 0) << input;
        struct stat st {};
        ASSERT_EQ(stat(input.c_str(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000) << input;
    }
}

}  // namespace
