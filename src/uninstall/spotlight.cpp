/*
 * Runs mdls and defaults on app bundles and turns what they print into optional values. Each query
 * checks its operand with usable_operand, builds the command and hands it to run_for_value, which
 * drops unusable runs before value_of trims the text. info_bundle_id passes defaults_read's answer
 * through identifier, and app_name needs no tool at all.
 */
#include "uninstall/spotlight.h"

#include <chrono>

#include "core/paths.h"
#include "core/text.h"
#include "sysbin.h"

namespace uninstall::spotlight {
namespace {

std::optional<std::string> run_for_value(const sysbin::Command& command, Status status,
                                         std::chrono::milliseconds limit = TOOL_LIMIT) {
    // A value is a word or a date: a tool that prints more holds no value of this kind, and
    // what it prints never reaches memory whole.
    auto output = sysbin::run(command, limit, sysbin::VALUE_CAPTURE);
    // A run cut short by the time limit or the capture cap may have printed only part of a value,
    // so it gives none even when it exited with 0.
    if (!output || output->timed_out || output->overflowed) return std::nullopt;
    // With Status::ignored, a nonzero exit still yields what was printed, and value_of alone
    // judges it.
    if (status == Status::must_succeed && !output->success()) return std::nullopt;
    return value_of(output->out);
}

}  // namespace

bool usable_operand(std::string_view path) {
    return paths::is_absolute(path) && !paths::has_nul(path) && path.front() != '-';
}

std::optional<std::string> value_of(std::string_view output) {
    std::string value(text::trim(text::lossy(output)));
    if (value.empty() || value == "(null)") return std::nullopt;
    return value;
}

std::optional<std::string> identifier(std::string_view value) {
    if (value.empty() || value.size() > LONGEST_IDENTIFIER) return std::nullopt;
    for (unsigned char c : value) {
        // Bytes are read unsigned, so every byte above 127 fails all the ranges. For example,
        // "com.example.app" passes, while "com example" fails at the space and a newline fails
        // too, which keeps an identifier to one line.
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!word) return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> mdls_value(std::string_view path, std::string_view attribute, Status status,
                                      std::chrono::milliseconds limit) {
    if (!usable_operand(path)) return std::nullopt;
    auto command = sysbin::cmd("mdls");
    command.arg("-name").arg(std::string(attribute)).arg("-raw").arg(std::string(path));
    return run_for_value(command, status, limit);
}

std::optional<std::string> defaults_read(std::string_view domain, std::string_view key) {
    if (!usable_operand(domain)) return std::nullopt;
    auto command = sysbin::cmd("defaults");
    command.arg("read").arg(std::string(domain)).arg(std::string(key));
    return run_for_value(command, Status::must_succeed);
}

std::optional<std::string> info_bundle_id(std::string_view app) {
    // defaults takes the property list path without ".plist" as its domain. A bundle without the
    // key makes defaults fail, so it gives none.
    auto value = defaults_read(paths::join(app, "Contents/Info"), "CFBundleIdentifier");
    return value ? identifier(*value) : std::nullopt;
}

std::string app_name(std::string_view path) {
    auto name = paths::file_name(path);
    if (!name) return {};
    std::string_view stem = *name;
    // Trace: "/Applications/Foo.app" has stem "Foo.app" and extension "app", so 3+1 bytes go and
    // "Foo" remains; "Foo.v2.app" gives "Foo.v2".
    if (auto extension = paths::extension(stem)) stem.remove_suffix(extension->size() + 1);
    return text::lossy(stem);
}

}  // namespace uninstall::spotlight
