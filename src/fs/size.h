#pragma once
// What a sizing walk adds up: the allocated size of every regular file it meets, in
// 512-byte blocks times 512, saturating at the largest 64-bit value.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/numbers.h"
#include "fs/removable.h"
#include "fs/walk.h"
#include "platform/entry_status.h"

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
// where the listing could not tell); folders, links and special files cost none. Given who
// would remove the tree, it also counts what that user's own removal would leave, from one
// more status call for each folder that holds anything but folders.
struct Sizer : fs::walk::Visitor {
    std::uint64_t total = 0;
    const removable::User* user = nullptr;
    removable::Stays stays;

    bool file(int folder, std::string_view name, platform::EntryType type, const struct stat* status) override {
        if (user) return weigh(folder, name, type);
        struct stat st;
        if (type != platform::EntryType::regular) return true;
        if (!status) {
            if (fstatat(folder, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
            status = &st;
        }
        if (S_ISREG(status->st_mode)) total = numbers::saturating_sum(total, allocated(*status));
        return true;
    }

    // A folder's entries come one after another before it is listed: its rights hold till then.
    bool listed(int) override {
        read_ = false;
        return true;
    }

private:
    // The entry's bytes, and whether they stay. An entry other than a regular file takes its
    // own status only where its owner could keep it (a folder the user may not change, or one
    // with the sticky bit); elsewhere it goes with its folder's leave.
    bool weigh(int folder, std::string_view name, platform::EntryType type) {
        if (type == platform::EntryType::unknown) return true;
        const removable::FolderRights* rights = rights_of(folder);
        const bool regular = type == platform::EntryType::regular;
        if (!regular && (!rights || (rights->may_remove && !rights->sticky))) return true;
        platform::EntryStatus entry;
        if (!platform::status_at(folder, name.data(), entry) || S_ISDIR(entry.st.st_mode)) return true;
        const std::uint64_t bytes = S_ISREG(entry.st.st_mode) ? allocated(entry.st) : 0;
        total = numbers::saturating_sum(total, bytes);
        if (!rights) return true;
        const removable::Fate fate = removable::fate_of(*user, *rights, entry);
        if (fate != removable::Fate::goes)
            stays.add(fate, bytes, removable::other_owner(*user, *rights, entry.st.st_uid));
        return true;
    }

    // The rights in the folder being listed, read at its first entry; none when its status
    // cannot be read.
    const removable::FolderRights* rights_of(int folder) {
        if (!read_ || here_fd_ != folder) {
            read_ = true;
            here_fd_ = folder;
            platform::EntryStatus status;
            here_.reset();
            if (platform::status_of(folder, status)) here_ = removable::rights_in(*user, status);
        }
        return here_ ? &*here_ : nullptr;
    }

    std::optional<removable::FolderRights> here_;
    int here_fd_ = -1;
    bool read_ = false;
};

}  // namespace fs::size
