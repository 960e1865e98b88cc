#pragma once
// Removing Trash items that only an administrator may remove: shell commands that macOS
// runs after its own password prompt, the items given as arguments and removed by name
// relative to the Trash folder checked beforehand. The program itself never runs as an
// administrator, and writes no file for it to read.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "clean/location.h"
#include "core/json.h"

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

// Nothing, or the refusal: only top-level items of a real home-folder Trash pass, that Trash
// reached from the job's home folder without a link.
std::expected<void, std::string> validate(const Ground& ground, std::string_view path);

// The last component as text, or the empty text.
std::string name_of(std::string_view path);

// Which of the items need an administrator (something inside belongs to another user), and
// what each risks. Invalid paths are left out without a word.
AdminPlan plan_admin_delete(const std::vector<std::string>& paths);

// Removes the items for good after macOS's password prompt, each entry once however often it
// is asked for; answers how many are now gone from the Trash that was checked. Every history
// line, whatever the outcome, is an item this job removed: there when its run started, gone
// after it ran; a run whose prompt was cancelled or refused ran nothing, those before it did.
std::expected<std::uint32_t, std::string> delete_trash_items_as_admin(const std::vector<std::string>& paths);

// The sentence for an administrator command that failed, from osascript's standard error
// as text: the cancelled prompt, the missing Full Disk Access, an item already gone, or
// "macOS refused: " and the first line that is not blank, cut to 160 characters.
std::string refusal_of(const std::string& err);

}  // namespace clean::admin_delete
