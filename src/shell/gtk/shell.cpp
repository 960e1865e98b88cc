// The shell on GTK 3 and WebKitGTK 4.1: GtkApplication owns the event loop on the main
// thread; each window holds one web view with its own content manager, so that a message
// always names the window it came from; both views share one web context whose scheme
// serves the embedded front end.
#include "shell/gtk/shell.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "core/fail.h"
#include "core/text.h"
#include "settings.h"
#include "shell/bridge.h"
#include "shell/gtk/testing.h"
#include "shell/main_queue.h"
#include "shell/pool.h"
#include "sysbin.h"

namespace shell::gtk {
namespace {

std::thread::id main_thread;

bool on_main() { return std::this_thread::get_id() == main_thread; }

constexpr const char* BUTTON_CSS = R"css(
.quvel-window-button {
  min-width: 12px; min-height: 12px; padding: 0; margin: 0;
  border: none; border-radius: 6px; box-shadow: none; background-image: none; outline: none;
}
.quvel-window-button.close { background-color: #ff5f57; }
.quvel-window-button.minimize { background-color: #febc2e; }
.quvel-window-button.zoom { background-color: #28c840; }
.quvel-window-button:hover { box-shadow: inset 0 0 0 1px rgba(0, 0, 0, 0.25); }
.quvel-window-button:active { box-shadow: inset 0 0 0 6px rgba(0, 0, 0, 0.22); }
)css";

// Where the window buttons sit: over the page's 52-pixel title strip, as on macOS.
constexpr int BUTTONS_LEFT = 20;
constexpr int BUTTONS_TOP = 20;

// A reply the page is waiting for: answered at most once, on the main thread. The last
// reference may go on another thread; the WebKit objects are then released on the main one.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool answered = false;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    ~PendingReply() {
        auto release = [](gpointer data) -> gboolean {
            auto* pair = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(data);
            webkit_script_message_reply_unref(pair->first);
            g_object_unref(pair->second);
            delete pair;
            return G_SOURCE_REMOVE;
        };
        auto* pair = new std::pair<WebKitScriptMessageReply*, JSCContext*>(reply, context);
        if (on_main()) {
            release(pair);
        } else {
            g_idle_add(release, pair);
        }
    }

    void send(const Json& answer) {
        if (answered) return;
        answered = true;
        // As text: the bridge script parses it, so that keys keep their order.
        std::string text = json::dump(answer);
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
};

using Pending = std::shared_ptr<PendingReply>;

class GtkShell;

struct Press {
    bool valid = false;
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
};

class NativeWindow final : public shell::Window {
public:
    GtkShell* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    bridge::Subscriptions subscriptions;
    Press press;

    void show() override { gtk_widget_show(GTK_WIDGET(window)); }
    void hide() override { gtk_widget_hide(GTK_WIDGET(window)); }
    void unminimize() override { gtk_window_deiconify(window); }
    void focus() override { gtk_window_present(window); }
    std::expected<bool, std::string> is_visible() override { return gtk_widget_get_visible(GTK_WIDGET(window)) != 0; }
    void move_to(std::int32_t x, std::int32_t y) override {
        int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
        gtk_window_move(window, x / scale, y / scale);
    }
};

class GtkShell final : public Shell, public shell::App {
public:
    GtkShell(Options options, Config config, bool dialog, SetupHook setup, WindowEventHandler window_event,
             CommandHandler commands)
        : options_(options),
          config_(std::move(config)),
          dialog_(dialog),
          setup_(std::move(setup)),
          window_event_(std::move(window_event)),
          commands_(std::move(commands)),
          queue_([this] { g_idle_add(drain, this); }, [this](std::vector<QueuedEvent>& batch) { deliver(batch); }) {}

    // Shell
    int run_loop(RunEventHandler handler) override;
    shell::App& app() override { return *this; }

    // App
    void emit(std::string_view event, const Json& payload) override {
        queue_.post(QueuedEvent{std::string(event), json::dump(payload)});
    }
    void run_on_main(std::function<void()> job) override { queue_.post(std::move(job)); }
    shell::Window* window(std::string_view label) override { return find(label); }
    std::expected<void, std::string> create_window(const WindowConfig& config) override;
    std::expected<void, std::string> create_tray_icon(shell::TrayConfig config) override;
    std::expected<void, std::string> exit(int status) override;
    void spawn_task(std::function<void()> job) override { tasks_.post(std::move(job)); }
    void spawn_blocking(std::function<void()> job) override { blocking_.post(std::move(job)); }

    NativeWindow* find(std::string_view label) {
        auto found = windows_.find(label);
        return found == windows_.end() ? nullptr : found->second.get();
    }

private:
    static gboolean drain(gpointer self) {
        static_cast<GtkShell*>(self)->queue_.drain();
        return G_SOURCE_REMOVE;
    }

    void deliver(const std::vector<QueuedEvent>& batch);
    void make_context();
    void receive(NativeWindow& window, JSCValue* value, const Pending& pending);
    void answer(const Pending& pending, Json reply) {
        if (on_main()) {
            pending->send(reply);
        } else {
            queue_.post([pending, reply = std::move(reply)] { pending->send(reply); });
        }
    }
    void open_folder_dialog(NativeWindow& window, const std::string& title, const Pending& pending);
    void forget(NativeWindow* window);
    void activate();
    void request_quit(int status);

    static void on_startup(GApplication* application, gpointer self);
    static void on_activate(GApplication*, gpointer self) { static_cast<GtkShell*>(self)->activate(); }
    static gboolean on_signal(gpointer self) {
        static_cast<GtkShell*>(self)->request_quit(0);
        return G_SOURCE_CONTINUE;
    }
    static void on_scheme(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data);
    static gboolean on_decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                              gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_COMMITTED) static_cast<NativeWindow*>(data)->subscriptions.clear();
    }
    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* window = static_cast<NativeWindow*>(data);
        window->shell->forget(window);
    }
    // The page or the driver asks to close. The driver's request closes the window for real
    // and the driven copy ends soon after (the driver usually ends it first); anything else is
    // an ordinary close request.
    static void on_view_close(WebKitWebView* view, gpointer data) {
        auto* window = static_cast<NativeWindow*>(data);
        if (webkit_web_view_is_controlled_by_automation(view)) {
            GtkShell* shell = window->shell;
            gtk_widget_destroy(GTK_WIDGET(window->window));
            g_timeout_add_seconds(2, +[](gpointer self) -> gboolean {
                (void)static_cast<GtkShell*>(self)->exit(0);
                return G_SOURCE_REMOVE;
            }, shell);
        } else {
            gtk_window_close(window->window);
        }
    }
    static gboolean on_tray_button(GtkStatusIcon*, GdkEventButton* event, gpointer data);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

