#include "update/install.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>

#include "platform/quarantine.h"
#include "sysbin.h"
#include "update/download.h"
#include "update/manifest.h"
#include "update/site.h"
#include "update/version.h"

namespace update {

std::atomic_flag RUNNING;

namespace {

constexpr std::string_view STOPPED = "The download stopped before it finished.";
constexpr std::chrono::seconds TOOL_LIMIT{60};

// Gives RUNNING back when the install that took it ends, by answer or by throw.
struct Release {
    ~Release() { RUNNING.clear(); }
};

// A report that cannot be delivered is left out; the download goes on.
void emit_progress(shell::App& app, std::uint64_t received, std::uint64_t total) {
    try {
        app.emit(PROGRESS_EVENT, Json(Progress{received, total}));
    } catch (const std::exception&) {
    }
}

Answer install_steps(shell::App& app) {
    auto manifest = fetch_manifest();
    if (!manifest) return std::unexpected(manifest.error());
    if (!is_newer(manifest->version, running_version())) {
        return std::unexpected(fmt::format("Quvel {} is already the current version.", running_version()));
    }
    if (manifest->download.empty() || manifest->sha256.empty()) {
        return std::unexpected(fmt::format("{} did not name a file this version will download.", SITE_HOST));
    }
    auto image = fetch_build(update_folder(), *manifest,
                             [&app](std::uint64_t received, std::uint64_t total) { emit_progress(app, received, total); });
    if (!image) return std::unexpected(image.error());
    if (auto marked = quarantine(*image); !marked) return std::unexpected(marked.error());
    if (auto opened = open_installer(*image); !opened) return std::unexpected(opened.error());
    return manifest->version;
}

}  // namespace

Answer run_alone(const std::function<Answer()>& job) {
    if (RUNNING.test_and_set()) return std::unexpected(std::string("A download is already running."));
    Release release;
    return job();
}

Answer on_blocking_pool(shell::App& app, std::function<Answer()> job) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    try {
        app.spawn_blocking([answer, job = std::move(job)] {
            try {
                answer->set_value(job());
            } catch (...) {
                answer->set_value(std::unexpected(std::string(STOPPED)));
                throw;  // the pool reports it as the programming error it is
            }
        });
        return future.get();
    } catch (const std::exception&) {
        // The pool would not take the job, or dropped it without running it.
        return std::unexpected(std::string(STOPPED));
    }
}

Answer install_update(shell::App& app) {
    return run_alone([&app] { return install_steps(app); });
}

Answer run_install(shell::App& app) {
    return on_blocking_pool(app, [&app] { return install_update(app); });
}

std::string quarantine_value(std::int64_t unix_seconds) {
    return fmt::format("0081;{:x};Quvel;", unix_seconds > 0 ? unix_seconds : 0);
}

std::expected<void, std::string> quarantine(const VerifiedImage& image) {
    if (auto same = still_verified(image); !same) return same;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    if (platform::set_quarantine(image.file.get(), quarantine_value(seconds)) == 0) return {};
    // An image macOS will not check is never opened, nor reused by a later install: the
    // checked file goes, and nothing else that may have taken its name.
    struct stat named {};
    if (::fstatat(image.folder.get(), image.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fs::open::identity_of(named) == image.identity) {
        ::unlinkat(image.folder.get(), image.name.c_str(), 0);
    }
    return std::unexpected(fmt::format(
        "Quvel could not hand the download to macOS for checking, so it did not open it. Download it from {} instead.",
        SITE_HOST));
}

std::expected<void, std::string> open_installer(const VerifiedImage& image) {
    if (auto same = still_verified(image); !same) return same;
    auto ran = sysbin::run(sysbin::cmd("open").arg(image.path), TOOL_LIMIT);
    if (!ran) return std::unexpected(fmt::format("Could not open the installer: {}", ran.error()));
    if (!ran->success()) {
        return std::unexpected(fmt::format("macOS would not open the download. Get it from {} instead.", SITE_HOST));
    }
    return {};
}

void quit_for_update(shell::App& app) {
    if (app.exit(0)) return;
    // The shell could not take the request: its own clean-up, then the exit it would make.
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace update
