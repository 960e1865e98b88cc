// The memory and processor figures of the vm_stat and ps stand-ins, on kernel readings the
// tests write (their copies built to read "proc" beside themselves) and once each on this
// machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "monitor/memory.h"
#include "monitor/process_groups.h"
#include "monitor/readings.h"
#include "stats/device.h"
#include "support/files.h"
#include "support/fixture_tool.h"
#include "support/processes.h"
#include "support/temp_home.h"
#include "support/waits.h"
#include "sysbin.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A copy of a stand-in built to read the kernel's files from the folder "proc" beside it.
class ProcCase {
public:
    ProcCase(const support::TempHome& home, const std::string& built) {
        folder_ = home.root() + "/proc-case";
        std::filesystem::create_directories(folder_ + "/proc");
        program_ = folder_ + "/" + std::filesystem::path(built).filename().string();
        std::filesystem::copy_file(built, program_);
    }
    const std::string& program() const { return program_; }
    std::string at(const std::string& relative) const { return folder_ + "/proc/" + relative; }
    void write(const std::string& relative, const std::string& text) const { put(at(relative), text); }
    // A file of the folder "sys" beside the program.
    void write_sys(const std::string& relative, const std::string& text) const { put(folder_ + "/sys/" + relative, text); }
    sysbin::Output run(std::vector<std::string> args = {}) const {
        auto output = sysbin::run(sysbin::Command{program_, std::move(args)}, 20s);
        EXPECT_TRUE(output.has_value());
        return output.value_or(sysbin::Output{});
    }

private:
    static void put(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
    }
    std::string folder_, program_;
};

const std::uint64_t PAGE = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
const std::uint64_t HZ = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));

std::string kib(std::uint64_t bytes) { return std::to_string(bytes / 1024) + " kB\n"; }

// Programs' own memory counts as in use wherever the kernel keeps it; of the file cache only
// what is in active use does, and the rest is what macOS calls inactive.
TEST(VmStatStandin, ProgramsMemoryIsActiveOnEitherListAndOnlyIdleFileCacheIsInactive) {
    support::TempHome home;
    ProcCase vm(home, QUVEL_VM_STAT_UNDER_TEST);
    const std::uint64_t MiB = 1 << 20;
    vm.write("meminfo", "MemTotal:       " + kib(16384 * MiB) + "MemFree:        " + kib(1000 * MiB) +
                            "Active:         " + kib(310 * MiB) + "Inactive:       " + kib(7500 * MiB) +
                            "Active(anon):   " + kib(10 * MiB) + "Inactive(anon): " + kib(7000 * MiB) +
                            "Active(file):   " + kib(300 * MiB) + "Inactive(file): " + kib(500 * MiB) +
                            "Unevictable:    " + kib(4 * MiB) + "KernelStack:    " + kib(8 * MiB) +
                            "PageTables:     " + kib(12 * MiB) + "SUnreclaim:     " + kib(16 * MiB) +
                            "Zswap:          " + kib(64 * MiB) + "Zswapped:       " + kib(256 * MiB));
    vm.write("vmstat", "pgfault 77\n");
    auto output = vm.run();
    ASSERT_EQ(output.status, 0) << output.err;
    struct Row {
        std::string label;
        std::uint64_t mib;
    };
    const Row rows[] = {
        {"Pages free", 1000},
        {"Pages active", 10 + 7000 + 300},
        {"Pages inactive", 500},
        {"Pages wired down", 4 + 8 + 12 + 16},
        {"File-backed pages", 800},
        {"Anonymous pages", 7010},
        {"Pages stored in compressor", 256},
        {"Pages occupied by compressor", 64},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(monitor::vm_stat_field(output.out, row.label), row.mib * MiB) << row.label;
    }
    // "In use" is then wired, active and compressed memory: the programs' 7 GiB count.
    sysbin::testing::redirect("vm_stat", vm.program());
    EXPECT_EQ(monitor::mem_used_bytes(), (40 + 7310 + 64) * MiB);
}

