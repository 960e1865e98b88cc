/*
 * Holds the bridge's toolkit-free rules. Origin checks decide which pages may post messages and
 * where navigation may go. parse turns a posted JSON object into a Message, or into the sentence
 * sent back, and ok and error wrap the replies. Subscriptions and record track a page's listeners
 * and address events to them. Events leave as records batched for DELIVER, which hands them to the
 * dispatcher that SCRIPT installs in the page.
 */
#include "shell/bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "shell/assets.h"

namespace shell::bridge {
namespace {

// `uri` starts with the origin and goes on with its path (or ends there).
bool on_origin(std::string_view uri, std::string_view origin) {
    if (origin.empty() || !uri.starts_with(origin)) return false;
    return uri.size() == origin.size() || uri[origin.size()] == '/';
}

// Only the text's characters are folded to lower case, so the prefix must be written in lower
// case; with that, "MailTo:x" matches "mailto:".
bool starts_with_folded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char expected, char c) { return std::tolower(static_cast<unsigned char>(c)) == expected; });
}

std::expected<std::string, std::string> text_field(const Json& message, std::string_view key, std::string_view kind) {
    auto found = message.find(key);
    if (found == message.end() || !found->is_string()) {
        return std::unexpected(fmt::format("The bridge message {} needs the text {}.", kind, key));
    }
    return found->get<std::string>();
}

}  // namespace

std::string page_address(std::string_view page, std::string_view dev_server) {
    std::string_view origin = dev_server.empty() ? assets::ORIGIN : dev_server;
    while (page.starts_with('/')) page.remove_prefix(1);
    return fmt::format("{}/{}", origin, page);
}

bool is_own_page(std::string_view uri, std::string_view dev_server) {
    return on_origin(uri, assets::ORIGIN) || on_origin(uri, dev_server);
}

bool accepts(std::string_view label, std::string_view uri, std::string_view dev_server) {
    // Both the label and the page's current address must pass, so any other window is refused, and
    // so is a main window that shows a foreign address.
    return (label == "main" || label == "panel") && is_own_page(uri, dev_server);
}

Navigation decide(std::string_view uri, std::string_view dev_server) {
    if (is_own_page(uri, dev_server)) return Navigation::allow;
    // The scheme is checked without regard to case. Anything that is neither an own page nor a
    // mailto address is refused, including http addresses on other hosts.
    if (starts_with_folded(uri, "mailto:")) return Navigation::open_externally;
    return Navigation::refuse;
}

std::expected<Message, std::string> parse(const Json& message) {
    if (!message.is_object()) return std::unexpected("The bridge message is not an object.");
    auto kind = message.find("kind");
    if (kind == message.end() || !kind->is_string()) return std::unexpected("The bridge message has no kind.");
    const auto& name = kind->get_ref<const std::string&>();
    Message out;
    if (name == "invoke") {
        out.kind = Message::Kind::invoke;
        auto cmd = text_field(message, "cmd", name);
        if (!cmd) return std::unexpected(cmd.error());
        out.cmd = std::move(*cmd);
        auto args = message.find("args");
        // Absent or null args become an empty object, so handlers can look up keys without
        // checking for null; any other value, even an array, is passed on as sent.
        out.args = (args == message.end() || args->is_null()) ? Json::object() : *args;
    } else if (name == "listen" || name == "unlisten") {
        out.kind = name == "listen" ? Message::Kind::listen : Message::Kind::unlisten;
        auto event = text_field(message, "event", name);
        if (!event) return std::unexpected(event.error());
        out.event = std::move(*event);
        if (out.kind == Message::Kind::unlisten) {
            auto id = message.find("id");
            // Only an unsigned integer JSON number is accepted, so an id that is fractional,
            // negative or text is refused rather than converted.
            if (id == message.end() || !id->is_number_unsigned()) {
                return std::unexpected("The bridge message unlisten needs the listener id.");
            }
            out.id = id->get<std::uint64_t>();
        }
    } else if (name == "dialog.folder") {
        out.kind = Message::Kind::dialog_folder;
        auto title = message.find("title");
        // The title is optional: a missing title, or one that is not text, leaves it empty instead
        // of failing the message.
        if (title != message.end() && title->is_string()) out.title = title->get<std::string>();
    } else if (name == "window.drag") {
        out.kind = Message::Kind::window_drag;
    } else if (name == "window.zoom") {
        out.kind = Message::Kind::window_zoom;
    } else {
        return std::unexpected(fmt::format("The bridge does not know the message {}.", name));
    }
    return out;
}

Json ok(Json value) {
    Json out = Json::object();
    out["ok"] = true;
    out["value"] = std::move(value);
    return out;
}

Json error(std::string_view sentence) {
    Json out = Json::object();
    out["ok"] = false;
    out["error"] = sentence;
    return out;
}

// Adding the same id twice lists it twice; remove later takes out every copy.
void Subscriptions::add(const std::string& event, std::uint64_t id) { table_[event].push_back(id); }

void Subscriptions::remove(const std::string& event, std::uint64_t id) {
    auto found = table_.find(event);
    if (found == table_.end()) return;
    std::erase(found->second, id);
    // Dropping an emptied entry keeps empty() true exactly when no event has a listener, and makes
    // ids() answer null for that event.
    if (found->second.empty()) table_.erase(found);
}

const std::vector<std::uint64_t>* Subscriptions::ids(const std::string& event) const {
    auto found = table_.find(event);
    return found == table_.end() ? nullptr : &found->second;
}

Json record(std::string_view event, std::uint64_t id, const Json& payload) {
    Json out = Json::object();
    out["event"] = event;
    out["id"] = id;
    out["payload"] = payload;
    return out;
}

// A function body, not a script: its bare return needs it to be wrapped in a function that takes
// batch. It drops the whole batch without error when window.__quvel is not defined.
const char* const DELIVER = R"js(
const quvel = window.__quvel;
if (!quvel) return;
for (const record of JSON.parse(batch)) quvel.dispatch(record);
)js";

// The listener table belongs to the page: its `listen` puts the handler under the id that the
// native side answered, and removes it before it unsubscribes. A handler that throws does not
// keep the records after it from their listeners.
//
// Objects lose their key order on the way through WebKit, so replies travel as JSON text and
// the handler's postMessage hands the page the parsed value, keys in the order they were sent.
const char* const SCRIPT = R"js((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__quvel')) return;
  const listeners = new Map();
  const dispatch = (record) => {
    const handler = record === null || typeof record !== 'object' ? undefined : listeners.get(record.id);
    if (typeof handler !== 'function') return;
    try {
      handler(record);
    } catch (error) {
      setTimeout(() => { throw error; });
    }
  };
  const bridge = { listeners, dispatch };
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quvel;
  if (handler) {
    const send = handler.postMessage;
    Object.defineProperty(handler, 'postMessage', {
      value: (message) => send.call(handler, message)
        .then((reply) => (typeof reply === 'string' ? JSON.parse(reply) : reply)),
      enumerable: false,
      configurable: false,
      writable: false,
    });
    // Held here so that the handler object, and with it the wrapper above, stays alive.
    Object.defineProperty(bridge, 'handler', { value: handler });
  }
  Object.defineProperty(window, '__quvel', {
    value: Object.freeze(bridge),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)js";

}  // namespace shell::bridge
