// The image download on a real temporary folder against a local HTTPS download host: what
// is left in the update folder after each way it ends, and what is never touched.
#include "update/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>

#include "support/files.h"
#include "support/fixture_home.h"
#include "update/site.h"
#include "update_site.h"

namespace {

using namespace std::chrono_literals;
using support::HttpsServer;
using support::names_in;
using update_tests::download;
using update_tests::image_bytes;
using update_tests::sha256_of;

using Reports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// A clock that moves 50 ms each time the download reads it.
struct SteppingClock {
    // Readings start one hour into the steady clock, so no reading of this clock can fall at its
    // zero point.
    std::chrono::steady_clock::time_point start{std::chrono::hours(1)};
    std::atomic<int> reads{0};
    // Pre-increments, so the first call returns start + 50 ms, the second start + 100 ms, and so
    // on; last() repeats the latest reading without moving the clock.
    std::chrono::steady_clock::time_point now() { return start + 50ms * (++reads); }
    std::chrono::steady_clock::time_point last() const { return start + 50ms * reads.load(); }
};

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Uses lstat, so a link reports its own mode rather than its target's; the mask keeps the
// permission, setuid, setgid and sticky bits, and a failed lstat leaves the zeroed status, giving
// 0.
mode_t mode_of(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

class Download : public testing::Test {
protected:
    // With umask 022, group and other read bits could survive, so the 0700 folder and 0600 image
    // checked later show modes the download code chose itself.
    void SetUp() override { ::umask(022); }

    // Builds a manifest for version 1.0.8 whose digest and size match bytes and whose download
    // address is path on the download host.
    update::Manifest manifest_for(const std::string& bytes, std::string path = "/releases/Quvel-1.0.8.dmg") {
        return {"1.0.8", "", update_tests::site("/"), download(path), sha256_of(bytes), bytes.size()};
    }

    // Serves the image at the manifest's path.
    void serve(const update::Manifest& manifest, HttpsServer::Reply reply) {
        // Strips the download host's prefix so the server gets only the path:
        // download("/releases/x") minus download("") leaves "/releases/x".
        server.serve(manifest.download.substr(download("").size()), std::move(reply));
    }

    // Clears reports first, so each test sees only the progress of this one fetch.
    std::expected<update::VerifiedImage, std::string> fetch(const update::Manifest& manifest,
                                                  const update::DownloadOptions& options = {}) {
        reports.clear();
        return update::fetch_build(folder, manifest, [&](std::uint64_t r, std::uint64_t t) { reports.push_back({r, t}); },
                                   options);
    }

    // Members are built in declaration order, so folder and image are computed only after home and
    // site exist.
    support::FixtureHome home;
    update_tests::UpdateSite site;
    HttpsServer& server = site.server;
    const std::string folder = update::update_folder();
    const std::string image = folder + "/Quvel-1.0.8.dmg";
    Reports reports;
};

// Characters outside a sound name are dropped, and only the last path segment is kept. A result
// that is empty before ".dmg", starts with a dot, holds "..", ends in a slash or grows too long
// falls back to "Quvel-update.dmg".
TEST(ImageName, KeepsSoundNamesAndFallsBackOtherwise) {
    const std::string root = download("/");
    struct Case {
        std::string address;
        std::string name;
    };
    // 76 q's plus ".dmg" make 80 characters and are kept; 77 q's fall back. In the last case the
    // 76 '%' signs are dropped before the length counts, so the same 80-character name survives.
    const Case cases[] = {
        {root + "Quvel-1.0.8.dmg", "Quvel-1.0.8.dmg"},
        {root + "releases/Quvel%201.0.8%20(x).dmg", "Quvel201.0.820x.dmg"},
        {root + "a/b/Quvel_1.dmg", "Quvel_1.dmg"},
        {root + "get?file=q.dmg", "getfileq.dmg"},
        {root + ".dmg", "Quvel-update.dmg"},
        {root + "..dmg", "Quvel-update.dmg"},
        {root + "Quvel..1.dmg", "Quvel-update.dmg"},
        {root + "%2E%2E%2Fx.dmg", "2E2E2Fx.dmg"},
        {root + "€€€.dmg", "Quvel-update.dmg"},  // only ".dmg" is left, which begins with a dot
        {root + "x.dmg/", "Quvel-update.dmg"},
        {root + std::string(76, 'q') + ".dmg", std::string(76, 'q') + ".dmg"},
        {root + std::string(77, 'q') + ".dmg", "Quvel-update.dmg"},  // 80 kept characters lose ".dmg"
        {root + std::string(76, '%') + std::string(76, 'q') + ".dmg", std::string(76, 'q') + ".dmg"},
    };
    // Streams the failing address with the check, so a failure shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(update::image_name(c.address), c.name) << c.address;
    // The partial name swaps the ".dmg" ending for ".part", whatever the stem.
    EXPECT_EQ(update::partial_name("Quvel-update.dmg"), "Quvel-update.part");
    EXPECT_EQ(update::partial_name("Quvel-1.0.8.dmg"), "Quvel-1.0.8.part");
}

TEST_F(Download, StreamsVerifiesAndNamesTheImageReportingAtMostEvery120ms) {
    const std::string bytes = image_bytes(300'000);
    auto manifest = manifest_for(bytes);
    // 300000 bytes in 8192-byte pieces with 2 ms pauses arrive over about 37 reads, giving the
    // throttle many chances to report.
    serve(manifest, {.body = bytes, .piece = 8192, .pause = 2ms});
    SteppingClock clock;
    update::DownloadOptions options;
    options.now = [&] { return clock.now(); };
    std::vector<std::chrono::steady_clock::time_point> times;
    auto fetched = update::fetch_build(folder, manifest,
                                       [&](std::uint64_t r, std::uint64_t t) {
                                           reports.push_back({r, t});
                                           // Stamps each report with the reading the download last
                                           // took, not wall time, so the gap check below depends
                                           // only on how often the clock was read.
                                           times.push_back(clock.last());
                                       },
                                       options);
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->path, image);
    EXPECT_EQ(support::bytes_of(image), bytes);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"Quvel-1.0.8.dmg"});
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(image), 0600u);

    // At least two progress reports plus the final full one.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.back(), (std::pair<std::uint64_t, std::uint64_t>{bytes.size(), bytes.size()}));
    auto previous = clock.start + 50ms;  // the clock's first reading starts the count
    // For every report but the last: the total is the manifest size, and received stays below it
    // and keeps rising. Each report comes at least 120 ms of clock after the previous one, which
    // here means three readings (150 ms), since two readings give only 100 ms.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, bytes.size());
        EXPECT_LT(reports[i].first, bytes.size());
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
        EXPECT_GE(times[i] - previous, 120ms) << "report " << i;
        previous = times[i];
    }
}

