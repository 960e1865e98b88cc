/*
 * Runs a small HTTPS server on the loopback interface for tests, with a fresh self-signed
 * certificate whose PEM text a client can be given to trust. All mutable state lives in State
 * behind one mutex: the replies set per path by serve, the requests seen, the open sockets and the
 * connection threads. An acceptor thread polls the listener and starts one thread per connection.
 * That thread reads one request head, records it, looks up its reply and plays it out with the
 * timing, truncation and closing the Reply asks for. The destructor flags stop, shuts the open
 * sockets, wakes any waits and joins every thread.
 */
#include "support/https_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace support {
namespace {

// Reports only the oldest queued OpenSSL error, prefixed with what was being done.
[[noreturn]] void openssl_failed(const char* what) {
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    throw std::runtime_error(fmt::format("test server: {}: {}", what, text));
}

void add_extension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject, as it signs itself; extensions such as the
    // subject key identifier are computed from it.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension || X509_add_ext(cert, extension, -1) != 1) openssl_failed("certificate extension");
    X509_EXTENSION_free(extension);
}

// A fresh P-256 key and a certificate for `names`, signed by that key, valid for a day.
std::pair<EVP_PKEY*, X509*> make_certificate(const std::vector<std::string>& names) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) openssl_failed("key");
    X509* cert = X509_new();
    if (!cert) openssl_failed("certificate");
    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    // Version value 2 is X.509 version 3, which the extensions added below require.
    X509_set_version(cert, 2);
    // Shifting drops one random bit, keeping the serial below 2^63.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), serial >> 1);
    // Valid from an hour before now until a day after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    // `names` must hold at least one name; the first becomes the common name.
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(names.front().c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, subject);
    std::string alt;
    // For {"localhost", "example.test"} this gives "DNS:localhost,DNS:example.test".
    for (const auto& name : names) alt += (alt.empty() ? "DNS:" : ",DNS:") + name;
    // Marked as a CA that may sign certificates, yet also allowed for server authentication, so
    // the one certificate can be both the trusted root and the server's own.
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(cert, NID_ext_key_usage, "serverAuth");
    add_extension(cert, NID_subject_key_identifier, "hash");
    add_extension(cert, NID_subject_alt_name, alt);
    if (X509_sign(cert, key, EVP_sha256()) == 0) openssl_failed("signing");
    return {key, cert};
}

std::string pem_of(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The memory BIO's data is copied out before BIO_free releases it.
    long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string reason_of(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Any status without a listed phrase gets the generic "Status".
        default: return "Status";
    }
}

}  // namespace

struct HttpsServer::State {
    SSL_CTX* context = nullptr;
    std::string pem;
    int listener = -1;
    std::uint16_t port = 0;

    // Guards stop, replies, seen, open_sockets and connections; it is mutable so const readers can
    // lock it.
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stop = false;
    std::map<std::string, Reply> replies;
    std::vector<Request> seen;
    std::set<int> open_sockets;
    std::vector<std::thread> connections;
    std::thread acceptor;

    // Sleeps unless the server stops first; false when it stopped.
    bool wait(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns true once stop is set, so this answers false then,
        // letting a stalled reply end at shutdown instead of sleeping out its time.
        return !stopping.wait_for(lock, time, [&] { return stop; });
    }

