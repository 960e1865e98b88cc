#pragma once
// Real processes for the monitor's tests. A LoneProcess is started outside the test's own
// family of processes: the one that starts it ends at once, so the system's first process
// adopts it, as it adopts an app started from the Dock, and Quvel (the test) may ask it to
// quit. It can run as the user "nobody" (the test must be root for that). It is watched
// through a pidfd, so its end is seen even though it is nobody's child here, and killed with
// the object.
//
//     support::TempHome home;
//     std::string main = home / "Applications/Fixture.app/Contents/MacOS/Fixture";
//     support::install_fixture_process(main);
//     support::LoneProcess app(main, {"hold", "8"});
//     ... quit it ...
//     EXPECT_TRUE(app.ends_within(std::chrono::seconds(5)));
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

// The built fixture process (tests/support/programs/fixture_process).
std::string fixture_process();
// The same copied to `path` (its folders made) and made executable for everyone.
void install_fixture_process(const std::string& path);

// Waits until the process holds at least `bytes` resident; false when the time ran out.
bool resident_within(pid_t pid, std::uint64_t bytes, std::chrono::milliseconds limit);
// Waits until the process has run on a processor for at least `used` in all; false when the
// time ran out.
bool ran_within(pid_t pid, std::chrono::milliseconds used, std::chrono::milliseconds limit);

class LoneProcess {
public:
    enum class User { same, nobody };
    // Starts `program` with `args` and returns once it runs that program. Throws when it
    // cannot be started.
    LoneProcess(const std::string& program, const std::vector<std::string>& args, User user = User::same);
    ~LoneProcess();
    LoneProcess(const LoneProcess&) = delete;
    LoneProcess& operator=(const LoneProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const;
    bool ends_within(std::chrono::milliseconds limit) const;
    bool resident_within(std::uint64_t bytes, std::chrono::milliseconds limit) const {
        return support::resident_within(pid_, bytes, limit);
    }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

}  // namespace support
