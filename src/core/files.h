#pragma once
// Raw descriptors: the one owner that closes them, whole-file reads and complete writes (shared
// by the settings store, the history log, the CPU figures and the thumbnails' renderings),
// and the private folders the program keeps in the temporary folder.
#include <expected>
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
    // Closes it now and answers whether the system reported no error, with errno saying why
    // when it did: for a file just written, the last chance to learn that the writing failed.
    // Closed either way; one that holds no descriptor answers true.
    bool close();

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

// The temporary folder: TMPDIR when it is an absolute path, else /tmp.
std::string temporary_folder();

// Whom a private folder lets in besides its owner.
enum class Others {
    may_read,  // anyone may look; no one else may change it
    kept_out,  // mode 0700 exactly
};

// Why a folder did not prove private.
struct NotPrivate {
    enum Why { unreadable, another_owner, open_to_others } why;
    int error = 0;  // the system's error number, for an unreadable one (ENOTDIR: no folder)
};

// The folder at `path`, held open once it proved a folder of this user's that lets no one
// else further in than `others` says. Opened before it is judged, so what is judged is what
// is used; a link is not followed (ELOOP) and a FIFO does not block.
std::expected<Fd, NotPrivate> open_private_folder(const std::string& path, Others others);

}  // namespace files
