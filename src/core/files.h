#pragma once
// Raw descriptors: the one owner that closes them, whole-file reads and complete writes
// (shared by the settings store, the history log, the CPU figures and the thumbnails'
// renderings).
#include <optional>
#include <string>
#include <string_view>

namespace files {

// An open file descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // A second descriptor for the same open file; invalid when none can be had.
    Fd dup() const;
    // Hands the descriptor over; this one no longer closes it.
    int release();

private:
    int fd_ = -1;
};

// The whole content of a regular file, or nothing when it cannot be opened or read or is
// something else (a FIFO at the path must never block the caller).
std::optional<std::string> read_regular(const std::string& path);

// The same for `name` inside an open folder, never through a link.
std::optional<std::string> read_regular_at(int folder, const std::string& name);

// Writes every byte, retrying after interruptions; false on any failure, with errno saying why.
bool write_all(int fd, std::string_view bytes);

}  // namespace files
