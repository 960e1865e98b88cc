// Stand-ins, used only while the real definitions are not linked in: the per-user data
// folder and the tool registry are built in their own modules, whose strong definitions
// replace these. Remove this file once both are part of the engine.
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings.h"
#include "sysbin.h"

namespace settings {

[[gnu::weak]] std::string data_folder() {
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? std::string(home) + "/Library/Application Support/com.quvel.app"
                                       : std::filesystem::temp_directory_path().string();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace settings

namespace sysbin {

[[gnu::weak]] Command cmd(std::string_view name) { return Command{"/nonexistent/" + std::string(name), {}}; }

[[gnu::weak]] std::expected<void, std::string> start(const Command&) {
    return std::unexpected(std::string("No such file or directory"));
}

}  // namespace sysbin
