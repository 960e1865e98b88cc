// The manifest's field limits, and the update check against a local HTTPS site.
#include "update/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/site.h"
#include "update_site.h"

namespace {

using namespace std::chrono_literals;
using support::HttpsServer;
using update_tests::download;
using update_tests::site;
using update_tests::UpdateSite;

// Sixty lowercase-hex characters is the one form the sha256 field keeps, so this value stands for
// any valid digest in the tests below.
const std::string DIGEST = std::string(64, 'a');

// The text is parsed before manifest_from sees it, so every case below tests the reader on a
// parsed JSON value and never on raw bytes.
update::Manifest from(const std::string& json) { return update::manifest_from(Json::parse(json)); }

// Json's dump escapes the value, so quotes, CR and LF in it reach the reader intact inside one
// string field.
std::string text_field(std::string_view key, const std::string& value) {
    return Json({{std::string(key), value}}).dump();
}

TEST(Manifest, TextsAreCutAtCharactersNeverInsideOne) {
    // Versions are held to 32 characters: 40 nines come back as 32.
    EXPECT_EQ(from(text_field("version", std::string(40, '9'))).version, std::string(32, '9'));
    // 31 ASCII digits then a three-byte character: 32 characters, 34 bytes, kept whole.
    std::string version = std::string(31, '1') + "€" + "€";
    // Of the 33 characters only 32 are kept, and the second euro sign goes whole, never as a
    // partial run of its three bytes.
    EXPECT_EQ(from(text_field("version", version)).version, std::string(31, '1') + "€");
    std::string notes;
    // Each é is two bytes, so 301 of them is 602 bytes; the 300-character limit keeps 600 bytes.
    for (int i = 0; i < 301; ++i) notes += "é";
    auto cut = from(text_field("notes", notes)).notes;
    // size() counts bytes, so 600 here proves the cut fell between two-byte characters.
    EXPECT_EQ(cut.size(), 600u);
    EXPECT_EQ(cut, notes.substr(0, 600));
    // 299 letters plus two four-byte emoji make 301 characters; keeping 300 leaves exactly one
    // emoji, 303 bytes.
    std::string emoji_notes = std::string(299, 'n') + "😀😀";
    EXPECT_EQ(from(text_field("notes", emoji_notes)).notes, std::string(299, 'n') + "😀");
    // Notes are only cut to length; markup passes through unchanged, so whatever displays them
    // must treat them as text.
    EXPECT_EQ(from(text_field("notes", "<script>alert(1)</script>")).notes, "<script>alert(1)</script>");
}

TEST(Manifest, AddressesMustStayOnTheirOwnHostsOverHttps) {
    // root is what a refused url becomes, and dl is the prefix every kept download must start
    // with.
    const std::string root = site("/"), dl = download("/");
    struct Case {
        std::string url;
        std::string kept;
    };
    // Only a lowercase https address on SITE_HOST with a path is kept; plain http, another host,
    // SITE_HOST as the start of a longer name, an uppercase scheme and a bare host all fall back
    // to root.
    const Case urls[] = {
        {site("/releases/1.0.8"), site("/releases/1.0.8")},
        {root, root},
        {"http://" + std::string(update::SITE_HOST) + "/releases", root},
        {"https://elsewhere.example.org/", root},
        {"https://" + std::string(update::SITE_HOST) + ".evil.example/", root},
        {"HTTPS://" + std::string(update::SITE_HOST) + "/", root},
        {"https://" + std::string(update::SITE_HOST), root},
    };
    for (const auto& c : urls) EXPECT_EQ(from(text_field("url", c.url)).url, c.kept) << c.url;
    // A url that is not a string also gives root, not an empty text.
    EXPECT_EQ(from(R"({"url": 5})").url, root);

    // Unlike url, a refused download becomes empty, with no fallback.
    struct Download {
        std::string address;
        bool kept;
    };
    // Kept only over https on DOWNLOAD_HOST with no port or user part, ending in lowercase ".dmg"
    // after at least one character; percent-escaped blanks pass but raw blanks, CR/LF and dot
    // segments do not.
    const Download downloads[] = {
        {dl + "Quvel-1.0.8.dmg", true},
        {dl + "a.dmg", true},
        {dl + "releases/Quvel%201.0.8%20(x).dmg", true},
        {dl + ".dmg", false},  // four bytes after the root
        {dl + "Quvel.DMG", false},
        {dl + "Quvel.dmg.zip", false},
        {"http://" + std::string(update::DOWNLOAD_HOST) + "/Quvel.dmg", false},
        {site("/Quvel.dmg"), false},
        {"https://" + std::string(update::DOWNLOAD_HOST) + ":8443/Quvel.dmg", false},
        {"https://user@" + std::string(update::DOWNLOAD_HOST) + "/Quvel.dmg", false},
        {dl + "Quvel 1.0.8.dmg", false},     // the client's parser refuses a blank
        {dl + "Quvel\r\nHost: x.dmg", false},
        {dl + "a/../b.dmg", false},          // read differently from how it is written
    };
    for (const auto& c : downloads) {
        // A kept address equals the input, so the reader never rewrites one.
        EXPECT_EQ(from(text_field("download", c.address)).download, c.kept ? c.address : "") << c.address;
    }
}

TEST(Manifest, DigestsAndSizesAreHeldToTheirForms) {
    struct Digest {
        std::string text;
        std::string kept;
    };
    const std::string upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
    // An uppercase digest is lowered; a wrong length, a non-hex character or a trailing blank
    // empties it.
    const Digest digests[] = {
        {DIGEST, DIGEST},
        {upper, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"},
        {std::string(63, 'a'), ""},
        {std::string(65, 'a'), ""},
        {std::string(63, 'a') + "g", ""},
        {std::string(63, 'a') + " ", ""},
    };
    for (const auto& c : digests) EXPECT_EQ(from(text_field("sha256", c.text)).sha256, c.kept) << c.text;

    struct Size {
        const char* json;
        std::uint64_t kept;
    };
    // Size keeps only JSON unsigned integers from 0 through 314572800 (300 × 1024 × 1024); a
    // fraction, exponent, string, bool, negative value or 2^64, one past the uint64 range, all
    // give 0.
    const Size sizes[] = {
        {"1", 1},           {"314572800", 314572800}, {"0", 0},     {"314572801", 0},      {"-5", 0},
        {"1024.0", 0},      {"1e3", 0},               {"\"1024\"", 0}, {"18446744073709551616", 0}, {"true", 0},
    };
    for (const auto& c : sizes) EXPECT_EQ(from(std::string(R"({"size": )") + c.json + "}").size, c.kept) << c.json;
}

TEST(Manifest, AnythingButAnObjectGivesEveryDefault) {
    // The defaults: empty texts, the site root as url, and size 0.
    const update::Manifest defaults{"", "", site("/"), "", "", 0};
    // A non-object gives every default, and so do wrongly typed fields such as a numeric version
    // or null notes.
    for (auto json : {"[1, 2]", "\"1.0.8\"", "5", "null", "{}", R"({"version": 108, "notes": null})"}) {
        EXPECT_EQ(from(json), defaults) << json;
    }
    // With no latest version, newer is false; current still reports the running 1.0.7, and
    // can_install is false without a download.
    auto info = update::update_info(from("[1, 2]"));
    EXPECT_EQ(Json(info).dump(),
              R"({"current":"1.0.7","latest":"","newer":false,"url":")" + site("/") +
                  R"(","notes":"","can_install":false})");
}