    Options options_;
    Config config_;
    bool dialog_;
    SetupHook setup_;
    WindowEventHandler window_event_;
    CommandHandler commands_;
    RunEventHandler run_event_;
    MainQueue queue_;
    // Their threads never end, so the pools are never destroyed either.
    Pool& tasks_ = *new Pool(4);
    Pool& blocking_ = *new Pool(8);

    GtkApplication* application_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows_;
    // The menu-bar icon and its handler live as long as the process.
    GtkStatusIcon* tray_icon_ = nullptr;
    std::function<void(const shell::TrayEvent&)> tray_handler_;
    std::uint64_t next_listener_ = 0;
    bool activated_ = false;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_requested_{false};
    std::atomic<int> exit_status_{0};
};

void open_externally(const std::string& uri) {
    try {
        (void)sysbin::start(sysbin::cmd("open").arg(uri));
    } catch (const std::exception& error) {
        fail::report(error.what());
    }
}

void GtkShell::deliver(const std::vector<QueuedEvent>& batch) {
    for (auto& [label, window] : windows_) {
        if (window->subscriptions.empty()) continue;
        std::string records;
        for (const auto& item : batch) {
            const auto* ids = window->subscriptions.ids(item.event);
            if (!ids) continue;
            std::string name = json::dump(Json(item.event));
            for (auto id : *ids) {
                records += records.empty() ? "[" : ",";
                records += fmt::format(R"({{"event":{},"id":{},"payload":{}}})", name, id, item.payload);
            }
        }
        if (records.empty()) continue;
        records += "]";
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert_value(&arguments, "batch", g_variant_new_string(records.c_str()));
        GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
        webkit_web_view_call_async_javascript_function(window->view, bridge::DELIVER, -1, packed, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr);
        g_variant_unref(packed);
    }
}

void GtkShell::make_context() {
    std::string data = settings::data_folder();
    std::string website = data + "/WebKit";
    std::string cache = data + "/WebKitCache";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", website.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context_, assets::SCHEME.data(), on_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, assets::SCHEME.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, assets::SCHEME.data());
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
}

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

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    window->shell->receive(*window, value, pending);
    return TRUE;
}

