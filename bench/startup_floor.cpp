// What any program on this stack pays to show a page: a GtkApplication with one window and
// a hidden second view sharing its web process, both drawn without GL compositing and both
// showing a one-line page (a line of text in the front end's fonts) from a custom scheme registered as the program's own is, with
// their storage below the home folder. The page marks its first painted frame as the
// program's page does. The start-up benchmark measures this beside the program, in the
// same run, as the floor of start-up time and idle memory.
//     startup_floor [--automation]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* SCHEME = "quvel";
constexpr const char* PAGE = "quvel://localhost/index.html";
// The program's start-up mark, set the same way (two animation frames after the script runs).
constexpr const char* ONE_LINE =
    "<!doctype html><body style=\"background:#1c1c1e;color:#f5f5f7;font:13px -apple-system,BlinkMacSystemFont,'SF Pro Text','SF Pro Display','Helvetica Neue',sans-serif\">Quvel"
    "<script>requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('quvel:first-paint')))</script>";

struct Floor {
    bool automation = false;
    WebKitWebContext* context = nullptr;
    WebKitWebView* main = nullptr;
};

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(ONE_LINE, static_cast<gssize>(std::strlen(ONE_LINE)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(ONE_LINE)), "text/html");
    g_object_unref(stream);
}

WebKitWebView* driven_view(WebKitAutomationSession*, gpointer data) { return static_cast<Floor*>(data)->main; }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "startup_floor");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(driven_view), data);
}

WebKitWebView* view(Floor& floor, WebKitWebView* related, bool driven) {
    auto* made = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                        "is-controlled-by-automation", driven, nullptr)
                                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", floor.context,
                                                        "is-controlled-by-automation", driven, nullptr));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(made),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_web_view_load_uri(made, PAGE);
    return made;
}

void activate(GtkApplication* application, gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    const char* home = std::getenv("HOME");
    std::string base = std::string(home && *home ? home : "/tmp") + "/.startup-floor";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", (base + "/WebKit").c_str(), "base-cache-directory", (base + "/WebKitCache").c_str(), nullptr);
    floor.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(floor.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(floor.context, SCHEME, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(floor.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    if (floor.automation) {
        webkit_web_context_set_automation_allowed(floor.context, TRUE);
        g_signal_connect(floor.context, "automation-started", G_CALLBACK(automation_started), &floor);
    }

    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "startup floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
    floor.main = view(floor, nullptr, floor.automation);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(floor.main));
    gtk_widget_show_all(window);

    // The hidden panel: a window never shown, its view sharing the main view's web process.
    GtkWidget* hidden = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(hidden), 340, 580);
    gtk_container_add(GTK_CONTAINER(hidden), GTK_WIDGET(view(floor, floor.main, false)));
    gtk_application_add_window(application, GTK_WINDOW(hidden));
}

}  // namespace

int main(int argc, char** argv) {
    Floor floor;
    for (int i = 1; i < argc; ++i) floor.automation = floor.automation || std::strcmp(argv[i], "--automation") == 0;
    GtkApplication* application = gtk_application_new("org.quvel.StartupFloor", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), &floor);
    char* program[] = {argv[0], nullptr};
    int status = g_application_run(G_APPLICATION(application), 1, program);
    g_object_unref(application);
    return status;
}