TEST(Manifest, CanInstallNeedsBothAnImageAndItsDigest) {
    auto can_install = [](Json fields) { return update::update_info(update::manifest_from(fields)).can_install; };
    const std::string image = download("/Quvel.dmg");
    // Only a kept download plus a valid digest allows installing.
    EXPECT_TRUE(can_install({{"download", image}, {"sha256", DIGEST}}));
    EXPECT_FALSE(can_install({{"download", image}}));
    // "abc" is not a 64-character digest, so it is emptied and install is refused.
    EXPECT_FALSE(can_install({{"download", image}, {"sha256", "abc"}}));
    EXPECT_FALSE(can_install({{"sha256", DIGEST}}));
    // An image address on the site host is refused as a download, so the valid digest alone is not
    // enough.
    EXPECT_FALSE(can_install({{"download", site("/Quvel.dmg")}, {"sha256", DIGEST}}));
}

class UpdateCheck : public testing::Test {
protected:
    // A fresh UpdateSite for each test trusts its server and routes both hosts to it, and its
    // destructor resets that.
    UpdateSite site_;
    // This member must come after site_, because members initialize in declaration order and it
    // binds to site_.server.
    HttpsServer& server = site_.server;
};

TEST_F(UpdateCheck, AnswersWhatThePublishedManifestSays) {
    site_.manifest(Json{{"version", "1.0.8"},
                        {"notes", "Faster scans."},
                        {"url", site("/releases/1.0.8")},
                        {"download", download("/Quvel-1.0.8.dmg")},
                        {"sha256", DIGEST},
                        {"size", 1000}}
                       .dump());
    auto info = update::check_update();
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(Json(*info).dump(), R"({"current":"1.0.7","latest":"1.0.8","newer":true,"url":")" +
                                      site("/releases/1.0.8") + R"(","notes":"Faster scans.","can_install":true})");
    auto requests = server.requests();
    // One check makes exactly one request: no retries and no second fetch.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/version.json");
    EXPECT_THAT(requests[0].head, testing::StartsWith("GET /version.json HTTP/1.1\r\n"));
    EXPECT_THAT(requests[0].head, testing::HasSubstr("\r\nAccept: application/json"));
    EXPECT_THAT(requests[0].head, testing::HasSubstr("\r\nHost: " + std::string(update::SITE_HOST)));

    // Nothing is cached: the next check asks again and sees the new answer.
    site_.manifest(R"({"version": "1.0.7"})");
    auto again = update::check_update();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->newer);
    EXPECT_EQ(again->latest, "1.0.7");
    EXPECT_EQ(server.request_count("/version.json"), 2u);
}

