/*
 * Lists a folder with readdir on a stream opened over a duplicate of the given descriptor, so
 * closing the stream in the destructor leaves the caller's descriptor open. The buffer is only
 * held as a reference here. If duplicating or opening fails, errno is recorded and the reader is
 * marked done. next then returns false at once and never touches the null handle.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

#include "core/files.h"
#include "platform/folder_reader.h"

namespace platform {

// readdir on a duplicate, so the caller's descriptor stays its own.
FolderReader::FolderReader(int fd, std::vector<char>& buffer)
    : break_(planned_break()), fd_(fd), buffer_(buffer) {
    // If fdopendir fails, the duplicate is still owned by copy rather than by a stream.
    files::Fd copy(dup(fd_));
    if (!copy.valid()) {
        error_ = errno;
        done_ = true;
        return;
    }
    DIR* dir = fdopendir(copy.get());
    if (!dir) {
        error_ = errno;
        done_ = true;
        return;
    }
    copy.release();  // the folder stream owns it now
    handle_ = dir;
}

FolderReader::~FolderReader() {
    if (handle_) closedir(static_cast<DIR*>(handle_));
}

bool FolderReader::next(std::string_view& name, EntryType& type) {
    while (!done_) {
        // readdir returns null both at the end and on an error. Clearing errno first tells the two
        // apart, and the end leaves error_ at 0.
        errno = 0;
        struct dirent* entry = readdir(static_cast<DIR*>(handle_));
        if (!entry) {
            error_ = errno;
            done_ = true;
            return false;
        }
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        // The test break is checked only after "." and ".." are skipped, so those two never count
        // toward it.
        if (breaks_here()) return false;
        name = std::string_view(raw, std::strlen(raw));
        switch (entry->d_type) {
            case DT_REG: type = EntryType::regular; break;
            case DT_DIR: type = EntryType::folder; break;
            case DT_UNKNOWN: type = EntryType::unknown; break;
            default: type = EntryType::other; break;
        }
        return true;
    }
    return false;
}

}  // namespace platform
