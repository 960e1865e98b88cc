/*
 * Runs one HTTPS GET per call of `get`, each on its own libcurl easy handle. Each call takes a
 * snapshot of the test settings under `test_mutex`, sets its options and runs `curl_easy_perform`
 * on the calling thread. The header and write callbacks share an `Exchange`: it reports the final
 * status before any body bytes, then passes on each piece of the body. A handler that answers
 * false or throws makes the callback return an error, which aborts the transfer; a throw is
 * rethrown after `curl_easy_perform` returns. The `testing` functions only change the shared
 * settings that later calls read.
 */
#include "update/https.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace update {
namespace {

// An empty `pem`, no `routes` and a zero `cap` leave the program's own behaviour unchanged.
struct TestSettings {
    std::string pem;
    std::vector<std::string> routes;  // "host::127.0.0.1:port"
    std::chrono::milliseconds cap{0};
};

std::mutex test_mutex;
TestSettings& test_settings() {
    static TestSettings settings;
    return settings;
}

// Returns a copy, so one exchange uses one consistent set of settings even if a test changes them
// while it runs.
TestSettings current_test_settings() {
    std::lock_guard lock(test_mutex);
    return test_settings();
}

// If the lambda throws, `call_once` does not count the call as done, so the next `get` tries the
// global init again.
void init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, CurlDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// `curl_slist_append` returns the list's head, or null and leaves the old list untouched and still
// owned. Releasing before the reset stops the deleter from freeing the old head, which is now part
// of `grown`.
void append(List& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    (void)list.release();
    list.reset(grown);
}

// The state one exchange's callbacks share.
struct Exchange {
    Exchange(CURL* easy, const https::Handler& callbacks) : curl(easy), handler(callbacks) {}

    CURL* curl;
    // Held by reference; the handler outlives the exchange because both live for one call of
    // `get`.
    const https::Handler& handler;
    bool answered = false;
    bool stopped = false;
    std::exception_ptr thrown;

    // Runs a handler, turning a throw into a stop that `get` rethrows.
    template <typename Call>
    bool guarded(Call call) {
        try {
            if (call()) return true;
        } catch (...) {
            thrown = std::current_exception();
        }
        stopped = true;
        return false;
    }

    bool answer() {
        answered = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        std::optional<std::uint64_t> declared;
        // libcurl reports -1 when the server declared no length; that becomes an empty optional.
        if (length >= 0) declared = static_cast<std::uint64_t>(length);
        return guarded([&] { return handler.on_answer(status, declared); });
    }
};

// The blank line that ends a header block; informational answers (1xx) are passed over.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    std::size_t n = size * count;
    std::string_view line(data, n);
    // Other header lines are accepted unchanged by returning their length; only the end of a block
    // can carry the answer.
    if (line != "\r\n" && line != "\n") return n;
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    // A 1xx block, such as 100 Continue, is followed by another block, so the answer waits for
    // that one.
    if (status >= 100 && status < 200) return n;
    // Returning 0 instead of `n` makes libcurl abort the transfer with a write error.
    return exchange.answer() ? n : 0;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    std::size_t n = size * count;
    // If no header block has answered yet, this answers first, so `on_answer` runs before every
    // `on_body`.
    if (!exchange.answered && !exchange.answer()) return CURL_WRITEFUNC_ERROR;
    bool go_on = exchange.guarded([&] { return exchange.handler.on_body(std::string_view(data, n)); });
    return go_on ? n : CURL_WRITEFUNC_ERROR;
}

template <typename Value>
void set(CURL* curl, CURLoption option, Value value) {
    if (CURLcode rc = curl_easy_setopt(curl, option, value); rc != CURLE_OK) {
        throw std::runtime_error(fmt::format("curl option {} refused: {}", static_cast<int>(option), curl_easy_strerror(rc)));
    }
}

}  // namespace

