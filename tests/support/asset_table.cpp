/*
 * Builds the asset table by compressing each file with brotli at quality 5, using the default
 * window and generic mode. It keeps each path, its packed bytes and its original size. assets_ is
 * built in a second pass, only after paths_ and packed_ hold every entry.
 */
#include "support/asset_table.h"

#include <brotli/encode.h>

#include <stdexcept>

namespace support {

AssetTable::AssetTable(const std::map<std::string, std::string>& files) {
    // Reserving up front keeps both vectors from reallocating while the loop fills them.
    paths_.reserve(files.size());
    packed_.reserve(files.size());
    for (const auto& [path, data] : files) {
        // The buffer is brotli's worst-case bound plus 64 spare bytes. length goes in as the
        // capacity and comes back as the compressed size.
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
        std::size_t length = out.size();
        if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                   reinterpret_cast<const std::uint8_t*>(data.data()), &length, out.data())) {
            throw std::runtime_error("brotli could not compress " + path);
        }
        out.resize(length);
        paths_.push_back(path);
        packed_.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        // The uncompressed size is looked up in files by path.
        assets_.push_back({paths_[i], packed_[i], files.at(paths_[i]).size()});
    }
}

}  // namespace support
