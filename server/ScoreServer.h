#pragma once
#include <memory>
#include <string>

#include "server/Router.h"

namespace httplib {
class Server;
}

namespace vss {

// The HTTP side: every request goes through the Router, whatever its method or path.
class ScoreServer {
public:
    ScoreServer();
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

private:
    Router router_;
    std::unique_ptr<httplib::Server> http_;
};

// "http://ADDR:PORT", with an IPv6 address in brackets.
std::string listenAddress(const std::string& address, int port);

}  // namespace vss