namespace https {

Result get(const Request& request, const Handler& handler) {
    init_once();
    TestSettings tests = current_test_settings();
    Easy easy(curl_easy_init());
    if (!easy) throw std::bad_alloc();
    CURL* curl = easy.get();
    Exchange exchange(curl, handler);
    char error_text[CURL_ERROR_SIZE] = {};

    auto limit = request.limit;
    // The cap can only shorten the request's limit, never lengthen it.
    if (tests.cap.count() > 0) limit = std::min(limit, tests.cap);
    List headers;
    for (const auto& header : request.headers) append(headers, header);
    List routes;
    for (const auto& route : tests.routes) append(routes, route);

    set(curl, CURLOPT_URL, request.url.c_str());
    set(curl, CURLOPT_PROTOCOLS_STR, "https");
    set(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(curl, CURLOPT_FOLLOWLOCATION, 0L);
    set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_FRESH_CONNECT, 1L);
    set(curl, CURLOPT_FORBID_REUSE, 1L);
    set(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    set(curl, CURLOPT_BUFFERSIZE, 65536L);
    // A proxy's own answer to CONNECT is not the server's answer.
    set(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(curl, CURLOPT_ERRORBUFFER, error_text);
    set(curl, CURLOPT_HEADERFUNCTION, on_header);
    set(curl, CURLOPT_HEADERDATA, &exchange);
    set(curl, CURLOPT_WRITEFUNCTION, on_write);
    set(curl, CURLOPT_WRITEDATA, &exchange);
    // An empty header list stays null and is not set. Before this, the options limit the transfer
    // and any redirect to https, follow no redirects, verify the peer and host, and force a new
    // connection that is never reused.
    if (headers) set(curl, CURLOPT_HTTPHEADER, headers.get());
    if (!tests.pem.empty()) {
        // `CURL_BLOB_COPY` makes libcurl keep its own copy of the PEM. Clearing `CURLOPT_CAPATH`
        // leaves the blob as the only trust source.
        curl_blob blob{tests.pem.data(), tests.pem.size(), CURL_BLOB_COPY};
        set(curl, CURLOPT_CAINFO_BLOB, &blob);
        set(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    // `CURLOPT_CONNECT_TO` changes only where libcurl connects. The URL, Host header and TLS name
    // stay those of the address.
    if (routes) {
        set(curl, CURLOPT_CONNECT_TO, routes.get());
        set(curl, CURLOPT_NOPROXY, "*");  // a test server on loopback is never behind a proxy
    }

    CURLcode rc = curl_easy_perform(curl);
    // Checked before `stopped`, because a throw sets both.
    if (exchange.thrown) std::rethrow_exception(exchange.thrown);
    if (exchange.stopped) return {End::stopped, {}};
    // Success without an answer means neither callback ever reached the answer step.
    if (rc == CURLE_OK) return exchange.answered ? Result{End::complete, {}} : Result{End::no_answer, "no answer"};
    // The error buffer holds libcurl's specific text when it wrote any; otherwise the generic text
    // for the code is used.
    std::string detail = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc));
    return {exchange.answered ? End::broken : End::no_answer, detail};
}

}  // namespace https

namespace testing {

void trust(std::string pem) {
    std::lock_guard lock(test_mutex);
    test_settings().pem = std::move(pem);
}

void route(std::string_view host, std::uint16_t port) {
    std::lock_guard lock(test_mutex);
    test_settings().routes.push_back(fmt::format("{}::127.0.0.1:{}", host, port));
}

void cap_time_limits(std::chrono::milliseconds cap) {
    std::lock_guard lock(test_mutex);
    // A zero or negative cap becomes 1 ms, because `get` reads a zero cap as no cap.
    test_settings().cap = cap.count() > 0 ? cap : std::chrono::milliseconds(1);
}

void reset() {
    std::lock_guard lock(test_mutex);
    test_settings() = TestSettings{};
}

}  // namespace testing

}  // namespace update
