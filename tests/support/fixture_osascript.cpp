/*
 * Steers the copied osascript fixture through side files placed next to its path. Each setter
 * writes one file (".mode", ".vanish", ".rename", ".mount", ".race", ".err", ".status",
 * ".refuse-run", ".hold"), which the fixture reads when it runs. Renames and race actions are
 * collected in members and the whole list is rewritten each time, so earlier requests are kept.
 * hold, wait_until_held and release synchronize with the running fixture through two FIFOs.
 */
#include "support/fixture_osascript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/files.h"

namespace support {
namespace {

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

FixtureOsascript::FixtureOsascript(std::string_view mode) : tool_("osascript") {
    // copy_file with default options fails when the target exists, so any earlier copy is removed
    // first.
    std::filesystem::remove(tool_.path());
    // A copy, not a link: the unprivileged child must be able to run it wherever the build
    // folder lives.
    std::filesystem::copy_file(std::string(QUVEL_TEST_PROGRAMS_DIR) + "/fixture_osascript", tool_.path());
    set_mode(mode);
}

void FixtureOsascript::set_mode(std::string_view mode) { write_file(tool_.path() + ".mode", mode); }

void FixtureOsascript::vanish_during_prompt(std::string_view path) { write_file(tool_.path() + ".vanish", path); }

void FixtureOsascript::rename_during_prompt(std::string_view from, std::string_view to) {
    // Pairs are kept one line each, from then to, in the order asked.
    renames_ += std::string(from) + "\n" + std::string(to) + "\n";
    write_file(tool_.path() + ".rename", renames_);
}

void FixtureOsascript::mount_during_prompt(std::string_view source, std::string_view target) {
    write_file(tool_.path() + ".mount", std::string(source) + "\n" + std::string(target));
}

void FixtureOsascript::exchange_during_run(std::string_view a, std::string_view b) {
    race_ += "exchange\t" + std::string(a) + "\t" + std::string(b) + "\n";
    write_file(tool_.path() + ".race", race_);
}

void FixtureOsascript::occupy_during_run(std::string_view path) {
    race_ += "occupy\t" + std::string(path) + "\n";
    write_file(tool_.path() + ".race", race_);
}

void FixtureOsascript::hold(std::string_view when) {
    // chmod follows mkfifo because the umask may strip the bits the fixture's other user needs.
    // Both FIFOs exist before ".hold" is written.
    for (const char* fifo : {".held", ".release"}) {
        const std::string path = tool_.path() + fifo;
        if (::mkfifo(path.c_str(), 0666) != 0 || ::chmod(path.c_str(), 0666) != 0)
            throw std::runtime_error("cannot make " + path);
    }
    write_file(tool_.path() + ".hold", when);
}

// Opening a FIFO for reading blocks until the fixture opens it for writing. Reading then runs
// until EOF, which comes when the fixture closes its end.
void FixtureOsascript::wait_until_held() const {
    int held = ::open((tool_.path() + ".held").c_str(), O_RDONLY | O_CLOEXEC);
    if (held < 0) throw std::runtime_error("cannot open the held FIFO");
    char byte;
    while (::read(held, &byte, 1) > 0) {
    }
    ::close(held);
}

// Opening for writing blocks until the fixture opens the FIFO for reading; closing at once gives
// it EOF as the release signal.
void FixtureOsascript::release() const {
    int release = ::open((tool_.path() + ".release").c_str(), O_WRONLY | O_CLOEXEC);
    if (release < 0) throw std::runtime_error("cannot open the release FIFO");
    ::close(release);
}

void FixtureOsascript::report_failure(std::string_view err, int status) {
    write_file(tool_.path() + ".err", err);
    write_file(tool_.path() + ".status", std::to_string(status));
}

void FixtureOsascript::refuse_run(int run) { write_file(tool_.path() + ".refuse-run", std::to_string(run)); }

}  // namespace support
