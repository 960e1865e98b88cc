// The command table and the records against wire-contract.json, the file the front end's tests
// read too: every row has the contract's name, run mode, argument keys (in reading order) and
// kinds, every record is written with the contract's keys, in its order, of its kinds, and
// every closed set of text values holds exactly what the engine writes and reads there.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clean/admin_delete.h"
#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/log.h"
#include "clean/records.h"
#include "clean/removal.h"
#include "commands/dispatch.h"
#include "core/item_kind.h"
#include "core/json.h"
#include "core/text.h"
#include "core/wire_path.h"
#include "explain.h"
#include "lib/weblink.h"
#include "monitor/apps.h"
#include "monitor/health.h"
#include "monitor/mem_stats.h"
#include "monitor/memory.h"
#include "safety/locks.h"
#include "safety/tiers.h"
#include "scan/tools/breakdown.h"
#include "scan/tools/documents.h"
#include "scan/tools/duplicates.h"
#include "scan/records.h"
#include "scan/scan.h"
#include "scan/tools/screenshots.h"
#include "scan/tools/spacemap.h"
#include "scan/tools/system_assets.h"
#include "scan/tools/thumbnails.h"
#include "settings.h"
#include "stats/device.h"
#include "stats/disk.h"
#include "stats/swap.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_osascript.h"
#include "uninstall/apps.h"
#include "uninstall/leftovers.h"
#include "uninstall/uninstall.h"
#include "update/download.h"
#include "update/manifest.h"