// Memory a program holds raises "in use" through the real vm_stat by at least half of it. Other
// programs on a loaded machine grow and shrink meanwhile, so one of a few tries must show it.
TEST(VmStatStandin, MemoryAProgramHoldsCountsAsInUse) {
    support::TempHome home;
    const std::uint64_t held = 512ull << 20;
    std::string program = support::fixture_process();
    std::vector<std::string> seen;
    bool raised = false;
    for (int attempt = 0; attempt < 5 && !raised; ++attempt) {
        auto before = monitor::mem_used_bytes();
        pid_t pid = 0;
        char* args[] = {program.data(), const_cast<char*>("hold"), const_cast<char*>("512"), nullptr};
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ), 0);
        bool resident = support::resident_within(pid, held, support::SYSTEM_WAIT);
        auto during = monitor::mem_used_bytes();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(resident && before && during);
        std::int64_t grew = static_cast<std::int64_t>(*during) - static_cast<std::int64_t>(*before);
        seen.push_back(std::to_string(grew >> 20) + " MiB");
        raised = grew >= static_cast<std::int64_t>(held / 2);
    }
    EXPECT_TRUE(raised) << "in use grew by " << testing::PrintToString(seen) << " while 512 MiB were held";
}

// "/proc/PID/stat" with the fields the listing reads: processor ticks, threads, start, size.
std::string stat_line(long pid, const std::string& name, std::uint64_t utime, std::uint64_t stime,
                      std::uint64_t threads, std::uint64_t started) {
    std::ostringstream line;
    line << pid << " (" << name << ") S 1 1 1 0 -1 4194560 100 0 0 0 " << utime << " " << stime << " 0 0 20 0 "
         << threads << " 0 " << started << " 1000000 250 18446744073709551615\n";
    return line.str();
}

class PsStandin : public testing::Test {
protected:
    void process(long pid, const std::string& name, std::uint64_t used_ticks, std::uint64_t threads,
                 double started_s) {
        std::string folder = std::to_string(pid);
        ps.write(folder + "/stat", stat_line(pid, name, used_ticks - used_ticks / 4, used_ticks / 4, threads,
                                             static_cast<std::uint64_t>(started_s * HZ)));
        std::error_code ignored;
        std::filesystem::remove(ps.at(folder + "/exe"), ignored);
        std::filesystem::create_symlink("/usr/bin/" + name, ps.at(folder + "/exe"));
    }
    void clock(double uptime) { ps.write("uptime", std::to_string(uptime) + " 1.00\n"); }
    // %CPU by pid, from the busiest-first listing.
    std::map<long, std::string> shares() {
        auto output = ps.run({"-Aeo", "pid,pcpu,rss,comm", "-r"});
        EXPECT_EQ(output.status, 0) << output.err;
        std::map<long, std::string> found;
        std::istringstream rows(output.out);
        std::string row;
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            std::istringstream fields(row);
            long pid = 0;
            std::string share;
            fields >> pid >> share;
            found[pid] = share;
        }
        return found;
    }

    support::TempHome home;
    ProcCase ps{home, QUVEL_PS_UNDER_TEST};
};

TEST_F(PsStandin, TheShareIsTheProcessorTimeUsedSinceTheLastListing) {
    clock(100.0);
    process(4242, "spinner", 10 * HZ, 1, 50.0);
    process(4243, "worker", HZ / 10, 1, 60.0);
    process(4244, "builder", 20 * HZ, 2, 40.0);
    process(4245, "steady", 30 * HZ, 1, 10.0);
    // No listing before: its own two samples saw no time pass, so each shows its share since
    // it started (10 s in 50 s).
    EXPECT_EQ(shares()[4242], "20.0");

    clock(101.0);
    process(4242, "spinner", 10 * HZ + 9 * HZ / 10, 1, 50.0);    // 0.9 s in the last second
    process(4243, "worker", HZ / 4, 1, 100.5);                    // a new process under an old id
    process(4244, "builder", 20 * HZ + 19 * HZ / 10, 2, 40.0);   // two threads, 1.9 s
    process(4245, "steady", 30 * HZ + 102 * HZ / 100, 1, 10.0);  // a tick more than one thread can use
    auto found = shares();
    EXPECT_EQ(found[4242], "90.0");
    EXPECT_EQ(found[4243], "50.0");  // 0.25 s since it started half a second ago
    EXPECT_EQ(found[4244], "190.0");
    EXPECT_EQ(found[4245], "100.0");
}

