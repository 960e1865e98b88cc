/*
 * Tests `json::Fields` tables, which list a record's keys and members in order and drive both
 * `json::write` and `json::read`. Writing emits every key in table order. A `json::path` member
 * goes out in percent-escaped wire form unless `json::Paths::text` is asked, and a `json::lossy`
 * member has invalid bytes replaced. Reading accepts an object or a positional array in table
 * order, with `json::Missing` choosing whether absent keys are refused or defaulted, and failures
 * come back as message text. Paths read as text are decoded later by `json::paths_from_wire`, and
 * reading through the SHOWN table throws `fail::ProgrammingError`.
 */
#include "core/json_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/fail.h"

namespace {

struct Inner {
    std::uint32_t n = 0;
};
void to_json(Json& out, const Inner& inner) {
    // The static table is built once, and this `to_json` lets Inner appear nested, in optionals
    // and in vectors.
    static const json::Fields<Inner> fields{"Inner", {{"n", &Inner::n}}};
    out = json::write(fields, inner);
}

// One member of each form a table can name.
struct Shown {
    std::string where;
    std::vector<std::string> folders;
    std::string name;
    std::string note;
    float ratio = 0;
    std::optional<std::uint32_t> maybe;
    std::optional<Inner> nested;
    std::vector<Inner> inner;
    std::int32_t pid = 0;
};

// Each entry shows one form: a path, a list of paths, a lossy string, a plain string, a float, an
// optional, a nested record, a vector of records and a signed integer.
const json::Fields<Shown> SHOWN{"Shown", {
    {"where", &Shown::where, json::path},
    {"folders", &Shown::folders, json::path},
    {"name", &Shown::name, json::lossy},
    {"note", &Shown::note},
    {"ratio", &Shown::ratio},
    {"maybe", &Shown::maybe},
    {"nested", &Shown::nested},
    {"inner", &Shown::inner},
    {"pid", &Shown::pid},
}};

TEST(JsonFields, WritesEveryKeyInOrderEachInItsForm) {
    // In the where path, byte E9 becomes %E9 and the literal % becomes %25, so the wire text
    // decodes back unambiguously. The lossy name turns E9 into EF BF BD.
    const Shown full{"/a/caf\xE9 100%", {"/b\xE9", "/c"}, "caf\xE9", "plain", 13.1f, 7, Inner{2}, {{1}, {2}}, -4};
    EXPECT_EQ(json::dump(json::write(SHOWN, full)),
              R"({"where":"/a/caf%E9 100%25","folders":["/b%E9","/c"],"name":"caf)" "\xEF\xBF\xBD" R"(","note":"plain",)"
              R"("ratio":13.1,"maybe":7,"nested":{"n":2},"inner":[{"n":1},{"n":2}],"pid":-4})");
    // In a file the paths are the text of their bytes.
    Json stored = json::write(SHOWN, full, json::Paths::text);
    // Paths::text writes the raw bytes, % included, with no escaping.
    EXPECT_EQ(stored.at("where"), "/a/caf\xE9 100%");
    EXPECT_EQ(stored.at("folders"), Json({"/b\xE9", "/c"}));
    // With all defaults, optionals write null, vectors write [], and the float writes 0.0.
    EXPECT_EQ(json::dump(json::write(SHOWN, Shown{})),
              R"({"where":"","folders":[],"name":"","note":"","ratio":0.0,"maybe":null,"nested":null,"inner":[],"pid":0})");
}

TEST(JsonFields, AWrittenOnlyRecordIsNeverRead) {
    EXPECT_THROW((void)json::read(SHOWN, Json::object(), json::Missing::defaulted), fail::ProgrammingError);
}

struct Asked {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::vector<std::string> folders;
    bool on = true;
};

const json::Fields<Asked> ASKED{"Asked", {
    {"path", &Asked::path, json::path},
    {"name", &Asked::name},
    {"size", &Asked::size},
    {"folders", &Asked::folders, json::path},
    {"on", &Asked::on},
}};

// The record read, written back to the page, or "!" and the reason it was not read.
std::string outcome(const std::string& text, json::Missing missing, json::Paths paths = json::Paths::wire) {
    // Whatever is read is written straight back, so a successful case compares as canonical JSON
    // in table order.
    auto read = json::read(ASKED, Json::parse(text), missing, paths);
    return read ? json::dump(json::write(ASKED, *read)) : "!" + read.error();
}

TEST(JsonFields, ReadsObjectsAndArraysByTheTable) {
    using json::Missing;
    // The positional-array case expects exactly this object.
    const std::string whole = R"({"path":"/a","name":"x","size":1,"folders":[],"on":false})";
    // Each case gives the input, the missing-key mode, and either the written-back record or "!"
    // and the error.
    struct Case {
        std::string text;
        Missing missing;
        std::string expected;
    } cases[] = {
        {R"({"on":false,"extra":[1],"folders":["/b/%E9"],"size":1,"name":"x","path":"/a/%25"})", Missing::refused,
         R"({"path":"/a/%25","name":"x","size":1,"folders":["/b/%E9"],"on":false})"},
        {R"(["/a","x",1,[],false])", Missing::refused, whole},
        {R"({"name":"x","size":1,"folders":[],"on":true})", Missing::refused, "!missing field `path`"},
        // Every key is looked for before any value is read.
        {R"({"path":5,"name":"x"})", Missing::refused, "!missing field `size`"},
        {R"(["/a","x",1])", Missing::refused, "!invalid length 3, expected struct Asked with 5 elements"},
        {R"(["/a","x",1,[],true,1])", Missing::refused, "!invalid length 6, expected struct Asked with 5 elements"},
        {R"(["/a","x",1,[],true,1])", Missing::defaulted, "!invalid length 6, expected struct Asked with 5 elements"},
        {"5", Missing::refused, "!invalid type: integer `5`, expected struct Asked"},
        {"null", Missing::defaulted, "!invalid type: null, expected struct Asked"},
        // Values are read in the table's order; a path is read from its wire form in its place.
        {R"({"path":"/a/%","name":5,"size":1,"folders":[],"on":true})", Missing::refused,
         R"(!invalid value: string "/a/%", expected a path)"},
        {R"({"path":"/a","name":5,"size":-1,"folders":[],"on":true})", Missing::refused,
         "!invalid type: integer `5`, expected a string"},
        {R"({"path":"/a","name":"x","size":1,"folders":"/b","on":true})", Missing::refused,
         R"(!invalid type: string "/b", expected a sequence)"},
        {R"({"path":"/a","name":"x","size":1,"folders":["/b",3],"on":true})", Missing::refused,
         "!invalid type: integer `3`, expected a string"},
        {R"({"path":"/a","name":"x","size":1,"folders":["/b/%"],"on":true})", Missing::refused,
         R"(!invalid value: string "/b/%", expected a path)"},
        {"{}", Missing::defaulted, R"({"path":"","name":"","size":0,"folders":[],"on":true})"},
        {R"(["/a"])", Missing::defaulted, R"({"path":"/a","name":"","size":0,"folders":[],"on":true})"},
        {R"({"size":-1})", Missing::defaulted, "!invalid value: integer `-1`, expected u64"},
        {R"({"on":null})", Missing::defaulted, "!invalid type: null, expected a boolean"},
    };
    // Among the cases: unknown keys are ignored, an array must have exactly five elements even
    // when defaulted, and a bad escape like "/a/%" fails before the bad name is reached.
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text, c.missing), c.expected) << c.text;
}

