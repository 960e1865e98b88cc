// The install on a real temporary folder: the local site's manifest, the download, the hand-
// over to `xattr` and `open` (fixture programs, or the xattr stand-in itself), and the
// one-install-at-a-time lock.
#include "update/install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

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
    auto marks = xattr.calls();
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(marks[0].size(), 4u);
    EXPECT_EQ(marks[0][0], "-w");
    EXPECT_EQ(marks[0][1], "com.apple.quarantine");
    EXPECT_EQ(marks[0][3], image);
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(marks[0][2], fields, std::regex("0081;([0-9a-f]+);Quvel;")));
    auto seconds = std::stoll(fields[1].str(), nullptr, 16);
    auto unix_seconds = [](auto t) { return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count(); };
    EXPECT_GE(seconds, unix_seconds(before));
    EXPECT_LE(seconds, unix_seconds(after));
    EXPECT_EQ(open.calls(), (FixtureTool::Calls{{image}}));

    auto reports = progress();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().dump(), R"({"received":150000,"total":150000})");

    // The same manifest again: nothing downloaded, one full report, marked and opened again.
    EXPECT_EQ(update::run_install(app), "1.0.8");
    EXPECT_EQ(image_requests(), 1u);
    auto all = progress();
    EXPECT_EQ(all.size(), reports.size() + 1);
    EXPECT_EQ(all.back().dump(), R"({"received":150000,"total":150000})");
    EXPECT_EQ(xattr.call_count(), 2u);
    EXPECT_EQ(open.call_count(), 2u);
}

TEST_F(Install, TheStandInMarksTheImageInTheUserNamespace) {
    sysbin::testing::reset();  // the real stand-in for xattr
    sysbin::testing::redirect("open", open.path());
    ASSERT_EQ(update::install_update(app), "1.0.8");
    char value[64] = {};
    ssize_t size = ::getxattr(image.c_str(), "user.com.apple.quarantine", value, sizeof value - 1);
    ASSERT_GT(size, 0) << std::strerror(errno);
    EXPECT_TRUE(std::regex_match(std::string(value, static_cast<std::size_t>(size)), std::regex("0081;[0-9a-f]+;Quvel;")));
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

TEST_F(Install, AnImageMacOSCannotCheckIsRemovedAndNeverOpened) {
    const std::string refused = "Quvel could not hand the download to macOS for checking, so it did not open it. "
                                "Download it from " + SITE_HOST + " instead.";
    xattr.set_status(1, 1);
    EXPECT_EQ(update::run_install(app), std::unexpected(refused));
    EXPECT_FALSE(support::present(image));
    EXPECT_EQ(open.call_count(), 0u);

    support::redirect_to_missing("xattr");
    EXPECT_EQ(update::run_install(app), std::unexpected(refused));
    EXPECT_FALSE(support::present(image));
    EXPECT_EQ(image_requests(), 2u);  // nothing was reused

    sysbin::testing::redirect("xattr", xattr.path());
    EXPECT_EQ(update::run_install(app), "1.0.8");
    EXPECT_EQ(image_requests(), 3u);
    EXPECT_EQ(support::names_in(update::update_folder()), std::vector<std::string>{"Quvel-1.0.8.dmg"});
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
