// The install on a real temporary folder: the local site's manifest, the download, the mark
// on the checked file, the hand-over to `open` (a fixture program), what an install does when
// the image is no longer the one it checked, and the one-install-at-a-time lock.
#include "update/install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "sysbin.h"
#include "update/download.h"
#include "update/manifest.h"
#include "update/site.h"
#include "update_site.h"

namespace {

using namespace std::chrono_literals;
using support::FixtureTool;
using support::HttpsServer;
using update_tests::download;
using update_tests::image_bytes;
using update_tests::sha256_of;

const std::string IMAGE_PATH = "/releases/Quvel-1.0.8.dmg";
const std::string SITE_HOST(update::SITE_HOST);
const std::string CHANGED = "The download changed after Quvel checked it, so it was not opened. Download it from " +
                            SITE_HOST + " instead.";

// The mark on a file, or nothing when it carries none.
std::optional<std::string> mark_on(const std::string& path) {
    char value[128] = {};
    ssize_t size = ::lgetxattr(path.c_str(), "user.com.apple.quarantine", value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

class Install : public testing::Test {
protected:
    void SetUp() override { publish(bytes); }

    void publish(const std::string& image, Json extra = Json::object()) {
        Json manifest{{"version", "1.0.8"},
                      {"notes", "New."},
                      {"download", download(IMAGE_PATH)},
                      {"sha256", sha256_of(image)},
                      {"size", image.size()}};
        manifest.update(extra);
        site.manifest(manifest.dump());
        server.serve(IMAGE_PATH, {.body = image});
    }

    std::size_t image_requests() const { return server.request_count(IMAGE_PATH); }
    std::vector<Json> progress() const {
        std::vector<Json> payloads;
        for (const auto& event : app.events()) {
            EXPECT_EQ(event.event, "update://progress");
            payloads.push_back(event.payload);
        }
        return payloads;
    }

    support::TempHome home;
    update_tests::UpdateSite site;
    HttpsServer& server = site.server;
    support::FakeApp app;
    FixtureTool xattr{"xattr"};
    FixtureTool open{"open"};
    const std::string bytes = image_bytes(150'000);
    const std::string image = update::update_folder() + "/Quvel-1.0.8.dmg";
};

TEST_F(Install, DownloadsMarksOpensAndAnswersTheNewVersion) {
    auto before = std::chrono::system_clock::now();
    EXPECT_EQ(update::run_install(app), "1.0.8");
    auto after = std::chrono::system_clock::now();

    EXPECT_EQ(support::bytes_of(image), bytes);
    EXPECT_EQ(support::names_in(update::update_folder()), std::vector<std::string>{"Quvel-1.0.8.dmg"});
    // Marked in the user namespace (Linux has no download checks), with macOS's record.
    auto mark = mark_on(image);
    ASSERT_TRUE(mark);
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(*mark, fields, std::regex("0081;([0-9a-f]+);Quvel;")));
    auto seconds = std::stoll(fields[1].str(), nullptr, 16);
    auto unix_seconds = [](auto t) { return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count(); };
    EXPECT_GE(seconds, unix_seconds(before));
    EXPECT_LE(seconds, unix_seconds(after));
    EXPECT_EQ(open.calls(), (FixtureTool::Calls{{image}}));
    EXPECT_EQ(xattr.call_count(), 0u);  // the mark goes on the open file, not through a path

    auto reports = progress();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().dump(), R"({"received":150000,"total":150000})");

    // The same manifest again: nothing downloaded, one full report, marked and opened again.
    ASSERT_EQ(::lremovexattr(image.c_str(), "user.com.apple.quarantine"), 0);
    EXPECT_EQ(update::run_install(app), "1.0.8");
    EXPECT_EQ(image_requests(), 1u);
    auto all = progress();
    EXPECT_EQ(all.size(), reports.size() + 1);
    EXPECT_EQ(all.back().dump(), R"({"received":150000,"total":150000})");
    EXPECT_TRUE(mark_on(image));
    EXPECT_EQ(open.call_count(), 2u);
}

// The download folder swapped for a link while the server sends the image: the image was
// checked in the folder held open, which the link no longer leads to, so nothing is marked,
// nothing opened, and the planted file is left as it was.
TEST_F(Install, TheFolderSwappedForALinkWhileTheImageIsServedOpensNothing) {
    const std::string folder = update::update_folder();
    const std::string aside = folder + ".aside";
    const std::string planted = home.root() + "/planted";
    server.serve(IMAGE_PATH, {.body = bytes, .on_request = [&] {
                                  ::rename(folder.c_str(), aside.c_str());
                                  std::filesystem::create_directories(planted);
                                  std::ofstream(planted + "/Quvel-1.0.8.dmg") << "planted";
                                  ::symlink(planted.c_str(), folder.c_str());
                              }});
    EXPECT_EQ(update::run_install(app), std::unexpected(CHANGED));
    EXPECT_EQ(image_requests(), 1u);
    EXPECT_EQ(open.call_count() + xattr.call_count(), 0u);
    EXPECT_EQ(support::bytes_of(planted + "/Quvel-1.0.8.dmg"), "planted");
    EXPECT_FALSE(mark_on(planted + "/Quvel-1.0.8.dmg"));
    // The checked image is where it was written, whole and unmarked.
    EXPECT_EQ(support::bytes_of(aside + "/Quvel-1.0.8.dmg"), bytes);
    EXPECT_FALSE(mark_on(aside + "/Quvel-1.0.8.dmg"));
}

// An image replaced after its digest was checked (the same path, a new file with the same
// bytes) is neither marked nor opened; neither is one that changed size in place.
TEST_F(Install, AnImageChangedAfterItsCheckIsRefused) {
    const std::string folder = update::update_folder();
    auto manifest = update::fetch_manifest();
    ASSERT_TRUE(manifest) << manifest.error();
    auto held = update::fetch_build(folder, *manifest, [](auto, auto) {});
    ASSERT_TRUE(held) << held.error();
    std::ofstream(folder + "/new") << bytes;
    ASSERT_EQ(::rename((folder + "/new").c_str(), image.c_str()), 0);
    EXPECT_EQ(update::quarantine(*held), std::unexpected(CHANGED));
    EXPECT_EQ(update::open_installer(*held), std::unexpected(CHANGED));
    EXPECT_FALSE(mark_on(image));
    EXPECT_EQ(support::bytes_of(image), bytes);  // refused, not removed: it is not the checked file

    auto again = update::fetch_build(folder, *manifest, [](auto, auto) {});  // reused: it checks out
    ASSERT_TRUE(again) << again.error();
    std::ofstream(image, std::ios::app) << 'x';
    EXPECT_EQ(update::quarantine(*again), std::unexpected(CHANGED));
    EXPECT_EQ(update::open_installer(*again), std::unexpected(CHANGED));
    EXPECT_FALSE(mark_on(image));
    EXPECT_EQ(open.call_count() + xattr.call_count(), 0u);
}

TEST_F(Install, RefusesBeforeDownloadingAnythingItCannotTrust) {
    struct Case {
        const char* what;
        Json manifest;
        std::string sentence;
    };
    const std::string current = "Quvel 1.0.7 is already the current version.";
    const std::string unnamed = SITE_HOST + " did not name a file this version will download.";
    auto with_version = [&](const char* version) {
        return Json{{"version", version}, {"download", download(IMAGE_PATH)}, {"sha256", sha256_of(bytes)}};
    };
    const Case cases[] = {
        {"the running version", with_version("1.0.7"), current},
        {"an older one", with_version("1.0.6"), current},
        {"no version", with_version("1.0.x"), current},
        {"a pre-release of this one", with_version("1.0.7-rc1"), current},
        {"no digest", {{"version", "1.0.8"}, {"download", download(IMAGE_PATH)}}, unnamed},
        {"a bad digest", {{"version", "1.0.8"}, {"download", download(IMAGE_PATH)}, {"sha256", "abc"}}, unnamed},
        {"another host", {{"version", "1.0.8"}, {"download", update_tests::site(IMAGE_PATH)}, {"sha256", sha256_of(bytes)}},
         unnamed},
        {"no download", {{"version", "1.0.8"}, {"sha256", sha256_of(bytes)}}, unnamed},
    };
    for (const auto& c : cases) {
        site.manifest(c.manifest.dump());
        EXPECT_EQ(update::run_install(app), std::unexpected(c.sentence)) << c.what;
    }
    server.serve("/version.json", {.status = 503});
    EXPECT_EQ(update::run_install(app), std::unexpected(std::string("The update check failed (503).")));

    EXPECT_EQ(image_requests(), 0u);
    EXPECT_FALSE(support::present(update::update_folder()));
    EXPECT_EQ(xattr.call_count() + open.call_count(), 0u);
    EXPECT_TRUE(app.events().empty());
}

// An image that cannot take the mark is removed, never opened, and downloaded afresh next
// time; a file planted beside it stays. (A descriptor open only for its path takes no mark.)
TEST_F(Install, AnImageMacOSCannotCheckIsRemovedAndNeverOpened) {
    const std::string refused = "Quvel could not hand the download to macOS for checking, so it did not open it. "
                                "Download it from " + SITE_HOST + " instead.";
    const std::string folder = update::update_folder();
    auto manifest = update::fetch_manifest();
    ASSERT_TRUE(manifest) << manifest.error();
    auto held = update::fetch_build(folder, *manifest, [](auto, auto) {});
    ASSERT_TRUE(held) << held.error();
    std::ofstream(folder + "/beside.txt") << "beside";
    held->file = fs::open::Fd(::open(image.c_str(), O_PATH | O_CLOEXEC));
    ASSERT_TRUE(held->file.valid());
    EXPECT_EQ(update::quarantine(*held), std::unexpected(refused));
    EXPECT_FALSE(support::present(image));
    EXPECT_EQ(support::bytes_of(folder + "/beside.txt"), "beside");
    EXPECT_EQ(open.call_count(), 0u);

    EXPECT_EQ(update::run_install(app), "1.0.8");
    EXPECT_EQ(image_requests(), 2u);  // nothing was reused
    EXPECT_EQ(open.call_count(), 1u);
}

TEST_F(Install, AnImageThatWouldNotOpenStaysForNextTime) {
    open.set_status(1, 1);
    EXPECT_EQ(update::run_install(app),
              std::unexpected("macOS would not open the download. Get it from " + SITE_HOST + " instead."));
    EXPECT_EQ(support::bytes_of(image), bytes);

    support::redirect_to_missing("open");
    EXPECT_EQ(update::run_install(app),
              std::unexpected(std::string("Could not open the installer: No such file or directory (os error 2)")));
    EXPECT_EQ(support::bytes_of(image), bytes);
    EXPECT_EQ(image_requests(), 1u);
}

TEST_F(Install, ADownloadFailureIsTheAnswerAndLeavesNoImage) {
    std::string tampered = bytes;
    tampered[0] ^= 1;
    server.serve(IMAGE_PATH, {.body = tampered});
    EXPECT_EQ(update::run_install(app),
              std::unexpected("The downloaded file did not match what " + SITE_HOST + " published. Nothing was opened."));
    EXPECT_EQ(support::names_in(update::update_folder()), std::vector<std::string>{});
    EXPECT_EQ(xattr.call_count() + open.call_count(), 0u);
}

TEST_F(Install, AProgressReportThatCannotBeDeliveredDoesNotStopTheDownload) {
    struct DeafApp : support::FakeApp {
        void emit(std::string_view, const Json&) override { throw std::runtime_error("no window listens"); }
    } deaf;
    EXPECT_EQ(update::run_install(deaf), "1.0.8");
    EXPECT_EQ(support::bytes_of(image), bytes);
    EXPECT_EQ(open.calls(), (FixtureTool::Calls{{image}}));
}

TEST_F(Install, OneInstallAtATimeAndTheCheckRunsBeside) {
    server.serve(IMAGE_PATH, {.body = bytes, .piece = 10'000, .pause = 40ms});
    auto first = std::async(std::launch::async, [&] { return update::run_install(app); });
    ASSERT_TRUE(app.wait_for("update://progress"));  // the first is downloading

    EXPECT_EQ(update::run_install(app), std::unexpected(std::string("A download is already running.")));
    EXPECT_EQ(server.request_count("/version.json"), 1u);  // the second asked nothing
    auto check = update::check_update();
    ASSERT_TRUE(check) << check.error();
    EXPECT_TRUE(check->newer);

    EXPECT_EQ(first.get(), "1.0.8");
    EXPECT_EQ(image_requests(), 1u);
    EXPECT_EQ(update::run_install(app), "1.0.8");  // the lock is free again
}

TEST_F(Install, TheLockIsGivenBackWhenAnInstallThrows) {
    EXPECT_THROW(update::run_alone([]() -> update::Answer { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(update::run_alone([] { return update::Answer("ran"); }), "ran");

    auto thrown = update::on_blocking_pool(app, [] {
        return update::run_alone([]() -> update::Answer { throw std::bad_alloc(); });
    });
    EXPECT_EQ(thrown, std::unexpected(std::string("The download stopped before it finished.")));
    EXPECT_EQ(update::run_install(app), "1.0.8");
}

}  // namespace
