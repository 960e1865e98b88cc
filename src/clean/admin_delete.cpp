#include "clean/admin_delete.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "clean/empty_trash.h"
#include "clean/guard.h"
#include "clean/log.h"
#include "clean/scripts.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "sysbin.h"

namespace clean::admin_delete {
namespace {

using safety::tiers::Tiers;

constexpr std::string_view KEXT_RISK = "holds a kernel extension, part of macOS itself";
constexpr std::string_view HELPER_RISK = "holds a helper that runs with system privileges";
constexpr std::string_view FDA_SENTENCE =
    "macOS blocked this even with your password. Quvel needs Full Disk Access to empty the Trash: System Settings "
    "→ Privacy & Security → Full Disk Access, switch Quvel on, then try again.";
constexpr std::size_t DETAIL_CHARS = 160;

std::string temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

bool is_kext(std::string_view name) {
    auto extension = paths::extension(name);
    return extension && *extension == "kext";
}

bool privileged_mode(const struct stat& status) {
    return !S_ISLNK(status.st_mode) && (status.st_mode & (S_ISUID | S_ISGID)) != 0;
}

// The first risk below the folder open at `fd` (taken over), depth first, links not followed.
std::optional<std::string_view> risk_below(int fd) {
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<std::string_view> found;
    while (!found) {
        dirent* entry = ::readdir(folder);
        if (!entry) break;
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (is_kext(name)) {
            found = KEXT_RISK;
            break;
        }
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (privileged_mode(status)) {
            found = HELPER_RISK;
            break;
        }
        if (!S_ISDIR(status.st_mode)) continue;
        int child = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) found = risk_below(child);
    }
    ::closedir(folder);
    return found;
}

std::optional<std::string_view> risk_of(const std::string& item) {
    if (auto name = paths::file_name(item); name && is_kext(*name)) return KEXT_RISK;
    struct stat status {};
    if (::lstat(item.c_str(), &status) == 0 && privileged_mode(status)) return HELPER_RISK;
    // An item that is itself a link to a folder is looked into through the link.
    int fd = ::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return risk_below(fd);
}

bool safe_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == '_';
}

bool is_gone(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0;
}

// The first line that is not blank, trimmed and cut to its first 160 characters.
std::string first_detail(std::string_view err) {
    while (!err.empty()) {
        std::size_t end = err.find('\n');
        std::string_view line = text::trim(err.substr(0, end));
        err = end == std::string_view::npos ? std::string_view() : err.substr(end + 1);
        if (line.empty()) continue;
        std::size_t chars = 0, cut = 0;
        while (cut < line.size() && chars < DETAIL_CHARS) {
            unsigned char c = static_cast<unsigned char>(line[cut]);
            cut += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++chars;
        }
        return std::string(line.substr(0, std::min(cut, line.size())));
    }
    return "no details";
}

