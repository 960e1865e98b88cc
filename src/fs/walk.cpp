#include "fs/walk.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/paths.h"

namespace fs::walk {
namespace {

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
    files::Fd fd;             // invalid while closed to stay within the budget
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

// Open descriptors are always the deepest frames; when the budget is reached the shallowest
// open one is closed after noting its identity, and re-opened on the way back through ".."
// of its child (checked against that identity), or else by names from the root.
class Walk {
public:
    Walk(int base, std::string root_name, files::Fd root, Visitor& visitor, const Sharing& sharing)
        : base_(base),
          root_name_(std::move(root_name)),
          visitor_(visitor),
          splitter_(sharing.splitter),
          budget_(sharing.descriptors >= 2 ? sharing.descriptors : descriptor_budget()),
          within_(sharing.within ? *sharing.within : platform::file_system_of(root.get())),
          buffer_(sharing.buffer ? *sharing.buffer : own_buffer_) {
        buffer_.resize(platform::FOLDER_BUFFER_BYTES);
        Frame frame;
        struct stat st;
        if (fstat(root.get(), &st) == 0) {
            frame.dev = st.st_dev;
            frame.ino = st.st_ino;
        }
        frame.fd = std::move(root);
        stack_.push_back(std::move(frame));
    }

    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    bool run() {
        if (!list(stack_.back())) return false;
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.cursor < top.folders.size()) {
                if (splitter_ && splitter_->wanted()) share();
                const char* name = top.folders.data() + top.cursor;
                std::size_t length = std::strlen(name);
                top.cursor += length + 1;
                if (!visitor_.enter(top.fd.get(), std::string_view(name, length), stack_.size())) continue;
                if (!descend(std::string(name, length))) return false;
            } else if (!ascend()) {
                return false;
            }
        }
        return true;
    }

private:
    // Someone waits for work: hand over part of the shallowest open folder's subfolders still
    // to walk (the folder on top keeps the one it is about to enter).
    void share() {
        if (splitter_->share_outer()) return;
        for (std::size_t i = first_open_; i < stack_.size(); ++i) {
            Frame& frame = stack_[i];
            std::size_t cut = split_point(frame.folders, frame.cursor, i + 1 == stack_.size());
            if (cut == std::string::npos) continue;
            if (splitter_->take(frame.fd.get(), frame.folders.substr(cut))) frame.folders.resize(cut);
            return;
        }
    }

