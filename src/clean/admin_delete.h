#pragma once
// Removing Trash items that only an administrator may remove: the fixed script root runs after
// macOS's own password prompt, given the Trash folder and each item as they were checked (by
// path, device and inode) and the protected places by identity, the answer read from root's
// own reports. The program itself never runs as an administrator, and writes no file for it to
// read: root only marks, in the program's private staging folder, that its run began.
#include <chrono>
#include <cstdint>
#include <functional>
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

// The last component as text, or the empty text.
std::string name_of(std::string_view path);

// Which of the items need an administrator (something inside belongs to another user), and
// what each risks, read from the entry the policy cleared. Paths it refuses are left out
// without a word.
AdminPlan plan_admin_delete(const std::vector<std::string>& paths);

// Removes the items for good after macOS's password prompt, each entry once however often it
// is asked for; answers how many are now gone from the Trash that was checked. Every item the
// policy clears first, and every program root's command names must be root's alone, or
// nothing runs. Root acts only on the Trash and the entries checked here, each moved first
// into a folder of root's own in the Trash: an entry found changed, or holding a protected
// place, goes back and is left alone; a Trash that is not the one checked stops the run.
// Every history line, whatever the outcome, is an item root's own report says went, whole and
// gone now or in part (the bytes that went); an answer that is not the count names the first
// thing that went wrong ("Partly removed: {bytes} freed; {what stayed}" for an item removed in
// part) and how many items went whole before it and beside it. A run whose prompt was
// cancelled or refused ran nothing; those before it did. The prompt's limit ends only the
// waiting for a run that has not begun (and that run never does); one that has begun is
// waited for up to a longer limit, after which each of its items gone from the Trash is
// written down as removed without an answer.
std::expected<std::uint32_t, std::string> delete_trash_items_as_admin(const std::vector<std::string>& paths);

// The sentence for an osascript call that failed, from its standard error as text (the
// reports taken out): the cancelled prompt, or "macOS refused: " and the first line that is
// not blank, cut to 160 characters.
std::string refusal_of(const std::string& err);
// The sentence for how one run's report found the Trash: not the one checked, its mounts not
// set aside, one root may not read (Full Disk Access), or a run that never got there; nothing
// when it was the one checked.
std::optional<std::string> refusal_of(const scripts::RunReport& report);

// Test-only: the limits on the password prompt and on root's run once begun (zero: the
// shipped one), and a hook called on the prompt's limit ending, before the program tells
// whether root's run had begun (nothing: no hook).
namespace testing {
void set_limits(std::chrono::milliseconds prompt, std::chrono::milliseconds run);
void set_prompt_limit_ended(std::function<void()> hook);
}  // namespace testing

}  // namespace clean::admin_delete