// The stored sample lives in a folder of this user's that nobody else may enter; a folder
// that others may write, or a link in its place, is never used (and never followed), so each
// listing takes its own samples.
TEST_F(PsStandin, ASampleFolderOthersCouldChangeIsNotUsed) {
    const std::string folder = home.tmp() + "/quvel-ps-" + std::to_string(geteuid());
    const std::string elsewhere = home.root() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    for (int kind = 0; kind < 2; ++kind) {
        std::filesystem::remove_all(folder);
        if (kind == 0) {
            std::filesystem::create_directories(folder);
            chmod(folder.c_str(), 0777);
        } else {
            std::filesystem::create_directory_symlink(elsewhere, folder);
        }
        clock(100.0);
        process(4242, "spinner", 10 * HZ, 1, 50.0);
        EXPECT_EQ(shares()[4242], "20.0");
        clock(101.0);
        process(4242, "spinner", 10 * HZ + 9 * HZ / 10, 1, 50.0);
        EXPECT_EQ(shares()[4242], "21.4") << kind;  // 10.9 s in 51 s: nothing stored was read
        EXPECT_EQ(support::names_in(elsewhere), std::vector<std::string>{});
    }
}

// A kernel thread has no executable: it is listed by its program's name, without the
// instance Linux adds after a slash, so its workers read as one program and group as one row.
TEST_F(PsStandin, KernelWorkersAreListedAndGroupedByTheirProgramsName) {
    clock(100.0);
    process(4242, "bash", HZ, 1, 50.0);
    for (auto [pid, name] : {std::pair(10L, "kworker/7:1H-kblockd"), std::pair(11L, "kworker/u32:0-events_unbound"),
                             std::pair(12L, "ksoftirqd/0"), std::pair(13L, "rcu_preempt")}) {
        ps.write(std::to_string(pid) + "/stat", stat_line(pid, name, 0, 0, 1, 100));
    }
    auto output = ps.run({"-Aeo", "pid,pcpu,rss,comm", "-r"});
    ASSERT_EQ(output.status, 0) << output.err;
    std::map<long, std::string> comm;
    std::istringstream rows(output.out);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        long pid = 0;
        std::string share, rss, name;
        fields >> pid >> share >> rss >> name;
        comm[pid] = name;
    }
    EXPECT_EQ(comm, (std::map<long, std::string>{
                        {10, "kworker"}, {11, "kworker"}, {12, "ksoftirqd"}, {13, "rcu_preempt"}, {4242, "/usr/bin/bash"}}));

    std::map<std::string, std::uint32_t> groups;
    for (const auto& group : monitor::process_groups_from(output.out)) groups[group.name] = group.count;
    EXPECT_EQ(groups, (std::map<std::string, std::uint32_t>{{"bash", 1}, {"kworker", 2}, {"ksoftirqd", 1}, {"rcu_preempt", 1}}));
}

