// The command table: every name the web view may call, with the arguments it reads (in
// this order), how it runs, and what it answers.
#include "commands/dispatch.h"
#include "lib/windows.h"
#include "scan/fda.h"

namespace commands {
namespace {

constexpr Command ROWS[] = {
    {"show_main", Runs::main, [](Call& call) {
         lib::show_main_window(call.app);
         return answer();
     }},
    {"has_full_disk_access", Runs::main, [](Call&) { return answer(scan::fda::has_full_disk_access()); }},
    {"open_fda_settings", Runs::main, [](Call&) {
         scan::fda::open_fda_settings();
         return answer();
     }},
};

}  // namespace

std::span<const Command> table() { return ROWS; }

}  // namespace commands
