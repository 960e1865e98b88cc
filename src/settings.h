#pragma once
// The user's settings: one record, one file, read whole by each consumer and written whole.
#include <cstdint>
#include <optional>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode.h"
#include "core/json.h"

namespace settings {

struct Settings {
    std::string clean_method = "immediate";
    std::uint32_t auto_empty_days = 0;
    std::vector<std::string> whitelist;
    bool updates_auto = true;
    std::vector<std::string> unprotected;

    bool operator==(const Settings&) const = default;
};

// The record as the page gets it: the whitelist's folders in their wire form.
void to_json(Json& out, const Settings& value);

// Reads a `Settings` as the settings file holds it, the whitelist as plain text: from an
// object (known keys, missing ones at their defaults, unknown ones skipped) or from an
// array of up to five field values in declared order.
decode::Result<Settings> from_json(const Json& value);
// The record as the page sends it: `from_json`, then each whitelist entry decoded from its
// wire form. A folder whose name is not UTF-8 is kept in memory as its bytes, but the file
// is text and stores it with the bad bytes replaced.
decode::Result<Settings> from_json(const Json& value, decode::Into<Settings>);
constexpr std::string_view kind_name(decode::Into<Settings>) { return "Settings"; }

}  // namespace settings

namespace settings {

// The program's per-user data folder: home/Library/Application Support/<app id>, or the
// system temporary folder when there is no home. Created (with parents) on every call.
std::string data_folder();

// data_folder()/settings.json.
std::string settings_file();

// The settings file's text for the record: two-space indent, "[]" for an empty list,
// non-ASCII as UTF-8, no final line end.
std::string to_text(const Settings& value);

// The record that a settings file's whole text holds, or nothing when the text is not one
// valid record (not UTF-8, a byte-order mark, a NUL byte, broken JSON, a key given twice).
std::optional<Settings> from_text(std::string_view content);

// The record in the file at `path`, or the defaults on any failure. Never writes.
Settings load_from(const std::string& path);
// Replaces the file at `path` with the record, or answers the user's sentence when the new
// file could not be opened, written, flushed or renamed into place; the file then still holds
// what it held before.
std::expected<void, std::string> save_to(const std::string& path, const Settings& value);

Settings load();
std::expected<void, std::string> save(const Settings& value);

// Test-only: every save from now on fails at `step` as the system would with `error`
// (0: that step works again).
namespace testing {
enum class SaveStep { write, flush };
void fail_save_at(SaveStep step, int error);
}  // namespace testing

// The command: stores all five fields of `value`, or answers why they could not be stored. A
// protected folder whose name is not UTF-8 is refused, since the file is text and a replaced
// name would protect nothing on disk.
std::expected<void, std::string> set_settings(const Settings& value);

}  // namespace settings
