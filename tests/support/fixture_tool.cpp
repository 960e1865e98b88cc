#include "support/fixture_tool.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/files.h"
#include "support/temp_home.h"
#include "sysbin.h"

namespace support {
namespace {

// What the fixture wrote, or the empty text before it wrote anything.
std::string file_text(const std::string& path) { return bytes_of(path).value_or(""); }

struct Record {
    pid_t pid = 0;
    std::vector<std::string> args;
};

// The log: per call "call K pid P argc C\n", then per argument "LENGTH\n" BYTES "\n".
std::vector<Record> read_log(const std::string& path) {
    std::string log = file_text(path);
    std::vector<Record> records;
    std::size_t pos = 0;
    auto line = [&]() -> std::string {
        std::size_t end = log.find('\n', pos);
        if (end == std::string::npos) throw std::runtime_error("fixture log cut short: " + path);
        std::string text = log.substr(pos, end - pos);
        pos = end + 1;
        return text;
    };
    while (pos < log.size()) {
        Record record;
        unsigned long call = 0, argc = 0;
        long pid = 0;
        if (std::sscanf(line().c_str(), "call %lu pid %ld argc %lu", &call, &pid, &argc) != 3) {
            throw std::runtime_error("fixture log unreadable: " + path);
        }
        record.pid = static_cast<pid_t>(pid);
        for (unsigned long i = 0; i < argc; ++i) {
            std::size_t length = std::stoul(line());
            record.args.push_back(log.substr(pos, length));
            pos += length + 1;
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

std::string fixture_program() { return std::string(QUVEL_TEST_PROGRAMS_DIR) + "/fixture_tool"; }

// mkdtemp fills in the XXXXXX in place, giving a unique folder that the destructor removes.
FixtureTool::FixtureTool(std::string_view name, Registry registry) {
    std::string pattern = run_root() + "/tool-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a fixture case folder");
    folder_ = pattern;
    owns_folder_ = true;
    install(name, registry);
}

// A given folder is not owned, so it and the copy outlive the object; create_directories throws if
// it cannot make the folder.
FixtureTool::FixtureTool(std::string_view name, std::string folder, Registry registry) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    install(name, registry);
}

void FixtureTool::install(std::string_view name, Registry registry) {
    name_ = std::string(name);
    path_ = folder_ + "/" + name_;
    std::error_code ignored;
    // copy_file without an overwrite option fails on an existing target, so a stale copy is
    // removed first.
    std::filesystem::remove(path_, ignored);
    // A copy, not a link: a test's unprivileged child must be able to run it wherever the
    // build folder lives.
    std::filesystem::copy_file(fixture_program(), path_);
    if (registry == Registry::redirect) sysbin::testing::redirect(name_, path_);
}

FixtureTool::~FixtureTool() {
    if (!owns_folder_) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void FixtureTool::write(std::string_view file, int call, std::string_view bytes) const {
    // A positive call number targets one call, so set_status(3, 2) writes "3" to
    // "<path>.status.2"; a call of 0 or less writes "<path>.status".
    std::string path = call > 0 ? fmt::format("{}.{}.{}", path_, file, call) : fmt::format("{}.{}", path_, file);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

FixtureTool& FixtureTool::set_stdout(std::string_view bytes, int call) {
    write("out", call, bytes);
    return *this;
}
FixtureTool& FixtureTool::set_stderr(std::string_view bytes, int call) {
    write("err", call, bytes);
    return *this;
}
FixtureTool& FixtureTool::set_status(int status, int call) {
    write("status", call, std::to_string(status));
    return *this;
}
FixtureTool& FixtureTool::set_delay(std::chrono::milliseconds delay, int call) {
    write("delay_ms", call, std::to_string(delay.count()));
    return *this;
}
FixtureTool& FixtureTool::set_signal(int signal, int call) {
    write("signal", call, std::to_string(signal));
    return *this;
}

FixtureTool& FixtureTool::set_stdout_for(const std::vector<std::string>& args, std::string_view bytes) {
    std::string path = fmt::format("{}.out.args-{}", path_, arguments_key(args));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return *this;
}

FixtureTool::Calls FixtureTool::calls() const {
    Calls calls;
    for (auto& record : read_log(path_ + ".log")) calls.push_back(std::move(record.args));
    return calls;
}

std::vector<pid_t> FixtureTool::pids() const {
    std::vector<pid_t> pids;
    for (const auto& record : read_log(path_ + ".log")) pids.push_back(record.pid);
    return pids;
}

// Polls call_count every 5 ms and answers false once the deadline passes. If enough calls are
// already logged, it answers true without sleeping.
bool FixtureTool::wait_for_calls(std::size_t count, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (call_count() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The name is redirected to a path under a folder this code never creates.
std::string redirect_to_missing(std::string_view name) {
    std::string path = run_root() + "/no-such-folder/" + std::string(name);
    sysbin::testing::redirect(name, path);
    return path;
}

}  // namespace support
