/*
 * Tests the byte-string helpers in `paths`. `components` splits at slashes, drops empty and "."
 * parts, keeps "..", and gives a leading root as "/". `contains`, `strictly_inside` and `equal`
 * compare component by component and case-sensitively, never resolving "..". `join` appends the
 * relative part under the base even when it starts with slashes. `file_name`, `parent`,
 * `extension` and `below` return optionals that are empty where no answer exists.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Parts = std::vector<std::string_view>;

// The returned views are copied into strings so they compare against the expected vectors.
std::vector<std::string> owned(const Parts& parts) { return {parts.begin(), parts.end()}; }

TEST(Paths, Components) {
    // Only "/" splits. "docker:" is an ordinary first component, and an embedded NUL or invalid
    // byte stays inside its component.
    struct Case {
        std::string path;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {}},
        {"/", {"/"}},
        {"//", {"/"}},
        {"/a/b", {"/", "a", "b"}},
        {"/a//b/", {"/", "a", "b"}},
        {"/a/./b/.", {"/", "a", "b"}},
        {"/./a", {"/", "a"}},
        {"/a/../b", {"/", "a", "..", "b"}},
        {"./a/./b", {".", "a", "b"}},
        {".", {"."}},
        {"a/b", {"a", "b"}},
        {"docker://build-cache", {"docker:", "build-cache"}},
        {"/a b/.hidden/...", {"/", "a b", ".hidden", "..."}},
        {"/caf\xC3\xA9/\xFF", {"/", "caf\xC3\xA9", "\xFF"}},
        {"/a\0b/c"s, {"/", "a\0b"s, "c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(owned(paths::components(c.path)), c.parts) << c.path;
}

TEST(Paths, Predicates) {
    EXPECT_TRUE(paths::is_absolute("/x"));
    EXPECT_FALSE(paths::is_absolute("x/y"));
    EXPECT_FALSE(paths::is_absolute(""));
    EXPECT_TRUE(paths::has_nul("/a\0b"s));
    EXPECT_FALSE(paths::has_nul("/ab"));
    EXPECT_TRUE(paths::has_dotdot("/a/../b"));
    EXPECT_TRUE(paths::has_dotdot("/a/.."));
    EXPECT_TRUE(paths::has_dotdot(".."));
    EXPECT_FALSE(paths::has_dotdot("/a/..b/c.."));
    EXPECT_FALSE(paths::has_dotdot("/a/./b"));
}

TEST(Paths, ContainsAndEqual) {
    // "/a/.." does not contain "/a", because ".." is kept as a component. An empty folder contains
    // any path, and "/A" differs from "/a".
    struct Case {
        std::string folder, path;
        bool contains, strictly, equal;
    } cases[] = {
        {"/Library", "/Library/Fonts", true, true, false},
        {"/Library", "/Library", true, false, true},
        {"/Library", "/Library/", true, false, true},
        {"/Library/", "//Library//Fonts/", true, true, false},
        {"/Library", "/LibraryX", false, false, false},
        {"/Library", "/Library/./Fonts", true, true, false},
        {"/Library/Fonts", "/Library", false, false, false},
        {"/a/..", "/a", false, false, false},
        {"/a", "/a/../b", true, true, false},
        {"/", "/anything", true, true, false},
        {"/", "/", true, false, true},
        {"", "/anything", true, true, false},
        {"a", "/a/b", false, false, false},
        {"/System", "/System/.", true, false, true},
        {"/A", "/a/x", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::contains(c.folder, c.path), c.contains) << c.folder << " | " << c.path;
        EXPECT_EQ(paths::strictly_inside(c.folder, c.path), c.strictly) << c.folder << " | " << c.path;
        EXPECT_EQ(paths::equal(c.folder, c.path), c.equal) << c.folder << " | " << c.path;
    }
}

TEST(Paths, Join) {
    // An absolute or doubly slashed relative part is still placed under the base. An empty base or
    // empty relative part yields the other unchanged.
    struct Case {
        std::string base, relative, joined;
    } cases[] = {
        {"/Users/bob", "Library/Caches", "/Users/bob/Library/Caches"},
        {"/Users/bob/", "Library", "/Users/bob/Library"},
        {"/Users/bob", "/etc/passwd", "/Users/bob/etc/passwd"},  // never replaces the base
        {"/Users/bob", "//x", "/Users/bob/x"},
        {"/", "Applications", "/Applications"},
        {"", "Documents", "Documents"},
        {"/Users/bob", "", "/Users/bob"},
    };
    for (const auto& c : cases) EXPECT_EQ(paths::join(c.base, c.relative), c.joined) << c.base << " + " << c.relative;
}

TEST(Paths, FileNameAndParent) {
    using Name = std::optional<std::string_view>;
    using Parent = std::optional<std::string>;
    // "/", "" and "." have no file name. A trailing ".." gives no name, but the parent of "/a/.."
    // is "/a". A bare "a" has the parent "".
    struct Case {
        std::string path;
        Name name;
        Parent parent;
    } cases[] = {
        {"/a/b.txt", "b.txt", "/a"},
        {"/a/b/", "b", "/a"},
        {"/a//b/.", "b", "/a"},
        {"/a", "a", "/"},
        {"/", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"/a/..", std::nullopt, "/a"},
        {"a", "a", ""},
        {"a/b", "b", "a"},
        {".", std::nullopt, ""},
        {"/x/.hidden", ".hidden", "/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::file_name(c.path), c.name) << c.path;
        EXPECT_EQ(paths::parent(c.path), c.parent) << c.path;
    }
}

TEST(Paths, Extension) {
    using Ext = std::optional<std::string_view>;
    // A single leading dot with nothing after it is not an extension. "..pkg" and ".a.pkg" give
    // "pkg", and "name." gives an empty extension rather than none.
    struct Case {
        std::string name;
        Ext extension;
    } cases[] = {
        {"setup.dmg", "dmg"},
        {"archive.tar.gz", "gz"},
        {"setup.DMG", "DMG"},
        {"README", std::nullopt},
        {".pkg", std::nullopt},
        {".bash_profile", std::nullopt},
        {"..pkg", "pkg"},
        {".a.pkg", "pkg"},
        {"name.", ""},
        {"", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(paths::extension(c.name), c.extension) << c.name;
}

TEST(Paths, Below) {
    using Below = std::optional<Parts>;
    // `below` returns the components that follow the base. "/Users/bobby" is not below
    // "/Users/bob", since whole components are compared.
    EXPECT_EQ(paths::below("/Users/bob", "/Users/bob//Library/Caches/"), (Below{Parts{"Library", "Caches"}}));
    EXPECT_EQ(paths::below("/Users/bob", "/Users/bob/"), (Below{Parts{}}));
    EXPECT_EQ(paths::below("/Users/bob", "/Users/bobby/x"), std::nullopt);
    EXPECT_EQ(paths::below("/Users/bob/x", "/Users/bob"), std::nullopt);
}

}  // namespace
