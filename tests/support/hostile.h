#pragma once
// What a hostile home holds, built for a test: a link the kernel follows but a resolver of
// paths cannot, folder listings that break off part-way, and a byte-for-byte picture of a
// folder to prove nothing in it changed.
//
//     support::FixtureHome home;
//     support::UnfollowableLink link(home, home / "Library/Caches", home / "Documents");
//     auto before = support::tree_bytes(home / "Documents");
//     ... code under test ...
//     EXPECT_EQ(support::tree_bytes(home / "Documents"), before);
#include <cstddef>
#include <map>
#include <string>

#include "support/temp_home.h"

namespace support {

// A symbolic link at `link` that the kernel follows to the existing folder `target`, while
// realpath(3) fails on it (ENAMETOOLONG): the way there runs through folders nested deeper
// than PATH_MAX, built beside the home folder. Removed again (link and folders) with the
// object. Throws std::runtime_error when the file system does not behave so.
class UnfollowableLink {
public:
    UnfollowableLink(const TempHome& home, std::string link, std::string target);
    ~UnfollowableLink();
    UnfollowableLink(const UnfollowableLink&) = delete;
    UnfollowableLink& operator=(const UnfollowableLink&) = delete;

    const std::string& path() const { return link_; }

private:
    std::string link_, scratch_;
};

// While it lives, every folder listing (of any thread) breaks off with `error` once it has
// given `entries` entries, as a failing disk or a network share would.
class BrokenListings {
public:
    BrokenListings(std::size_t entries, int error);
    ~BrokenListings();
    BrokenListings(const BrokenListings&) = delete;
    BrokenListings& operator=(const BrokenListings&) = delete;
};

// Every entry below `folder` (links not followed), by its path relative to it: "dir", "link
// to <target>", or "file <bytes>" (anything else: "other").
std::map<std::string, std::string> tree_bytes(const std::string& folder);

// The same picture with each entry's bytes as their size and a digest: short enough to read
// in a failure's message.
std::map<std::string, std::string> tree_fingerprint(const std::string& folder);

}  // namespace support