    bool list(Frame& frame) {
        const int folder = frame.fd.get();
        platform::FolderReader reader(folder, buffer_);
        std::string_view name;
        platform::EntryType type;
        struct stat st;
        for (;;) {
            if (!reader.next(name, type)) {
                if (reader.error() != 0 && !visitor_.unlisted(folder, reader.error())) return false;
                break;
            }
            switch (type) {
                case platform::EntryType::folder:
                    frame.folders.append(name).push_back('\0');
                    break;
                case platform::EntryType::unknown:
                    if (fstatat(folder, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                        if (!visitor_.file(folder, name, type, nullptr)) return false;
                    } else if (S_ISDIR(st.st_mode)) {
                        frame.folders.append(name).push_back('\0');
                    } else {
                        auto known = S_ISREG(st.st_mode) ? platform::EntryType::regular : platform::EntryType::other;
                        if (!visitor_.file(folder, name, known, &st)) return false;
                    }
                    break;
                case platform::EntryType::regular:
                case platform::EntryType::other:
                    if (!visitor_.file(folder, name, type, nullptr)) return false;
                    break;
            }
        }
        return visitor_.listed(folder);
    }

    std::size_t open_count() const { return stack_.size() - first_open_; }

    // Closes the shallowest open frame, never the deepest (it is the base for the next open).
    bool evict() {
        if (first_open_ + 1 >= stack_.size()) return false;
        Frame& frame = stack_[first_open_];
        struct stat st;
        if (fstat(frame.fd.get(), &st) == 0) {
            frame.dev = st.st_dev;
            frame.ino = st.st_ino;
        }
        frame.fd.close();
        ++first_open_;
        return true;
    }

    bool descend(const std::string& name) {
        if (open_count() >= budget_) evict();
        const int parent = stack_.back().fd.get();
        files::Fd fd = open_subfolder(parent, name.c_str(), within_);
        int error = fd.valid() ? 0 : errno;
        while (!fd.valid() && (error == EMFILE || error == ENFILE) && evict()) {
            fd = open_subfolder(parent, name.c_str(), within_);
            error = fd.valid() ? 0 : errno;
        }
        if (!fd.valid()) return visitor_.unopenable(parent, name, error);
        const int folder = fd.get();
        Frame frame;
        frame.fd = std::move(fd);
        frame.name = name;
        stack_.push_back(std::move(frame));
        if (!visitor_.entered(parent, stack_.back().name, folder)) return false;
        return list(stack_.back());
    }

    // The frame below the top was closed: open it again through "..", the top's parent,
    // when that is still the folder it was. False when it is not.
    bool reopen_parent(std::size_t top) {
        Frame& parent = stack_[top - 1];
        files::Fd fd(openat(stack_[top].fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid() || !same_folder(fd.get(), parent)) return false;
        parent.fd = std::move(fd);
        first_open_ = top - 1;
        return true;
    }

    bool ascend() {
        const std::size_t top = stack_.size() - 1;
        std::string name = std::move(stack_[top].name);
        if (top > 0 && first_open_ == top && !reopen_parent(top)) {
            stack_.pop_back();
            if (!reopen_from_root()) return visitor_.lost();
            return visitor_.left(stack_.back().fd.get(), name);
        }
        stack_.pop_back();
        if (first_open_ > stack_.size()) first_open_ = stack_.size();
        if (stack_.empty()) return true;
        return visitor_.left(stack_.back().fd.get(), name);
    }

    // Every frame is closed and the top one is needed again (its folder moved meanwhile):
    // open the path again name by name. Frames that can no longer be reached are dropped;
    // answers whether every frame was reached.
    bool reopen_from_root() {
        first_open_ = stack_.size();
        if (stack_.empty()) return true;
        const std::size_t wanted = stack_.size();
        files::Fd fd(openat(base_, root_name_.c_str(), FOLDER_FLAGS));
        if (!fd.valid() || !same_folder(fd.get(), stack_[0])) {
            stack_.clear();
            first_open_ = 0;
            return false;
        }
        std::size_t level = 1;
        for (; level < stack_.size(); ++level) {
            files::Fd next = open_subfolder(fd.get(), stack_[level].name.c_str(), within_);
            if (!next.valid() || !same_folder(next.get(), stack_[level])) break;
            fd = std::move(next);
        }
        stack_.resize(level);
        stack_.back().fd = std::move(fd);
        first_open_ = level - 1;
        return level == wanted;
    }

    int base_;
    std::string root_name_;
    Visitor& visitor_;
    Splitter* splitter_;
    std::size_t budget_;
    platform::FileSystem within_;
    std::vector<Frame> stack_;
    std::size_t first_open_ = 0;
    std::vector<char> own_buffer_;
    std::vector<char>& buffer_;
};

}  // namespace

files::Fd open_subfolder(int parent, const char* name, const platform::FileSystem& within) {
    return files::Fd(platform::open_within(parent, name, FOLDER_FLAGS, within));
}

bool walk(int base, std::string root_name, files::Fd root, Visitor& visitor) {
    return Walk(base, std::move(root_name), std::move(root), visitor, Sharing{}).run();
}

bool walk(int base, std::string root_name, files::Fd root, Visitor& visitor, const Sharing& sharing) {
    return Walk(base, std::move(root_name), std::move(root), visitor, sharing).run();
}

std::string Trail::below(std::string_view name, std::size_t depth) const {
    return paths::join(folders[depth - 1], name);
}

void Trail::going_into(std::string path, std::size_t depth) {
    folders.resize(depth);
    folders.push_back(std::move(path));
}

std::size_t split_point(const std::string& names, std::size_t from, bool keep_one) {
    const std::size_t end = names.size();
    if (from >= end || names.back() != '\0') return std::string::npos;
    // The first name that starts at or after the middle, else the last name.
    std::size_t cut = names.find('\0', from + (end - from) / 2 - 1) + 1;
    if (cut >= end) {
        std::size_t before_last = end >= 2 ? names.rfind('\0', end - 2) : std::string::npos;
        cut = before_last == std::string::npos || before_last < from ? from : before_last + 1;
    }
    if (keep_one && cut == from) return std::string::npos;
    return cut;
}

}  // namespace fs::walk
