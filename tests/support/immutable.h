#pragma once
// A file or folder made immutable for a test, as `chattr +i` makes it (root with the right to
// do so, on a file system that keeps the attribute), and made changeable again at the end.
#include <string>

namespace support {

class Immutable {
public:
    explicit Immutable(std::string path);
    ~Immutable();
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    // Whether the attribute was set: a test without it has nothing to show.
    bool set() const { return set_; }

private:
    std::string path_;
    bool set_ = false;
};

}  // namespace support
