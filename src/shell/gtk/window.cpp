// The shell's windows: each a GTK window around one web view, with the window buttons drawn
// over the page's title strip, navigation kept to the program's own pages, and the close
// request handed to the program's window-event handler.
#include <fmt/format.h>

#include <optional>

#include "shell/gtk/native.h"

namespace shell::gtk {
namespace {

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

// When a hidden window's page loads if no page has spoken by then.
constexpr guint WAITING_PAGES_AT_THE_LATEST_MS = 3000;

// Where the window buttons sit: over the page's 52-pixel title strip, as on macOS.
constexpr int BUTTONS_LEFT = 20;
constexpr int BUTTONS_TOP = 20;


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

// The window's background colour, when the configuration names one GDK can read.
std::optional<GdkRGBA> background_of(const WindowConfig& config) {
    GdkRGBA background{};
    if (config.background.empty() || !gdk_rgba_parse(&background, config.background.c_str())) return std::nullopt;
    return background;
}

// The GTK window itself: its title, size and frame, and the background behind the page.
GtkWindow* make_frame(GtkApplication* application, const WindowConfig& config,
                      const std::optional<GdkRGBA>& background) {
    GtkWidget* widget = gtk_application_window_new(application);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(widget), FALSE);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_keep_above(window, config.always_on_top);
    if (!config.decorations) {
        gtk_window_set_decorated(window, FALSE);
    } else if (config.overlay_title_bar) {
        // A title bar that is never shown: the window keeps its client-side frame and the page
        // reaches the top edge.
        gtk_window_set_titlebar(window, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    }
    if (background) {
        GtkCssProvider* css = gtk_css_provider_new();
        std::string rule = fmt::format("window {{ background-color: {}; }}", config.background);
        gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    return window;
}

// The view with the window buttons drawn over its title strip, held at the window's fixed
// size or at least at its smallest.
GtkWidget* make_overlay(const NativeWindow& native, const WindowConfig& config) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(native.view));
    if (config.overlay_title_bar && config.decorations) {
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), window_buttons(native.window));
    }
    if (!config.resizable) {
        gtk_widget_set_size_request(overlay, config.width, config.height);
    } else if (config.min_width > 0 || config.min_height > 0) {
        gtk_widget_set_size_request(overlay, config.min_width > 0 ? config.min_width : -1,
                                    config.min_height > 0 ? config.min_height : -1);
    }
    return overlay;
}

}  // namespace

void add_window_button_style() {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, BUTTON_CSS, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

std::expected<void, std::string> GtkShell::create_window(const WindowConfig& config) {
    if (!context_) return std::unexpected(std::string("the event loop is not ready"));
    if (windows_.contains(config.label)) {
        return std::unexpected(fmt::format("a window labelled {} already exists", config.label));
    }
    auto native = std::make_unique<NativeWindow>();
    native->shell = this;
    native->label = config.label;

    std::optional<GdkRGBA> background = background_of(config);
    native->window = make_frame(application_, config, background);
    make_view(*native, config, background);
    GtkWidget* overlay = make_overlay(*native, config);
    gtk_container_add(GTK_CONTAINER(native->window), overlay);
    g_signal_connect(native->window, "delete-event", G_CALLBACK(on_delete), native.get());
    g_signal_connect(native->window, "destroy", G_CALLBACK(on_destroy), native.get());

    std::string address = bridge::page_address(config.page, config_.dev_server);
    if (!config.visible && !windows_.empty()) {
        native->waiting_page = std::move(address);
        // In case no page ever speaks (one that fails to load).
        g_timeout_add(WAITING_PAGES_AT_THE_LATEST_MS, +[](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->load_waiting_pages();
            return G_SOURCE_REMOVE;
        }, this);
    } else {
        webkit_web_view_load_uri(native->view, address.c_str());
    }
    gtk_widget_show_all(overlay);
    if (GtkWidget* bar = gtk_window_get_titlebar(native->window); bar && config.overlay_title_bar) gtk_widget_hide(bar);
    if (config.visible) gtk_window_present(native->window);
    windows_.emplace(config.label, std::move(native));
    return {};
}

// The page's web view with the bridge in it, sharing the web process of the views before it.
void GtkShell::make_view(NativeWindow& native, const WindowConfig& config, const std::optional<GdkRGBA>& background) {
    native.content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(native.content, bridge::HANDLER.data(),
                                                                           nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(bridge::SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(native.content, script);
    webkit_user_script_unref(script);
    std::string signal = fmt::format("script-message-with-reply-received::{}", bridge::HANDLER);
    g_signal_connect(native.content, signal.c_str(), G_CALLBACK(on_message), &native);

    // Driven runs reach both pages: the main window and the menu-bar panel.
    bool automated = options_.automation && (config.label == "main" || config.label == "panel");
    // Every later view is related to the first one still open, so all the program's pages
    // share one web process; each keeps its own content manager, so the bridge still knows
    // which view called.
    WebKitWebView* related = related_view();
    native.view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                         "user-content-manager", native.content,
                                                         "is-controlled-by-automation", automated, nullptr)
                                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                         "user-content-manager", native.content,
                                                         "is-controlled-by-automation", automated, nullptr));
    g_object_unref(native.content);
    // The pages are flat panels of text and small charts: drawn without GL compositing they
    // paint sooner and the web process holds about half the memory.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(native.view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (background) webkit_web_view_set_background_color(native.view, &*background);
    g_signal_connect(native.view, "decide-policy", G_CALLBACK(on_decide), &native);
    g_signal_connect(native.view, "load-changed", G_CALLBACK(on_load_changed), &native);
    g_signal_connect(native.view, "button-press-event", G_CALLBACK(on_press), &native);
    g_signal_connect(native.view, "button-release-event", G_CALLBACK(on_press), &native);
    g_signal_connect(native.view, "close", G_CALLBACK(on_view_close), &native);
    // A load that fails leaves the page as it was: no error page of the web view's own.
    g_signal_connect(native.view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
}

WebKitWebView* GtkShell::related_view() const {
    if (auto main = windows_.find("main"); main != windows_.end()) return main->second->view;
    return windows_.empty() ? nullptr : windows_.begin()->second->view;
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

void GtkShell::on_destroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    window->shell->forget(window);
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<NativeWindow*>(data)->subscriptions.clear();
}

// The page or the driver asks to close. The driver's request closes the window for real and
// the driven copy ends soon after (the driver usually ends it first); anything else is an
// ordinary close request.
void GtkShell::on_view_close(WebKitWebView* view, gpointer data) {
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

}  // namespace shell::gtk
