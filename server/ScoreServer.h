#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "server/Router.h"

namespace vss {

// What one connection may cost the server. Slow or hostile clients meet these limits and are
// closed; none of them holds a thread, so a good request is answered meanwhile.
struct ServerLimits {
    size_t maxHeadBytes = 8 * 1024;                  // request line and headers together
    size_t maxBodyBytes = 0;                         // 0: the largest body a route reads
    size_t maxFormBodyBytes = 8 * 1024;              // a form-encoded body is never one of ours
    size_t maxBodyBytesInFlight = 64u << 20;         // all bodies being received at once, server-wide
    std::chrono::milliseconds headDeadline{10'000};  // to send a whole head, counted from its wait
    std::chrono::milliseconds bodyDeadline{30'000};
    size_t maxConnections = 10'000;
    size_t maxConnectionsPerAddress = 1'000;
    unsigned threads = 0;  // 0: one per core, at most 8
};

// The HTTP side: every request goes through the Router, whatever its method or path. Event-driven
// (Boost.Asio on a few threads): a connection costs a socket and a small buffer until it has sent
// a whole request, so thousands of idle or trickling clients wait without blocking anyone.
class ScoreServer {
public:
    explicit ScoreServer(ServerLimits limits = {});
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    Router& router() { return router_; }
    // Binds; port 0 picks a free one. Returns the port, or -1 (with the reason in `error`).
    int bind(const std::string& address, int port, std::string& error);
    // Serves until stop(); call after bind(), from one thread.
    void run();
    // From any thread: run() returns once requests under way are answered.
    void stop();

    struct State;

private:
    Router router_;
    std::unique_ptr<State> state_;
};

// "http://ADDR:PORT", with an IPv6 address in brackets.
std::string listenAddress(const std::string& address, int port);

}  // namespace vss
