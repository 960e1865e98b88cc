#pragma once
// One HTTPS GET at a time, each on a fresh connection: https only, certificates and host
// names verified, redirects never followed, one time limit for the whole exchange. The
// proxy settings of the environment are honoured, as libcurl does by default.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update::https {

struct Request {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds limit;   // from connecting to the last byte of the body
};

// What the caller hears as the exchange goes on; returning false from either ends it at once.
struct Handler {
    // The final answer's status code, and the body length the server declared, if any.
    std::function<bool(long status, std::optional<std::uint64_t> length)> on_answer;
    // The next piece of the body, at most 65,536 bytes.
    std::function<bool(std::string_view bytes)> on_body;
};

enum class End {
    complete,   // the whole body arrived
    stopped,    // the handler ended it
    no_answer,  // no answer came: connection, name, TLS or time limit
    broken,     // the answer came, then the body broke off (or the time limit ran out)
};

struct Result {
    End end = End::complete;
    std::string detail;  // the client's description, for no_answer and broken
};

// Runs the exchange on the calling thread. What a handler throws ends the exchange and is
// thrown again from here.
Result get(const Request& request, const Handler& handler);

}  // namespace update::https

// Test-only: how the tests reach their own server on 127.0.0.1. Nothing in the program calls
// these; the shipped program trusts the system's certificates and connects where the
// address says.
namespace update::testing {

// Trusts this PEM certificate, and only it, in place of the system's set.
void trust(std::string pem);
// Connections for `host` go to 127.0.0.1 at `port`, the address itself unchanged.
void route(std::string_view host, std::uint16_t port);
// Caps every time limit, so a test meets a time-out at once.
void cap_time_limits(std::chrono::milliseconds cap);
// Undoes all of the above.
void reset();

}  // namespace update::testing
