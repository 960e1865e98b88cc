// What goes back to the pages: the messages a page posts (commands, subscriptions, the
// folder dialog, the title strip's requests) with their replies, and the events each page
// listens to, delivered as data to its bridge script.
#include <fmt/format.h>

#include <utility>

#include "core/wire_path.h"
#include "shell/config.h"
#include "shell/gtk/native.h"

namespace shell::gtk {
namespace {

// The message as the page posted it; null when it is no JSON the bridge can read.
Json message_of(JSCValue* value) {
    // jsc_value_to_json gives null when the value cannot be turned into JSON, and parsing with
    // exceptions off marks bad text as discarded; both cases end as a null Json, which
    // bridge::parse then rejects with its own error.
    Json message;
    if (char* text = jsc_value_to_json(value, 0)) {
        message = Json::parse(text, nullptr, false);
        g_free(text);
    }
    return message.is_discarded() ? Json() : message;
}

// The title strip's drag: the window follows the pointer from the press that started it.
void begin_drag(NativeWindow& window) {
    // GTK starts a move drag from the press's button, root coordinates and time, so with no press
    // recorded there is nothing to start it from.
    if (!window.press.valid) return;
    gtk_window_begin_move_drag(window.window, static_cast<gint>(window.press.button), window.press.x_root,
                               window.press.y_root, window.press.time);
}

// The title strip's double click.
void toggle_zoom(NativeWindow& window) {
    if (gtk_window_is_maximized(window.window)) {
        gtk_window_unmaximize(window.window);
    } else {
        gtk_window_maximize(window.window);
    }
}

}  // namespace

// Both objects get their own reference here, so they stay alive after the signal handler returns
// and until the reply is sent or dropped.
PendingReply::PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
    : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}