// What is handed on is the checked file itself, held open: its identity and size are the
// ones the digest saw, and any change to what its path leads to since is told.
TEST_F(Download, TheImageHandedOnIsTheCheckedFileAndAnyChangeSinceIsTold) {
    const std::string bytes = image_bytes(40'000);
    auto manifest = manifest_for(bytes);
    serve(manifest, {.body = bytes});
    // Uses stat, which follows links, so it gives the identity of whatever the path leads to now.
    auto identity_at = [](const std::string& path) {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return fs::open::identity_of(status);
    };
    for (int round = 0; round < 2; ++round) {  // downloaded, then reused
        auto held = fetch(manifest);
        ASSERT_TRUE(held) << held.error();
        EXPECT_EQ(held->identity, identity_at(image)) << round;
        EXPECT_EQ(held->size, bytes.size());
        EXPECT_EQ(held->folder_path, folder);
        EXPECT_TRUE(update::still_verified(*held)) << round;
    }
    // The second round reused the checked image, so the server saw one request.
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);

    const std::string aside = folder + ".aside";
    const std::string planted = home / "planted";
    // Writes a file with the same bytes, so only its identity, not its content, can show that it
    // is not the checked file.
    auto plant_copy = [&](const std::string& in) {
        std::filesystem::create_directories(in);
        write_file(in + "/Quvel-1.0.8.dmg", bytes);  // the same bytes, another file
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"replaced at the same path", [&] {
             // The rename puts a new file at the same path, which changes the identity while
             // keeping the bytes.
             write_file(folder + "/new", bytes);
             ::rename((folder + "/new").c_str(), image.c_str());
         }},
        {"grown in place", [&] { std::ofstream(image, std::ios::app) << 'x'; }},
        {"its name made a link to a copy", [&] {
             // The image's name becomes a link to a same-bytes copy outside the folder.
             plant_copy(planted);
             ::unlink(image.c_str());
             ::symlink((planted + "/Quvel-1.0.8.dmg").c_str(), image.c_str());
         }},
        {"the folder swapped for a link", [&] {
             ::rename(folder.c_str(), aside.c_str());
             // The folder's path now leads through a link to a folder holding a same-bytes copy.
             plant_copy(planted);
             ::symlink(planted.c_str(), folder.c_str());
         }},
        {"the folder swapped for another folder", [&] {
             ::rename(folder.c_str(), aside.c_str());
             // A real folder with a same-bytes copy now stands where the checked folder was.
             plant_copy(folder);
         }},
        {"the folder moved away", [&] { ::rename(folder.c_str(), aside.c_str()); }},
    };
    const std::string changed = "The download changed after Quvel checked it, so it was not opened. Download it from " +
                                std::string(update::SITE_HOST) + " instead.";
    for (const auto& c : cases) {
        // Each case starts from nothing, so the fetch writes a fresh image and no link or moved
        // folder from an earlier case carries over.
        for (const auto& gone : {folder, aside, planted}) std::filesystem::remove_all(gone);
        auto held = fetch(manifest);
        ASSERT_TRUE(held) << c.what;
        // The change comes after fetch returned, so only still_verified can notice it.
        c.change();
        EXPECT_EQ(update::still_verified(*held), std::unexpected(changed)) << c.what;
    }
}

