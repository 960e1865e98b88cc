// The command table: every name the web view may call, with the arguments it reads (in
// this order), how it runs, and what it answers.
#include "commands/dispatch.h"
#include "lib/windows.h"
#include "scan/scan.h"

namespace commands {
namespace {

constexpr Command ROWS[] = {
    {"show_main", Runs::main, [](Call& call) {
         lib::show_main_window(call.app);
         return answer();
     }},
    {"start_scan", Runs::worker, [](Call& call) {
         scan::start_scan(call.app);
         return answer();
     }},
};

}  // namespace

std::span<const Command> table() { return ROWS; }

}  // namespace commands
