// `ps` on Linux, for the process listings the program reads, from /proc, in macOS's layout:
//   ps axm -o pid,rss,comm               every process, most memory first
//   ps -Aeo pid,pcpu,rss,comm -r         every process, busiest first
// The options a, x, A and e select every process (on macOS -e adds the environment, which
// these columns never show), m sorts by resident memory and r by processor share; the
// columns pid, pcpu, rss and comm are known. comm is the executable's full path where the
// kernel tells it, else the process's short name, as macOS's ps shows for processes it may
// not inspect: its program's name, without the instance Linux adds after a slash
// ("kworker" for "kworker/7:1H-kblockd"), as a short name on macOS holds none and a slash
// would read as a path. Control characters in it are written as octal escapes, so a name
// can never start a row of its own. Any other option, column or selection fails as macOS's
// ps fails for an option it does not know.
//
// %CPU is the share of one processor over a recent window, as macOS's ps shows it (a process
// that has just started spinning reads close to 100, not its lifetime average). Each listing
// that shows it keeps the processes' processor times in a private folder of this user's
// below the temporary folder; the next listing measures from there. Without a sample of the
// last few seconds the listing takes two of its own, a quarter of a second apart. A process
// younger than the window shows its share since it started.
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <thread>
#include <variant>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "usage: ps [-AaCcEefhjlMmrSTvwXx] [-O fmt | -o fmt] [-G gid[,gid...]]\n"
    "          [-g grp[,grp...]] [-u [uid,uid...]]\n"
    "          [-p pid[,pid...]] [-t tty[,tty...]] [-U user[,user...]]\n"
    "       ps [-L]\n";

enum class Column { pid, pcpu, rss, comm };
enum class Order { pid, memory, cpu };

struct Request {
    std::vector<Column> columns;
    Order order = Order::pid;
};

struct Process {
    long pid = 0;
    std::uint64_t started = 0;  // clock ticks after boot
    std::uint64_t used = 0;     // clock ticks of processor time, user and system
    std::uint64_t threads = 1;
    double pcpu = 0;
    std::uint64_t rss_kib = 0;
    std::string comm;
};

// Every process at one moment, and that moment in seconds after boot.
struct Snapshot {
    double uptime = 0;
    std::vector<Process> processes;
};

// The recent window: a stored sample at most this old is measured from; without one the
// listing takes its own pair of samples, OWN_WINDOW apart.
constexpr double OLDEST_SAMPLE_S = 10.0;
constexpr auto OWN_WINDOW = std::chrono::milliseconds(250);
// Shorter windows are too coarse for the kernel's tick counts (a hundredth of a second).
constexpr double SHORTEST_WINDOW_S = 0.25;
constexpr std::string_view SAMPLE_FILE = "cpu-times";

int illegal(char letter) { return standin::fail(fmt::format("ps: illegal option -- {}\n{}", letter, USAGE)); }

std::optional<std::vector<Column>> columns_of(std::string_view list, std::string& unknown) {
    std::vector<Column> columns;
    while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        if (name == "pid") columns.push_back(Column::pid);
        else if (name == "pcpu" || name == "%cpu") columns.push_back(Column::pcpu);
        else if (name == "rss") columns.push_back(Column::rss);
        else if (name == "comm") columns.push_back(Column::comm);
        else {
            unknown = std::string(name);
            return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return columns;
}

// Answers the request, or the exit status after the error was written.
std::variant<Request, int> read_request(int argc, char** argv) {
    Request request;
    bool every = false;
    bool listed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // BSD's old form: the first word may leave out the dash ("ps axm").
        if (word.starts_with('-')) word.remove_prefix(1);
        else if (i != 1) return standin::fail(USAGE);
        if (word.empty()) return standin::fail(USAGE);
        for (std::size_t k = 0; k < word.size(); ++k) {
            char letter = word[k];
            switch (letter) {
                case 'a': case 'x': case 'A': case 'e': every = true; break;
                case 'm': request.order = Order::memory; break;
                case 'r': request.order = Order::cpu; break;
                case 'o': {
                    std::string_view list = word.substr(k + 1);
                    if (list.empty()) {
                        if (++i == argc) return illegal('o');
                        list = argv[i];
                    }
                    std::string unknown;
                    auto columns = columns_of(list, unknown);
                    if (!columns) return standin::fail(fmt::format("ps: {}: keyword not found\nps: no valid keywords\n", unknown));
                    request.columns.insert(request.columns.end(), columns->begin(), columns->end());
                    listed = true;
                    k = word.size();
                    break;
                }
                default: return illegal(letter);
            }
        }
    }
    // Only the listings of every process with chosen columns are known here.
    if (!every || !listed || request.columns.empty()) return standin::fail(USAGE);
    return request;
}