// Removes the staging folder and the one file it holds; failures are ignored.
void unstage(const std::string& folder) {
    ::unlink(paths::join(folder, "targets").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace

std::string refusal(const std::string& err) {
    std::string_view trimmed = text::trim(err);
    // Only AppleScript's own code for a cancelled prompt, at the very end, means the user
    // said no; the text before it may quote anything, file names included.
    if (trimmed.ends_with("(-128)")) return "Cancelled. Nothing was removed.";
    if (err.find("Operation not permitted") != std::string::npos) return std::string(FDA_SENTENCE);
    if (err.find("No such file or directory") != std::string::npos) return "Already gone. Something else removed it first.";
    return fmt::format("macOS refused: {}", first_detail(err));
}

void to_json(Json& out, const AdminRisk& risk) {
    out = Json::object();
    out["name"] = risk.name;
    out["reason"] = risk.reason;
}

void to_json(Json& out, const AdminPlan& plan) {
    out = Json::object();
    out["targets"] = plan.targets;
    out["names"] = plan.names;
    out["risks"] = plan.risks;
}

std::string name_of(std::string_view path) {
    auto parts = paths::components(path);
    if (parts.empty() || parts.back() == "/") return "";
    return text::lossy(parts.back());
}

std::expected<void, std::string> validate(const Tiers& tiers, std::string_view path) {
    if (paths::has_nul(path)) return std::unexpected(std::string("Refused: a path may not contain a NUL byte"));
    if (!paths::is_absolute(path)) return std::unexpected(std::string("Refused: only absolute paths"));
    if (paths::has_dotdot(path)) return std::unexpected(std::string("Refused: a path may not contain '..'"));
    if (!tiers.is_in_trash(path)) return std::unexpected(fmt::format("Refused: {} is not in the Trash", path));
    std::string trash = paths::join(tiers.home(), ".Trash");
    auto parent = paths::parent(path);
    if (!parent || !paths::equal(*parent, trash))
        return std::unexpected(fmt::format("Refused: {} is not a top-level item in the Trash", path));
    struct stat status {};
    if (::lstat(trash.c_str(), &status) != 0)
        return std::unexpected(fmt::format("Refused: cannot read the Trash: {}", errors::os_text(errno)));
    if (!S_ISDIR(status.st_mode)) return std::unexpected(std::string("Refused: the Trash is not a real folder on this Mac"));
    std::string item = guard::canonical(path);
    if (::lstat(item.c_str(), &status) != 0) return std::unexpected(fmt::format("Refused: {}: {}", path, errors::os_text(errno)));
    if (tiers.holds_protected(item)) return std::unexpected(fmt::format("Refused: {} is protected", path));
    return {};
}

AdminPlan plan_admin_delete(const std::vector<std::string>& paths) {
    Tiers tiers = Tiers::with_real_home();
    AdminPlan plan;
    for (const auto& path : paths) {
        if (!validate(tiers, path)) continue;
        std::string item = guard::canonical(path);
        if (!empty_trash::foreign_owner(item)) continue;
        std::string name = name_of(path);
        if (auto risk = risk_of(item)) plan.risks.push_back(AdminRisk{name, std::string(*risk)});
        plan.names.push_back(std::move(name));
        plan.targets.push_back(path);
    }
    return plan;
}

std::expected<std::uint32_t, std::string> delete_trash_items_as_admin(const std::vector<std::string>& paths) {
    Tiers tiers = Tiers::with_real_home();
    for (const auto& path : paths) {
        if (auto valid = validate(tiers, path); !valid) return std::unexpected(valid.error());
    }
    if (paths.empty()) return std::unexpected(std::string("Nothing to remove."));

    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    if (nanos < 0) return std::unexpected(std::string("The system clock is set before 1970."));

    // Private from the start: created 0700 (never wider and narrowed later), under a name
    // that must not exist yet.
    std::string staging =
        paths::join(temp_folder(), fmt::format("quvel-admin-{}-{}", static_cast<std::uint32_t>(::getpid()), nanos));
    if (::mkdir(staging.c_str(), 0700) != 0)
        return std::unexpected(fmt::format("Couldn't stage the removal: {}", errors::os_text(errno)));
    if (::chmod(staging.c_str(), 0700) != 0) {
        int error = errno;
        unstage(staging);
        return std::unexpected(fmt::format("Couldn't secure the staging folder: {}", errors::os_text(error)));
    }

    // Each item in its canonical form home/.Trash/<name>: a trailing "/" would make rm
    // reach through a link to what it points at.
    std::string list;
    std::vector<std::string> items;
    for (const auto& path : paths) {
        items.push_back(guard::canonical(path));
        list += items.back();
        list += '\0';
    }
    std::string list_file = paths::join(staging, "targets");
    int folder = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int fd = folder < 0 ? -1 : ::openat(folder, "targets", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int error = errno;
    if (folder >= 0) ::close(folder);
    if (fd < 0) {
        unstage(staging);
        return std::unexpected(fmt::format("Couldn't stage the removal: {}", errors::os_text(error)));
    }
    bool written = files::write_all(fd, list);
    error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unstage(staging);
        return std::unexpected(fmt::format("Couldn't stage the removal: {}", errors::os_text(error)));
    }
    if (!text::is_utf8(list_file)) {
        unstage(staging);
        return std::unexpected(std::string("Couldn't stage the removal: the temp path is not text"));
    }
    for (char c : list_file) {
        if (!safe_byte(c)) {
            unstage(staging);
            return std::unexpected(std::string("Couldn't stage the removal: unsafe temporary path"));
        }
    }

    std::string command = fmt::format("/usr/bin/xargs -0 /bin/rm -rf -- < {}", list_file);
    auto output = sysbin::run(sysbin::cmd("osascript").arg("-e").arg(scripts::admin_source(command)), PROMPT_LIMIT);
    unstage(staging);
    if (!output) return std::unexpected(fmt::format("Couldn't ask macOS for permission: {}", output.error()));

    // Whatever osascript answered, what is gone now was removed: the history keeps it.
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!is_gone(items[i])) continue;
        ++count;
        log::append(LogEntry{log::now_ms(), "ADMIN-DELETE", name_of(paths[i]), text::lossy(paths[i]), 0,
                             "removed with an administrator password"});
    }
    if (!output->success()) return std::unexpected(refusal(text::lossy(output->err)));
    return count;
}

}  // namespace clean::admin_delete
