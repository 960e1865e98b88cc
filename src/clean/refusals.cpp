#include "clean/refusals.h"

#include <fmt/format.h>

#include "fs/fs_util.h"

namespace clean::refusal {

std::string nul_byte() { return "Refused: a path may not contain a NUL byte"; }
std::string not_absolute() { return "Refused: only absolute paths"; }
std::string dotdot() { return "Refused: a path may not contain '..'"; }
std::string not_removable(Path path) { return fmt::format("Refused: {} is not a removable path", path); }

std::string is_protected(Path path) { return fmt::format("Refused: {} is protected", path); }
std::string part_of_macos(Path path) { return fmt::format("Refused: {} is part of macOS and can't be removed", path); }
std::string not_green(Path path) { return fmt::format("Refused: {} is not green junk", path); }
std::string never_touched() { return "Protected. Quvel never touches this"; }

std::string in_trash_needs_confirmation(Path path) {
    return fmt::format("Refused: {} is in the Trash, which needs Empty Trash confirmation", path);
}
std::string already_in_trash(Path path) { return fmt::format("Refused: {} is already in the Trash", path); }
std::string not_in_trash(Path path) { return fmt::format("Refused: {} is not in the Trash", path); }
std::string not_top_level(Path path) { return fmt::format("Refused: {} is not a top-level item in the Trash", path); }
std::string trash_not_real() { return "Refused: the Trash is not a real folder on this Mac"; }
std::string trash_unreadable(std::string_view reason) { return fmt::format("Refused: cannot read the Trash: {}", reason); }
std::string unreadable(Path path, std::string_view reason) { return fmt::format("Refused: {}: {}", path, reason); }

std::string delete_unconfirmed() { return "Refused: deleting without the Trash requires explicit confirmation"; }
std::string empty_unconfirmed() { return "Refused: emptying the Trash requires explicit confirmation"; }

std::string not_app_cache(Path path) { return fmt::format("Refused: {} is not an app cache", path); }
std::string not_contents_pattern(Path path) { return fmt::format("Refused: {} is not a contents pattern", path); }
std::string not_snapshot(Path path) { return fmt::format("Refused: {} is not a snapshot", path); }
std::string not_snapshot_date(Path path) { return fmt::format("Refused: {} is not a snapshot date", path); }

std::string unresolved(Path path, int error) {
    return fmt::format("Refused: can't tell where {} really is ({})", path, scan::fs_util::friendly(error));
}
std::string through_link(Path path) { return fmt::format("Refused: {} is reached through a link", path); }
std::string changed(Path path) { return fmt::format("Refused: {} changed after it was checked", path); }
std::string holds_mount(Path path, Path mount) {
    return fmt::format("Refused: {} holds another disk mounted at {}", path, mount);
}

}  // namespace clean::refusal
