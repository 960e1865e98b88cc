#pragma once
// What the Mac is: model, system version, processor, memory and serial number.
#include <string>
#include <string_view>

#include "core/json.h"

namespace stats {

struct DeviceInfo {
    std::string model;
    std::string macos;
    std::string app_version;
    std::string chip;
    std::string memory;  // "{} GB", whole GiB
    std::string serial;

    bool operator==(const DeviceInfo&) const = default;
};
void to_json(Json& out, const DeviceInfo& device);

// Each field is empty when its tools give nothing; the version is always the program's own.
DeviceInfo device_info();

// What device_info reads from each tool's output; the empty text when it is not there.
// `sysctl -n hw.memsize`: the whole GiB, "16 GB".
std::string memory_from(std::string_view sysctl_output);
// `ioreg -rc IOPlatformDevice -k product-name`: the quoted text in angle brackets on the
// first line naming "product-name", trimmed.
std::string model_from_registry(std::string_view ioreg_output);
// `system_profiler SPHardwareDataType`: the value of the first "Model Name:" line, trimmed.
std::string model_from_profiler(std::string_view profiler_output);
// `ioreg -l -d 2 -c IOPlatformExpertDevice`: the first "IOPlatformSerialNumber" line's
// value after its last "=", trimmed, without surrounding double quotes.
std::string serial_from(std::string_view ioreg_output);

}  // namespace stats
