#pragma once
// A table of embedded assets built at test time, compressed the way the build compresses.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shell/assets.h"

namespace support {

class AssetTable {
public:
    // path -> file contents
    explicit AssetTable(const std::map<std::string, std::string>& files);
    AssetTable(const AssetTable&) = delete;
    AssetTable& operator=(const AssetTable&) = delete;

    std::span<const shell::assets::Asset> table() const { return assets_; }

private:
    std::vector<std::string> paths_;
    std::vector<std::vector<std::uint8_t>> packed_;
    std::vector<shell::assets::Asset> assets_;
};

}  // namespace support
