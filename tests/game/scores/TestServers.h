// Servers for the score client's tests, on free loopback ports: the real score server in this
// process, and (HostileServer.h) one that misbehaves.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/ScoreRules.h"
#include "server/ScoreServer.h"
#include "server/ServerRoutes.h"
#include "server/SqliteStore.h"
#include "tests/game/scores/HostileServer.h"

namespace vs::test {

class RealScoreServer {
public:
    explicit RealScoreServer(const std::filesystem::path& file) : store_(file.string()) {
        vss::addServerRoutes(server_.router(), store_);
        std::string error;
        port_ = server_.bind("127.0.0.1", 0, error);
        if (port_ > 0) thread_ = std::thread([this] { server_.run(); });
    }
    ~RealScoreServer() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    vss::ScoreStore& store() { return store_; }

private:
    vss::SqliteStore store_;
    vss::ScoreServer server_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace vs::test
