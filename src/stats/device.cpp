#include "stats/device.h"

#include <fmt/format.h>

#include <string_view>

#include "core/build_config.h"
#include "core/text.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace stats {
namespace {

std::string sysctl_value(std::string_view key) {
    return std::string(text::trim(tool_output(sysbin::cmd("sysctl").arg("-n").arg(std::string(key)))));
}

std::string memory() {
    auto bytes = unsigned_number(sysctl_value("hw.memsize"));
    return bytes ? fmt::format("{} GB", *bytes >> 30) : std::string();
}

// The line reads `"product-name" = <"MacBook Pro (14-inch, 2021)">`.
std::string model_from_registry() {
    auto command = sysbin::cmd("ioreg").arg("-rc").arg("IOPlatformDevice").arg("-k").arg("product-name");
    std::string output = tool_output(command);
    for (auto line : lines(output)) {
        if (line.find("\"product-name\"") == std::string_view::npos) continue;
        auto open = line.find("<\"");
        if (open == std::string_view::npos) return {};
        auto value = line.substr(open + 2);
        auto close = value.find("\">");
        if (close == std::string_view::npos) return {};
        return std::string(text::trim(value.substr(0, close)));
    }
    return {};
}

// "      Model Name: MacBook Pro"
std::string model_from_profiler() {
    std::string output = tool_output(sysbin::cmd("system_profiler").arg("SPHardwareDataType"));
    for (auto line : lines(output)) {
        if (!text::trim(line).starts_with("Model Name:")) continue;
        auto value = line.substr(line.find(':') + 1);
        return std::string(text::trim(value.substr(0, value.find(':'))));
    }
    return {};
}

std::string model() {
    if (auto name = model_from_registry(); !name.empty()) return name;
    if (auto name = model_from_profiler(); !name.empty()) return name;
    return sysctl_value("hw.model");
}

// The line reads `    "IOPlatformSerialNumber" = "C02XK1ABJG5H"`.
std::string serial() {
    auto command = sysbin::cmd("ioreg").arg("-l").arg("-d").arg("2").arg("-c").arg("IOPlatformExpertDevice");
    std::string output = tool_output(command);
    for (auto line : lines(output)) {
        if (line.find("IOPlatformSerialNumber") == std::string_view::npos) continue;
        auto equals = line.rfind('=');
        auto value = text::trim(equals == std::string_view::npos ? line : line.substr(equals + 1));
        while (value.starts_with('"')) value.remove_prefix(1);
        while (value.ends_with('"')) value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

}  // namespace

void to_json(Json& out, const DeviceInfo& device) {
    out = Json::object();
    out["model"] = device.model;
    out["macos"] = device.macos;
    out["app_version"] = device.app_version;
    out["chip"] = device.chip;
    out["memory"] = device.memory;
    out["serial"] = device.serial;
}

DeviceInfo device_info() {
    DeviceInfo device;
    device.memory = memory();
    device.model = model();
    device.macos = std::string(text::trim(tool_output(sysbin::cmd("sw_vers").arg("-productVersion"))));
    device.app_version = build::VERSION;
    device.chip = sysctl_value("machdep.cpu.brand_string");
    device.serial = serial();
    return device;
}

}  // namespace stats
