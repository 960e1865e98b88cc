#pragma once
// The GTK shell's own types, shared by its files: the application (shell.cpp), its windows
// (window.cpp), the menu-bar icon (tray.cpp) and what goes back to the pages (replies.cpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "shell/bridge.h"
#include "shell/gtk/shell.h"
#include "shell/main_queue.h"
#include "shell/task_pool.h"

namespace shell::gtk {

// True on the thread that runs the event loop.
bool on_main();

// A reply the page is waiting for: answered at most once, on the main thread. The last
// reference may go on another thread; the WebKit objects are then released on the main one.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool answered = false;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c);
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply();

    void send(const Json& answer);
};

using Pending = std::shared_ptr<PendingReply>;

class GtkShell;

// The last button press in a window's page, from which the title strip starts a drag.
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
    // A hidden window's page, not loaded until the first page is up (or the window is shown),
    // so that it does not compete with that page's first frame in their shared web process.
    std::string waiting_page;

    void load_waiting_page() {
        if (waiting_page.empty()) return;
        std::string address = std::move(waiting_page);
        waiting_page.clear();
        webkit_web_view_load_uri(view, address.c_str());
    }
    void show() override {
        load_waiting_page();
        gtk_widget_show(GTK_WIDGET(window));
    }
    void hide() override { gtk_widget_hide(GTK_WIDGET(window)); }
    void unminimize() override { gtk_window_deiconify(window); }
    void focus() override {
        load_waiting_page();
        gtk_window_present(window);
    }
    std::expected<bool, std::string> is_visible() override { return gtk_widget_get_visible(GTK_WIDGET(window)) != 0; }
    void move_to(std::int32_t x, std::int32_t y) override {
        int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
        gtk_window_move(window, x / scale, y / scale);
    }
    shell::Size size() override {
        int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
        int width = 0;
        int height = 0;
        gtk_window_get_size(window, &width, &height);
        return {width * scale, height * scale};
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
    // Loads every page kept waiting; the first message of a page, or a while after start,
    // says the first page is up.
    void load_waiting_pages() {
        for (auto& [label, window] : windows_) window->load_waiting_page();
    }
    // The view new views are related to, so that they share its web process; null for none.
    WebKitWebView* related_view() const;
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

    // shell.cpp: the application and its event loop.
    void make_context();
    void activate();
    void request_quit(int status);
    static void on_startup(GApplication* application, gpointer self);
    static void on_activate(GApplication*, gpointer self) { static_cast<GtkShell*>(self)->activate(); }
    static gboolean on_signal(gpointer self) {
        static_cast<GtkShell*>(self)->request_quit(0);
        return G_SOURCE_CONTINUE;
    }
    static void on_scheme(WebKitURISchemeRequest* request, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

    // window.cpp: the windows and what their pages may do.
    void make_view(NativeWindow& native, const WindowConfig& config, const std::optional<GdkRGBA>& background);
    void forget(NativeWindow* window);
    static gboolean on_decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                              gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static void on_view_close(WebKitWebView* view, gpointer data);

    // tray.cpp: the menu-bar icon.
    static gboolean on_tray_button(GtkStatusIcon*, GdkEventButton* event, gpointer data);

    // replies.cpp: messages from the pages, their answers and the events they listen to.
    void deliver(const std::vector<QueuedEvent>& batch);
    void receive(NativeWindow& window, JSCValue* value, const Pending& pending);
    void act_on(NativeWindow& window, const bridge::Message& message, const Pending& pending);
    void invoke(const bridge::Message& message, const Pending& pending);
    void answer(const Pending& pending, Json reply);
    void open_folder_dialog(NativeWindow& window, const std::string& title, const Pending& pending);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data);

    Options options_;
    Config config_;
    bool dialog_;
    SetupHook setup_;
    WindowEventHandler window_event_;
    CommandHandler commands_;
    RunEventHandler run_event_;
    MainQueue queue_;
    // Their threads never end, so the pools are never destroyed either.
    TaskPool& tasks_ = *new TaskPool(4);
    TaskPool& blocking_ = *new TaskPool(8);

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

// window.cpp: the style of the window buttons the shell draws over a page's title strip,
// installed once for the whole screen.
void add_window_button_style();

// Hands an address to the system opener; a failure to start it is only reported.
void open_externally(const std::string& uri);

}  // namespace shell::gtk
