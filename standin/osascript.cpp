// `osascript` on Linux. Understands exactly the scripts the program sends:
//   - Finder's move to the Trash, with the path as the run handler's argument: done by the
//     program's own Trash layer (a move into the home folder's .Trash, never replacing), the
//     item's folder reached from the root without following a link;
//   - the removal of Trash items as an administrator, with the Trash, the items and their
//     identities as the run handler's arguments: each run's shell command, built exactly as the
//     script builds it (the same embedded run script macOS is given), goes through
//     `pkexec /bin/sh -c`, and a run that fails or is refused ends the script with an error
//     that carries the reports of the runs before it;
//   - `do shell script "..." with administrator privileges` for a fixed command: the command
//     runs through `pkexec /bin/sh -c`.
// Where polkit is not installed, or does not grant the request, the answer is AppleScript's
// cancelled prompt (-128). Anything else fails as a script error. Nothing is run but those
// shell commands, given to /bin/sh by polkit's own tool.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <expected>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "platform/trash.h"
#include "scripts.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;

// The build may put polkit's tool beside this program instead (its own tests do); the
// shipped program has no switch for it.
std::string pkexec() {
#ifdef QUVEL_OSASCRIPT_PKEXEC_BESIDE_SELF
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/nonexistent/osascript");
    return self.substr(0, self.rfind('/')) + "/pkexec";
#else
    return "/usr/bin/pkexec";
#endif
}

// pkexec's own answers: the dialog was dismissed, or no authorisation could be obtained.
constexpr int PKEXEC_DISMISSED = 126;
constexpr int PKEXEC_NOT_AUTHORIZED = 127;

int script_error(const std::string& source, const std::string& message, const std::string& code) {
    std::fprintf(stderr, "0:%zu: execution error: %s (%s)\n", source.size(), message.c_str(), code.c_str());
    return 1;
}

// Finder is given a path: the item's folder is reached from the root by name, never through
// a link, so the move cannot land anywhere but where the path says.
int finder_trash(const std::string& source, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return script_error(source, "Can’t get item 1 of {}.", "-1728");
    const std::string& path = arguments[0];
    auto parent = paths::parent(path);
    auto name = paths::file_name(path);
    auto root = fs::open::open_start("/");
    if (!paths::is_absolute(path) || !parent || !name || !root)
        return script_error(source, "Finder got an error: " + platform::move_failure(path, "not an absolute path"), "-10000");
    auto folder = fs::open::open_below(root->get(), *parent);
    if (!folder) {
        return script_error(source, "Finder got an error: " + platform::move_failure(path, errors::os_text(folder.error())),
                            "-10000");
    }
    auto moved = platform::move_to_trash(platform::TrashItem{folder->get(), *name, path});
    if (!moved) return script_error(source, "Finder got an error: " + text::lossy(moved.error()), "-10000");
    return 0;
}

// The error a `do shell script` raised: its message and AppleScript's error number.
struct ScriptError {
    std::string message;
    std::string code;
};

const ScriptError CANCELLED{"User canceled.", "-128"};

// Runs one shell command as root within `limit`; answers what it printed (its last line end
// dropped, as `do shell script` drops it), or the error the script meets.
std::expected<std::string, ScriptError> as_root(const std::string& command, std::chrono::milliseconds limit) {
    std::string tool = pkexec();
    if (access(tool.c_str(), X_OK) != 0) return std::unexpected(CANCELLED);
    sysbin::Command run{tool, {"/bin/sh", "-c", command}};
    auto output = sysbin::run(run, limit);
    if (!output || output->timed_out) return std::unexpected(CANCELLED);
    if (output->status == PKEXEC_DISMISSED || output->status == PKEXEC_NOT_AUTHORIZED) return std::unexpected(CANCELLED);
    if (output->status != 0)
        return std::unexpected(ScriptError{std::string(text::trim(text::lossy(output->err))), std::to_string(output->status)});
    std::string out = output->out;
    if (out.ends_with('\n')) out.pop_back();
    return out;
}

int administrator(const std::string& source, const std::string& command) {
    // Ends before the program's own limit, so the answer still reaches it.
    auto out = as_root(command, scripts::PROMPT_LIMIT - 30s);
    if (!out) return script_error(source, out.error().message, out.error().code);
    std::fwrite(out->data(), 1, out->size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// The runs one after another, as the script's `do shell script` calls are: the first that
// fails ends the script, its error followed by the reports of the runs before it. What they
// printed is the script's result, one line each.
int trash_removal(const std::string& source, const std::vector<std::string>& arguments) {
    auto commands = scripts::trash_removal_commands(arguments);
    if (!commands) return script_error(source, "Can’t get item 1 of {}.", "-1728");
    std::string report;
    for (const auto& command : *commands) {
        // The program decides how long it waits, and ends this program when it stops: root's
        // run, once begun, goes on whatever happens here, so its answer is never cut off.
        auto out = as_root(command, scripts::PROMPT_LIMIT + scripts::RUN_LIMIT);
        if (!out) {
            const std::string earlier = report.empty() ? "" : "\n" + report;
            return script_error(source, out.error().message + earlier, out.error().code);
        }
        if (!report.empty()) report += '\n';
        report += *out;
    }
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto invocation = scripts::read_invocation(args);
    if (!invocation) {
        std::fprintf(stderr, "usage: osascript -e statement [-e statement ...] [argument ...]\n");
        return 1;
    }
    const std::string& source = invocation->source;
    if (source == scripts::finder_trash_source()) return finder_trash(source, invocation->arguments);
    if (source == scripts::trash_removal_source()) return trash_removal(source, invocation->arguments);
    if (auto command = scripts::admin_command(source); command && invocation->arguments.empty())
        return administrator(source, *command);
    return script_error(source, "This script is not one Quvel sends.", "-2741");
}