    void accept_loop() {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stop) return;
            }
            pollfd entry{listener, POLLIN, 0};
            // The 50 ms poll bounds how long the loop can go without noticing a stop.
            if (poll(&entry, 1, 50) <= 0) continue;
            int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) continue;
            std::lock_guard lock(mutex);
            // Stop is checked again under the lock that guards connections, so once the destructor
            // has set it, no new thread joins the list it is about to join.
            if (stop) {
                ::close(socket);
                return;
            }
            open_sockets.insert(socket);
            // The thread runs handle on this State, which the destructor keeps alive until the
            // thread is joined.
            connections.emplace_back([this, socket] { handle(socket); });
        }
    }

    bool send_all(SSL* ssl, std::string_view bytes) {
        while (!bytes.empty()) {
            // Writes at most 1 MiB at a time so the length fits SSL_write's int; after a partial
            // write it continues from where it stopped, and a failed write ends the reply.
            int put = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
            if (put <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    }

    std::optional<Request> read_request(SSL* ssl) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            // A head over 64 KiB without a blank line is dropped, as is a connection that closes
            // or times out first.
            if (head.size() > 65536) return std::nullopt;
            int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // For "GET /status HTTP/1.1" the path is "/status": the text between the first two spaces,
        // query string included.
        auto first_space = head.find(' ');
        auto second_space = head.find(' ', first_space + 1);
        if (first_space == std::string::npos || second_space == std::string::npos) return std::nullopt;
        // The recorded head runs up to the blank line; anything read past it, such as a body, is
        // discarded.
        return Request{head.substr(first_space + 1, second_space - first_space - 1), head.substr(0, head.find("\r\n\r\n"))};
    }

    // Answers one request as its path was told to, then closes.
    void answer(SSL* ssl, const Reply& reply) {
        // The hook runs before any delay or byte is sent.
        if (reply.on_request) reply.on_request();
        if (reply.stall.count() > 0 && !wait(reply.stall)) return;
        std::string head = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason_of(reply.status));
        for (const auto& line : reply.headers) head += line + "\r\n";
        // `length` can advertise a size other than the body's; no_length leaves the header out.
        if (!reply.no_length) head += fmt::format("Content-Length: {}\r\n", reply.length.value_or(reply.body.size()));
        head += "Connection: close\r\n\r\n";
        if (!send_all(ssl, head)) return;
        std::string_view body = reply.body;
        // Worked: with body "hello", cut_at 3, piece 2 and no length override, the head says 5,
        // then "he" and "l" go out, each after `pause`.
        if (reply.cut_at) body = body.substr(0, *reply.cut_at);
        // piece 0 sends the whole remaining body in one write; the floor of 1 keeps the piece
        // positive for an empty body.
        std::size_t piece = reply.piece ? reply.piece : std::max<std::size_t>(body.size(), 1);
        while (!body.empty()) {
            if (reply.pause.count() > 0 && !wait(reply.pause)) return;
            if (!send_all(ssl, body.substr(0, piece))) return;
            body.remove_prefix(std::min(piece, body.size()));
        }
        if (reply.stall_after_body.count() > 0 && !wait(reply.stall_after_body)) return;
        // Without drop, the server sends a TLS close notice; with drop, the connection is closed
        // after return with no notice.
        if (!reply.drop) SSL_shutdown(ssl);
    }

    void handle(int socket) {
        // Ten-second send and receive limits end a connection whose client goes silent.
        timeval limit{10, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) == 1) {
            if (auto request = read_request(ssl)) {
                // Unknown paths get 404 "not here"; the request is recorded either way, before the
                // reply starts.
                Reply reply{.status = 404, .body = "not here"};
                {
                    std::lock_guard lock(mutex);
                    seen.push_back(*request);
                    // The reply is copied under the lock and played outside it, so a slow or
                    // stalled reply does not hold up other connections or serve.
                    if (auto found = replies.find(request->path); found != replies.end()) reply = found->second;
                }
                answer(ssl, reply);
            }
        }
        SSL_free(ssl);
        // The socket leaves open_sockets under the lock before it is closed, so the destructor
        // never shuts down a descriptor number already closed or reused.
        std::lock_guard lock(mutex);
        open_sockets.erase(socket);
        ::close(socket);
    }
};

HttpsServer::HttpsServer(const std::vector<std::string>& names) : state_(std::make_unique<State>()) {
    auto [key, cert] = make_certificate(names);
    state_->pem = pem_of(cert);
    state_->context = SSL_CTX_new(TLS_server_method());
    if (!state_->context || SSL_CTX_use_certificate(state_->context, cert) != 1 ||
        SSL_CTX_use_PrivateKey(state_->context, key) != 1) {
        openssl_failed("server context");
    }
    X509_free(cert);
    EVP_PKEY_free(key);

    state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binding port 0 lets the kernel choose a free port; getsockname then reads back which one.
    if (state_->listener < 0 || ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(state_->listener, 16) != 0 ||
        ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    state_->port = ntohs(address.sin_port);
    // A client that leaves early must not end the test run through SIGPIPE: the server's
    // threads start with it blocked, and a write to a closed connection then just fails.
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    // Threads inherit the signal mask, so the acceptor and every connection thread it starts have
    // SIGPIPE blocked; the constructing thread's mask is restored right after.
    state_->acceptor = std::thread([state = state_.get()] { state->accept_loop(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

HttpsServer::~HttpsServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
        // Shutting the open sockets makes handlers blocked in reads or writes return, so the joins
        // below finish.
        for (int socket : state_->open_sockets) ::shutdown(socket, SHUT_RDWR);
    }
    state_->stopping.notify_all();
    // The acceptor is joined first; once it has stopped, connections no longer grows while it is
    // walked.
    state_->acceptor.join();
    for (auto& connection : state_->connections) connection.join();
    ::close(state_->listener);
    SSL_CTX_free(state_->context);
}

std::uint16_t HttpsServer::port() const { return state_->port; }
const std::string& HttpsServer::certificate_pem() const { return state_->pem; }

void HttpsServer::serve(const std::string& path, Reply reply) {
    std::lock_guard lock(state_->mutex);
    // A later serve for the same path replaces the earlier reply for requests handled from then
    // on.
    state_->replies.insert_or_assign(path, std::move(reply));
}

std::vector<HttpsServer::Request> HttpsServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Answers a copy, so the caller can read it while connections keep recording.
    return state_->seen;
}

std::size_t HttpsServer::request_count(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    // Matches the path exactly, so a path with a query string counts as a different path.
    return static_cast<std::size_t>(
        std::count_if(state_->seen.begin(), state_->seen.end(), [&](const Request& r) { return r.path == path; }));
}

std::uint16_t closed_port() {
    // Binds port 0 so the kernel picks a port, reads it back and closes; nothing listens on the
    // returned port afterwards unless something else binds it.
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

}  // namespace support
