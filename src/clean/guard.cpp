#include "clean/guard.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/paths.h"

namespace clean::guard {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

std::optional<std::string> real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

Tier stricter(Tier a, Tier b) { return static_cast<int>(a) >= static_cast<int>(b) ? a : b; }

}  // namespace

std::string canonical(std::string_view path) {
    std::string out;
    for (std::string_view part : paths::components(path)) {
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    return out;
}

Located locate(std::string_view path) {
    Located where;
    // Only file paths are rewritten; a pseudo-path's text is what names it.
    bool file_path = !paths::has_nul(path) && paths::is_absolute(path);
    where.canonical = file_path ? canonical(path) : std::string(path);
    where.resolved = where.canonical;
    if (!file_path) return where;
    auto parent = paths::parent(where.canonical);
    auto name = paths::file_name(where.canonical);
    if (parent && name && *name != ".") {
        if (auto real = real_path(*parent)) where.resolved = paths::join(*real, *name);
    }
    struct stat status {};
    if (::lstat(where.resolved.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) where.target = real_path(where.resolved);
    return where;
}

std::optional<Tiers> real_tiers(const Tiers& tiers) {
    bool differs = false;
    std::string home = tiers.home();
    if (auto real = real_path(home); real && !paths::equal(*real, home)) {
        home = std::move(*real);
        differs = true;
    }
    std::vector<std::string> whitelist = tiers.whitelist();
    for (const auto& entry : tiers.whitelist()) {
        if (auto real = real_path(entry); real && !paths::equal(*real, entry)) {
            whitelist.push_back(std::move(*real));
            differs = true;
        }
    }
    if (!differs) return std::nullopt;
    return Tiers(std::move(home), std::move(whitelist), tiers.unprotected());
}

Judged judge(const Tiers& tiers, std::string_view path) { return judge(tiers, locate(path)); }

Judged judge(const Tiers& tiers, const Located& where) {
    // The text is judged by the job's rules; where it really leads, by the rules of the
    // home folder's real location.
    auto real = real_tiers(tiers);
    const Tiers& rules = real ? *real : tiers;
    Judged out{};
    out.tier = stricter(tiers.classify(where.canonical), rules.classify(where.resolved));
    out.holds_protected = tiers.holds_protected(where.canonical) || rules.holds_protected(where.resolved);
    out.leads_to_protected = where.target && rules.holds_protected(*where.target);
    out.system_locked = tiers.is_system_locked(where.canonical) || rules.is_system_locked(where.resolved);
    bool text_in_trash = tiers.is_in_trash(where.canonical);
    bool real_in_trash = rules.is_in_trash(where.resolved);
    out.in_trash_any = text_in_trash || real_in_trash;
    out.in_trash_all = text_in_trash && real_in_trash;
    return out;
}

removal::Removed usable(std::string_view path) {
    if (paths::has_nul(path)) return std::unexpected(std::string("Refused: a path may not contain a NUL byte"));
    if (!paths::is_absolute(path) && !safety::tiers::is_pseudo_path(path))
        return std::unexpected(std::string("Refused: only absolute paths"));
    return {};
}

namespace {

removal::Removed checked(const Tiers& tiers, std::string_view path, bool picked) {
    if (auto ok = usable(path); !ok) return ok;
    if (paths::has_dotdot(path)) return {};
    auto judged = judge(tiers, path);
    if (judged.holds_protected || (picked && judged.leads_to_protected))
        return std::unexpected(fmt::format("Refused: {} is protected", path));
    return {};
}

}  // namespace

removal::Removed check(const Tiers& tiers, std::string_view path) { return checked(tiers, path, false); }

removal::Removed check_picked(const Tiers& tiers, std::string_view path) { return checked(tiers, path, true); }

bool trash_is_real_folder(const Tiers& tiers) {
    struct stat status {};
    std::string trash = paths::join(tiers.home(), ".Trash");
    return ::lstat(trash.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace clean::guard