std::string visible(std::string_view name) {
    std::string out;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            out += fmt::format("\\{:03o}", byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string executable(long pid, std::string_view short_name) {
    char buffer[PATH_MAX];
    std::string link = standin::proc_file(fmt::format("{}/exe", pid));
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) {
        // "/" alone, or a name that begins with one, keeps what it has.
        std::size_t slash = short_name.find('/');
        return std::string(slash == 0 ? short_name : short_name.substr(0, slash));
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    // A program replaced on disk while it runs.
    constexpr std::string_view GONE = " (deleted)";
    if (path.ends_with(GONE)) path.resize(path.size() - GONE.size());
    return path;
}

// /proc/PID/stat: "PID (name) state ppid ..."; the name may hold blanks and parentheses.
std::optional<Process> process(long pid, std::uint64_t page, bool with_path) {
    std::string stat = standin::read_text(standin::proc_file(fmt::format("{}/stat", pid)));
    auto open = stat.find('(');
    auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    auto fields = text::words(std::string_view(stat).substr(close + 1));
    // After the name: state is field 0, utime 11, stime 12, threads 17, starttime 19, rss 21.
    if (fields.size() < 22) return std::nullopt;
    auto at = [&](std::size_t k) { return standin::number(fields[k]).value_or(0); };
    Process found;
    found.pid = pid;
    found.used = at(11) + at(12);
    found.threads = std::max<std::uint64_t>(at(17), 1);
    found.started = at(19);
    found.rss_kib = at(21) * page / 1024;
    if (with_path) found.comm = visible(executable(pid, std::string_view(stat).substr(open + 1, close - open - 1)));
    return found;
}

double uptime() {
    double seconds = 0;
    const std::string since_boot = standin::read_text(standin::proc_file("uptime"));
    auto words = text::words(since_boot);
    if (!words.empty()) std::from_chars(words[0].data(), words[0].data() + words[0].size(), seconds);
    return seconds;
}

Snapshot snapshot(bool with_paths) {
    Snapshot taken;
    taken.uptime = uptime();
    std::uint64_t page = standin::page_size();
    std::string folder = standin::proc_file("");
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            auto pid = standin::number(entry->d_name);
            if (!pid) continue;
            // A process that ended meanwhile is simply not listed.
            if (auto listed = process(static_cast<long>(*pid), page, with_paths)) taken.processes.push_back(std::move(*listed));
        }
        closedir(dir);
    }
    return taken;
}

std::uint64_t ticks_per_second() {
    long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? static_cast<std::uint64_t>(hz) : 100;
}

// Each process's share over the time since `before`: processor ticks used in the window
// over the window's ticks. A process that is not in `before` (it started since, or its id
// now belongs to another) shows its share since it started.
void measure(Snapshot& now, const Snapshot& before, std::uint64_t hz) {
    std::map<std::pair<long, std::uint64_t>, std::uint64_t> earlier;
    for (const auto& p : before.processes) earlier[{p.pid, p.started}] = p.used;
    double window = now.uptime - before.uptime;
    for (auto& p : now.processes) {
        auto seen = earlier.find({p.pid, p.started});
        double used = static_cast<double>(p.used);
        double span = now.uptime - static_cast<double>(p.started) / static_cast<double>(hz);
        if (seen != earlier.end() && window > 0 && seen->second <= p.used) {
            used = static_cast<double>(p.used - seen->second);
            span = window;
        }
        // The counts come in whole ticks: a share rounded beyond what its threads can use is cut.
        double share = span > 0 ? used / static_cast<double>(hz) * 100.0 / span : 0.0;
        p.pcpu = std::min(share, 100.0 * static_cast<double>(p.threads));
    }
}

// This user's folder for the stored sample: made 0700 where missing, and used only when it
// is a folder of this user's that nobody else may enter (never through a link).
files::Fd sample_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string path = fmt::format("{}/quvel-ps-{}", base, geteuid());
    (void)mkdir(path.c_str(), 0700);
    files::Fd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    bool private_folder = folder.valid() && fstat(folder.get(), &st) == 0 && st.st_uid == geteuid() &&
                          (st.st_mode & 077) == 0;
    return private_folder ? std::move(folder) : files::Fd();
}

// Per sample, oldest first: "uptime SECONDS", then "pid started used" per process; a sample
// whose heading does not read ends what is read.
std::vector<Snapshot> stored_samples(int folder) {
    std::vector<Snapshot> samples;
    auto text = files::read_regular_at(folder, std::string(SAMPLE_FILE));
    if (!text) return samples;
    for (auto line : text::lines(*text)) {
        if (line.starts_with("uptime ")) {
            Snapshot sample;
            std::string_view seconds = line.substr(7);
            auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), sample.uptime);
            if (error != std::errc() || end != seconds.data() + seconds.size()) break;
            samples.push_back(std::move(sample));
            continue;
        }
        auto words = text::words(line);
        if (samples.empty() || words.size() != 3) continue;
        auto pid = standin::number(words[0]), started = standin::number(words[1]), used = standin::number(words[2]);
        if (!pid || !started || !used) continue;
        samples.back().processes.push_back(Process{static_cast<long>(*pid), *started, *used, 1, 0, 0, {}});
    }
    return samples;
}

