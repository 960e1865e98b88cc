#pragma once
// Removing Trash items that only an administrator may remove: shell commands that macOS
// runs after its own password prompt, the items given as arguments and removed by name
// relative to the Trash folder checked beforehand, the answer read from root's own reports.
// The program itself never runs as an administrator, and writes no file for it to read.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "clean/location.h"
#include "core/json.h"
#include "scripts.h"

namespace clean::admin_delete {

struct AdminRisk {
    std::string name;
    std::string reason;

    bool operator==(const AdminRisk&) const = default;
};
void to_json(Json& out, const AdminRisk& risk);

struct AdminPlan {
    std::vector<std::string> targets;  // as the front end sent them
    std::vector<std::string> names;
    std::vector<AdminRisk> risks;

    bool operator==(const AdminPlan&) const = default;
};
void to_json(Json& out, const AdminPlan& plan);

// Nothing, or the refusal: the policy's decision on one item (policy::admin_trash_item).
std::expected<void, std::string> validate(const Ground& ground, std::string_view path);

// The last component as text, or the empty text.
std::string name_of(std::string_view path);

// Which of the items need an administrator (something inside belongs to another user), and
// what each risks. Invalid paths are left out without a word.
AdminPlan plan_admin_delete(const std::vector<std::string>& paths);

// Removes the items for good after macOS's password prompt, each entry once however often it
// is asked for; answers how many are now gone from the Trash that was checked. Every item the
// policy clears first, and every program root's command names must be root's alone, or
// nothing runs. Every history line, whatever the outcome, is an item root's own report says
// it removed and that is gone; a run whose prompt was cancelled or refused ran nothing, those
// before it did.
std::expected<std::uint32_t, std::string> delete_trash_items_as_admin(const std::vector<std::string>& paths);

// The sentence for an osascript call that failed, from its standard error as text (the
// reports taken out): the cancelled prompt, or "macOS refused: " and the first line that is
// not blank, cut to 160 characters.
std::string refusal_of(const std::string& err);
// The sentence for what one run's report tells of: a Trash that was not the one checked, or
// whose mounts could not be set aside, one root may not read (Full Disk Access), an item root
// could not remove ("macOS refused: " and the first line of what rm said); nothing when every
// name it found went.
std::optional<std::string> refusal_of(const scripts::RunReport& report);

}  // namespace clean::admin_delete
