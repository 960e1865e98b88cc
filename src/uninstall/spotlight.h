#pragma once
// What the app scan and the uninstaller ask of an app bundle through Spotlight's mdls and
// the defaults reader, and the app's name taken from its path.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace uninstall::spotlight {

// A path that may go to mdls or defaults as their operand: absolute and without a NUL
// byte, so it can never be read as an option or as something relative to where we run.
bool usable_operand(std::string_view path);

// A tool's standard output as a value: replaced where not UTF-8, trimmed; the empty text
// and "(null)" mean none.
std::optional<std::string> value_of(std::string_view output);

// The longest identifier a bundle may have.
inline constexpr std::size_t LONGEST_IDENTIFIER = 255;

// A bundle identifier as macOS allows one: a single line of at most LONGEST_IDENTIFIER
// bytes of ASCII letters, digits, "-" and "." (`value`, trimmed, as a tool printed it).
// Anything else is no identifier, and the app is then known by its name alone.
std::optional<std::string> identifier(std::string_view value);

enum class Status { must_succeed, ignored };

// Spotlight answers at once when it is healthy; a stuck index must not hold a scan or,
// for app_leftovers, the main thread for long.
inline constexpr std::chrono::milliseconds TOOL_LIMIT{15'000};

// `mdls -name <attribute> -raw <path>`; none when the path is not a usable operand, the
// tool cannot be started, ran out of `limit` or printed more than a value takes
// (sysbin::VALUE_CAPTURE), or (with `must_succeed`) it did not end with 0.
std::optional<std::string> mdls_value(std::string_view path, std::string_view attribute, Status status,
                                      std::chrono::milliseconds limit = TOOL_LIMIT);

// `defaults read <domain> <key>`, which must end with 0 and print no more than a value takes.
std::optional<std::string> defaults_read(std::string_view domain, std::string_view key);

// The identifier the bundle's Info property list names (`defaults read <app>/Contents/Info
// CFBundleIdentifier`), when it is one (`identifier`).
std::optional<std::string> info_bundle_id(std::string_view app);

// The last component without the text from its last dot on (a leading dot alone is not an
// extension), replaced where not UTF-8; the empty text when there is no last component.
std::string app_name(std::string_view path);

}  // namespace uninstall::spotlight