// Written whole under a name of its own, then put in place, so a listing running beside
// this one reads the old samples or the new ones, never half of them.
void store_samples(int folder, const std::vector<const Snapshot*>& samples) {
    std::string text;
    for (const auto* sample : samples) {
        text += fmt::format("uptime {:.2f}\n", sample->uptime);
        for (const auto& p : sample->processes) text += fmt::format("{} {} {}\n", p.pid, p.started, p.used);
    }
    std::string temporary = fmt::format("{}.{}", SAMPLE_FILE, getpid());
    files::Fd fd(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return;
    bool written = files::write_all(fd.get(), text);
    fd.close();
    if (!written || renameat(folder, temporary.c_str(), folder, std::string(SAMPLE_FILE).c_str()) != 0) {
        unlinkat(folder, temporary.c_str(), 0);
    }
}

// The newest stored sample at least the shortest window and at most the oldest allowed
// before `now`.
const Snapshot* base_for(const std::vector<Snapshot>& samples, double now) {
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        double age = now - it->uptime;
        if (age >= SHORTEST_WINDOW_S && age <= OLDEST_SAMPLE_S) return &*it;
    }
    return nullptr;
}

// Every process, with its recent share of processor time when `shares` asks for it.
std::vector<Process> processes(bool shares) {
    if (!shares) return snapshot(true).processes;
    const std::uint64_t hz = ticks_per_second();
    files::Fd folder = sample_folder();
    auto stored = folder.valid() ? stored_samples(folder.get()) : std::vector<Snapshot>{};
    const Snapshot* base = base_for(stored, uptime());
    Snapshot own;
    if (!base) {
        own = snapshot(false);
        base = &own;
        std::this_thread::sleep_for(OWN_WINDOW);
    }
    Snapshot now = snapshot(true);
    measure(now, *base, hz);
    if (folder.valid()) {
        // The last two samples at least the shortest window apart: the older one serves the
        // listings that follow the newer one closely.
        const Snapshot* last = stored.empty() ? nullptr : &stored.back();
        if (!last || now.uptime - last->uptime >= SHORTEST_WINDOW_S || now.uptime < last->uptime) {
            std::vector<const Snapshot*> kept;
            if (last && now.uptime > last->uptime) kept.push_back(last);
            kept.push_back(&now);
            store_samples(folder.get(), kept);
        }
    }
    return std::move(now.processes);
}

std::string cell(Column column, const Process& p) {
    switch (column) {
        case Column::pid: return std::to_string(p.pid);
        case Column::pcpu: return fmt::format("{:.1f}", p.pcpu);
        case Column::rss: return std::to_string(p.rss_kib);
        case Column::comm: return p.comm;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    auto read = read_request(argc, argv);
    if (auto* status = std::get_if<int>(&read)) return *status;
    const auto& request = std::get<Request>(read);

    bool shares = std::find(request.columns.begin(), request.columns.end(), Column::pcpu) != request.columns.end() ||
                  request.order == Order::cpu;
    auto listing = processes(shares);
    std::sort(listing.begin(), listing.end(), [](const Process& a, const Process& b) { return a.pid < b.pid; });
    if (request.order == Order::memory) {
        std::stable_sort(listing.begin(), listing.end(), [](const Process& a, const Process& b) { return a.rss_kib > b.rss_kib; });
    } else if (request.order == Order::cpu) {
        std::stable_sort(listing.begin(), listing.end(), [](const Process& a, const Process& b) { return a.pcpu > b.pcpu; });
    }

    // Numbers are right-aligned in columns as wide as their widest value; the command,
    // left-aligned, takes the rest of the line.
    struct Heading {
        std::string_view title;
        std::size_t width;
    };
    auto heading = [](Column column) -> Heading {
        switch (column) {
            case Column::pid: return {"PID", 5};
            case Column::pcpu: return {"%CPU", 5};
            case Column::rss: return {"RSS", 6};
            case Column::comm: return {"COMM", 0};
        }
        return {"", 0};
    };
    std::vector<std::size_t> widths;
    for (auto column : request.columns) {
        std::size_t width = heading(column).width;
        if (column != Column::comm) {
            for (const auto& p : listing) width = std::max(width, cell(column, p).size());
        }
        widths.push_back(width);
    }
    auto line = [&](auto&& text_of) {
        std::string out;
        for (std::size_t i = 0; i < request.columns.size(); ++i) {
            if (i) out += ' ';
            std::string text = text_of(request.columns[i]);
            bool last = i + 1 == request.columns.size();
            if (request.columns[i] == Column::comm) {
                out += last ? text : fmt::format("{:<{}}", text, std::max<std::size_t>(widths[i], 4));
            } else {
                out += fmt::format("{:>{}}", text, widths[i]);
            }
        }
        return out + "\n";
    };
    std::string out = line([&](Column column) { return std::string(heading(column).title); });
    for (const auto& p : listing) out += line([&](Column column) { return cell(column, p); });
    standin::put(out);
    return 0;
}
