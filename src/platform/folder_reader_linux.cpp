/*
 * Lists a folder with getdents64 straight into the caller's buffer, one batch of records at a
 * time, and steps through the records by their lengths. pos_ and end_ bound the unread part of the
 * current batch. done_ stops further reads once the kernel has reported the end or an error.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/types.h>

#include <cstring>

#include "platform/folder_reader.h"

namespace platform {

FolderReader::FolderReader(int fd, std::vector<char>& buffer)
    : break_(planned_break()), fd_(fd), buffer_(buffer) {
    // The shared buffer is grown but never shrunk, so a larger one from an earlier reader is kept
    // as it is.
    if (buffer_.size() < FOLDER_BUFFER_BYTES) buffer_.resize(FOLDER_BUFFER_BYTES);
}

FolderReader::~FolderReader() = default;

bool FolderReader::next(std::string_view& name, EntryType& type) {
    for (;;) {
        if (pos_ >= end_) {
            if (done_) return false;
            ssize_t n = getdents64(fd_, buffer_.data(), buffer_.size());
            // A return of 0 is the end of the listing and leaves error_ at 0.
            if (n <= 0) {
                if (n < 0) error_ = errno;
                done_ = true;
                return false;
            }
            pos_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.data() + pos_);
        // The position is advanced before the name is checked, so skipping "." or ".." still moves
        // on.
        pos_ += entry->d_reclen;
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        if (breaks_here()) return false;
        name = std::string_view(raw, std::strlen(raw));
        // Links, devices and the like all become other. DT_UNKNOWN, which file systems give when
        // they do not record the type, stays unknown.
        switch (entry->d_type) {
            case DT_REG: type = EntryType::regular; break;
            case DT_DIR: type = EntryType::folder; break;
            case DT_UNKNOWN: type = EntryType::unknown; break;
            default: type = EntryType::other; break;
        }
        return true;
    }
}

}  // namespace platform
