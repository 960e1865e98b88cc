// `ps` on Linux, for the process listings the program reads, from /proc, in macOS's layout:
//   ps axm -o pid,rss,comm               every process, most memory first
//   ps -Aeo pid,pcpu,rss,comm -r         every process, busiest first
// The options a, x, A and e select every process (on macOS -e adds the environment, which
// these columns never show), m sorts by resident memory and r by processor share; the
// columns pid, pcpu, rss and comm are known. comm is the executable's full path where the
// kernel tells it, else the process's short name, as macOS's ps shows for processes it may
// not inspect; control characters in it are written as octal escapes, so a name can never
// start a row of its own. %CPU is the share of one processor the process used since it
// started, as Linux's own ps reports it. Any other option, column or selection fails as
// macOS's ps fails for an option it does not know.
#include <dirent.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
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
    double pcpu = 0;
    std::uint64_t rss_kib = 0;
    std::string comm;
};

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
    std::string link = fmt::format("/proc/{}/exe", pid);
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return std::string(short_name);
    std::string path(buffer, static_cast<std::size_t>(n));
    // A program replaced on disk while it runs.
    constexpr std::string_view GONE = " (deleted)";
    if (path.ends_with(GONE)) path.resize(path.size() - GONE.size());
    return path;
}

// /proc/PID/stat: "PID (name) state ppid ..."; the name may hold blanks and parentheses.
std::optional<Process> process(long pid, double uptime, std::uint64_t ticks_per_second, std::uint64_t page) {
    std::string stat = standin::read_text(fmt::format("/proc/{}/stat", pid));
    auto open = stat.find('(');
    auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    auto fields = standin::split_words(std::string_view(stat).substr(close + 1));
    // After the name: state is field 0, utime 11, stime 12, starttime 19, rss 21.
    if (fields.size() < 22) return std::nullopt;
    auto at = [&](std::size_t k) { return standin::number(fields[k]).value_or(0); };
    Process found;
    found.pid = pid;
    double used = static_cast<double>(at(11) + at(12)) / static_cast<double>(ticks_per_second);
    double lived = uptime - static_cast<double>(at(19)) / static_cast<double>(ticks_per_second);
    found.pcpu = lived > 0 ? used * 100.0 / lived : 0.0;
    found.rss_kib = at(21) * page / 1024;
    found.comm = visible(executable(pid, std::string_view(stat).substr(open + 1, close - open - 1)));
    return found;
}

std::vector<Process> processes() {
    double uptime = 0;
    const std::string since_boot = standin::read_text("/proc/uptime");
    auto words = standin::split_words(since_boot);
    if (!words.empty()) std::from_chars(words[0].data(), words[0].data() + words[0].size(), uptime);
    long hz = sysconf(_SC_CLK_TCK);
    std::uint64_t ticks = hz > 0 ? static_cast<std::uint64_t>(hz) : 100;
    std::uint64_t page = standin::page_size();

    std::vector<Process> found;
    if (DIR* dir = opendir("/proc")) {
        while (dirent* entry = readdir(dir)) {
            auto pid = standin::number(entry->d_name);
            if (!pid) continue;
            // A process that ended meanwhile is simply not listed.
            if (auto listed = process(static_cast<long>(*pid), uptime, ticks, page)) found.push_back(std::move(*listed));
        }
        closedir(dir);
    }
    return found;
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

    auto listing = processes();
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
