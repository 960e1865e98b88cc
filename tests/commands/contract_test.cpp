// The command table against wire-contract.json, the file the front end's tests read too:
// every row has the contract's name, run mode, argument keys (in reading order) and kinds.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clean/log.h"
#include "clean/records.h"
#include "commands/dispatch.h"
#include "core/json.h"
#include "core/text.h"
#include "core/wire_path.h"

namespace {

std::string read_source_file(const std::string& relative) {
    std::ifstream in(std::string(QUVEL_SOURCE_DIR) + "/" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const Json& contract() {
    static const Json parsed = Json::parse(read_source_file("wire-contract.json"));
    return parsed;
}

std::string runs_name(commands::Runs runs) {
    switch (runs) {
        case commands::Runs::main: return "main";
        case commands::Runs::worker: return "worker";
        case commands::Runs::async: return "async";
    }
    return "?";
}

using Keys = std::vector<std::pair<std::string, std::string>>;

Keys row_keys(const commands::Command& row) {
    Keys keys;
    for (const auto& arg : row.args()) {
        keys.emplace_back(std::string(arg.key), std::string(arg.kind) + (arg.list ? "[]" : ""));
    }
    return keys;
}

Keys contract_keys(const Json& command) {
    Keys keys;
    for (const auto& pair : command.at("args")) keys.emplace_back(pair.at(0), pair.at(1));
    return keys;
}

// What a row should be, or a failure naming the row; with the table's rows as written.
std::vector<std::string> mismatches(std::span<const commands::Command> rows) {
    std::map<std::string, const Json*> by_name;
    for (const auto& command : contract().at("commands")) by_name[command.at("name")] = &command;
    std::vector<std::string> found;
    for (const auto& row : rows) {
        std::string name(row.name);
        auto entry = by_name.find(name);
        if (entry == by_name.end()) {
            found.push_back(name + " is in the command table but not in wire-contract.json");
            continue;
        }
        const Json& command = *entry->second;
        if (runs_name(row.runs) != command.at("runs")) {
            found.push_back(name + " runs " + runs_name(row.runs) + ", the contract says " +
                            command.at("runs").get<std::string>());
        }
        if (row_keys(row) != contract_keys(command)) {
            Json built = Json::array();
            for (const auto& [key, kind] : row_keys(row)) built.push_back({key, kind});
            found.push_back(name + " reads " + json::dump(built) + ", the contract says " +
                            json::dump(command.at("args")));
        }
    }
    return found;
}

// While the README still lists something as "Not built yet", missing rows are allowed.
bool readme_lists_unbuilt_parts() {
    std::istringstream readme(read_source_file("README.md"));
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with("- Not built yet")) return true;
    return false;
}

TEST(WireContract, ListsEachCommandAndEventOnceWithKnownKinds) {
    const std::set<std::string> kinds = {"text",   "bool",   "i32",           "u32",     "u64", "text[]",
                                         "path",   "path[]", "CleanRequest[]", "Settings"};
    const std::set<std::string> modes = {"main", "worker", "async"};
    std::set<std::string> events;
    for (const auto& event : contract().at("events")) {
        EXPECT_TRUE(events.insert(event.at("name")).second) << event;
        EXPECT_TRUE(event.at("payload").is_string()) << event;
    }
    EXPECT_EQ(events.size(), 12u);
    std::set<std::string> names;
    for (const auto& command : contract().at("commands")) {
        std::string name = command.at("name");
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(modes.contains(command.at("runs"))) << name;
        EXPECT_TRUE(command.at("reply").is_string()) << name;
        for (const auto& arg : command.at("args")) EXPECT_TRUE(kinds.contains(arg.at(1))) << name << " " << arg;
        for (const auto& event : command.value("events", Json::array())) {
            EXPECT_TRUE(events.contains(event)) << name << " " << event;
        }
    }
    EXPECT_EQ(names.size(), 47u);
}

TEST(WireContract, EveryRowOfTheTableIsTheContractsAndMissingRowsWaitForTheReadme) {
    for (const auto& problem : mismatches(commands::table())) ADD_FAILURE() << problem;

    std::set<std::string> built;
    for (const auto& row : commands::table()) EXPECT_TRUE(built.insert(std::string(row.name)).second) << row.name;
    std::vector<std::string> missing;
    for (const auto& command : contract().at("commands")) {
        if (!built.contains(command.at("name"))) missing.push_back(command.at("name"));
    }
    if (missing.empty()) return;
    std::string list;
    for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
    if (readme_lists_unbuilt_parts()) {
        std::cout << missing.size() << " commands of the contract have no row yet: " << list << "\n";
    } else {
        ADD_FAILURE() << "the README lists nothing as not built, yet these commands have no row: " << list;
    }
}

// Every record the contract lists is written with the contract's keys, in its order.
TEST(WireContract, RecordsCarryTheContractsKeysInOrder) {
    const std::map<std::string, Json> written = {
        {"CleanProgress", Json(clean::CleanProgress{})},
        {"CleanSummary", Json(clean::CleanSummary{})},
        {"LogEntry", Json(clean::LogEntry{})},
    };
    ASSERT_EQ(contract().at("records").size(), written.size());
    for (const auto& record : contract().at("records")) {
        const std::string name = record.at("name");
        auto found = written.find(name);
        ASSERT_NE(found, written.end()) << name;
        std::vector<std::string> keys;
        for (const auto& [key, value] : found->second.items()) keys.push_back(key);
        EXPECT_EQ(keys, record.at("keys").get<std::vector<std::string>>()) << name;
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

std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    return out;
}

// The page's decoder is checked against the same samples (ui/src/contract.test.js).
TEST(WireContract, PathSamplesTravelAsTheContractWritesThem) {
    const Json& section = contract().at("paths");
    ASSERT_GE(section.at("samples").size(), 10u);
    for (const auto& sample : section.at("samples")) {
        const std::string bytes = from_hex(sample.at("bytes").get<std::string>());
        const std::string wire_text = sample.at("wire");
        EXPECT_EQ(wire::encode(bytes), wire_text) << sample;
        EXPECT_EQ(wire::decode(wire_text), bytes) << sample;
        EXPECT_EQ(text::lossy(bytes), sample.at("shown").get<std::string>()) << sample;
        EXPECT_TRUE(text::is_utf8(wire::encode(bytes))) << sample;
    }
    for (const auto& sample : section.at("also_read"))
        EXPECT_EQ(wire::decode(sample.at("wire").get<std::string>()), from_hex(sample.at("bytes").get<std::string>()));
    for (const auto& text : section.at("not_paths")) EXPECT_EQ(wire::decode(text.get<std::string>()), std::nullopt) << text;
}

}  // namespace