void GtkShell::receive(NativeWindow& window, JSCValue* value, const Pending& pending) {
    const char* uri = webkit_web_view_get_uri(window.view);
    if (!bridge::accepts(window.label, uri ? uri : "", config_.dev_server)) {
        pending->send(bridge::error(bridge::REFUSED));
        return;
    }
    Json message;
    if (char* text = jsc_value_to_json(value, 0)) {
        message = Json::parse(text, nullptr, false);
        g_free(text);
    }
    auto parsed = bridge::parse(message.is_discarded() ? Json() : message);
    if (!parsed) {
        pending->send(bridge::error(parsed.error()));
        return;
    }
    switch (parsed->kind) {
        case bridge::Message::Kind::invoke: {
            Reply reply = [this, pending](const std::expected<Json, std::string>& outcome) {
                if (outcome.has_value()) {
                    answer(pending, bridge::ok(outcome.value()));
                } else {
                    answer(pending, bridge::error(outcome.error()));
                }
            };
            if (commands_) {
                commands_(*this, parsed->cmd, parsed->args, reply);
            } else {
                reply(std::unexpected(fmt::format("Command {} not found", parsed->cmd)));
            }
            break;
        }
        case bridge::Message::Kind::listen: {
            std::uint64_t id = ++next_listener_;
            window.subscriptions.add(parsed->event, id);
            pending->send(bridge::ok(id));
            break;
        }
        case bridge::Message::Kind::unlisten:
            window.subscriptions.remove(parsed->event, parsed->id);
            pending->send(bridge::ok(nullptr));
            break;
        case bridge::Message::Kind::dialog_folder:
            if (!dialog_) {
                pending->send(bridge::error("The folder dialog is not available."));
            } else {
                open_folder_dialog(window, parsed->title, pending);
            }
            break;
        case bridge::Message::Kind::window_drag:
            if (window.press.valid) {
                gtk_window_begin_move_drag(window.window, static_cast<gint>(window.press.button), window.press.x_root,
                                           window.press.y_root, window.press.time);
            }
            pending->send(bridge::ok(nullptr));
            break;
        case bridge::Message::Kind::window_zoom:
            if (gtk_window_is_maximized(window.window)) {
                gtk_window_unmaximize(window.window);
            } else {
                gtk_window_maximize(window.window);
            }
            pending->send(bridge::ok(nullptr));
            break;
    }
}

void GtkShell::open_folder_dialog(NativeWindow& window, const std::string& title, const Pending& pending) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.empty() ? "Choose a folder" : title.c_str(), window.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
        "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto on_response = +[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* waiting = static_cast<Pending*>(data);
        Json path = nullptr;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                if (char* local = g_file_get_path(file)) {
                    path = text::lossy(local);
                    g_free(local);
                }
                g_object_unref(file);
            }
        }
        (*waiting)->send(bridge::ok(std::move(path)));
        delete waiting;
        g_object_unref(dialog);
    };
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Pending(pending));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

gboolean GtkShell::on_decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* window = static_cast<NativeWindow*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    switch (bridge::decide(uri ? uri : "", window->shell->config_.dev_server)) {
        case bridge::Navigation::allow:
            // Pages never open windows of their own.
            if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                webkit_policy_decision_ignore(decision);
            } else {
                webkit_policy_decision_use(decision);
            }
            break;
        case bridge::Navigation::open_externally:
            open_externally(uri);
            webkit_policy_decision_ignore(decision);
            break;
        case bridge::Navigation::refuse:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

// A drag starts only from a press whose button is still down.
gboolean GtkShell::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& press = static_cast<NativeWindow*>(data)->press;
    if (event->type == GDK_BUTTON_PRESS) {
        press = {true, event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time};
    } else if (event->type == GDK_BUTTON_RELEASE && event->button == press.button) {
        press.valid = false;
    }
    return FALSE;
}

gboolean GtkShell::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    WindowEvent event;
    event.kind = WindowEvent::Kind::close_requested;
    if (window->shell->window_event_) window->shell->window_event_(*window, window->label, event);
    return event.close_prevented ? TRUE : FALSE;
}

void GtkShell::forget(NativeWindow* window) {
    g_signal_handlers_disconnect_by_data(window->window, window);
    g_signal_handlers_disconnect_by_data(window->view, window);
    g_signal_handlers_disconnect_by_data(window->content, window);
    windows_.erase(window->label);
}