namespace {

// Reads a file of the source tree whole; a file that cannot be opened gives an empty string, which
// the README check reads as listing nothing unbuilt.
std::string read_source_file(const std::string& relative) {
    std::ifstream in(std::string(QUVEL_SOURCE_DIR) + "/" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const Json& contract() {
    // Parsed on first use and kept for every test in the file, so each test reads the same
    // contract without parsing it again.
    static const Json parsed = Json::parse(read_source_file("wire-contract.json"));
    return parsed;
}

// Spells a run mode as the contract does; "?" for any value outside the three, which then never
// matches a contract entry.
std::string runs_name(commands::Runs runs) {
    switch (runs) {
        case commands::Runs::main: return "main";
        case commands::Runs::worker: return "worker";
        case commands::Runs::async: return "async";
    }
    return "?";
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// A row's arguments as (key, kind) pairs in reading order, a list kind marked with "[]" the way
// the contract writes "text[]".
Keys row_keys(const commands::Command& row) {
    Keys keys;
    for (const auto& arg : row.args()) {
        keys.emplace_back(std::string(arg.key), std::string(arg.kind) + (arg.list ? "[]" : ""));
    }
    return keys;
}

// The contract's args are [key, kind] pairs, kept in their written order so the comparison sees
// order too.
Keys contract_keys(const Json& command) {
    Keys keys;
    for (const auto& pair : command.at("args")) keys.emplace_back(pair.at(0), pair.at(1));
    return keys;
}

// What a row should be, or a failure naming the row; with the table's rows as written.
std::vector<std::string> mismatches(std::span<const commands::Command> rows) {
    // Contract commands indexed by name; uniqueness has its own test, and a duplicate here would
    // keep the last.
    std::map<std::string, const Json*> by_name;
    for (const auto& command : contract().at("commands")) by_name[command.at("name")] = &command;
    std::vector<std::string> found;
    for (const auto& row : rows) {
        std::string name(row.name);
        auto entry = by_name.find(name);
        // A row the contract doesn't know is reported and not compared further.
        if (entry == by_name.end()) {
            found.push_back(name + " is in the command table but not in wire-contract.json");
            continue;
        }
        const Json& command = *entry->second;
        if (runs_name(row.runs) != command.at("runs")) {
            found.push_back(name + " runs " + runs_name(row.runs) + ", the contract says " +
                            command.at("runs").get<std::string>());
        }
        // Vectors compare pair by pair, so the same keys in a swapped order count as a difference;
        // the row is then written in the contract's JSON shape so both halves of the message read
        // alike.
        if (row_keys(row) != contract_keys(command)) {
            Json built = Json::array();
            for (const auto& [key, kind] : row_keys(row)) built.push_back({key, kind});
            found.push_back(name + " reads " + json::dump(built) + ", the contract says " +
                            json::dump(command.at("args")));
        }
    }
    // Contract commands the table lacks are not reported here; the next test deals with them.
    return found;
}

// While the README still lists something as "Not built yet", missing rows are allowed.
bool readme_lists_unbuilt_parts() {
    // True as soon as one line begins with "- Not built yet".
    std::istringstream readme(read_source_file("README.md"));
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with("- Not built yet")) return true;
    return false;
}

TEST(WireContract, ListsEachCommandAndEventOnceWithKnownKinds) {
    // Kinds an argument may take; CleanRequest[] and Settings are the only record kinds among
    // them.
    const std::set<std::string> kinds = {"text",   "bool",   "i32",           "u32",     "u64", "text[]",
                                         "path",   "path[]", "CleanRequest[]", "Settings"};
    const std::set<std::string> modes = {"main", "worker", "async"};
    std::set<std::string> events;
    for (const auto& event : contract().at("events")) {
        // insert reports false for a name seen before, which fails naming the event.
        EXPECT_TRUE(events.insert(event.at("name")).second) << event;
        EXPECT_TRUE(event.at("payload").is_string()) << event;
    }
    // Thirteen events: adding or dropping one means updating this count along with the contract.
    EXPECT_EQ(events.size(), 13u);
    std::set<std::string> names;
    for (const auto& command : contract().at("commands")) {
        std::string name = command.at("name");
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(modes.contains(command.at("runs"))) << name;
        EXPECT_TRUE(command.at("reply").is_string()) << name;
        for (const auto& arg : command.at("args")) EXPECT_TRUE(kinds.contains(arg.at(1))) << name << " " << arg;
        // value() treats a command without an events key as naming none; each event a command
        // names must be a listed one.
        for (const auto& event : command.value("events", Json::array())) {
            EXPECT_TRUE(events.contains(event)) << name << " " << event;
        }
    }
    // Forty-seven commands, each name once.
    EXPECT_EQ(names.size(), 47u);
}

TEST(WireContract, EveryRowOfTheTableIsTheContractsAndMissingRowsWaitForTheReadme) {
    // Every table row must match its contract entry in mode and arguments.
    for (const auto& problem : mismatches(commands::table())) ADD_FAILURE() << problem;

    std::set<std::string> built;
    // A name twice in the table fails here.
    for (const auto& row : commands::table()) EXPECT_TRUE(built.insert(std::string(row.name)).second) << row.name;
    std::vector<std::string> missing;
    for (const auto& command : contract().at("commands")) {
        if (!built.contains(command.at("name"))) missing.push_back(command.at("name"));
    }
    // Every contract command has a row: nothing more to check.
    if (missing.empty()) return;
    std::string list;
    for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
    // Missing rows only print while the README admits unbuilt parts; once that line is gone they
    // fail the test.
    if (readme_lists_unbuilt_parts()) {
        std::cout << missing.size() << " commands of the contract have no row yet: " << list << "\n";
    } else {
        ADD_FAILURE() << "the README lists nothing as not built, yet these commands have no row: " << list;
    }
}

// The comparison itself, on rows written wrong on purpose.
constexpr commands::Command WRONG_ROWS[] = {
    commands::row("open_page", commands::Runs::main, {"page"},
                  [](commands::Call&, std::string) { return commands::answer(); }),
    commands::row("quit_app", commands::Runs::main, {"pid"},
                  [](commands::Call&, std::uint32_t) { return commands::answer(); }),
    commands::row("list_space", commands::Runs::main, {"path"},
                  [](commands::Call&, wire::Path) { return commands::answer(); }),
    commands::row("explain_path", commands::Runs::main, {"path"},
                  [](commands::Call&, std::string) { return commands::answer(); }),
    commands::row("start_clean", commands::Runs::worker, {"trashConfirmed", "items"},
                  [](commands::Call&, bool, std::vector<std::string>) { return commands::answer(); }),
    commands::row("start_scna", commands::Runs::worker, [](commands::Call&) { return commands::answer(); }),
    commands::row("home_dir", commands::Runs::main, [](commands::Call&) { return commands::answer(); }),
};

TEST(WireContract, ARowThatDiffersInKeyKindOrderModeOrNameIsNamed) {
    // One message per wrong row, in table order: a renamed key, a wrong kind with too few keys, a
    // wrong run mode, text for path, keys in the wrong order, and a misspelled name; home_dir
    // matches and adds nothing.
    EXPECT_EQ(mismatches(WRONG_ROWS),
              (std::vector<std::string>{
                  R"(open_page reads [["page","text"]], the contract says [["name","text"]])",
                  R"(quit_app reads [["pid","u32"]], the contract says [["pid","i32"],["startTime","u64"],["executable","text"]])",
                  "list_space runs main, the contract says async",
                  R"(explain_path reads [["path","text"]], the contract says [["path","path"]])",
                  R"(start_clean reads [["trashConfirmed","bool"],["items","text[]"]], )"
                  R"(the contract says [["items","CleanRequest[]"],["trashConfirmed","bool"]])",
                  "start_scna is in the command table but not in wire-contract.json",
              }));
}

// Two hex digits per byte, so "4143" gives two bytes; an odd trailing digit is dropped, and a pair
// that isn't hex makes stoi throw.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    return out;
}

// The page's decoder is checked against the same samples (ui/src/contract.test.js).
TEST(WireContract, PathSamplesTravelAsTheContractWritesThem) {
    const Json& section = contract().at("paths");
    // At least ten samples, so the round trip is tried on more than a handful of paths.
    ASSERT_GE(section.at("samples").size(), 10u);
    for (const auto& sample : section.at("samples")) {
        const std::string bytes = from_hex(sample.at("bytes").get<std::string>());
        const std::string wire_text = sample.at("wire");
        // Each sample goes both ways: the bytes encode to exactly the contract's wire text, and
        // that text decodes back to the same bytes.
        EXPECT_EQ(wire::encode(bytes), wire_text) << sample;
        EXPECT_EQ(wire::decode(wire_text), bytes) << sample;
        // The shown form is the lossy display text, checked apart from the wire form.
        EXPECT_EQ(text::lossy(bytes), sample.at("shown").get<std::string>()) << sample;
        // Whatever the bytes, the encoded form is valid UTF-8.
        EXPECT_TRUE(text::is_utf8(wire::encode(bytes))) << sample;
    }
    // also_read lists wire forms decode must accept though encode never writes them.
    for (const auto& sample : section.at("also_read"))
        EXPECT_EQ(wire::decode(sample.at("wire").get<std::string>()), from_hex(sample.at("bytes").get<std::string>()));
    // Texts that must not decode as a path at all.
    for (const auto& text : section.at("not_paths")) EXPECT_EQ(wire::decode(text.get<std::string>()), std::nullopt) << text;
}

// ---- records ----

std::map<std::string, const Json*> contract_records() {
    // Records indexed by name, pointing into the parsed contract, which lives as long as the
    // program.
    std::map<std::string, const Json*> by_name;
    for (const auto& record : contract().at("records")) by_name[record.at("name")] = &record;
    return by_name;
}

// An object's keys in the order the object holds them; the Leftover case below shows that is the
// order written, which is what lets key order be checked.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// A record's field keys in contract order.
std::vector<std::string> field_keys(const Json& record) {
    std::vector<std::string> keys;
    for (const auto& field : record.at("fields")) keys.push_back(field.at(0));
    return keys;
}

// A kind without its list and null marks: "ProcInfo" for "ProcInfo[]" and "ProcInfo?".
std::string base_kind(std::string kind) {
    // The null mark comes off before the list mark, so "ProcInfo[]?" also gives "ProcInfo".
    if (kind.ends_with('?')) kind.pop_back();
    if (kind.ends_with("[]")) kind.resize(kind.size() - 2);
    return kind;
}

// Kinds that name no record; anything else a field, argument, reply or payload names must be a
// record of the contract.
const std::set<std::string> PLAIN_KINDS = {"text", "bool", "i32", "u32", "u64", "f64", "path", "null"};

// What is wrong with a written value as the contract's kind, each problem named by where it
// stands ("SystemHealth.processes[0].pid").
struct KindCheck {
    // Each check loads its own index of records and gathers every problem rather than stopping at
    // the first.
    std::map<std::string, const Json*> records = contract_records();
    std::vector<std::string> found;

    void value(const Json& written, std::string kind, const std::string& at) {
        // A nullable kind accepts null outright; any other value must fit the kind without its
        // "?".
        if (kind.ends_with('?')) {
            if (written.is_null()) return;
            kind.pop_back();
        }
        if (kind.ends_with("[]")) {
            // A list must be an array; each element is checked with its index added to the place,
            // as in "ProcInfo[][0]".
            if (!written.is_array()) return wrong(written, kind, at);
            kind.resize(kind.size() - 2);
            for (std::size_t i = 0; i < written.size(); ++i) value(written[i], kind, at + "[" + std::to_string(i) + "]");
            return;
        }
        // Record names are tried before plain kinds, so a record value goes on to its fields.
        if (auto record = records.find(kind); record != records.end()) return fields(written, *record->second, at);
        if (!plain(written, kind)) wrong(written, kind, at);
    }

    void fields(const Json& written, const Json& record, const std::string& at) {
        // Not an object: the fault is named with the record's name as the kind.
        if (!written.is_object()) return wrong(written, record.at("name"), at);
        // Key lists compare in order, so the right keys in another order fail too; on a mismatch
        // the fields are not checked one by one.
        if (keys_of(written) != field_keys(record)) {
            found.push_back(at + " has the keys " + json::dump(keys_of(written)) + ", the contract says " +
                            json::dump(field_keys(record)));
            return;
        }
        for (const auto& field : record.at("fields")) {
            const std::string key = field.at(0);
            value(written.at(key), field.at(1), at + "." + key);
        }
    }

    // Kinds are judged by the value's stored JSON type, not by whether it could be converted.
    static bool plain(const Json& written, const std::string& kind) {
        using Type = Json::value_t;
        if (kind == "text") return written.is_string();
        if (kind == "path") return written.is_string() && wire::decode(written.get<std::string>()).has_value();
        if (kind == "bool") return written.is_boolean();
        if (kind == "f64") return written.is_number_float();
        if (kind == "u64") return written.is_number_unsigned();
        if (kind == "u32")
            return written.is_number_unsigned() && written.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
        if (kind == "i32") {
            // Only the signed integer type counts, so a non-negative number stored as unsigned
            // fails; the case below expects a pid of 1 parsed from text to be reported as not i32.
            if (written.type() != Type::number_integer) return false;
            auto number = written.get<std::int64_t>();
            // Within the signed type, the value must still fit 32 bits.
            return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
        }
        // Any other name, a misspelled record among them, counts as wrong.
        return false;
    }

    void wrong(const Json& written, const std::string& kind, const std::string& at) {
        // Problems read as place, the value as JSON, then the expected kind: "Leftover.size is -1,
        // not u64".
        found.push_back(at + " is " + json::dump(written) + ", not " + kind);
    }
};

// The kind's own text is the starting place, so a list's elements read as "ProcInfo[][0]".
std::vector<std::string> kind_problems(const Json& written, const std::string& kind) {
    KindCheck check;
    check.value(written, kind, kind);
    return check.found;
}

// A path with a '%' and a byte that is not UTF-8: written as plain text it reads as no path.
const std::string ODD_PATH = "/Users/ann/Caf\xE9 100%";
// Beyond 32 bits, so a figure written narrower than the contract says shows.
constexpr std::uint64_t BIG = 5'000'000'123;

monitor::ProcInfo sample_process() {
    // Figures are BIG and the path is ODD_PATH, so each u64 and path field gets a value a narrower
    // or plain-text writer would get wrong.
    monitor::ProcInfo member{612,  "Safari", 1.5f, BIG, "WebContent", ODD_PATH, 1, BIG, "/Applications/Safari.app/Contents/MacOS/Safari",
                                  true, {}};
    // The group copies the member, then holds two members, each with an empty members list, so the
    // nested ProcInfo[] is filled once and stops there.
    monitor::ProcInfo group = member;
    group.cpu_pct = 13.1f;
    group.count = 2;
    group.members = {member, member};
    return group;
}

monitor::SystemHealth sample_health() {
    // Filled positionally; the process list and a later field both take sample_process(), so
    // grouped processes are checked in both places.
    monitor::SystemHealth health{"elevated", 62, 14, BIG, BIG, 81, true, 214, 93, BIG, 2.4f, BIG, BIG,
                                      {sample_process()}, BIG, BIG, BIG, BIG, sample_process(), 10};
    return health;
}

// A value of each record as the native side writes it: every list holds an element, and each
// record with keys that may be null is written with and without their values.
std::multimap<std::string, Json> record_samples() {
    const scan::ScanItem item{ODD_PATH, "caches", "Caf\xC3\xA9", BIG, safety::tiers::Tier::amber, "App cache."};
    const clean::SkippedItem skipped{"x", ODD_PATH, "Partly removed: 5.0 GB freed; 1 item inside is locked and stays", BIG, BIG};
    const scan::duplicates::DupFile file{ODD_PATH, "Report.pdf", BIG, BIG, true, "16777220:12884901888", BIG};
    const clean::KeptCopy kept{ODD_PATH, "16777220:12884901888"};
    const scan::spacemap::SpaceEntry entry{ODD_PATH, "Movies", BIG, true, true, true, "macos", "Locked by macOS", ODD_PATH};
    const monitor::MemApp app{611, "Safari", BIG, ODD_PATH, BIG, "/Applications/Safari.app/Contents/MacOS/Safari", true};
    // A multimap, so one record can be sampled more than once: SourceResult with and without its
    // skipped text, AppInfo with its optional value set and null, SystemHealth filled and default.
    return {
        {"ScanItem", Json(item)},
        {"SourceResult", Json(scan::SourceResult{"caches", {item}, std::nullopt})},
        {"SourceResult", Json(scan::SourceResult{"docker", {}, "Docker isn't running"})},
        {"ScanSummary", Json(scan::ScanSummary{BIG, 15, 1, true})},
        {"CleanRequest", Json(clean::CleanRequest{ODD_PATH, "x", "caches", BIG, items::Kind::entry, {kept}})},
        {"KeptCopy", Json(kept)},
        {"CleanProgress", Json(clean::CleanProgress{ODD_PATH, "x", BIG, "partial", "Partly removed", BIG, BIG, 1, 2, BIG, BIG})},
        {"CleanWorking", Json(clean::CleanWorking{ODD_PATH, "x", BIG, BIG, 1, 2, BIG})},
        {"CleanSummary", Json(clean::CleanSummary{BIG, BIG, {skipped}, BIG})},
        {"SkippedItem", Json(skipped)},
        {"LogEntry", Json(clean::LogEntry{BIG, "TRASH", "x", "/Users/ann/x", BIG, "", "x 2"})},
        {"Settings", Json(settings::Settings{"trash", 7, {ODD_PATH}, false, {"Documents"}})},
        {"ProtectedEntry", Json(safety::tiers::ProtectedEntry{"Documents", "Documents", "/Users/ann/Documents",
                                                              "Your documents.", true, true})},
        {"Explain", Json(explain::Explain{"A cache.", "It is rebuilt.", "safe"})},
        {"AdminPlan", Json(clean::admin_delete::AdminPlan{{ODD_PATH}, {"x"}, {{"x", "Owned by root"}}})},
        {"AdminRisk", Json(clean::admin_delete::AdminRisk{"x", "Owned by root"})},
        {"AppInfo", Json(uninstall::apps::AppInfo{ODD_PATH, "Zoom", "us.zoom.xos", BIG, BIG, BIG, 3, "",
                                                  {{ODD_PATH, BIG, {}}, {ODD_PATH, BIG, {ODD_PATH}}}})},
        {"AppInfo", Json(uninstall::apps::AppInfo{ODD_PATH, "Zoom", "us.zoom.xos", BIG, 0, std::nullopt, 0, ODD_PATH, {}})},
        {"Leftover", Json(uninstall::Leftover{ODD_PATH, BIG, {ODD_PATH, ODD_PATH}})},
        {"SpaceRoot", Json(scan::spacemap::SpaceRoot{ODD_PATH, "Home"})},
        {"SpaceListing", Json(scan::spacemap::SpaceListing{ODD_PATH, {entry}})},
        {"SpaceEntry", Json(entry)},
        {"SizeUpdate", Json(scan::spacemap::SizeUpdate{ODD_PATH, BIG})},
        {"Breakdown", Json(scan::breakdown::Breakdown{BIG, BIG, BIG, BIG, BIG, BIG, BIG})},
        {"DupReport", Json(scan::duplicates::DupReport{{{{file, file}, BIG, true}}, {file}, BIG})},
        {"DupGroup", Json(scan::duplicates::DupGroup{{file}, BIG, false})},
        {"DupFile", Json(file)},
        {"Shot", Json(scan::screenshots::Shot{ODD_PATH, "Shot \xE9.png", BIG, BIG, "Desk\xE9"})},
        {"ScreenshotFolder", Json(scan::screenshots::ScreenshotFolder{ODD_PATH, true})},
        {"DocFile", Json(scan::documents::DocFile{ODD_PATH, "Rapport d\xE9" "cembre.pdf", BIG, BIG, "Intel-only", BIG})},
        {"SystemAsset", Json(scan::system_assets::SystemAsset{"com_apple_MobileAsset_Font7", "Fonts", BIG, "None"})},
        {"MemStats", Json(monitor::MemStats{"high", 62, 14, {app}})},
        {"MemApp", Json(app)},
        {"SystemHealth", Json(sample_health())},
        {"SystemHealth", Json(monitor::SystemHealth{})},
        {"ProcInfo", Json(sample_process())},
        {"DeviceInfo", Json(stats::DeviceInfo{"MacBook Pro", "14.5", "1.0.7", "Apple M2 Pro", "16 GB", "C02"})},
        {"DiskStats", Json(stats::DiskStats{BIG, BIG})},
        {"SwapInfo", Json(stats::SwapInfo{BIG, BIG})},
        {"UpdateInfo", Json(update::UpdateInfo{"1.0.7", "1.0.8", true, "https://example.com", "Fixes.", true})},
        {"Progress", Json(update::Progress{BIG, BIG})},
    };
}

TEST(WireContract, RecordsAreTheOnesCommandsAndEventsCarryEachOnceOfKnownKinds) {
    // Each record named once, and each field key once within its record.
    std::set<std::string> listed;
    for (const auto& record : contract().at("records")) {
        EXPECT_TRUE(listed.insert(record.at("name")).second) << record.at("name");
        std::set<std::string> keys;
        for (const auto& field : record.at("fields")) EXPECT_TRUE(keys.insert(field.at(0)).second) << field;
    }
    // From what the commands answer and take and what the events carry, through the records'
    // own fields: every kind is a plain one or a listed record, and every record is reached.
    std::vector<std::string> kinds;
    // Work list of kinds, starting from everything the commands and events put on the wire.
    for (const auto& command : contract().at("commands")) {
        kinds.push_back(command.at("reply"));
        for (const auto& arg : command.at("args")) kinds.push_back(arg.at(1));
    }
    for (const auto& event : contract().at("events")) kinds.push_back(event.at("payload"));
    const auto records = contract_records();
    std::set<std::string> reached;
    while (!kinds.empty()) {
        // Marks come off first, so "ScanItem[]" and "ScanItem?" both visit ScanItem.
        std::string kind = base_kind(kinds.back());
        kinds.pop_back();
        // Visited records are passed over, which stops records that hold each other from looping.
        if (PLAIN_KINDS.contains(kind) || reached.contains(kind)) continue;
        auto record = records.find(kind);
        if (record == records.end()) {
            ADD_FAILURE() << kind << " is neither a plain kind nor a record of the contract";
            continue;
        }
        reached.insert(kind);
        // A record's field kinds join the list, so records reached only through other records
        // count too.
        for (const auto& field : record->second->at("fields")) kinds.push_back(field.at(1));
    }
    // Fails both for a listed record nothing carries and, through the failure above, for an
    // unknown kind.
    EXPECT_EQ(reached, listed);
}

TEST(WireContract, EveryRecordIsWrittenWithTheContractsKeysInOrderOfTheirKinds) {
    // Names sampled more than once count once; every sample must pass its kind check with no
    // problem reported.
    const auto samples = record_samples();
    std::set<std::string> sampled;
    for (const auto& [name, written] : samples) {
        sampled.insert(name);
        for (const auto& problem : kind_problems(written, name)) ADD_FAILURE() << problem;
    }
    std::set<std::string> listed;
    for (const auto& [name, record] : contract_records()) listed.insert(name);
    // Every listed record must have at least one sample, and no sample may name an unlisted
    // record.
    EXPECT_EQ(sampled, listed);
}

// The check itself, on values written wrong on purpose.
TEST(WireContract, AWrittenValueThatDiffersInKeyOrderOrKindIsNamed) {
    // Covers swapped keys, a percent path and a negative size, a missing key, wrong container and
    // scalar types, an out-of-range u32, a float for u32, an unsigned pid, text for bool, a null
    // in a list and an array for a record.
    const struct {
        const char* kind;
        Json written;
        std::vector<std::string> problems;
    } cases[] = {
        {"Leftover", Json::parse(R"({"size": 1, "path": "/a", "used_by": []})"),
         {R"(Leftover has the keys ["size","path","used_by"], the contract says ["path","size","used_by"])"}},
        {"Leftover", Json::parse(R"({"path": "/tmp/100%", "size": -1, "used_by": ["/a", "/b%"]})"),
         {R"(Leftover.path is "/tmp/100%", not path)", "Leftover.size is -1, not u64",
          R"(Leftover.used_by[1] is "/b%", not path)"}},
        {"SourceResult", Json::parse(R"({"source": "docker", "items": []})"),
         {R"(SourceResult has the keys ["source","items"], the contract says ["source","items","skipped"])"}},
        {"SourceResult", Json::parse(R"({"source": "docker", "items": {}, "skipped": 5})"),
         {"SourceResult.items is {}, not ScanItem[]", "SourceResult.skipped is 5, not text"}},
        {"MemStats", Json::parse(R"({"pressure": "high", "mem_used_pct": 4294967296, "cpu_pct": 1.5,
                                     "top_apps": [{"pid": 1, "name": "A", "mem_bytes": 1, "bundle": "/A.app",
                                                   "start_time": 1, "executable": "/A", "quittable": "yes"}]})"),
         {"MemStats.mem_used_pct is 4294967296, not u32", "MemStats.cpu_pct is 1.5, not u32",
          "MemStats.top_apps[0].pid is 1, not i32", R"(MemStats.top_apps[0].quittable is "yes", not bool)"}},
        {"ProcInfo[]", Json::parse("[null]"), {"ProcInfo[][0] is null, not ProcInfo"}},
        {"DiskStats", Json::parse("[1, 2]"), {"DiskStats is [1,2], not DiskStats"}},
    };
    // Each case must give exactly these problems, in this order.
    for (const auto& c : cases) EXPECT_EQ(kind_problems(c.written, c.kind), c.problems) << c.written;
}

// The paths section names the same fields as path kinds as the records do.
TEST(WireContract, ThePathsSectionNamesEveryPathFieldOfTheRecords) {
    // Gathers Record.field names of path kind, list fields with "[]" added, as the paths section
    // writes them.
    std::set<std::string> path_fields;
    std::map<std::string, std::string> kind_of;
    for (const auto& record : contract().at("records")) {
        for (const auto& field : record.at("fields")) {
            const std::string name = record.at("name").get<std::string>() + "." + field.at(0).get<std::string>();
            const std::string kind = field.at(1);
            kind_of[name] = kind;
            if (kind == "path") path_fields.insert(name);
            if (kind == "path[]") path_fields.insert(name + "[]");
        }
    }
    const auto records = contract_records();
    std::set<std::string> carried;
    for (const auto& entry : contract().at("paths").at("carried_by")) {
        const std::string name = entry;
        // Only entries whose part before the first dot names a record are compared; the rest are
        // not record fields.
        if (records.contains(name.substr(0, name.find('.')))) carried.insert(name);
    }
    // carried_by must name exactly the path fields, no more and no fewer.
    EXPECT_EQ(carried, path_fields);
    for (const auto& name : contract().at("paths").at("text_only")) {
        // text_only names that are record fields must be plain text; names that are no field are
        // let through.
        if (kind_of.contains(name)) {
            EXPECT_EQ(kind_of[name], "text") << name;
        }
    }
}

// ---- closed sets of values ----

// The places of the contract a set may name: "Record.key" for each text field (and text?),
// "Record.key[]" for each list of texts, "command.key" for each text argument.
std::set<std::string> text_places() {
    // Record fields of text or text? kind, and text[] fields marked "[]".
    std::set<std::string> places;
    for (const auto& record : contract().at("records")) {
        for (const auto& field : record.at("fields")) {
            const std::string place = record.at("name").get<std::string>() + "." + field.at(0).get<std::string>();
            const std::string kind = field.at(1);
            if (kind == "text" || kind == "text?") places.insert(place);
            if (kind == "text[]") places.insert(place + "[]");
        }
    }
    for (const auto& command : contract().at("commands")) {
        for (const auto& arg : command.at("args")) {
            // Arguments count only as plain text; a text[] argument is no place a set may name.
            if (arg.at(1) == "text") places.insert(command.at("name").get<std::string>() + "." + arg.at(0).get<std::string>());
        }
    }
    return places;
}

const std::set<std::string>& values_of(const std::string& set) {
    // Built once from the contract; at() throws for a set name the contract lacks, which fails the
    // calling test.
    static const auto sets = [] {
        std::map<std::string, std::set<std::string>> by_name;
        for (const auto& entry : contract().at("values").at("sets")) {
            auto& values = by_name[entry.at("name")];
            for (const auto& value : entry.at("values")) values.insert(value.get<std::string>());
        }
        return by_name;
    }();
    return sets.at(set);
}

TEST(WireContract, EachClosedSetIsCarriedByTextFieldsOrArgumentsOfTheContractAndNoPlaceByTwo) {
    const auto places = text_places();
    std::set<std::string> names, carried;
    for (const auto& set : contract().at("values").at("sets")) {
        const std::string name = set.at("name");
        // Each set named once, each value once within it, and neither values nor places empty.
        EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
        std::set<std::string> values;
        for (const auto& value : set.at("values")) EXPECT_TRUE(values.insert(value).second) << name << " " << value;
        EXPECT_FALSE(values.empty()) << name;
        EXPECT_FALSE(set.at("carried_by").empty()) << name;
        for (const auto& place : set.at("carried_by")) {
            // Every place a set names must be a text field or text argument of the contract.
            EXPECT_TRUE(places.contains(place)) << name << ": " << place << " is no text field or argument";
            // No place may be carried by two sets.
            EXPECT_TRUE(carried.insert(place).second) << place << " is in two sets";
        }
    }
}

// Each writer driven through every branch that picks a value: all it writes is in the set,
// and the set holds nothing it never writes.
TEST(WireContract, TheEngineWritesEachValueOfAClosedSetAndNoOther) {
    std::map<std::string, std::set<std::string>> written;
    // Each writer's whole range: both kinds, all three tiers, every source, every built-in
    // protection and every lock.
    for (auto kind : {items::Kind::entry, items::Kind::contents}) written["kind"].insert(std::string(items::kind_text(kind)));
    using safety::tiers::Tier;
    for (auto tier : {Tier::green, Tier::amber, Tier::red}) written["tier"].insert(std::string(safety::tiers::tier_text(tier)));
    for (const auto& source : scan::sources()) written["source"].insert(std::string(source.name));
    for (const auto& protection : safety::tiers::BUILTIN_PROTECTIONS) written["protection"].insert(std::string(protection.key));
    using safety::locks::Lock;
    for (auto lock : {Lock::none, Lock::protected_data, Lock::part_of_macos, Lock::holds_disk})
        written["lock"].insert(std::string(safety::locks::text(lock)));
    // Every level sysctl may answer, and what a failed run leaves.
    for (auto level : {"0", "1", "2", "3", "4", "", "critical"}) written["pressure"].insert(monitor::pressure_from(level));
    // Each row of the explanations and each way past them.
    const std::string h = "/Users/ann";
    const safety::tiers::Tiers tiers(h, {}, {});
    // Paths chosen to reach each safety answer explain can give: system, app bundles, other
    // volumes, developer folders, caches, plain files, and the rows of Library and the home
    // folders added below.
    std::vector<std::string> paths = {"/System/Library", "/Applications/Notes.app", "/Applications/Notes.app/Contents",
                                      "/Volumes/Backup/x", h + "/Projects/app/node_modules", h + "/Projects/DerivedData",
                                      h + "/Projects/app/.git", h + "/Library/Unknown", h + "/Library/Caches/x",
                                      h + "/.cache/x", h + "/Projects/notes.txt", "/usr/bin/env"};
    for (auto row : {"Logs", "Mail", "Messages", "Caches", "Developer", "Containers", "Group Containers", "Preferences",
                     "Mobile Documents", "Application Support"})
        paths.push_back(h + "/Library/" + row + "/x");
    for (auto row : {"Music", "Movies", ".Trash", "Desktop", "Pictures", "Documents", "Downloads"})
        paths.push_back(h + "/" + row + "/x");
    for (const auto& path : paths) written["safety"].insert(explain::explain(tiers, path).safety);

    // Only the sets filled here are compared; verb and op are checked through real jobs in the
    // last test.
    for (const auto& [set, values] : written) EXPECT_EQ(values, values_of(set)) << set;
}

// Routes a request for the path, with name "x" and size 1, under the method and keeps only the
// route's name.
std::string route_of(const clean::Ground& ground, const std::string& path, const std::string& category,
                     std::string_view method) {
    return std::string(clean::route_name(clean::route_for(ground, {path, "x", category, 1}, method).route));
}

// What the page sends in a closed field is read as its set says.
TEST(WireContract, EachValueThePageSendsIsOneTheEngineReads) {
    // Every kind the page may send must be accepted by the reader.
    for (const auto& kind : values_of("kind")) EXPECT_TRUE(items::from_json(Json(kind), {})) << kind;

    support::FixtureHome home;
    const std::string cache = home.home() + "/Library/Caches/com.example";
    const safety::tiers::Tiers tiers(home.home(), {}, {});
    const clean::Ground ground(tiers);
    // The default method and the one the user may pick instead each clean a cache their own way.
    EXPECT_TRUE(values_of("clean_method").contains(settings::Settings{}.clean_method));
    std::set<std::string> method_routes;
    for (const auto& method : values_of("clean_method")) method_routes.insert(route_of(ground, cache, "caches", method));
    // Same cache under each method: as many routes as methods, so no two methods share a route.
    EXPECT_EQ(method_routes.size(), values_of("clean_method").size());
    // A request's category is its item's source, or one of the two that name a hand-picked route.
    const auto& categories = values_of("category");
    // Every source is a category; std::includes needs sorted ranges, which std::set gives.
    EXPECT_TRUE(std::includes(categories.begin(), categories.end(), values_of("source").begin(), values_of("source").end()));
    std::set<std::string> hand_picked;
    // Categories that are not sources must between them route to exactly ManualTrash and
    // ManualDelete, no other route and neither missing.
    for (const auto& category : categories)
        if (!values_of("source").contains(category)) hand_picked.insert(route_of(ground, cache, category, "immediate"));
    EXPECT_EQ(hand_picked, (std::set<std::string>{std::string(clean::route_name(clean::CleanRoute::ManualTrash)),
                                                  std::string(clean::route_name(clean::CleanRoute::ManualDelete))}));

    // Every page name must give an address.
    for (const auto& page : values_of("page")) EXPECT_TRUE(weblink::page_address(page)) << page;
}

// Payloads of one event name, in the order emitted.
std::vector<Json> payloads(const support::FakeApp& app, std::string_view event) {
    std::vector<Json> out;
    for (const auto& emitted : app.events())
        if (emitted.event == event) out.push_back(emitted.payload);
    return out;
}

// Every job that reports a clean's progress or writes the history, each through what it
// frees, moves and refuses: a clean, an uninstall, the automatic emptying of the Trash and
// the administrator's removal.
TEST(WireContract, TheJobsWriteEachVerbAndHistoryOperationOfTheirSetsAndNoOther) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.file("Library/Caches/com.example/blob", 4'000);
    home.file("Library/Caches/com.partly/gone", 4'000);
    home.file("Library/Caches/com.partly/locked", 4'000);
    home.text("Downloads/old.zip", "amber");
    home.text("Documents/report.pdf", "red");
    home.text("Library/Logs/Leftover/log", "left");
    const auto tiers = safety::tiers::Tiers::with_real_home();
    support::FakeApp app;

    // Removing any entry named "locked" fails with EPERM, so com.partly is only partly removed and
    // that outcome is written too.
    clean::removal::testing::set_refused([](std::string_view name) { return name == "locked" ? EPERM : 0; });
    // One clean covers a plain cache, a partly locked one, an amber download and a protected
    // document, so freed, partial and refused outcomes each appear.
    clean::run(app, tiers,
               {{h + "/Library/Caches/com.example", "com.example", "caches", 4'000},
                {h + "/Library/Caches/com.partly", "com.partly", "caches", 8'000},
                {h + "/Downloads/old.zip", "old.zip", "downloads", 5},
                {h + "/Documents/report.pdf", "report.pdf", "protected", 3}},
               false, "immediate", 1);
    // Cleared before the uninstall so the refusal hook touches only the clean.
    clean::removal::testing::set_refused({});
    // Trashes measured leftovers; Documents is among them, and the protected file must still
    // survive.
    uninstall::trash_all(app, tiers, uninstall::measure({h + "/Library/Logs/Leftover", h + "/Documents"}), 2);
    const auto later = [] { return std::chrono::system_clock::now() + std::chrono::days(30); };
    // Thirty days on with a one-day limit, the automatic emptying must remove something, writing
    // its own history lines.
    EXPECT_GT(clean::auto_empty::empty_older_than(tiers, 1, later), 0u);
    home.text(".Trash/only root's", "x");
    support::FixtureOsascript osascript("approve");
    // A Trash item for the administrator's route, approved through the osascript fixture; exactly
    // one item must go.
    EXPECT_EQ(clean::admin_delete::delete_trash_items_as_admin({h + "/.Trash/only root's"}), 1u);

    std::set<std::string> verbs, ops;
    for (const auto& progress : payloads(app, "clean://progress")) verbs.insert(progress.at("verb"));
    for (const auto& line : clean::log::read_history()) ops.insert(line.op);
    // Equality means every verb and operation of the sets was written and nothing else was.
    EXPECT_EQ(verbs, values_of("verb"));
    EXPECT_EQ(ops, values_of("op"));
    // The protected document keeps its bytes, and the Trash ends empty after both emptying routes.
    EXPECT_EQ(support::bytes_of(h + "/Documents/report.pdf"), "red");
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
}

}  // namespace
