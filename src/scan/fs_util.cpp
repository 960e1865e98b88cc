#include "scan/fs_util.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/text.h"
#include "platform/folder_reader.h"

namespace scan::fs_util {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

std::uint64_t allocated(const struct stat& st) {
    if (st.st_blocks <= 0) return 0;
    auto blocks = static_cast<std::uint64_t>(st.st_blocks);
    return blocks > MAX / 512 ? MAX : blocks * 512;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > MAX - b ? MAX : a + b; }

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// How many folders one walk keeps open at once: enough that ordinary trees never re-open
// anything, few enough that sixteen walks side by side stay far from the limit.
std::size_t descriptor_budget() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 64;
    rlim_t share = limit.rlim_cur / 8;
    return share < 4 ? 4 : share > 64 ? 64 : static_cast<std::size_t>(share);
}

// One folder on the walk's path. Its subfolders are listed first and walked afterwards, so
// a frame holds names, not a listing in progress.
struct Frame {
    int fd = -1;
    std::string name;         // relative to the parent frame
    dev_t dev = 0;            // identity, taken when the descriptor is closed early
    ino_t ino = 0;
    std::string folders;      // subfolder names, each ended by a NUL
    std::size_t cursor = 0;   // next name in `folders`
};

bool same_folder(int fd, const Frame& frame) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == frame.dev && st.st_ino == frame.ino;
}

// Walks a folder without recursion. Open descriptors are always the deepest frames; when
// the budget is reached the shallowest open one is closed after noting its identity, and
// re-opened on the way back through ".." of its child (checked against that identity), or
// else by names from the root.
class Walk {
public:
    Walk(std::string root_path, int root_fd, const struct stat& root)
        : root_path_(std::move(root_path)), budget_(descriptor_budget()) {
        buffer_.resize(platform::FOLDER_BUFFER_BYTES);
        Frame frame;
        frame.fd = root_fd;
        frame.dev = root.st_dev;
        frame.ino = root.st_ino;
        stack_.push_back(std::move(frame));
    }

    ~Walk() {
        for (std::size_t i = first_open_; i < stack_.size(); ++i) {
            if (stack_[i].fd >= 0) close(stack_[i].fd);
        }
    }

    std::uint64_t run() {
        list(stack_.back());
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.cursor < top.folders.size()) {
                const char* name = top.folders.data() + top.cursor;
                std::size_t length = std::strlen(name);
                top.cursor += length + 1;
                descend(std::string_view(name, length));
            } else {
                ascend();
            }
        }
        return total_;
    }

private:
    void list(Frame& frame) {
        platform::FolderReader reader(frame.fd, buffer_);
        std::string_view name;
        platform::EntryType type;
        struct stat st;
        while (reader.next(name, type)) {
            switch (type) {
                case platform::EntryType::folder:
                    frame.folders.append(name).push_back('\0');
                    break;
                case platform::EntryType::regular:
                case platform::EntryType::unknown:
                    if (fstatat(frame.fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;
                    if (S_ISREG(st.st_mode)) {
                        total_ = add(total_, allocated(st));
                    } else if (S_ISDIR(st.st_mode)) {
                        frame.folders.append(name).push_back('\0');
                    }
                    break;
                case platform::EntryType::other:
                    break;
            }
        }
    }

    std::size_t open_count() const { return stack_.size() - first_open_; }

    // Closes the shallowest open frame, never the deepest (it is the base for the next open).
    bool evict() {
        if (first_open_ + 1 >= stack_.size()) return false;
        Frame& frame = stack_[first_open_];
        struct stat st;
        if (fstat(frame.fd, &st) == 0) {
            frame.dev = st.st_dev;
            frame.ino = st.st_ino;
        }
        close(frame.fd);
        frame.fd = -1;
        ++first_open_;
        return true;
    }

    void descend(std::string_view name) {
        if (open_count() >= budget_) evict();
        int fd = openat(stack_.back().fd, name.data(), FOLDER_FLAGS);
        while (fd < 0 && (errno == EMFILE || errno == ENFILE) && evict()) {
            fd = openat(stack_.back().fd, name.data(), FOLDER_FLAGS);
        }
        if (fd < 0) return;  // unreadable, or no longer a folder: counts 0
        Frame frame;
        frame.fd = fd;
        frame.name.assign(name);
        stack_.push_back(std::move(frame));
        list(stack_.back());
    }

    void ascend() {
        const std::size_t top = stack_.size() - 1;
        int child = stack_[top].fd;
        if (top > 0 && first_open_ == top) {
            Frame& parent = stack_[top - 1];
            int fd = openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
            if (fd >= 0 && same_folder(fd, parent)) {
                parent.fd = fd;
                first_open_ = top - 1;
            } else {
                if (fd >= 0) close(fd);
                close(child);
                stack_.pop_back();
                reopen_from_root();
                return;
            }
        }
        close(child);
        stack_.pop_back();
        if (first_open_ > stack_.size()) first_open_ = stack_.size();
    }

    // Every frame is closed and the top one is needed again (its folder moved meanwhile):
    // open the path again name by name. Frames that can no longer be reached are dropped.
    void reopen_from_root() {
        first_open_ = stack_.size();
        if (stack_.empty()) return;
        int fd = open(root_path_.c_str(), FOLDER_FLAGS);
        if (fd < 0 || !same_folder(fd, stack_[0])) {
            if (fd >= 0) close(fd);
            stack_.clear();
            first_open_ = 0;
            return;
        }
        std::size_t level = 1;
        for (; level < stack_.size(); ++level) {
            int next = openat(fd, stack_[level].name.c_str(), FOLDER_FLAGS);
            if (next < 0 || !same_folder(next, stack_[level])) {
                if (next >= 0) close(next);
                break;
            }
            close(fd);
            fd = next;
        }
        stack_.resize(level);
        stack_.back().fd = fd;
        first_open_ = level - 1;
    }

    std::string root_path_;
    std::size_t budget_;
    std::vector<Frame> stack_;
    std::size_t first_open_ = 0;
    std::vector<char> buffer_;
    std::uint64_t total_ = 0;
};

std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

}  // namespace

std::uint64_t size_of(std::string_view path) {
    if (holds_nul(path)) return 0;
    std::string text(path);
    struct stat st;
    if (fstatat(AT_FDCWD, text.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return allocated(st);
    int fd = open(text.c_str(), FOLDER_FLAGS);
    if (fd < 0) return 0;
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        close(fd);
        return 0;
    }
    return Walk(std::move(text), fd, opened).run();
}

std::uint64_t file_on_disk(std::string_view path) {
    if (holds_nul(path)) return 0;
    struct stat st;
    if (fstatat(AT_FDCWD, std::string(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return allocated(st);
}

std::expected<std::vector<std::string>, std::string> children(std::string_view folder) {
    int fd = holds_nul(folder) ? -1 : open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int error = holds_nul(folder) ? EINVAL : errno;
        return std::unexpected(fmt::format("Couldn't read {}: {}", text::lossy(folder), friendly(error)));
    }
    std::vector<std::string> entries;
    std::vector<char> buffer;
    {
        platform::FolderReader reader(fd, buffer);
        std::string_view name;
        platform::EntryType type;
        while (reader.next(name, type)) entries.push_back(join(folder, name));
    }
    close(fd);
    return entries;
}

std::string friendly(int error_number) {
    if (error_number == ENOENT) return "not present on this Mac";
    if (error_number == EACCES || error_number == EPERM) return "macOS denied permission";
    return fmt::format("{} (os error {})", std::system_category().message(error_number), error_number);
}

}  // namespace scan::fs_util