TEST_F(Download, TotalsFollowTheManifestThenTheServerThenNothing) {
    const std::string bytes = image_bytes(100'000);
    auto manifest = manifest_for(bytes);
    // With no size in the manifest, the total must come from the server's announced length.
    manifest.size = 0;
    update::DownloadOptions options;
    std::atomic<int> reads{0};
    // Each reading is 200 ms after the last, past the 120 ms gap, so the throttle never holds a
    // report back.
    options.now = [&] { return std::chrono::steady_clock::time_point{} + 200ms * (++reads); };

    serve(manifest, {.body = bytes, .piece = 10'000, .pause = 1ms});
    ASSERT_TRUE(fetch(manifest, options));
    for (auto [received, total] : reports) EXPECT_EQ(total, bytes.size());

    ::unlink(image.c_str());
    // Neither manifest nor server gives a length, so every report but the last carries total 0.
    // The last shows the received count as the total.
    serve(manifest, {.body = bytes, .no_length = true, .piece = 10'000, .pause = 1ms});
    ASSERT_TRUE(fetch(manifest, options));
    ASSERT_GE(reports.size(), 2u);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].second, 0u);
    EXPECT_EQ(reports.back(), (std::pair<std::uint64_t, std::uint64_t>{bytes.size(), bytes.size()}));
    EXPECT_EQ(support::bytes_of(image), bytes);
}

TEST_F(Download, AnImageThatStillChecksOutIsReusedWithoutARequest) {
    const std::string bytes = image_bytes(70'000);
    auto manifest = manifest_for(bytes);
    serve(manifest, {.body = bytes});
    ASSERT_TRUE(fetch(manifest));
    ASSERT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);

    // A reused image costs no request and yields exactly one report, with received equal to total.
    auto again = fetch(manifest);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path, image);
    EXPECT_EQ(reports, (Reports{{bytes.size(), bytes.size()}}));
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);

    // Without a size in the manifest the one report still shows a full bar.
    auto unsized = manifest;
    // With size 0 the single reuse report still uses the file's own length as the total.
    unsized.size = 0;
    ASSERT_TRUE(fetch(unsized));
    EXPECT_EQ(reports, (Reports{{bytes.size(), bytes.size()}}));
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);

    // Changed after the download: fetched again and replaced.
    std::string changed = bytes;
    // Flipping one bit at offset 500 breaks the digest, so the stored image no longer checks out
    // and is fetched again.
    changed[500] ^= 1;
    write_file(image, changed);
    ASSERT_TRUE(fetch(manifest));
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 2u);
    EXPECT_EQ(support::bytes_of(image), bytes);

    // Same digest, wrong length for the manifest: checked like a fresh one, so not reused.
    auto longer = manifest;
    // The server sends 70000 bytes while the manifest expects 70001, so the fresh download comes
    // up short.
    longer.size = bytes.size() + 1;
    serve(longer, {.body = bytes});
    EXPECT_EQ(fetch(longer), std::unexpected(std::string("The download was incomplete. Try again.")));
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 3u);
}