TEST_F(UpdateCheck, TheLargestReadableBodyIsExactlyTheLimit) {
    std::string json = R"({"version": "1.0.8", "notes": ")";
    // Two bytes are held back for the closing quote and brace, so the body lands exactly on
    // MANIFEST_BYTES, 65536 as asserted next.
    json += std::string(update::MANIFEST_BYTES - json.size() - 2, 'x') + "\"}";
    ASSERT_EQ(json.size(), 65536u);
    site_.manifest(json);
    auto info = update::check_update();
    ASSERT_TRUE(info) << info.error();
    // The body is read in full, and the notes are then cut to 300 characters.
    EXPECT_EQ(info->notes, std::string(300, 'x'));
}

TEST_F(UpdateCheck, EachWayTheSiteFailsHasItsSentence) {
    const std::string host(update::SITE_HOST);
    const std::string failed_status = "The update check failed (";
    const std::string unreachable = "Could not reach " + host + ". Check your connection.";
    const std::string unreadable = host + " sent something this version could not read.";
    // 65536 characters of notes plus the wrapper exceed the limit, so the client must count the
    // bytes itself when no length is sent.
    std::string big = R"({"notes": ")" + std::string(65536, 'x') + "\"}";
    struct Case {
        const char* what;
        HttpsServer::Reply reply;
        std::string sentence;
    };
    // Any non-200 status names its code, even with a body or a redirect; an empty, oversized,
    // cut-off, short of its stated length, dropped, non-JSON, doubled or mid-body-stalled reply is
    // unreadable; only a stall before any answer counts as unreachable.
    const Case cases[] = {
        {"server error", {.status = 500, .body = R"({"version": "9.9.9"})"}, failed_status + "500)."},
        {"not found", {.status = 404}, failed_status + "404)."},
        {"moved", {.status = 301, .headers = {"Location: " + site("/moved.json")}}, failed_status + "301)."},
        {"found", {.status = 302, .headers = {"Location: " + site("/moved.json")}}, failed_status + "302)."},
        {"no content", {.status = 204}, unreadable},
        {"65,537 bytes", {.body = std::string(65537, ' ')}, unreadable},
        {"65,537 bytes without a length", {.body = big, .no_length = true}, unreadable},
        {"cut off", {.body = R"({"version": "1.0.8"})", .cut_at = 10}, unreadable},
        {"cut off mid-word", {.body = R"({"version": "1.0.8"})", .length = 200}, unreadable},
        {"dropped", {.body = R"({"version": "1.0.8"})", .cut_at = 5, .drop = true}, unreadable},
        {"not JSON", {.body = "<html>maintenance</html>"}, unreadable},
        {"two values", {.body = R"({"version": "1.0.8"} {})"}, unreadable},
        {"stall in the body", {.body = R"({"version": "1.0.8"})", .cut_at = 5, .stall_after_body = 5s}, unreadable},
        {"stall before the answer", {.body = R"({"version": "1.0.8"})", .stall = 5s}, unreachable},
    };
    // The redirect target serves a valid newer manifest, so following a redirect would make the
    // check succeed and raise the count checked at the end.
    server.serve("/moved.json", {.body = R"({"version": "9.9.9"})"});
    // The 5 s stalls must outlast the capped limit to be counted as failures.
    update::testing::cap_time_limits(1500ms);  // room for the handshake on a busy machine
    for (const auto& c : cases) {
        // Serving the path again replaces the previous case's reply.
        server.serve("/version.json", c.reply);
        auto info = update::check_update();
        ASSERT_FALSE(info) << c.what;
        EXPECT_EQ(info.error(), c.sentence) << c.what;
    }
    EXPECT_EQ(server.request_count("/moved.json"), 0u);  // redirects are never followed
}

