// `netstat -ib` on Linux: the interface table with byte counts, in macOS's layout, from
// /proc/net/dev, the interfaces' folders under /sys/class/net and their addresses. Names
// follow macOS: the loopback is lo0 and every Ethernet-like interface backed by a device
// (wired or wireless) is en0, en1, ... in the kernel's order; virtual interfaces keep their
// own names. Each interface has its link-level row, then one row per IPv4 or IPv6 address
// with the interface's counters (Linux keeps none per address). Any other use fails with
// macOS's usage text.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "usage: netstat [-AaLlnW] [-f address_family | -p protocol]\n"
    "       netstat [-gilns] [-v] [-f address_family] [-I interface]\n";

// Compared with the number read from each interface's sysfs "type" file; wireless interfaces
// report this same type, so they are named en too.
constexpr std::uint64_t ARPHRD_ETHER = 1;

// One row of /proc/net/dev plus what sysfs tells of it. linux_name builds every sysfs path and
// matches getifaddrs entries; name is only printed.
struct Interface {
    std::string linux_name, name;
    std::uint64_t rx_bytes = 0, rx_packets = 0, rx_errors = 0;
    std::uint64_t tx_bytes = 0, tx_packets = 0, tx_errors = 0, collisions = 0;
    std::uint64_t mtu = 0, index = 0;
    bool up = false, ethernet = false, hardware = false;
    std::string address;  // link-level, for Ethernet-like interfaces
};

// An unreadable file gives empty text, which standin::number rejects, so mtu and index fall back
// to 0.
std::string sys_value(const Interface& link, std::string_view name) {
    return std::string(text::trim(standin::read_text("/sys/class/net/" + link.linux_name + "/" + std::string(name))));
}

// The interface flags, written in hexadecimal ("0x1003").
std::uint64_t flags_of(std::string_view text) {
    // Text without "0x", or with anything after the hex digits, counts as no flags, so the
    // interface is shown as down.
    if (!text.starts_with("0x")) return 0;
    text.remove_prefix(2);
    std::uint64_t flags = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), flags, 16);
    return error == std::errc() && end == text.data() + text.size() ? flags : 0;
}

// "  eth0: 373690305 13143 0 0 0 0 0 0 812675 9892 0 0 0 0 0 0"
std::vector<Interface> interfaces() {
    std::vector<Interface> found;
    const std::string table = standin::read_text("/proc/net/dev");
    auto lines = text::lines(table);
    // Starts at 2 to skip the two heading lines of /proc/net/dev.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        auto colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        auto figures = text::words(lines[i].substr(colon + 1));
        if (figures.size() < 16) continue;
        auto at = [&](std::size_t k) { return standin::number(figures[k]).value_or(0); };
        Interface link;
        link.linux_name = std::string(text::trim(lines[i].substr(0, colon)));
        // Fields 0 to 7 are receive counters and 8 to 15 transmit ones. In the sample line,
        // rx_bytes is 373690305, rx_packets 13143, tx_bytes 812675 and tx_packets 9892.
        link.rx_bytes = at(0), link.rx_packets = at(1), link.rx_errors = at(2);
        link.tx_bytes = at(8), link.tx_packets = at(9), link.tx_errors = at(10), link.collisions = at(13);
        link.mtu = standin::number(sys_value(link, "mtu")).value_or(0);
        link.index = standin::number(sys_value(link, "ifindex")).value_or(0);
        link.up = (flags_of(sys_value(link, "flags")) & IFF_UP) != 0;
        // A missing or unreadable type is an empty optional, which never equals ARPHRD_ETHER.
        link.ethernet = standin::number(sys_value(link, "type")) == ARPHRD_ETHER;
        struct stat device {};
        // stat follows the device link, so an interface whose link is absent or dangling counts as
        // virtual.
        link.hardware = stat(("/sys/class/net/" + link.linux_name + "/device").c_str(), &device) == 0;
        if (link.ethernet) link.address = sys_value(link, "address");
        found.push_back(std::move(link));
    }
    // Names are given only after every row is read, in /proc/net/dev order. With eth0 and wlan0
    // both backed by devices and docker0 not, they become en0, en1 and docker0.
    int next_en = 0;
    for (auto& link : found) {
        if (link.linux_name == "lo") {
            link.name = "lo0";
        } else if (link.hardware && link.ethernet) {
            link.name = "en" + std::to_string(next_en++);
        } else {
            link.name = link.linux_name;
        }
    }
    return found;
}

struct Address {
    std::string network, host;
};

