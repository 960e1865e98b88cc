#include "shell/assets.h"

#include <gtest/gtest.h>

#include "support/asset_table.h"

namespace {

using shell::assets::serve;

constexpr std::string_view CSP = "default-src 'self'";

const std::map<std::string, std::string>& files() {
    static const std::map<std::string, std::string> FILES = {
        {"/index.html", "<!doctype html><html><head><title>Quvel</title></head><body></body></html>"},
        {"/assets/index-abc.js", "export const x = '\xe2\x80\xa8';\n"},
        {"/assets/index-abc.css", ":root { --bg: #1c1c1e; }"},
        {"/assets/brand-dark-abc.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    return FILES;
}

const support::AssetTable& table() {
    static const support::AssetTable TABLE(files());
    return TABLE;
}

TEST(Assets, EachFileIsServedWithItsBytesAndType) {
    const std::map<std::string, std::string> types = {
        {"/index.html", "text/html"},
        {"/assets/index-abc.js", "text/javascript"},
        {"/assets/index-abc.css", "text/css"},
        {"/assets/brand-dark-abc.png", "image/png"},
    };
    for (const auto& [path, data] : files()) {
        auto response = serve(table().table(), "quvel://localhost" + path, CSP);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.body, data) << path;
        EXPECT_EQ(response.mime, types.at(path)) << path;
    }
}

TEST(Assets, ThePageCarriesThePolicyAndOtherFilesDoNot) {
    auto page = serve(table().table(), "quvel://localhost/index.html", CSP);
    ASSERT_EQ(page.headers.size(), 1u);
    EXPECT_EQ(page.headers[0].first, "Content-Security-Policy");
    EXPECT_EQ(page.headers[0].second, CSP);
    EXPECT_TRUE(serve(table().table(), "quvel://localhost/assets/index-abc.js", CSP).headers.empty());
}

TEST(Assets, QueryAndFragmentAreIgnored) {
    for (std::string_view uri : {"quvel://localhost/index.html?panel=1", "quvel://localhost/index.html?panel",
                                 "quvel://localhost/index.html#top", "quvel://localhost/index.html?a=/../x#b"}) {
        auto response = serve(table().table(), uri, CSP);
        EXPECT_EQ(response.status, 200) << uri;
        EXPECT_EQ(response.body, files().at("/index.html")) << uri;
    }
}

TEST(Assets, AnythingElseIsNotFound) {
    for (std::string_view uri : {
             "quvel://localhost/",
             "quvel://localhost",
             "quvel://localhost/../index.html",
             "quvel://localhost/assets/../index.html",
             "quvel://localhost/%2e%2e/index.html",
             "quvel://localhost/assets/%2e%2e/index.html",
             "quvel://localhost/%69ndex.html",
             "quvel://localhost//index.html",
             "quvel://localhost/./index.html",
             "quvel://localhost/index.html/",
             "quvel://localhost/INDEX.HTML",
             "quvel://localhost/index.htm",
             "quvel://localhost/assets/",
             "quvel://localhost/missing.js",
             "quvel://localhostevil/index.html",
             "quvel://localhost.evil/index.html",
             "quvel://localhost@evil/index.html",
             "quvel://other/index.html",
             "http://localhost/index.html",
             "file:///index.html",
             "",
         }) {
        auto response = serve(table().table(), uri, CSP);
        EXPECT_EQ(response.status, 404) << uri;
        EXPECT_EQ(response.body, "Not found") << uri;
        EXPECT_TRUE(response.headers.empty()) << uri;
    }
    EXPECT_EQ(serve(table().table(), std::string("quvel://localhost/index.html\0", 29), CSP).status, 404);
}

TEST(Assets, DamagedDataIsNotServed) {
    static const std::uint8_t garbage[] = {1, 2, 3, 4};
    const shell::assets::Asset damaged[] = {{"/index.html", garbage, 10}};
    EXPECT_EQ(serve(damaged, "quvel://localhost/index.html", CSP).status, 404);
    // Right data, wrong recorded length.
    auto good = table().table()[0];
    const shell::assets::Asset wrong[] = {{good.path, good.compressed, good.size + 1}};
    EXPECT_FALSE(shell::assets::contents(wrong[0]).has_value());
}

TEST(Assets, TypesFollowTheExtension) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html"},      {"/a/b.js", "text/javascript"},    {"/a.mjs", "text/javascript"},
        {"/a.css", "text/css"},            {"/a.svg", "image/svg+xml"},       {"/a.png", "image/png"},
        {"/a.json", "application/json"},   {"/a.woff2", "font/woff2"},        {"/README", "application/octet-stream"},
        {"/.hidden", "application/octet-stream"}, {"/a.b/c", "application/octet-stream"},
        {"/a.JS", "application/octet-stream"},
    };
    for (auto [path, mime] : cases) EXPECT_EQ(shell::assets::mime_for(path), mime) << path;
}

}  // namespace