TEST(JsonFields, PathsReadAsTextLeaveTheirWireFormAfterEveryOtherField) {
    // With Paths::text, the path is kept as sent, "%E9" and all, until `paths_from_wire` decodes
    // it: %E9 becomes byte E9 and %25 becomes %.
    auto read = json::read(ASKED, Json::parse(R"({"path":"/a/%E9","folders":["/b/%25"]})"), json::Missing::defaulted,
                           json::Paths::text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->path, "/a/%E9");
    ASSERT_TRUE(json::paths_from_wire(ASKED, *read).has_value());
    EXPECT_EQ(read->path, "/a/\xE9");
    EXPECT_EQ(read->folders, std::vector<std::string>{"/b/%"});

    // Text-mode reading does not check "/b/%", so the first error comes from the non-boolean "on".
    read = json::read(ASKED, Json::parse(R"({"folders":["/b/%"],"on":"yes"})"), json::Missing::defaulted,
                      json::Paths::text);
    EXPECT_EQ(read.error(), R"(invalid type: string "yes", expected a boolean)");
    Asked bad{"/a", "x", 0, {"/b", "/c/%4"}};
    // `paths_from_wire` also checks list members: "/c/%4" has an incomplete escape.
    EXPECT_EQ(json::paths_from_wire(ASKED, bad).error(), R"(invalid value: string "/c/%4", expected a path)");
}

}  // namespace