// The two pointers are copied onto the heap because an idle source may release them after this
// object is gone; the idle source runs on the default main context, which is the event loop's
// thread.
PendingReply::~PendingReply() {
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

void PendingReply::send(const Json& answer) {
    // A second send, such as a late command reply, does nothing, so the page gets exactly the
    // first answer.
    if (answered) return;
    answered = true;
    // As text: the bridge script parses it, so that keys keep their order.
    std::string text = json::dump(answer);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Command handlers may reply from the task pools; off the main thread the answer is queued, and
// the lambda's copy of the shared pointer keeps the reply alive until it is sent.
void GtkShell::answer(const Pending& pending, Json reply) {
    if (on_main()) {
        pending->send(reply);
    } else {
        queue_.post([pending, reply = std::move(reply)] { pending->send(reply); });
    }
}

// Builds, for each window, one JSON array with a record per matching subscription. For example, a
// batch with event tick and a window subscribed twice to it, as ids 3 and 7, gets two records with
// ids 3 and 7 and the same payload text. Windows that match nothing get no call.
void GtkShell::deliver(const std::vector<QueuedEvent>& batch) {
    for (auto& [label, window] : windows_) {
        if (window->subscriptions.empty()) continue;
        std::string records;
        for (const auto& item : batch) {
            const auto* ids = window->subscriptions.ids(item.event);
            if (!ids) continue;
            std::string name = json::dump(Json(item.event));
            for (auto id : *ids) {
                // Opens the array before the first record and separates the rest with commas;
                // payload is already JSON text and is inserted as it is.
                records += records.empty() ? "[" : ",";
                records += fmt::format(R"({{"event":{},"id":{},"payload":{}}})", name, id, item.payload);
            }
        }
        if (records.empty()) continue;
        records += "]";
        // The dictionary key batch is the name the bridge function sees the array under; ref_sink
        // takes ownership of the floating variant so the unref below releases it.
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert_value(&arguments, "batch", g_variant_new_string(records.c_str()));
        GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
        webkit_web_view_call_async_javascript_function(window->view, bridge::DELIVER, -1, packed, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr);
        g_variant_unref(packed);
    }
}

// data is the window whose content manager received the message; returning TRUE tells WebKit the
// message is handled here and its reply is kept by pending.
gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    window->shell->receive(*window, value, pending);
    return TRUE;
}

void GtkShell::receive(NativeWindow& window, JSCValue* value, const Pending& pending) {
    // A page speaks once it has drawn and run its first effects: the pages kept waiting may load.
    load_waiting_pages();
    const char* uri = webkit_web_view_get_uri(window.view);
    // A message from a page the bridge does not accept for this window's label and address is
    // refused before it is parsed; a view with no address is checked as an empty one.
    if (!bridge::accepts(window.label, uri ? uri : "", config_.dev_server)) {
        pending->send(bridge::error(bridge::REFUSED));
        return;
    }
    auto parsed = bridge::parse(message_of(value));
    if (!parsed) {
        pending->send(bridge::error(parsed.error()));
        return;
    }
    act_on(window, *parsed, pending);
}

// Each case answers at once except invoke and the folder dialog, which answer later through the
// command's reply or the dialog's response.
void GtkShell::act_on(NativeWindow& window, const bridge::Message& message, const Pending& pending) {
    switch (message.kind) {
        case bridge::Message::Kind::invoke:
            invoke(message, pending);
            break;
        case bridge::Message::Kind::listen: {
            // Listener ids are shared by all windows and start at 1, so the first listen anywhere
            // gets 1 and no two subscriptions share an id.
            std::uint64_t id = ++next_listener_;
            window.subscriptions.add(message.event, id);
            pending->send(bridge::ok(id));
            break;
        }
        case bridge::Message::Kind::unlisten:
            // Answered with ok whether or not the id was subscribed.
            window.subscriptions.remove(message.event, message.id);
            pending->send(bridge::ok(nullptr));
            break;
        case bridge::Message::Kind::dialog_folder:
            // dialog_ is set only when the builder's dialog() was called.
            if (!dialog_) {
                pending->send(bridge::error("The folder dialog is not available."));
            } else {
                open_folder_dialog(window, message.title, pending);
            }
            break;
        case bridge::Message::Kind::window_drag:
            begin_drag(window);
            pending->send(bridge::ok(nullptr));
            break;
        case bridge::Message::Kind::window_zoom:
            toggle_zoom(window);
            pending->send(bridge::ok(nullptr));
            break;
    }
}

// The reply callback may run on any thread, since answer routes it to the main one; with no
// command handler every command gets the not-found error.
void GtkShell::invoke(const bridge::Message& message, const Pending& pending) {
    Reply reply = [this, pending](const std::expected<Json, std::string>& outcome) {
        if (outcome.has_value()) {
            answer(pending, bridge::ok(outcome.value()));
        } else {
            answer(pending, bridge::error(outcome.error()));
        }
    };
    if (commands_) {
        commands_(*this, message.cmd, message.args, reply);
    } else {
        reply(std::unexpected(command_not_found(message.cmd)));
    }
}

void GtkShell::open_folder_dialog(NativeWindow& window, const std::string& title, const Pending& pending) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.empty() ? "Choose a folder" : title.c_str(), window.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
        "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    // A plain function, not a capturing lambda, since GTK calls it through a C pointer; the reply
    // travels as the heap copy of Pending.
    auto on_response = +[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* waiting = static_cast<Pending*>(data);
        Json path = nullptr;
        // Cancelling, closing, or a choice with no local path all answer ok with null.
        if (response == GTK_RESPONSE_ACCEPT) {
            if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                if (char* local = g_file_get_path(file)) {
                    // Sent back as the whitelist entry: its exact bytes.
                    path = wire::encode(local);
                    g_free(local);
                }
                g_object_unref(file);
            }
        }
        (*waiting)->send(bridge::ok(std::move(path)));
        // The heap copy of Pending is released and the dialog's creation reference dropped, once
        // the response has been answered.
        delete waiting;
        g_object_unref(dialog);
    };
    // The heap copy keeps the reply alive until the response comes, whichever thread drops the
    // last other reference.
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Pending(pending));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace shell::gtk
