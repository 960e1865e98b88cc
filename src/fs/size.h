#pragma once
// What a sizing walk adds up: the allocated size of every regular file it meets, in
// 512-byte blocks times 512, saturating at the largest 64-bit value.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/numbers.h"
#include "fs/walk.h"

namespace fs::size {

inline std::uint64_t allocated(const struct stat& st) {
    if (st.st_blocks <= 0) return 0;
    return numbers::saturating_product(static_cast<std::uint64_t>(st.st_blocks), 512);
}

// What a list shows for one file: the blocks it takes, or its length where that is more. A
// sparse disk image takes few blocks yet is as long as the disk it holds, and a user looking
// for large files knows it by that length.
inline std::uint64_t shown(const struct stat& st) {
    const std::uint64_t length = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return std::max(allocated(st), length);
}

// One status call for each entry the listing calls a regular file (the walk already took it
// where the listing could not tell); folders, links and special files cost none.
struct Sizer : fs::walk::Visitor {
    std::uint64_t total = 0;

    bool file(int folder, std::string_view name, platform::EntryType type, const struct stat* status) override {
        struct stat st;
        if (type != platform::EntryType::regular) return true;
        if (!status) {
            if (fstatat(folder, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
            status = &st;
        }
        if (S_ISREG(status->st_mode)) total = numbers::saturating_sum(total, allocated(*status));
        return true;
    }
};

}  // namespace fs::size
