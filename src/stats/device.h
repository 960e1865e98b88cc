#pragma once
// What the Mac is: model, system version, processor, memory and serial number.
#include <string>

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

}  // namespace stats
