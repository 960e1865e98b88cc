#pragma once
// The bridge between the pages and the native side, toolkit-free: who may talk to it, where
// pages may go, the messages it understands and the script it injects into every page.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace shell::bridge {

// The name of the one script-message handler: window.webkit.messageHandlers.quvel.
inline constexpr std::string_view HANDLER = "quvel";

// The full address of a page given relative to the program's origin, or to the development
// server when there is one.
std::string page_address(std::string_view page, std::string_view dev_server);

// The address is on the program's own origin (or the development server's).
bool is_own_page(std::string_view uri, std::string_view dev_server);

// Messages are taken only from the main and panel windows while they show one of the
// program's own pages.
bool accepts(std::string_view label, std::string_view uri, std::string_view dev_server);

enum class Navigation { allow, open_externally, refuse };

// What becomes of a navigation, a new window or a drop towards `uri`: the program's own pages
// load, e-mail addresses go to the system opener, everything else is refused.
Navigation decide(std::string_view uri, std::string_view dev_server);

struct Message {
    enum class Kind { invoke, listen, unlisten, dialog_folder, window_drag, window_zoom };
    Kind kind = Kind::invoke;
    std::string cmd;     // invoke
    Json args;           // invoke: the argument object as sent ({} when absent)
    std::string event;   // listen, unlisten
    std::uint64_t id = 0;  // unlisten
    std::string title;   // dialog.folder
};

// Reads one message of the wire contract; answers the sentence that goes back otherwise.
std::expected<Message, std::string> parse(const Json& message);

// Replies as the page receives them.
Json ok(Json value);
Json error(std::string_view sentence);

inline constexpr std::string_view REFUSED = "This page may not call Quvel.";

// The listeners of one page: event name -> listener ids, in the order they subscribed.
class Subscriptions {
public:
    void add(const std::string& event, std::uint64_t id);
    void remove(const std::string& event, std::uint64_t id);
    const std::vector<std::uint64_t>* ids(const std::string& event) const;
    void clear() { table_.clear(); }
    bool empty() const { return table_.empty(); }

private:
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> table_;
};

// The event record each listener receives: {event, id, payload}.
Json record(std::string_view event, std::uint64_t id, const Json& payload);

// The function body that hands a batch of records (the JSON text in its argument `batch`)
// to window.__quvel.dispatch, one at a time, in order.
extern const char* const DELIVER;

// Injected into the top frame of every page at document start: defines window.__quvel.
extern const char* const SCRIPT;

}  // namespace shell::bridge