TEST(UpdateCheckReach, AClosedPortOrAnUntrustedCertificateIsUnreachable) {
    const std::string unreachable = "Could not reach " + std::string(update::SITE_HOST) + ". Check your connection.";
    {
        // Leaving this block runs UpdateSite's destructor, which resets trust and routes before
        // the next server is set up.
        UpdateSite closed;
        update::testing::reset();
        update::testing::trust(closed.server.certificate_pem());
        // Routing the site host to a closed port makes the connect fail, with nothing listening to
        // answer.
        update::testing::route(update::SITE_HOST, support::closed_port());
        EXPECT_EQ(update::check_update(), std::unexpected(unreachable));
    }
    // A server whose certificate names the right host, but which nobody vouches for.
    UpdateSite trusted;
    // Its certificate names the right host, but only trusted's certificate is trusted.
    HttpsServer stranger({std::string(update::SITE_HOST)});
    stranger.serve("/version.json", {.body = R"({"version": "1.0.8"})"});
    update::testing::reset();
    update::testing::trust(trusted.server.certificate_pem());
    update::testing::route(update::SITE_HOST, stranger.port());
    EXPECT_EQ(update::check_update(), std::unexpected(unreachable));
    // No request arrives, so the handshake fails before any HTTP is sent.
    EXPECT_EQ(stranger.request_count("/version.json"), 0u);

    // Trusted, but made out for another name.
    HttpsServer misnamed({"other.example.net"});
    misnamed.serve("/version.json", {.body = R"({"version": "1.0.8"})"});
    // Resetting drops the trust given to the earlier server, leaving only misnamed's certificate
    // trusted.
    update::testing::reset();
    update::testing::trust(misnamed.certificate_pem());
    update::testing::route(update::SITE_HOST, misnamed.port());
    EXPECT_EQ(update::check_update(), std::unexpected(unreachable));
    EXPECT_EQ(misnamed.request_count("/version.json"), 0u);
}

}  // namespace
