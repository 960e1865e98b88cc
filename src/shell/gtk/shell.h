#pragma once
// The GTK and WebKitGTK shell, seen from start-up: a builder that takes the program's hooks
// and its configuration, and the event loop. Nothing of the toolkit shows here.
#include <expected>
#include <memory>
#include <string>

#include "shell/config.h"

namespace shell::gtk {

struct Options {
    // Lets WebKit's WebDriver drive the main window; only when the launcher asks for it.
    bool automation = false;
    // One running copy per user: a second launch activates the first and leaves.
    bool unique = true;
};

// Reads the shell's own command-line flags ("--automation").
Options options_from(int argc, char** argv);

// Whether a display can be opened. Also initialises the toolkit when it can.
bool open_display();

class Shell;

class Builder {
public:
    explicit Builder(Options options);
    ~Builder();

    Builder& dialog();
    Builder& setup(SetupHook hook);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& commands(CommandHandler handler);

    // The application, ready to run; the builder is spent.
    std::expected<std::unique_ptr<Shell>, std::string> build(Config config);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Runs the event loop until the program exits and answers its exit status.
    virtual int run_loop(RunEventHandler handler) = 0;
    // Runs the event loop and ends the process with its status (_exit: detached workers never
    // meet destroyed globals).
    [[noreturn]] void run(RunEventHandler handler);
    // The application handle the hooks receive.
    virtual App& app() = 0;
};

}  // namespace shell::gtk
