// The shell on GTK 3 and WebKitGTK 4.1: GtkApplication owns the event loop on the main
// thread; each window holds one web view with its own content manager, so that a message
// always names the window it came from; both views share one web context whose scheme
// serves the embedded front end. This file holds the application and its event loop; the
// windows, the menu-bar icon and the replies to the pages have files of their own.
#include "shell/gtk/shell.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/fail.h"
#include "shell/gtk/native.h"
#include "shell/gtk/testing.h"
#include "sysbin.h"

namespace shell::gtk {
namespace {

// Set by run_loop; a default thread id matches no thread, so on_main is false everywhere until the
// loop starts.
std::thread::id main_thread;

}  // namespace

bool on_main() { return std::this_thread::get_id() == main_thread; }

// Exceptions from building or starting the command are passed to fail::report, so the caller never
// sees one.
void open_externally(const std::string& uri) {
    try {
        (void)sysbin::start(sysbin::cmd("open").arg(uri));
    } catch (const std::exception& error) {
        fail::report(error.what());
    }
}

// The pages' storage and cache live in the configured data folder, or in memory only when
// there is none.
void GtkShell::make_context() {
    // With a folder such as /x, storage goes to /x/WebKit and cache to /x/WebKitCache; with none,
    // an ephemeral manager keeps everything in memory.
    WebKitWebsiteDataManager* manager = nullptr;
    if (config_.data_folder.empty()) {
        manager = webkit_website_data_manager_new_ephemeral();
    } else {
        std::string website = config_.data_folder + "/WebKit";
        std::string cache = config_.data_folder + "/WebKitCache";
        manager = webkit_website_data_manager_new("base-data-directory", website.c_str(), "base-cache-directory",
                                                  cache.c_str(), nullptr);
    }
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds the manager, so the reference taken here can go.
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The scheme is registered before any view exists, and marked secure and CORS-enabled so its
    // pages count as a secure context and may be fetched across origins.
    webkit_web_context_register_uri_scheme(context_, assets::SCHEME.data(), on_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, assets::SCHEME.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, assets::SCHEME.data());
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
}

// The response is built from assets::serve's result: the body is copied into GBytes that the
// memory stream then owns, and every status other than 200 is labelled Not Found.
void GtkShell::on_scheme(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    auto served = assets::serve(shell->config_.assets, webkit_uri_scheme_request_get_uri(request), shell->config_.csp);
    gsize length = served.body.size();
    GBytes* bytes = g_bytes_new(served.body.data(), length);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, served.status, served.status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response, served.mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : served.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Fails before on_startup and after the loop ends. It may be called from any thread: the status
// and flag are stored for run_loop, and the quit itself runs on the main thread after the
// exit_requested event.
std::expected<void, std::string> GtkShell::exit(int status) {
    if (!running_) return std::unexpected(std::string("the event loop is not running"));
    exit_status_ = status;
    quit_requested_ = true;
    queue_.post([this] {
        if (run_event_) run_event_(*this, RunEvent::exit_requested);
        g_application_quit(G_APPLICATION(application_));
    });
    return {};
}

void GtkShell::request_quit(int status) {
    // When exit refuses because the loop is not running, the application is quit directly.
    if (!exit(status)) g_application_quit(G_APPLICATION(application_));
}

// Marks the loop as running so exit is accepted, then adds the quit action with Primary+Q and an
// application menu holding it.
void GtkShell::on_startup(GApplication* application, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->running_ = true;
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer s) {
                         static_cast<GtkShell*>(s)->request_quit(0);
                     }),
                     shell);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(quit));
    g_object_unref(quit);
    const char* accels[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(GTK_APPLICATION(application), "app.quit", accels);
    GMenu* menu = g_menu_new();
    std::string label = fmt::format("Quit {}", shell->config_.product_name);
    g_menu_append(menu, label.c_str(), "app.quit");
    gtk_application_set_app_menu(GTK_APPLICATION(application), G_MENU_MODEL(menu));
    g_object_unref(menu);

    add_window_button_style();
}

