/*
 * Provides helpers that drive a running GTK shell from tests. evaluate runs an async script body
 * in a labelled window's web view and returns the result as Json, or nullopt when the view is
 * missing or the script fails. when_loaded runs a job at once when the view is missing or has
 * finished loading a quvel: page, otherwise on its next finished load. Deadline arms a timer that
 * prints what was awaited and exits the app with status 3. test_options gives the shell options
 * with unique turned off.
 */
#include "harness.h"

#include <memory>

#include "shell/gtk/testing.h"

namespace gtktest {

void evaluate(shell::App& app, std::string_view label, const std::string& body,
              std::function<void(std::optional<Json>)> done) {
    WebKitWebView* view = shell::gtk::testing::web_view(app, label);
    if (!view) {
        done(std::nullopt);
        return;
    }
    // The C callback only gets a gpointer, so the function moves to the heap. The callback takes
    // it back into a unique_ptr, so it is freed on both the failure and the success path.
    auto* callback = new std::function<void(std::optional<Json>)>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(std::optional<Json>)>> callback(
                static_cast<std::function<void(std::optional<Json>)>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!value) {
                g_printerr("script failed: %s\n", error ? error->message : "?");
                g_clear_error(&error);
                (*callback)(std::nullopt);
                return;
            }
            std::optional<Json> out;
            // If the value cannot be turned into JSON text, out stays nullopt.
            if (char* text = jsc_value_to_json(value, 0)) {
                out = Json::parse(text, nullptr, false);
                g_free(text);
            }
            g_object_unref(value);
            (*callback)(out);
        },
        callback);
}

void when_loaded(shell::App& app, std::string_view label, std::function<void()> job) {
    WebKitWebView* view = shell::gtk::testing::web_view(app, label);
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    // A missing view runs the job at once, which then sees nullopt from evaluate. A view that is
    // idle but not yet on a quvel: address still waits for its load.
    if (!view || (!webkit_web_view_is_loading(view) && uri && g_str_has_prefix(uri, "quvel:"))) {
        job();
        return;
    }
    auto* pending = new std::function<void()>(std::move(job));
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         // The handler disconnects before the job runs, so it fires once. The same
                         // pointer identifies the handler and owns the job, which is freed after
                         // it runs.
                         g_signal_handlers_disconnect_by_data(view, data);
                         std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
                         (*job)();
                     }),
                     pending);
}

Deadline::Deadline(shell::App& app, unsigned seconds, std::function<std::string()> waiting_for)
    : app_(app), seconds_(seconds), waiting_for_(std::move(waiting_for)) {
    source_ = g_timeout_add_seconds(
        seconds,
        +[](gpointer data) -> gboolean {
            auto& guard = *static_cast<Deadline*>(data);
            g_printerr("the test did not finish within %u s, waiting for %s\n", guard.seconds_,
                       guard.waiting_for_().c_str());
            // Zeroing source_ stops the destructor from removing a source that returning
            // G_SOURCE_REMOVE already removes.
            guard.source_ = 0;
            (void)guard.app_.exit(3);
            return G_SOURCE_REMOVE;
        },
        this);
}

Deadline::~Deadline() {
    // The timer holds this, so removing it here keeps it from firing on a destroyed Deadline.
    if (source_ != 0) g_source_remove(source_);
}

shell::gtk::Options test_options() {
    shell::gtk::Options options;
    options.unique = false;
    return options;
}

}  // namespace gtktest