// The network an address lies in, as macOS prints it: an IPv4 network without its trailing
// zero parts ("192.168.1"), an IPv6 prefix with its length.
Address address_of(const ifaddrs& entry) {
    char host[INET6_ADDRSTRLEN] = {}, network[INET6_ADDRSTRLEN] = {};
    // main only passes entries with a non-null address of family AF_INET or AF_INET6.
    if (entry.ifa_addr->sa_family == AF_INET) {
        auto address = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr)->sin_addr;
        in_addr mask{};
        if (entry.ifa_netmask) mask = reinterpret_cast<const sockaddr_in*>(entry.ifa_netmask)->sin_addr;
        in_addr net{address.s_addr & mask.s_addr};
        inet_ntop(AF_INET, &address, host, sizeof host);
        inet_ntop(AF_INET, &net, network, sizeof network);
        std::string shown = network;
        while (shown.ends_with(".0")) shown.resize(shown.size() - 2);
        return {shown, host};
    }
    auto address = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr)->sin6_addr;
    in6_addr mask{}, net{};
    if (entry.ifa_netmask) mask = reinterpret_cast<const sockaddr_in6*>(entry.ifa_netmask)->sin6_addr;
    int prefix = 0;
    for (int i = 0; i < 16; ++i) {
        net.s6_addr[i] = address.s6_addr[i] & mask.s6_addr[i];
        // The prefix length is the count of set mask bits: a mask of ffff:ffff:ffff:ffff:: gives
        // 64.
        prefix += __builtin_popcount(mask.s6_addr[i]);
    }
    inet_ntop(AF_INET6, &address, host, sizeof host);
    inet_ntop(AF_INET6, &net, network, sizeof network);
    return {fmt::format("{}/{}", network, prefix), host};
}

std::string counts(const Interface& link, bool per_address) {
    // Address rows repeat the interface's packet and byte counts and put "-" where errors and
    // collisions would be.
    if (per_address) {
        return fmt::format("{:>8} {:>5} {:>10} {:>8} {:>5} {:>10} {:>5}", link.rx_packets, "-", link.rx_bytes,
                           link.tx_packets, "-", link.tx_bytes, "-");
    }
    return fmt::format("{:>8} {:>5} {:>10} {:>8} {:>5} {:>10} {:>5}", link.rx_packets, link.rx_errors, link.rx_bytes,
                       link.tx_packets, link.tx_errors, link.tx_bytes, link.collisions);
}

// Truncates and pads to exactly width, so a long name never pushes the following columns right.
std::string cut(std::string_view text, std::size_t width) {
    return fmt::format("{:<{}}", text.substr(0, width), width);
}

std::string head(const Interface& link) {
    // The "*" for a down interface is added before cutting, so a name of ten characters or more
    // loses it.
    return fmt::format("{} {:<5} ", cut(link.name + (link.up ? "" : "*"), 10), link.mtu);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Only these four spellings give the table; any other order or extra argument is a usage
    // error.
    bool table = args == std::vector<std::string_view>{"-ib"} || args == std::vector<std::string_view>{"-bi"} ||
                 args == std::vector<std::string_view>{"-i", "-b"} || args == std::vector<std::string_view>{"-b", "-i"};
    if (!table) return standin::fail(USAGE);

    auto links = interfaces();
    ifaddrs* addresses = nullptr;
    // If getifaddrs fails, addresses stays null and only the link-level rows are printed.
    if (getifaddrs(&addresses) != 0) addresses = nullptr;

    std::string out = fmt::format("{} {} {} {} {:>8} {:>5} {:>10} {:>8} {:>5} {:>10} {:>5}\n", cut("Name", 10),
                                  cut("Mtu", 5), cut("Network", 13), cut("Address", 15), "Ipkts", "Ierrs", "Ibytes",
                                  "Opkts", "Oerrs", "Obytes", "Coll");
    for (const auto& link : links) {
        // The link-level row: "<Link#N>" and the hardware address fill 30 columns together.
        std::string where = fmt::format("{} ", cut(fmt::format("<Link#{}>", link.index), 11));
        if (!link.address.empty()) where += link.address + " ";
        if (where.size() < 30) where.append(30 - where.size(), ' ');
        out += head(link) + where + counts(link, false) + "\n";
        // The whole address list is walked once per interface, so an interface's address rows keep
        // getifaddrs order.
        for (auto* entry = addresses; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || link.linux_name != entry->ifa_name) continue;
            if (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6) continue;
            auto address = address_of(*entry);
            out += head(link) + cut(address.network, 13) + " " + cut(address.host, 15) + " " + counts(link, true) + "\n";
        }
    }
    // Freed only after every row is built, since address_of reads the entries.
    if (addresses) freeifaddrs(addresses);
    standin::put(out);
    return 0;
}