// A later activate, such as a relaunch handed over to this copy, only reports reopen. The first
// one creates the context, every configured window and the setup hook, and ends the process with
// status 1 on any failure.
void GtkShell::activate() {
    if (activated_) {
        if (run_event_) run_event_(*this, RunEvent::reopen);
        return;
    }
    activated_ = true;
    make_context();
    for (const auto& window : config_.windows) {
        if (auto created = create_window(window); !created) {
            std::fprintf(stderr, "quvel: the window %s could not be created: %s\n", window.label.c_str(),
                         created.error().c_str());
            std::fflush(stderr);
            _exit(1);
        }
    }
    if (setup_) {
        if (auto done = setup_(*this); !done) {
            std::fprintf(stderr, "quvel: start-up failed: %s\n", done.error().c_str());
            std::fflush(stderr);
            _exit(1);
        }
    }
    if (run_event_) run_event_(*this, RunEvent::ready);
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->config_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Missing parts stay 0, so a version of 2.5 is reported as 2.5.0.
    std::sscanf(shell->config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), shell);
}

WebKitWebView* GtkShell::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    // Each view WebDriver asks for is the main window's view, or null when there is none.
    NativeWindow* main = static_cast<GtkShell*>(self)->find("main");
    return main ? main->view : nullptr;
}

int GtkShell::run_loop(RunEventHandler handler) {
    // Recorded first, as on_main and every reply path rely on it.
    main_thread = std::this_thread::get_id();
    run_event_ = std::move(handler);
    auto flags = options_.unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    application_ = gtk_application_new(config_.identifier.c_str(), flags);
    g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
    // SIGINT and SIGTERM both quit with status 0; the sources are removed once the loop returns.
    guint interrupt = g_unix_signal_add(SIGINT, on_signal, this);
    guint terminate = g_unix_signal_add(SIGTERM, on_signal, this);
    std::string program = config_.product_name;
    // Only the product name is passed, so GApplication sees none of the process's own arguments.
    char* argv[] = {program.data(), nullptr};
    int status = g_application_run(G_APPLICATION(application_), 1, argv);
    running_ = false;
    g_source_remove(interrupt);
    g_source_remove(terminate);
    // A status given to exit replaces the one g_application_run returned.
    if (quit_requested_) status = exit_status_;
    if (run_event_ && activated_) run_event_(*this, RunEvent::exit);
    return status;
}

Options options_from(int argc, char** argv) {
    Options options;
    // Only --automation is recognised; every other argument is ignored.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    // A driven copy runs beside any other: it is never handed to, nor takes over, another one.
    if (options.automation) options.unique = false;
    return options;
}

bool open_display() { return gtk_init_check(nullptr, nullptr) != 0; }

void Shell::run(RunEventHandler handler) {
    int status = run_loop(std::move(handler));
    // _exit skips flushing C streams, so they are flushed here first.
    std::fflush(nullptr);
    _exit(status);
}

struct Builder::Parts {
    Options options;
    bool dialog = false;
    SetupHook setup;
    WindowEventHandler window_event;
    CommandHandler commands;
};

Builder::Builder(Options options) : parts_(std::make_unique<Parts>()) { parts_->options = options; }
Builder::~Builder() = default;

Builder& Builder::dialog() {
    parts_->dialog = true;
    return *this;
}
Builder& Builder::setup(SetupHook hook) {
    parts_->setup = std::move(hook);
    return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
    parts_->window_event = std::move(handler);
    return *this;
}
Builder& Builder::commands(CommandHandler handler) {
    parts_->commands = std::move(handler);
    return *this;
}

std::expected<std::unique_ptr<Shell>, std::string> Builder::build(Config config) {
    // build moves parts_ out, so a second call fails here.
    if (!parts_) return std::unexpected(std::string("the builder was already used"));
    if (!g_application_id_is_valid(config.identifier.c_str())) {
        return std::unexpected(fmt::format("{} is not a valid application identifier", config.identifier));
    }
    // The display is checked last, so an invalid identifier is reported without touching the
    // toolkit; on any failure here parts_ is kept and build may be called again.
    if (!open_display()) return std::unexpected(std::string("no display could be opened"));
    auto parts = std::move(parts_);
    return std::unique_ptr<Shell>(std::make_unique<GtkShell>(parts->options, std::move(config), parts->dialog,
                                                             std::move(parts->setup), std::move(parts->window_event),
                                                             std::move(parts->commands)));
}

namespace testing {

WebKitWebView* web_view(shell::App& app, std::string_view label) {
    // The cast gives null for any App that is not a GtkShell.
    auto* shell = dynamic_cast<GtkShell*>(&app);
    if (!shell) return nullptr;
    NativeWindow* window = shell->find(label);
    return window ? window->view : nullptr;
}

GtkWindow* gtk_window(shell::App& app, std::string_view label) {
    auto* shell = dynamic_cast<GtkShell*>(&app);
    if (!shell) return nullptr;
    NativeWindow* window = shell->find(label);
    return window ? window->window : nullptr;
}

}  // namespace testing

}  // namespace shell::gtk