// Installed memory, as macOS's hw.memsize gives it: the kernel's online memory blocks, else
// the firmware's table of memory devices, else the memory the kernel manages after what the
// firmware and the kernel keep for themselves.
TEST(SysctlStandin, MemorySizeIsTheInstalledMemory) {
    const std::uint64_t MiB = 1 << 20, GiB = 1 << 30;
    // One SMBIOS structure: its type, length and handle, its fields, then its strings.
    auto structure = [](std::uint8_t type, std::vector<std::pair<std::size_t, std::uint32_t>> fields, std::size_t length) {
        std::string out(length, '\0');
        out[0] = static_cast<char>(type);
        out[1] = static_cast<char>(length);
        for (auto [at, value] : fields) {
            for (std::size_t i = 0; i < (at == 0x1c ? 4u : 2u); ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
        }
        return out + std::string("DIMM\0\0", 6);
    };
    const std::string firmware = structure(0, {}, 0x18) +                    // the BIOS: no memory device
                                 structure(17, {{0x0c, 8192}}, 0x28) +        // 8 GiB in MiB
                                 structure(17, {{0x0c, 0x7fff}, {0x1c, 16384}}, 0x28) +  // 16 GiB, extended
                                 structure(17, {{0x0c, 0x8000 | 1024}}, 0x28) +          // 1 MiB in KiB
                                 structure(17, {{0x0c, 0}}, 0x28) +                      // an empty slot
                                 structure(17, {{0x0c, 0xffff}}, 0x28) +                 // unknown
                                 structure(127, {}, 4) + structure(17, {{0x0c, 4096}}, 0x28);  // after the end

    struct Case {
        std::string name;
        std::map<std::string, std::string> sys;
        std::uint64_t memsize;
    };
    const std::map<std::string, std::string> blocks = {
        {"devices/system/memory/block_size_bytes", "8000000\n"},
        {"devices/system/memory/memory0/online", "1\n"},
        {"devices/system/memory/memory1/online", "1\n"},
        {"devices/system/memory/memory32/online", "1\n"},
        {"devices/system/memory/memory33/online", "0\n"},  // taken offline
        {"devices/system/memory/power/online", "1\n"},     // no block
    };
    auto with = [](std::map<std::string, std::string> a, const std::map<std::string, std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"online blocks", blocks, 3 * 128 * MiB},
        {"blocks before the firmware", with(blocks, {{"firmware/dmi/tables/DMI", firmware}}), 3 * 128 * MiB},
        {"the firmware's table", {{"firmware/dmi/tables/DMI", firmware}}, 24 * GiB + MiB},
        {"an unreadable block size", with({{"firmware/dmi/tables/DMI", firmware}}, {{"devices/system/memory/block_size_bytes", "zz\n"}}),
         24 * GiB + MiB},
        {"a table cut short", {{"firmware/dmi/tables/DMI", firmware.substr(0, 0x18 + 6 + 0x20)}}, 23 * GiB + 512 * MiB},
        {"nothing but the kernel's figure", {}, 23 * GiB + 512 * MiB},
    };
    for (const auto& c : cases) {
        support::TempHome home;
        ProcCase sysctl(home, QUVEL_SYSCTL_UNDER_TEST);
        sysctl.write("meminfo", "MemTotal:       " + kib(23 * GiB + 512 * MiB));
        for (const auto& [file, text] : c.sys) sysctl.write_sys(file, text);
        auto output = sysctl.run({"-n", "hw.memsize"});
        EXPECT_EQ(output.out, std::to_string(c.memsize) + "\n") << c.name;
        sysbin::testing::redirect("sysctl", sysctl.program());
        EXPECT_EQ(stats::device_info().memory, std::to_string(c.memsize >> 30) + " GB") << c.name;
        sysbin::testing::reset();
    }
}

// On this machine: a process that spins shows a larger share than one that waits, both when
// the listing samples by itself and when it measures from the listing before.
TEST(PsStandinLive, ASpinningProcessOutranksAnIdleOne) {
    support::TempHome home;
    std::string program = support::fixture_process();
    pid_t spinning = 0, idle = 0;
    char* spin_args[] = {program.data(), const_cast<char*>("spin"), nullptr};
    char* idle_args[] = {program.data(), const_cast<char*>("idle"), nullptr};
    ASSERT_EQ(posix_spawn(&spinning, program.c_str(), nullptr, nullptr, spin_args, environ), 0);
    ASSERT_EQ(posix_spawn(&idle, program.c_str(), nullptr, nullptr, idle_args, environ), 0);
    // Listed once the spinning one is well under way.
    ASSERT_TRUE(support::ran_within(spinning, 100ms, support::SYSTEM_WAIT));
    std::vector<std::map<pid_t, double>> listings;
    for (int listing = 0; listing < 2; ++listing) {
        auto output = sysbin::run(sysbin::cmd("ps").arg("-Aeo").arg("pid,pcpu,rss,comm").arg("-r"), 20s);
        ASSERT_TRUE(output && output->success());
        std::map<pid_t, double> shares;
        std::istringstream rows(output->out);
        std::string row;
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            std::istringstream fields(row);
            pid_t pid = 0;
            double share = 0;
            if (fields >> pid >> share) shares[pid] = share;
        }
        listings.push_back(shares);
        std::this_thread::sleep_for(500ms);
    }
    kill(spinning, SIGKILL);
    kill(idle, SIGKILL);
    waitpid(spinning, nullptr, 0);
    waitpid(idle, nullptr, 0);
    for (const auto& shares : listings) {
        ASSERT_TRUE(shares.contains(spinning) && shares.contains(idle));
        EXPECT_GT(shares.at(spinning), shares.at(idle));
        EXPECT_LT(shares.at(idle), 5.0);
    }
}

}  // namespace
