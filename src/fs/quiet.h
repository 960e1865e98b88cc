#pragma once
// Opening a file only to read it, leaving its access time as it was: the Documents screen
// shows that time as "Last Accessed", and a digest or a thumbnail is not the user's use.
//
//     auto file = fs::quiet::open_for_reading_quietly(AT_FDCWD, path, O_NOFOLLOW);
//     if (!file) return std::nullopt;
//     read(file->get(), ...);   // the access time is put back, where needed, on closing
#include <sys/stat.h>

#include <expected>
#include <string>

#include "fs/open.h"

namespace fs::quiet {

// A file open for reading. The system is asked to leave its access time alone (O_NOATIME);
// where it refuses (a file of another owner) or has no way to (macOS), the access time seen
// on opening is put back when the file is closed, if reading changed it.
class QuietFile {
public:
    QuietFile(fs::open::Fd fd, const struct stat& status, bool put_back);
    ~QuietFile();
    QuietFile(QuietFile&&) noexcept = default;
    QuietFile& operator=(QuietFile&&) = delete;
    QuietFile(const QuietFile&) = delete;
    QuietFile& operator=(const QuietFile&) = delete;

    int get() const { return fd_.get(); }
    // The file's status as it was opened, before anything was read.
    const struct stat& status() const { return status_; }

private:
    fs::open::Fd fd_;
    struct stat status_ {};
    bool put_back_ = false;
};

// Opens `name` for reading in the folder open at `folder` (AT_FDCWD: `name` is a path), with
// `flags` (O_NOFOLLOW, O_NONBLOCK ...) added to O_RDONLY | O_CLOEXEC | O_NOCTTY. Answers the
// file, or the system's error number.
std::expected<QuietFile, int> open_for_reading_quietly(int folder, const std::string& name, int flags = 0);

// Test-only: open as on a system without O_NOATIME, so that the time is put back instead.
namespace testing {
void set_no_atime_flag(bool use);
}

}  // namespace fs::quiet
