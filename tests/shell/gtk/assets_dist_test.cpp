// The executable carries the built front end unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "lib/app_context.h"
#include "shell/assets.h"

namespace {

namespace fs = std::filesystem;

TEST(FrontEnd, EveryBuiltFileIsServedWithItsBytesAndType) {
    auto table = lib::front_end_assets();
    std::set<std::string> embedded;
    for (const auto& asset : table) embedded.insert(std::string(asset.path));

    std::size_t files = 0;
    bool module = false;
    for (const auto& entry : fs::recursive_directory_iterator(QUVEL_UI_DIST)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // Table keys are root-relative with forward slashes, so dist/assets/app.js becomes
        // "/assets/app.js" on any platform.
        std::string path = "/" + fs::relative(entry.path(), QUVEL_UI_DIST).generic_string();
        SCOPED_TRACE(path);
        EXPECT_TRUE(embedded.contains(path));
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto response = shell::assets::serve(table, "quvel://localhost" + path, lib::CSP);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, bytes);
        EXPECT_EQ(response.mime, shell::assets::mime_for(path));
        if (path.ends_with(".js")) {
            module = true;
            EXPECT_EQ(response.mime, "text/javascript");
        }
    }
    // Each file was already found in the table, so equal counts leave no table entry without a
    // file, provided no path is listed twice.
    EXPECT_EQ(files, table.size());
    // Without at least one .js file the text/javascript check above would never have run.
    EXPECT_TRUE(module);

    // The query string must not affect the lookup; the page is still found as /index.html.
    auto page = shell::assets::serve(table, "quvel://localhost/index.html?panel=1", lib::CSP);
    ASSERT_EQ(page.status, 200);
    ASSERT_EQ(page.headers.size(), 1u);
    EXPECT_EQ(page.headers[0], std::make_pair(std::string("Content-Security-Policy"),
                                              std::string("default-src 'self'; style-src 'self' 'unsafe-inline'; "
                                                          "img-src 'self' data:")));
}

}  // namespace