TEST_F(Download, EveryFailureLeavesNeitherAPartialFileNorAnImage) {
    const std::string bytes = image_bytes(200'000);
    const std::string host(update::SITE_HOST);
    const std::string interrupted = "The download was interrupted: ";
    struct Case {
        const char* what;
        HttpsServer::Reply reply;
        std::string sentence;  // a prefix for the client's own descriptions
        update::Manifest manifest;
        // Defaults to the real cap; only the "over the cap" case lowers it.
        std::uint64_t cap = update::MAX_IMAGE_BYTES;
    };
    // The digest is that of a 200001-byte image, but the size is set to 200000, so length matches
    // and only the digest fails.
    auto other = manifest_for(image_bytes(200'001));
    other.size = bytes.size();
    const Case cases[] = {
        {"digest differs", {.body = bytes}, "The downloaded file did not match what " + host + " published. Nothing was opened.", other},
        {"one byte short", {.body = bytes.substr(1)}, "The download was incomplete. Try again.", manifest_for(bytes)},
        {"drop mid-body", {.body = bytes, .cut_at = 100'000, .drop = true}, interrupted, manifest_for(bytes)},
        {"cut off mid-body", {.body = bytes, .cut_at = 100'000}, interrupted, manifest_for(bytes)},
        {"over the cap", {.body = bytes, .no_length = true, .piece = 4096}, interrupted + "more than 150000 bytes arrived",
         manifest_for(bytes), 150'000},
        {"announced over the cap", {.body = bytes, .length = update::MAX_IMAGE_BYTES + 1},
         interrupted + "the server announced 314572801 bytes, more than 314572800", manifest_for(bytes)},
        {"not found", {.status = 404}, "The download failed (404).", manifest_for(bytes)},
        {"redirect", {.status = 302, .headers = {"Location: " + download("/elsewhere.dmg")}}, "The download failed (302).",
         manifest_for(bytes)},
    };
    // Serving the redirect target lets the final check prove the redirect was never followed.
    server.serve("/elsewhere.dmg", {.body = bytes});
    for (const auto& c : cases) {
        serve(c.manifest, c.reply);
        update::DownloadOptions options;
        options.max_bytes = c.cap;
        auto fetched = fetch(c.manifest, options);
        ASSERT_FALSE(fetched) << c.what;
        // StartsWith, because interrupted messages continue with the client's own wording.
        EXPECT_THAT(fetched.error(), testing::StartsWith(c.sentence)) << c.what;
        // Whatever the failure, neither the ".part" file nor an image is left in the folder.
        EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << c.what;
    }
    EXPECT_EQ(server.request_count("/elsewhere.dmg"), 0u);
}

TEST_F(Download, TimeLimitsAndUnreachableHostsLeaveNothingEither) {
    const std::string bytes = image_bytes(100'000);
    auto manifest = manifest_for(bytes);
    // 100 pieces of 1000 bytes at 50 ms apart need about 5 s, well past the 1500 ms cap.
    serve(manifest, {.body = bytes, .piece = 1000, .pause = 50ms});
    update::testing::cap_time_limits(1500ms);  // room for the handshake on a busy machine
    auto slow = fetch(manifest);
    ASSERT_FALSE(slow);
    EXPECT_THAT(slow.error(), testing::StartsWith("The download was interrupted: Operation timed out after"));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});

    // A 5 s stall before any byte is reported as unreachable, not as an interrupted download.
    serve(manifest, {.body = bytes, .stall = 5s});
    EXPECT_EQ(fetch(manifest), std::unexpected(std::string("Could not reach the download. Check your connection.")));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});

    // Starts the test hooks over, trusts the local server's certificate again and routes the
    // download host to a port nothing listens on.
    update::testing::reset();
    update::testing::trust(server.certificate_pem());
    update::testing::route(update::DOWNLOAD_HOST, support::closed_port());
    EXPECT_EQ(fetch(manifest), std::unexpected(std::string("Could not reach the download. Check your connection.")));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

TEST_F(Download, LinksAndOddEntriesInTheFolderAreNeverFollowed) {
    const std::string bytes = image_bytes(50'000);
    auto manifest = manifest_for(bytes);
    serve(manifest, {.body = bytes});
    // A private folder made in advance passes the folder checks, so the planted links below are
    // what is being tested.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string victim = home.text("Documents/notes.txt", "keep me");
    const std::string lookalike = home / "Documents/copy.dmg";
    write_file(lookalike, bytes);  // would check out if the link were followed
    // The stale partial name is a link to a user file, and the image name is a link to a copy that
    // would pass the digest.
    ASSERT_EQ(::symlink(victim.c_str(), (folder + "/Quvel-1.0.8.part").c_str()), 0);
    ASSERT_EQ(::symlink(lookalike.c_str(), image.c_str()), 0);

    auto fetched = fetch(manifest);
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);  // the link was not reused
    EXPECT_EQ(support::bytes_of(victim), "keep me");
    EXPECT_EQ(support::bytes_of(lookalike), bytes);
    struct stat status {};
    ASSERT_EQ(::lstat(image.c_str(), &status), 0);
    // The link at the image's name was replaced by a regular file, not written through.
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"Quvel-1.0.8.dmg"});

    // A link planted after the stale partial file was cleared is still not followed.
    ::unlink(image.c_str());
    const std::string partial = folder + "/Quvel-1.0.8.part";
    // The link is planted as the request arrives, after the stale partial was cleared. Opening the
    // partial then fails with error 40 instead of following it.
    serve(manifest, {.body = bytes, .on_request = [&] { ::symlink(victim.c_str(), partial.c_str()); }});
    EXPECT_EQ(fetch(manifest),
              std::unexpected(std::string("Could not write the download: Too many levels of symbolic links (os error 40)")));
    EXPECT_EQ(support::bytes_of(victim), "keep me");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"Quvel-1.0.8.part"});  // only the planted link
    // Restores a plain reply so later fetches are not disturbed by the planting hook.
    serve(manifest, {.body = bytes});

    // A FIFO where the image goes neither blocks nor counts; it is replaced.
    ::unlink(image.c_str());
    // A FIFO at the image's name must not block the reuse check. It fails the check and is
    // replaced by a fresh download.
    ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
    ASSERT_TRUE(fetch(manifest));
    EXPECT_EQ(support::bytes_of(image), bytes);

    // A folder where the image goes cannot be replaced: the verified partial file stays.
    ::unlink(image.c_str());
    // Renaming a file over a directory fails, so the download ends with its verified ".part" still
    // in place.
    ASSERT_EQ(::mkdir(image.c_str(), 0700), 0);
    auto blocked = fetch(manifest);
    ASSERT_FALSE(blocked);
    EXPECT_THAT(blocked.error(), testing::StartsWith("Could not finish the download: "));
    EXPECT_EQ(support::bytes_of(folder + "/Quvel-1.0.8.part"), bytes);
}

// A leftover ".part" is removed before the request, so it is gone even when the server answers
// 500.
TEST_F(Download, AStalePartialFileIsRemovedFirst) {
    const std::string bytes = image_bytes(1000);
    auto manifest = manifest_for(bytes);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    write_file(folder + "/Quvel-1.0.8.part", "left by a quit");
    serve(manifest, {.status = 500});
    EXPECT_EQ(fetch(manifest), std::unexpected(std::string("The download failed (500).")));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

TEST_F(Download, TheFolderMustBeARealPrivateFolderOfThisUser) {
    const std::string bytes = image_bytes(1000);
    auto manifest = manifest_for(bytes);
    serve(manifest, {.body = bytes});
    const std::string prefix = "Could not prepare a place to download to: ";
    const std::string elsewhere = home / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    // chmod after mkdir sets the exact mode; the 022 umask would otherwise strip group and other
    // write bits from 0770 and 0777.
    auto make_folder = [&](mode_t mode) {
        ::mkdir(folder.c_str(), 0700);
        ::chmod(folder.c_str(), mode);
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string sentence;
    };
    const Case cases[] = {
        {"a link to a folder", [&] { ::symlink(elsewhere.c_str(), folder.c_str()); },
         prefix + "Too many levels of symbolic links (os error 40)"},
        {"a file", [&] { write_file(folder, "x"); }, prefix + "Not a directory (os error 20)"},
        {"a FIFO", [&] { ::mkfifo(folder.c_str(), 0600); }, prefix + "Not a directory (os error 20)"},
        {"writable by the group", [&] { make_folder(0770); }, prefix + folder + " can be changed by other users"},
        {"writable by everyone", [&] { make_folder(0777); }, prefix + folder + " can be changed by other users"},
        {"another user's",
         [&] {
             make_folder(0700);
             ::lchown(folder.c_str(), 65534, 65534);
         },
         prefix + folder + " belongs to another user"},
    };
    for (const auto& c : cases) {
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;  // only root can give it away
        // Clears the previous case's plant so each case starts with nothing at the folder's path.
        std::filesystem::remove_all(folder);
        c.plant();
        EXPECT_EQ(fetch(manifest), std::unexpected(c.sentence)) << c.what;
        // Nothing was written through a link into elsewhere.
        EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{}) << c.what;
    }
    // Every bad folder was refused before any request was made.
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 0u);

    // Missing parents are made; a private folder that exists already is used as it is.
    std::filesystem::remove_all(folder);
    // Two missing parents, a and b, must be created along the way.
    const std::string deep = home.tmp() + "/a/b/quvel-update";
    ASSERT_TRUE(update::fetch_build(deep, manifest, [](auto, auto) {}));
    EXPECT_EQ(mode_of(deep), 0700u);
    EXPECT_EQ(support::bytes_of(deep + "/Quvel-1.0.8.dmg"), bytes);
    ASSERT_EQ(::chmod(deep.c_str(), 0755), 0);  // readable by others is fine
    EXPECT_TRUE(update::fetch_build(deep, manifest, [](auto, auto) {}));
    // The second call reused the image in the deep folder, so the server's count stays at one.
    EXPECT_EQ(server.request_count("/releases/Quvel-1.0.8.dmg"), 1u);
}

}  // namespace
