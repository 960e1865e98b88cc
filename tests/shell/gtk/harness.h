#pragma once
// Helpers for suites that run the real shell: a test page served through the real scheme,
// and scripts evaluated in a window's page from the test.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "shell/app.h"
#include "shell/gtk/shell.h"

namespace gtktest {

// A page whose only content is the module script /test.js.
inline constexpr std::string_view PAGE =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>test</title>"
    "<script type=\"module\" src=\"/test.js\"></script></head><body></body></html>";

// The bridge as the front end uses it, for test scripts to start with.
inline constexpr std::string_view PRELUDE = R"js(
const post = (message) => window.webkit.messageHandlers.quvel.postMessage(message);
async function invoke(cmd, args = {}) {
  const reply = await post({ kind: 'invoke', cmd, args });
  if (!reply.ok) throw reply.error;
  return reply.value;
}
async function listen(event, handler) {
  const reply = await post({ kind: 'listen', event });
  if (!reply.ok) throw reply.error;
  window.__quvel.listeners.set(reply.value, handler);
  return reply.value;
}
)js";

// Runs the body of an async function in the page of `label` and hands its JSON result (or
// nothing when it failed) to `done`, on the main thread.
void evaluate(shell::App& app, std::string_view label, const std::string& body,
              std::function<void(std::optional<Json>)> done);

// Runs `job` once the page of `label` has finished loading (scripts run in the document
// that is current when they are sent, so they wait for the page itself).
void when_loaded(shell::App& app, std::string_view label, std::function<void()> job);

// Ends the loop with status 3 when the test has not finished within `seconds`, a last guard
// far above its time on an idle machine; the message names what the test was waiting for,
// as `waiting_for` describes it then. The guard holds until it goes out of scope.
class Deadline {
public:
    Deadline(shell::App& app, unsigned seconds, std::function<std::string()> waiting_for);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    shell::App& app_;
    unsigned seconds_;
    std::function<std::string()> waiting_for_;
    unsigned source_;
};

shell::gtk::Options test_options();

}  // namespace gtktest
