#pragma once
// The install: one at a time, the manifest fetched again and trusted over anything the
// front end could say, the verified image handed to macOS's download checks and opened for
// the user to copy the new version from. The program never replaces itself.
#include <atomic>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "update/download.h"

namespace update {

inline constexpr std::string_view PROGRESS_EVENT = "update://progress";

using Answer = std::expected<std::string, std::string>;

// Held by the install that runs; taken without waiting and given back however it ends.
extern std::atomic_flag RUNNING;

// Runs `job` holding RUNNING, or answers "A download is already running." at once.
Answer run_alone(const std::function<Answer()>& job);

// Runs `job` on the shell's blocking pool and waits for its answer; a job that ends without
// one (it threw) answers "The download stopped before it finished.".
Answer on_blocking_pool(shell::App& app, std::function<Answer()> job);

// The install job: answers the new version's text once its image is open.
Answer install_update(shell::App& app);

// The command: the install job on the blocking pool.
Answer run_install(shell::App& app);

// "0081;{seconds since 1970, lower-case hex};Quvel;".
std::string quarantine_value(std::int64_t unix_seconds);

// Marks the image for macOS's download checks, through the file held open since its digest
// was checked, once its path still leads there; an image that cannot be marked is removed.
std::expected<void, std::string> quarantine(const VerifiedImage& image);

// Opens the image with `open`, once its path still leads to the checked file, and waits
// until macOS has taken it.
std::expected<void, std::string> open_installer(const VerifiedImage& image);

// Ends the program with status 0 through the shell, or at once when the shell cannot take
// the request.
void quit_for_update(shell::App& app);

}  // namespace update
