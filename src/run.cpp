/*
 * Starts the program: reads the command-line options, drops WebKit's inspector variables unless
 * automation drives this copy, and exits with status 1 when no display opens. It then wires the
 * setup, window-event and command hooks into a GTK shell builder, builds the shell from the app
 * context, and hands the main thread to its run loop.
 */
#include "run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "commands/dispatch.h"
#include "core/fail.h"
#include "lib/app_context.h"
#include "lib/setup.h"
#include "shell/gtk/fonts.h"
#include "shell/gtk/shell.h"

namespace lib {

void run(int argc, char** argv) {
    auto options = shell::gtk::options_from(argc, argv);
    if (!options.automation) {
        // WebKit opens an inspector port when these are set; only a driven copy may have one.
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    shell::gtk::use_mac_font_names();
    if (!shell::gtk::open_display()) {
        std::fprintf(stderr,
                     "Quvel needs a display and none was found; start it under a virtual one with "
                     "xvfb-run -a -s \"-screen 0 1920x1080x24\" %s\n",
                     argc > 0 ? argv[0] : "build/quvel");
        // _exit skips atexit handlers and stdio flushing, so stderr is flushed by hand first.
        std::fflush(stderr);
        _exit(1);
    }

    shell::gtk::Builder builder(options);
    builder.dialog();
    builder.setup(setup);
    builder.on_window_event(on_window_event);
    builder.commands([](shell::App& app, std::string_view name, const Json& args, const shell::Reply& reply) {
        commands::handle(commands::table(), app, name, args, reply);
    });
    AppContext context = app_context(front_end_assets());
    auto shell = builder.build(shell_config(context));
    if (!shell) {
        // Status 101 tells a failed build apart from the missing display's status 1.
        fail::report("running the application failed: " + shell.error());
        _exit(101);
    }
    (*shell)->run(on_run_event);
}

}  // namespace lib
