#pragma once
// A small HTTPS server on 127.0.0.1 for the update's tests, with a self-signed certificate
// made when it starts (nothing is kept on disk). Each path answers as the test told it:
// a status and body, or one of the ways a real server goes wrong (no length, a body cut
// off, a connection dropped, a stall before the answer or in the body, a slow body).
//
//     support::HttpsServer server({"quvel.example.com"});
//     server.serve("/version.json", {.body = R"({"version":"1.0.8"})"});
//     ... the client, trusting server.certificate_pem(), connects to server.port() ...
//     EXPECT_EQ(server.request_count("/version.json"), 1u);
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

class HttpsServer {
public:
    struct Reply {
        int status = 200;
        std::string body{};
        std::vector<std::string> headers{};  // extra header lines, "Name: value"
        // The Content-Length to claim: the body's size unless given; none at all with
        // `no_length` (the body then ends when the connection closes).
        std::optional<std::uint64_t> length{};
        bool no_length = false;
        // Only this many bytes of the body are sent.
        std::optional<std::size_t> cut_at{};
        // After the bytes sent, the connection is dropped without TLS's closing message.
        bool drop = false;
        // Waits before the answer, or after the bytes sent (before closing).
        std::chrono::milliseconds stall{0};
        std::chrono::milliseconds stall_after_body{0};
        // The body goes out in pieces of this size, with this pause before each.
        std::size_t piece = 0;
        std::chrono::milliseconds pause{0};
        // Runs on the server's thread once the request is in, before anything is answered:
        // the moment for a test to change the client's world behind its back.
        std::function<void()> on_request{};
    };

    struct Request {
        std::string path;
        std::string head;  // the request line and headers as received
    };

    // A server whose certificate names these hosts.
    explicit HttpsServer(const std::vector<std::string>& names);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::uint16_t port() const;
    const std::string& certificate_pem() const;

    // What `path` answers from now on; an unknown path answers 404.
    void serve(const std::string& path, Reply reply);
    std::vector<Request> requests() const;
    std::size_t request_count(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port on 127.0.0.1 that nothing listens on.
std::uint16_t closed_port();

}  // namespace support