GtkWidget* window_buttons(GtkWindow* window) {
    struct Button {
        const char* style;
        const char* name;
        void (*act)(GtkButton*, gpointer);
    };
    static const Button BUTTONS[] = {
        {"close", "Close", +[](GtkButton*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); }},
        {"minimize", "Minimise", +[](GtkButton*, gpointer w) { gtk_window_iconify(GTK_WINDOW(w)); }},
        {"zoom", "Zoom",
         +[](GtkButton*, gpointer w) {
             if (gtk_window_is_maximized(GTK_WINDOW(w))) {
                 gtk_window_unmaximize(GTK_WINDOW(w));
             } else {
                 gtk_window_maximize(GTK_WINDOW(w));
             }
         }},
    };
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(row, GTK_ALIGN_START);
    gtk_widget_set_valign(row, GTK_ALIGN_START);
    gtk_widget_set_margin_start(row, BUTTONS_LEFT);
    gtk_widget_set_margin_top(row, BUTTONS_TOP);
    for (const auto& button : BUTTONS) {
        GtkWidget* widget = gtk_button_new();
        gtk_widget_set_can_focus(widget, FALSE);
        gtk_widget_set_size_request(widget, 12, 12);
        gtk_widget_set_tooltip_text(widget, button.name);
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        gtk_style_context_add_class(style, "quvel-window-button");
        gtk_style_context_add_class(style, button.style);
        atk_object_set_name(gtk_widget_get_accessible(widget), button.name);
        g_signal_connect(widget, "clicked", G_CALLBACK(button.act), window);
        gtk_box_pack_start(GTK_BOX(row), widget, FALSE, FALSE, 0);
    }
    return row;
}

namespace {

// The image of an encoded PNG, or null when it cannot be decoded.
GdkPixbuf* decode_png(std::string_view png) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* image = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

}  // namespace

// GtkStatusIcon is the one icon API here that reports clicks with their position; a desktop
// without a tray host simply never shows it.
std::expected<void, std::string> GtkShell::create_tray_icon(shell::TrayConfig config) {
    if (tray_icon_) return std::unexpected(fmt::format("a menu-bar icon {} already exists", config.id));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    tray_icon_ = gtk_status_icon_new();
    if (GdkPixbuf* image = decode_png(config.png)) {
        gtk_status_icon_set_from_pixbuf(tray_icon_, image);
        g_object_unref(image);
    }
    gtk_status_icon_set_name(tray_icon_, config.id.c_str());
    gtk_status_icon_set_title(tray_icon_, config.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(tray_icon_, config.tooltip.c_str());
    gtk_status_icon_set_visible(tray_icon_, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    tray_handler_ = std::move(config.on_event);
    g_signal_connect(tray_icon_, "button-press-event", G_CALLBACK(on_tray_button), this);
    g_signal_connect(tray_icon_, "button-release-event", G_CALLBACK(on_tray_button), this);
    return {};
}

gboolean GtkShell::on_tray_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (!shell->tray_handler_) return FALSE;
    // Double and triple presses arrive as extra events; only plain presses and releases count.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
    using Event = shell::TrayEvent;
    Event click;
    click.phase = event->type == GDK_BUTTON_PRESS ? Event::Phase::press : Event::Phase::release;
    click.button = event->button == 1 ? Event::Button::left : event->button == 2 ? Event::Button::middle
                                                                                : Event::Button::right;
    // GDK reports logical pixels; the panel is placed in physical ones.
    int scale = 1;
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(),
                                                               static_cast<int>(event->x_root),
                                                               static_cast<int>(event->y_root)))
        scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    click.x = event->x_root * scale;
    click.y = event->y_root * scale;
    shell->tray_handler_(click);
    return FALSE;
}

