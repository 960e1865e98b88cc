#pragma once
// Reads the entries of an open folder with the type the listing already carries, so a walk
// can skip the status call of entries it does not measure.
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

enum class EntryType : unsigned char { unknown, regular, folder, other };

class FolderReader {
public:
    // Reads the folder open at `fd` (not taken over) through `buffer`, which the caller may
    // reuse for one reader after another.
    FolderReader(int fd, std::vector<char>& buffer);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry other than "." and "..", its name valid (and NUL-terminated) until the
    // next call; false at the end of the listing or when reading failed (see `error`).
    bool next(std::string_view& name, EntryType& type);
    // The error number that ended the listing early, or 0.
    int error() const { return error_; }

private:
    // Where a test made listings break off: the entries still to give, and the error.
    struct Break {
        std::size_t entries = 0;
        int error = 0;
    };
    static Break planned_break();
    // The test's break, when this entry is where the listing must stop.
    bool breaks_here() { return break_.error != 0 && counted_down(); }
    bool counted_down();

    Break break_;
    int fd_;
    std::vector<char>& buffer_;
    std::size_t pos_ = 0, end_ = 0;
    int error_ = 0;
    bool done_ = false;
    void* handle_ = nullptr;  // the platform's own listing state, where it needs one
};

// A buffer size that lets one read return a few thousand entries.
inline constexpr std::size_t FOLDER_BUFFER_BYTES = 128 * 1024;

namespace testing {
// Test-only: every listing started from now on, on any thread, breaks off with `error` once
// it has given `entries` entries; an error of 0 lets listings run to their end again.
void break_listings_after(std::size_t entries, int error);
}  // namespace testing

}  // namespace platform
