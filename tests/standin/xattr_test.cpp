// The Linux `xattr` stand-in: writing an attribute the way the update marks its image.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "support/files.h"
#include "support/fixture_home.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;

// Runs the xattr command through sysbin with a ten-second limit. A run with no output fails the
// current test and returns a default Output, so the checks that follow still run and fail on its
// fields instead of throwing.
sysbin::Output xattr(std::vector<std::string> args) {
    auto command = sysbin::cmd("xattr");
    command.args = std::move(args);
    auto output = sysbin::run(command, 10s);
    EXPECT_TRUE(output.has_value());
    return output.value_or(sysbin::Output{});
}

// Reads the attribute directly with getxattr, not through the tool under test. A missing
// attribute, or one longer than the 256-byte buffer, makes getxattr return a negative size and
// reads as "(none)".
std::string attribute(const std::string& path, const char* name) {
    char value[256];
    ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

TEST(XattrStandin, WritesTheAttributeInTheUserNamespace) {
    support::FixtureHome home;
    const std::string image = home.file("Downloads/Quvel 1.0.8.dmg", 100);
    const std::string link = home / "Downloads/link.dmg";
    ASSERT_EQ(::symlink(image.c_str(), link.c_str()), 0);

    auto written = xattr({"-w", "com.apple.quarantine", "0081;65a1b2c3;Quvel;", image});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(attribute(image, "user.com.apple.quarantine"), "0081;65a1b2c3;Quvel;");

    // Like macOS's, it follows a link unless told not to, and rewrites a value.
    EXPECT_EQ(xattr({"-w", "com.apple.quarantine", "0081;1;Quvel;", link}).status, 0);
    // The image is read, not the link, so a match shows that the write through the link reached
    // its target and replaced the earlier value.
    EXPECT_EQ(attribute(image, "user.com.apple.quarantine"), "0081;1;Quvel;");
    EXPECT_EQ(support::bytes_of(image)->size(), 100u);
}

TEST(XattrStandin, ReportsMissingFilesAndRefusesWhatItDoesNotDo) {
    support::FixtureHome home;
    const std::string image = home.file("Downloads/a.dmg", 10);
    const std::string missing = home / "Downloads/gone.dmg";
    // The missing file comes before the real one, so this also shows that a failure on one path
    // does not stop the write to the next.
    auto failed = xattr({"-w", "com.apple.quarantine", "v", missing, image});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "xattr: [Errno 2] No such file or directory: '" + missing + "'\n");
    EXPECT_EQ(attribute(image, "user.com.apple.quarantine"), "v");  // the others are still written

    // Each argument list lies outside the supported write form: no arguments, a bare path,
    // reading, deleting, clearing, -w without a value, and -x. Each must exit with 2 and print a
    // usage line.
    for (auto args : std::vector<std::vector<std::string>>{
             {}, {image}, {"-p", "com.apple.quarantine", image}, {"-d", "com.apple.quarantine", image},
             {"-c", image}, {"-w", "com.apple.quarantine", image}, {"-w", "-x", "n", "00", image}}) {
        auto output = xattr(args);
        EXPECT_EQ(output.status, 2) << (args.empty() ? "" : args.front());
        // rfind from position 0 is a prefix check: err must begin with the usage text.
        EXPECT_EQ(output.err.rfind("usage: xattr", 0), 0u);
    }
    // None of the refused calls, not even -d or -c, may change the value written above.
    EXPECT_EQ(attribute(image, "user.com.apple.quarantine"), "v");
}

}  // namespace
