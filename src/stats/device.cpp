/*
 * Describes the Mac by running system tools and parsing their text: sysctl gives memory, processor
 * and the last model fallback; ioreg and system_profiler give model and serial; sw_vers gives the
 * system version. The parsers take raw output apart from the commands, and device_info ties each
 * command to its parser.
 */
#include "stats/device.h"

#include <fmt/format.h>

#include <string_view>

#include "core/build_config.h"
#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace stats {
namespace {

std::string sysctl_value(std::string_view key) {
    return std::string(text::trim(tool_output(sysbin::cmd("sysctl").arg("-n").arg(std::string(key)))));
}

std::string model() {
    auto registry = sysbin::cmd("ioreg").arg("-rc").arg("IOPlatformDevice").arg("-k").arg("product-name");
    // The first non-empty answer wins: the registry's product name, then system_profiler's Model
    // Name, then the hw.model identifier.
    if (auto name = model_from_registry(tool_output(registry)); !name.empty()) return name;
    auto profiler = sysbin::cmd("system_profiler").arg("SPHardwareDataType");
    if (auto name = model_from_profiler(tool_output(profiler)); !name.empty()) return name;
    return sysctl_value("hw.model");
}

std::string serial() {
    auto command = sysbin::cmd("ioreg").arg("-l").arg("-d").arg("2").arg("-c").arg("IOPlatformExpertDevice");
    return serial_from(tool_output(command));
}

}  // namespace

std::string memory_from(std::string_view sysctl_output) {
    auto bytes = numbers::unsigned_number(text::trim(sysctl_output));
    // The shift floors to whole GiB: 17179869184 bytes gives "16 GB"; text that is not a number
    // gives the empty string.
    return bytes ? fmt::format("{} GB", *bytes >> 30) : std::string();
}

// The line reads `"product-name" = <"MacBook Pro (14-inch, 2021)">`.
std::string model_from_registry(std::string_view ioreg_output) {
    for (auto line : text::lines(ioreg_output)) {
        if (line.find("\"product-name\"") == std::string_view::npos) continue;
        auto open = line.find("<\"");
        // A product-name line without the bracketed quote ends the search empty; later lines are
        // not tried.
        if (open == std::string_view::npos) return {};
        // open + 2 skips both characters of the opening <", so value starts at the name itself.
        auto value = line.substr(open + 2);
        auto close = value.find("\">");
        if (close == std::string_view::npos) return {};
        return std::string(text::trim(value.substr(0, close)));
    }
    return {};
}

// "      Model Name: MacBook Pro"
std::string model_from_profiler(std::string_view profiler_output) {
    for (auto line : text::lines(profiler_output)) {
        if (!text::trim(line).starts_with("Model Name:")) continue;
        auto value = line.substr(line.find(':') + 1);
        // The value is cut again at any later colon: "Model Name: A: B" gives "A".
        return std::string(text::trim(value.substr(0, value.find(':'))));
    }
    return {};
}

// The line reads `    "IOPlatformSerialNumber" = "C02XK1ABJG5H"`.
std::string serial_from(std::string_view ioreg_output) {
    for (auto line : text::lines(ioreg_output)) {
        if (line.find("IOPlatformSerialNumber") == std::string_view::npos) continue;
        // rfind takes the last '='; with no '=' the whole trimmed line is the value, and quotes
        // are then stripped from both ends.
        auto equals = line.rfind('=');
        auto value = text::trim(equals == std::string_view::npos ? line : line.substr(equals + 1));
        while (value.starts_with('"')) value.remove_prefix(1);
        while (value.ends_with('"')) value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

void to_json(Json& out, const DeviceInfo& device) {
    // The field table is built once, on the first call, and names the six JSON keys.
    static const json::Fields<DeviceInfo> fields{"DeviceInfo", {
        {"model", &DeviceInfo::model},
        {"macos", &DeviceInfo::macos},
        {"app_version", &DeviceInfo::app_version},
        {"chip", &DeviceInfo::chip},
        {"memory", &DeviceInfo::memory},
        {"serial", &DeviceInfo::serial},
    }};
    out = json::write(fields, device);
}

DeviceInfo device_info() {
    DeviceInfo device;
    device.memory = memory_from(tool_output(sysbin::cmd("sysctl").arg("-n").arg("hw.memsize")));
    device.model = model();
    device.macos = std::string(text::trim(tool_output(sysbin::cmd("sw_vers").arg("-productVersion"))));
    device.app_version = build::VERSION;
    device.chip = sysctl_value("machdep.cpu.brand_string");
    device.serial = serial();
    return device;
}

}  // namespace stats