std::expected<void, std::string> GtkShell::create_window(const WindowConfig& config) {
    if (!context_) return std::unexpected(std::string("the event loop is not ready"));
    if (windows_.contains(config.label)) {
        return std::unexpected(fmt::format("a window labelled {} already exists", config.label));
    }
    auto native = std::make_unique<NativeWindow>();
    native->shell = this;
    native->label = config.label;

    GtkWidget* window = gtk_application_window_new(application_);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
    native->window = GTK_WINDOW(window);
    gtk_window_set_title(native->window, config.title.c_str());
    gtk_window_set_default_size(native->window, config.width, config.height);
    gtk_window_set_resizable(native->window, config.resizable);
    gtk_window_set_keep_above(native->window, config.always_on_top);
    if (!config.decorations) {
        gtk_window_set_decorated(native->window, FALSE);
    } else if (config.overlay_title_bar) {
        // A title bar that is never shown: the window keeps its client-side frame and the page
        // reaches the top edge.
        gtk_window_set_titlebar(native->window, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    }

    GdkRGBA background{};
    bool has_background = !config.background.empty() && gdk_rgba_parse(&background, config.background.c_str());
    if (has_background) {
        GtkCssProvider* css = gtk_css_provider_new();
        std::string rule = fmt::format("window {{ background-color: {}; }}", config.background);
        gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }

    native->content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(native->content, bridge::HANDLER.data(),
                                                                           nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(bridge::SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(native->content, script);
    webkit_user_script_unref(script);
    std::string signal = fmt::format("script-message-with-reply-received::{}", bridge::HANDLER);
    g_signal_connect(native->content, signal.c_str(), G_CALLBACK(on_message), native.get());

    bool automated = options_.automation && config.label == "main";
    native->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                                native->content, "is-controlled-by-automation", automated, nullptr));
    g_object_unref(native->content);
    if (has_background) webkit_web_view_set_background_color(native->view, &background);
    g_signal_connect(native->view, "decide-policy", G_CALLBACK(on_decide), native.get());
    g_signal_connect(native->view, "load-changed", G_CALLBACK(on_load_changed), native.get());
    g_signal_connect(native->view, "button-press-event", G_CALLBACK(on_press), native.get());
    g_signal_connect(native->view, "button-release-event", G_CALLBACK(on_press), native.get());
    g_signal_connect(native->view, "close", G_CALLBACK(on_view_close), native.get());
    // A load that fails leaves the page as it was: no error page of the web view's own.
    g_signal_connect(native->view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);

    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(native->view));
    if (config.overlay_title_bar && config.decorations) {
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), window_buttons(native->window));
    }
    if (!config.resizable) {
        gtk_widget_set_size_request(overlay, config.width, config.height);
    } else if (config.min_width > 0 || config.min_height > 0) {
        gtk_widget_set_size_request(overlay, config.min_width > 0 ? config.min_width : -1,
                                    config.min_height > 0 ? config.min_height : -1);
    }
    gtk_container_add(GTK_CONTAINER(window), overlay);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), native.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), native.get());

    std::string address = bridge::page_address(config.page, config_.dev_server);
    webkit_web_view_load_uri(native->view, address.c_str());
    gtk_widget_show_all(overlay);
    if (GtkWidget* bar = gtk_window_get_titlebar(native->window); bar && config.overlay_title_bar) gtk_widget_hide(bar);
    if (config.visible) gtk_window_present(native->window);
    windows_.emplace(config.label, std::move(native));
    return {};
}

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
    if (!exit(status)) g_application_quit(G_APPLICATION(application_));
}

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

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, BUTTON_CSS, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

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
    std::sscanf(shell->config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), shell);
}

WebKitWebView* GtkShell::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    NativeWindow* main = static_cast<GtkShell*>(self)->find("main");
    return main ? main->view : nullptr;
}

int GtkShell::run_loop(RunEventHandler handler) {
    main_thread = std::this_thread::get_id();
    run_event_ = std::move(handler);
    auto flags = options_.unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    application_ = gtk_application_new(config_.identifier.c_str(), flags);
    g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
    guint interrupt = g_unix_signal_add(SIGINT, on_signal, this);
    guint terminate = g_unix_signal_add(SIGTERM, on_signal, this);
    std::string program = config_.product_name;
    char* argv[] = {program.data(), nullptr};
    int status = g_application_run(G_APPLICATION(application_), 1, argv);
    running_ = false;
    g_source_remove(interrupt);
    g_source_remove(terminate);
    if (quit_requested_) status = exit_status_;
    if (run_event_ && activated_) run_event_(*this, RunEvent::exit);
    return status;
}

}  // namespace

Options options_from(int argc, char** argv) {
    Options options;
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
    if (!parts_) return std::unexpected(std::string("the builder was already used"));
    if (!g_application_id_is_valid(config.identifier.c_str())) {
        return std::unexpected(fmt::format("{} is not a valid application identifier", config.identifier));
    }
    if (!open_display()) return std::unexpected(std::string("no display could be opened"));
    auto parts = std::move(parts_);
    return std::unique_ptr<Shell>(std::make_unique<GtkShell>(parts->options, std::move(config), parts->dialog,
                                                             std::move(parts->setup), std::move(parts->window_event),
                                                             std::move(parts->commands)));
}

namespace testing {

WebKitWebView* web_view(shell::App& app, std::string_view label) {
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
