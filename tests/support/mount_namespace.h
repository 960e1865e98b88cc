#pragma once
// Another file system inside a test tree: bind mounts made in a forked child with a private
// mount namespace (and a private user namespace when the tests do not run as root), so
// nothing outside that child ever sees them. A bind mount keeps the device number of the
// folder around it: only a mount id tells it apart.
//
//     support::FixtureHome home;
//     const std::string disk = home.folder("Elsewhere"), at = home.folder("Library/Caches/app/disk");
//     auto ran = support::with_bind_mounts({{disk, at}}, [&] {
//         ... code under test, which sees `disk` mounted at `at` ...
//         return answer;
//     });
//     if (!ran) GTEST_SKIP() << ran.error();
//     EXPECT_EQ(*ran, ...);   // and `disk`, seen from here, still holds what it held
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace support {

// `source` (an existing folder) mounted at `target` (an existing folder, hidden meanwhile);
// with `disk`, a disk of its own (a tmpfs, standing for a drive) mounted at `target` instead,
// holding a copy of `source`'s tree.
struct BindMount {
    std::string source;
    std::string target;
    bool disk = false;
};

// Runs `body` in a forked child (as support::in_child) once every mount is in place there,
// and answers the text it returned; or why the kernel refused the namespaces or a mount, for
// the test to skip with.
std::expected<std::string, std::string> with_bind_mounts(const std::vector<BindMount>& mounts,
                                                         const std::function<std::string()>& body);

// Inside the body of `with_bind_mounts`: one more mount, made now (for a mount that appears
// while the code under test runs). Answers the empty text, or why it failed.
std::string mount_now(const BindMount& mount);

}  // namespace support
