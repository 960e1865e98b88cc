// `pmset -g batt` (and its other name `-g ps`) on Linux, from the power supplies the kernel
// lists under /sys/class/power_supply, in macOS's layout:
//   Now drawing from 'Battery Power'
//    -InternalBattery-0 (id=1)	85%; discharging; 5:12 remaining present: true
// A machine without a battery prints the first line only, as a Mac without one does.
// Batteries of attached devices (mice, keyboards) are left out. Nothing is ever changed:
// every other use fails with macOS's usage text.
#include <dirent.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: pmset [-bcuaUB] action [argument]\n"
    "   or: pmset -g [argument]\n";

// The build may read supplies from a folder beside this program instead (its own tests do);
// the shipped program has no switch for it.
std::string supplies_folder() {
#ifdef QUVEL_PMSET_SUPPLIES_BESIDE_SELF
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/nonexistent/pmset");
    return self.substr(0, self.rfind('/')) + "/power_supply";
#else
    return "/sys/class/power_supply";
#endif
}

struct Supply {
    std::string folder;
    std::string value(std::string_view name) const {
        return std::string(text::trim(standin::read_text(folder + "/" + std::string(name))));
    }
    std::optional<std::uint64_t> number(std::string_view name) const { return standin::number(value(name)); }
};

std::vector<Supply> supplies() {
    std::vector<std::string> names;
    std::string folder = supplies_folder();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<Supply> result;
    for (const auto& name : names) result.push_back(Supply{folder + "/" + name});
    return result;
}

bool is_battery(const Supply& supply) { return supply.value("type") == "Battery" && supply.value("scope") != "Device"; }

bool on_mains(const std::vector<Supply>& all) {
    return std::any_of(all.begin(), all.end(), [](const Supply& supply) {
        return supply.value("type") != "Battery" && supply.value("online") == "1";
    });
}

// Hours and minutes from what is left to fill or to use and the present rate; energy in
// microwatt hours over microwatts, else charge in microampere hours over microamperes.
std::optional<std::string> time_left(const Supply& battery, bool filling) {
    auto estimate = [&](std::string_view now, std::string_view full, std::string_view rate) -> std::optional<std::uint64_t> {
        auto present = battery.number(now);
        auto whole = battery.number(full);
        auto flow = battery.number(rate);
        if (!present || !whole || !flow || *flow == 0) return std::nullopt;
        std::uint64_t left = filling ? (*whole > *present ? *whole - *present : 0) : *present;
        return left * 60 / *flow;
    };
    auto minutes = estimate("energy_now", "energy_full", "power_now");
    if (!minutes) minutes = estimate("charge_now", "charge_full", "current_now");
    if (!minutes) return std::nullopt;
    return fmt::format("{}:{:02}", *minutes / 60, *minutes % 60);
}

std::string status_of(const Supply& battery, bool mains) {
    std::string status = battery.value("status");
    auto remaining = [&](bool filling) {
        auto left = time_left(battery, filling);
        return left ? *left + " remaining" : std::string("(no estimate)");
    };
    if (status == "Full") return "charged; 0:00 remaining";
    if (status == "Charging") return "charging; " + remaining(true);
    if (status == "Discharging") return "discharging; " + remaining(false);
    if (status == "Not charging" || mains) return "AC attached; not charging";
    return "discharging; " + remaining(false);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() != 2 || args[0] != "-g" || (args[1] != "batt" && args[1] != "ps")) return standin::fail(USAGE);

    auto all = supplies();
    std::vector<Supply> batteries;
    std::copy_if(all.begin(), all.end(), std::back_inserter(batteries), is_battery);
    bool mains = on_mains(all);
    bool draining = !mains && std::any_of(batteries.begin(), batteries.end(), [](const Supply& battery) {
        return battery.value("status") == "Discharging";
    });

    std::string out = fmt::format("Now drawing from '{}'\n", draining ? "Battery Power" : "AC Power");
    for (std::size_t i = 0; i < batteries.size(); ++i) {
        auto percent = batteries[i].number("capacity");
        if (!percent) continue;
        out += fmt::format(" -InternalBattery-{} (id={})\t{}%; {} present: true\n", i, i + 1, *percent,
                           status_of(batteries[i], mains));
    }
    standin::put(out);
    return 0;
}
