/*
 * Wraps raw POSIX descriptors in Fd, a move-only owner that closes on destruction, and builds file
 * operations on it. Whole-file reads open non-blocking and read only after fstat shows a regular
 * file, so a FIFO neither blocks nor yields content. open_private_folder opens first and then
 * judges that same descriptor's type, owner and mode. write_all loops until every byte is written.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace files {

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

// The self-move check matters: without it, closing fd_ would close the descriptor that is about to
// be kept.
Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// F_DUPFD_CLOEXEC keeps the copy from leaking across exec; a failed fcntl returns -1, which yields
// an invalid Fd.
Fd Fd::dup() const { return Fd(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)); }

int Fd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool Fd::close() {
    // Not retried after EINTR: Linux has closed the descriptor by then, and its number may
    // already be another thread's file.
    int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

namespace {

// Reads an open descriptor to its end when it is a regular file.
std::optional<std::string> read_to_end(Fd fd) {
    if (!fd.valid()) return std::nullopt;
    // out stays empty after any read error other than EINTR, so partial content is never returned;
    // only reaching end of file sets it.
    std::optional<std::string> out;
    struct stat status {};
    if (fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode)) {
        std::string content;
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            if (got == 0) {
                out = std::move(content);
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> read_regular(const std::string& path) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer.
    return read_to_end(Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)));
}

std::optional<std::string> read_regular_at(int folder, const std::string& name) {
    return read_to_end(Fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
}

std::string temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR falls back to /tmp.
    return tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp");
}

std::expected<Fd, NotPrivate> open_private_folder(const std::string& path, Others others) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return std::unexpected(NotPrivate{NotPrivate::unreadable, errno});
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return std::unexpected(NotPrivate{NotPrivate::unreadable, errno});
    if (!S_ISDIR(status.st_mode)) return std::unexpected(NotPrivate{NotPrivate::unreadable, ENOTDIR});
    if (status.st_uid != ::geteuid()) return std::unexpected(NotPrivate{NotPrivate::another_owner});
    // kept_out demands permission bits of exactly 0700, so 0750 or 02700 fails; may_read refuses
    // only group or other write, so 0755 passes and 0775 fails.
    bool open = others == Others::kept_out ? (status.st_mode & 07777) != 0700 : (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (open) return std::unexpected(NotPrivate{NotPrivate::open_to_others});
    return fd;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        // A write that reports zero bytes would loop forever, so it counts as a failure with EIO.
        if (put == 0) errno = EIO;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace files
